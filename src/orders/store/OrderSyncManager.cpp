#include "orders/store/OrderSyncManager.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "common/NotificationNames.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureOrderResponses.h"
#include "brochure/SaveBrochuresOrder.h"
#include "network/NetworkManager.h"
#include "orders/store/BrochuresSyncTask.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/BackgroundTaskScheduler.h"

// One queued upload: the order built from the draft, shared by the upload and success steps.
struct OrderSyncManager::Sync {
    std::shared_ptr<SaveBrochuresOrder> order;
    std::optional<std::string> draftFileName;   // with its extension; none for an unnamed draft
    std::optional<std::int64_t> sentWith;       // the number the order went with
    OrderDiskManager::FileVersion version;      // of the draft file when the order was taken
    // Guarded by the manager's mutex.
    services::BackgroundTaskIdentifier taskID = services::invalidBackgroundTask;
    bool ended = false;
};

OrderSyncManager& OrderSyncManager::shared()
{
    // Never destroyed: the notification centre and running uploads may still reach it at exit.
    static std::shared_ptr<OrderSyncManager>* instance = new std::shared_ptr<OrderSyncManager>(
        std::make_shared<OrderSyncManager>(NetworkManager::shared(), BrochuresSyncTask::shared(), OrderDiskManager::shared()));
    return **instance;
}

OrderSyncManager::OrderSyncManager(NetworkManager& networkManager, BrochuresSyncTask& syncTask, OrderDiskManager& orderStore)
    : networkManager_(networkManager)
    , syncTask_(syncTask)
    , orderStore_(orderStore)
    , brochureQueue_(dispatch::makeSerialQueue(brochureQueueLabel))
{
}

std::optional<services::BackgroundTaskIdentifier> OrderSyncManager::backgroundTaskID() const
{
    std::lock_guard lock(mutex_);
    return backgroundTaskID_;
}

void OrderSyncManager::setShowAllOrdersScreen(std::function<void()> show)
{
    std::lock_guard lock(mutex_);
    showAllOrdersScreen_ = std::move(show);
}

void OrderSyncManager::startBrochureSync()
{
    services::BackgroundTaskScheduler::shared().cancelTaskRequest(BrochuresSyncTask::taskIdentifier);
    syncTask_.scheduleBrochuresSync();

    // Built here, on the main loop where the screens change the draft, and handed over as a value.
    std::optional<SaveBrochuresOrder> order =
        BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false);
    if (!order)
        return;
    auto sync = std::make_shared<Sync>();
    sync->order = std::make_shared<SaveBrochuresOrder>(std::move(*order));
    if (sync->order->filename) {
        sync->draftFileName = *sync->order->filename + "." + std::string(OrderDiskManager::fileExtension);
        // The file the order stands for, and the version of it the order is, read with the order:
        // one deleted and saved afresh under the name before the upload leaves (a wait for the
        // login may be long) is another order.
        if (auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(*sync->draftFileName, OrderDiskManager::DirectoryName::draft)) {
            sync->order->orderIdentifier = stored->document.orderIdentifier;
            sync->version = stored->version();
        }
    }

    dispatch::global(dispatch::QualityOfService::utility).async([weak = weak_from_this(), sync] {
        if (auto self = weak.lock())
            self->queueBrochureUpload(sync);
    });
}

void OrderSyncManager::queueBrochureUpload(const std::shared_ptr<Sync>& sync)
{
    net::SessionConfiguration configuration = net::SessionConfiguration::background(brochureSessionIdentifier);
    configuration.waitsForConnectivity = true;
    configuration.timeoutIntervalForResource = std::chrono::seconds(120);
    configuration.timeoutIntervalForRequest = std::chrono::seconds(120);
    configuration.httpAdditionalHeaders = NetworkManager::defaultRequestHeaders();
    {
        std::lock_guard lock(mutex_);
        ++runningSyncs_;
    }
    networkManager_.setupSession(std::move(configuration));

    services::UserNotificationCenter& center = services::UserNotificationCenter::current();
    center.setDelegate(weak_from_this());
    postLocalNotificationIfAuthorized(center, makeBrochureQueuedNotification(sync->order->filename));

    brochureQueue_->async([weak = weak_from_this(), sync] {
        if (auto self = weak.lock())
            self->uploadQueuedBrochure(sync);
    });
}

void OrderSyncManager::uploadQueuedBrochure(const std::shared_ptr<Sync>& sync)
{
    const services::BackgroundTaskIdentifier taskID = services::ApplicationBackgroundTasks::shared().beginBackgroundTask(
        syncBrochureTaskName, [weak = weak_from_this(), sync] {
            if (auto self = weak.lock())
                self->backgroundSyncExpired(sync);
        });
    {
        std::lock_guard lock(mutex_);
        sync->taskID = taskID;
        backgroundTaskID_ = taskID;
    }
    if (!sync->draftFileName) {
        sendOnceLoggedIn(sync);
        return;
    }
    // After any upload of the same draft still in flight (an earlier sync, the background task, the
    // send screen), whose number this one then carries.
    syncTask_.queueUpload(*sync->draftFileName, sync->version, [weak = weak_from_this(), sync, syncTask = &syncTask_] {
        if (auto self = weak.lock())
            self->sendOnceLoggedIn(sync);
        else
            syncTask->endUpload(*sync->draftFileName);
    });
}

void OrderSyncManager::sendOnceLoggedIn(const std::shared_ptr<Sync>& sync)
{
    if (networkManager_.hasAccessToken()) {
        sendQueuedBrochure(sync);
        return;
    }
    // The server refuses an upload without a token: this one keeps its turn for the draft's file
    // and goes once the user has logged in. A logout first ends it: it goes with nobody else's token.
    networkManager_.whenAccessTokenIsSet(
        [weak = weak_from_this(), sync, syncTask = &syncTask_, queue = brochureQueue_] {
            queue->async([weak, sync, syncTask] {
                if (auto self = weak.lock())
                    self->sendOnceLoggedIn(sync);
                else if (sync->draftFileName)
                    syncTask->endUpload(*sync->draftFileName);
            });
        },
        [weak = weak_from_this(), sync, syncTask = &syncTask_] {
            if (auto self = weak.lock())
                self->brochureSyncFailed(sync);
            else if (sync->draftFileName)
                syncTask->endUpload(*sync->draftFileName);
        });
}

void OrderSyncManager::sendQueuedBrochure(const std::shared_ptr<Sync>& sync)
{
    // An upload of the same file that went first has numbered it meanwhile: this one goes as an
    // update of that order. A number the disk refused earlier goes into its file first.
    if (sync->draftFileName) {
        orderStore_.recordKeptOrderNumbers();
        auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(*sync->draftFileName, OrderDiskManager::DirectoryName::draft);
        if (stored && stored->fileIdentity == sync->version.identity)
            sync->order->orderIdentifier = stored->document.orderIdentifier;
    }
    sync->sentWith = sync->order->orderIdentifier;

    // No reachability test: the background configuration waits for the network. The file is
    // given back whatever becomes of the manager, so that no later upload waits for ever.
    networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(
        *sync->order,
        [weak = weak_from_this(), sync, syncTask = &syncTask_](const SaveBrochuresOrderResponse& reply) {
            if (auto self = weak.lock())
                self->brochureSynced(sync, reply);
            else if (sync->draftFileName)
                syncTask->endUpload(*sync->draftFileName);
        },
        [weak = weak_from_this(), sync, syncTask = &syncTask_](const NetworkError&, const ServerMessages&) {
            if (auto self = weak.lock())
                self->brochureSyncFailed(sync);
            else if (sync->draftFileName)
                syncTask->endUpload(*sync->draftFileName);
        });
}

void OrderSyncManager::brochureSynced(const std::shared_ptr<Sync>& sync, const SaveBrochuresOrderResponse& reply)
{
    if (reply.orderId) {
        SaveBrochuresOrder& order = *sync->order;
        order.orderIdentifier = reply.orderId;
        // The number goes into the file as it is now: a newer version saved meanwhile keeps its
        // content and stays to be sent, and a draft deleted meanwhile is not brought back.
        std::optional<services::NotificationRequest> notice;
        if (sync->draftFileName) {
            const OrderDiskManager::ReplyRecorded recorded = syncTask_.recordReplyNumber(
                BrochuresSyncTask::DraftUpload { *sync->draftFileName, sync->version, sync->sentWith, order.menu.orderType }, *reply.orderId);
            notice = makeBrochureReplyNotification(*reply.orderId, order.filename, std::string(orderBrochureResponseCategory), recorded);
        } else {
            notice = makeBrochureSyncedNotification(*reply.orderId, order.filename, std::string(orderBrochureResponseCategory));
        }

        if (notice) {
            services::UserNotificationCenter& center = services::UserNotificationCenter::current();
            center.setNotificationCategories({ services::NotificationCategory { orderBrochureResponseCategory,
                { services::NotificationAction { showOrderActionIdentifier, showOrderActionTitle, true } } } });
            postLocalNotificationIfAuthorized(center, std::move(*notice));
        }
    }
    endUpload(sync);
    endBackgroundSync(sync);
}

void OrderSyncManager::brochureSyncFailed(const std::shared_ptr<Sync>& sync)
{
    // The draft stays as the server last took it; the background task sends it later.
    endUpload(sync);
    endBackgroundSync(sync);
}

void OrderSyncManager::backgroundSyncExpired(const std::shared_ptr<Sync>& sync)
{
    std::clog << "background sync expired" << std::endl;
    endBackgroundSync(sync);
}

void OrderSyncManager::endUpload(const std::shared_ptr<Sync>& sync)
{
    if (sync->draftFileName)
        syncTask_.endUpload(*sync->draftFileName);
}

void OrderSyncManager::endBackgroundSync(const std::shared_ptr<Sync>& sync)
{
    services::BackgroundTaskIdentifier taskID = services::invalidBackgroundTask;
    bool lastRunning = false;
    {
        std::lock_guard lock(mutex_);
        // A reply after the expiry (or the other way round) finds the sync already ended.
        if (sync->ended)
            return;
        sync->ended = true;
        taskID = sync->taskID;
        if (backgroundTaskID_ == taskID)
            backgroundTaskID_ = services::invalidBackgroundTask;
        lastRunning = --runningSyncs_ == 0;
    }
    services::ApplicationBackgroundTasks::shared().endBackgroundTask(taskID);
    if (lastRunning)
        networkManager_.setupSession(NetworkManager::defaultSessionConfiguration());
}

void OrderSyncManager::willPresentNotification(services::UserNotificationCenter&, const services::DeliveredNotification&,
    std::function<void(unsigned presentationOptions)> completion)
{
    completion(services::presentationAlert | services::presentationSound | services::presentationBadge);
}

void OrderSyncManager::didReceiveNotificationResponse(services::UserNotificationCenter&, const services::NotificationResponse& response,
    std::function<void()> completion)
{
    handleNotificationResponse(response, completion);
}

void OrderSyncManager::handleNotificationResponse(const services::NotificationResponse& response, const std::function<void()>& completion)
{
    const services::UserInfo& userInfo = response.notification.request.content.userInfo;
    const auto orderId = userInfo.find(orderIdUserInfoKey);
    const bool hasOrderId = orderId != userInfo.end() && std::holds_alternative<std::int64_t>(orderId->second);
    const bool opens = response.actionIdentifier == services::defaultActionIdentifier
        || response.actionIdentifier == showOrderActionIdentifier;
    if (hasOrderId && opens)
        openAllOrdersFromNotification();
    if (completion)
        completion();
}

void OrderSyncManager::openAllOrdersFromNotification()
{
    foundation::NotificationCenter::defaultCenter().post(NotificationName::ReloadOrders);
    std::function<void()> show;
    {
        std::lock_guard lock(mutex_);
        show = showAllOrdersScreen_;
    }
    if (show)
        show();
}
