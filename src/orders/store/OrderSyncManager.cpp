#include "orders/store/OrderSyncManager.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "common/NotificationNames.h"
#include "brochure/document/BrochureOrderResponses.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "network/NetworkManager.h"
#include "orders/store/BrochuresSyncTask.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/BackgroundTaskScheduler.h"

// One queued upload: the order built from the draft, shared by the upload and success steps.
struct OrderSyncManager::Sync {
    std::shared_ptr<SaveBrochuresOrder> order;
    // The stored draft the order stands for, read when the sync started; none for an unnamed one.
    std::optional<DraftCloudLinks::UploadOf> draft;
    DraftCloudLinks::UploadHandle upload;   // once its turn has come
    // An earlier upload of its draft got no answer: nothing goes until the user's list shows what
    // that one made, which the background task looks for.
    bool earlierUploadUnanswered = false;
    // Guarded by the manager's mutex.
    services::BackgroundTaskIdentifier taskID = services::invalidBackgroundTask;
    bool ended = false;
};

OrderSyncManager& OrderSyncManager::shared()
{
    // Never destroyed: the notification centre and running uploads may still reach it at exit.
    static std::shared_ptr<OrderSyncManager>* instance = new std::shared_ptr<OrderSyncManager>(
        std::make_shared<OrderSyncManager>(NetworkManager::shared(), BrochuresSyncTask::shared(), DraftCloudLinks::shared()));
    return **instance;
}

OrderSyncManager::OrderSyncManager(NetworkManager& networkManager, BrochuresSyncTask& syncTask, DraftCloudLinks& links)
    : networkManager_(networkManager)
    , syncTask_(syncTask)
    , links_(links)
    , brochureQueue_(dispatch::makeSerialQueue(brochureQueueLabel))
{
}

std::optional<services::BackgroundTaskIdentifier> OrderSyncManager::backgroundTaskID() const
{
    std::lock_guard lock(mutex_);
    return backgroundTaskID_;
}

void OrderSyncManager::setEditorOrder(std::function<std::optional<SaveBrochuresOrder>()> order)
{
    std::lock_guard lock(mutex_);
    editorOrder_ = std::move(order);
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
    std::function<std::optional<SaveBrochuresOrder>()> editorOrder;
    {
        std::lock_guard lock(mutex_);
        editorOrder = editorOrder_;
    }
    std::optional<SaveBrochuresOrder> order = editorOrder ? editorOrder() : std::nullopt;
    if (!order)
        return;
    auto sync = std::make_shared<Sync>();
    sync->order = std::make_shared<SaveBrochuresOrder>(std::move(*order));
    if (sync->order->filename) {
        const std::string fileName = *sync->order->filename + "." + std::string(OrderDiskManager::fileExtension);
        // The file the order stands for, and the version of it the order is, read with the order:
        // one deleted and saved afresh under the name before the upload leaves (a wait for the
        // login may be long) is another order.
        const auto linked = links_.load<SaveBrochuresOrder>(fileName);
        // A named draft whose file is gone has nothing left to synchronise.
        if (!linked)
            return;
        sync->order->orderIdentifier = linked->stored.document.orderIdentifier;
        sync->earlierUploadUnanswered = uploadAnswerUnknown(linked->state);
        sync->draft = DraftCloudLinks::uploadOf(fileName, linked->stored.version(), *sync->order);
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
    const QueuedUntil until = sync->earlierUploadUnanswered ? QueuedUntil::earlierUploadKnown
        : networkManager_.sessionRefused()                  ? QueuedUntil::login
                                                            : QueuedUntil::connection;
    postLocalNotificationIfAuthorized(center, makeBrochureQueuedNotification(sync->order->filename, until));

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
    if (!sync->draft) {
        sendOnceLoggedIn(sync);
        return;
    }
    // After any upload of the same draft still on its way (an earlier sync, the background task,
    // the send screen), whose number this one then carries.
    links_.queueUpload(*sync->draft, [weak = weak_from_this(), sync](DraftCloudLinks::UploadHandle upload) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!upload) {
            self->brochureSyncFailed(sync, nullptr);
            return;
        }
        sync->upload = std::move(upload);
        self->sendOnceLoggedIn(sync);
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
        [weak = weak_from_this(), sync, queue = brochureQueue_] {
            queue->async([weak, sync] {
                if (auto self = weak.lock())
                    self->sendOnceLoggedIn(sync);
            });
        },
        [weak = weak_from_this(), sync] {
            if (auto self = weak.lock())
                self->brochureSyncFailed(sync, nullptr);
        });
}

void OrderSyncManager::sendQueuedBrochure(const std::shared_ptr<Sync>& sync)
{
    if (sync->upload) {
        // Deleted while the upload waited for the login: nothing is left to send.
        if (sync->upload->draftDeleted()) {
            brochureSyncFailed(sync, nullptr);
            return;
        }
        // An upload of the same file that went first has numbered it meanwhile: this one goes as an
        // update of that order. Another user's cloud draft is updated with that user's session only:
        // the background task sends it once that user logs in.
        const DraftCloudLinks::Leaving leaving = sync->upload->leave();
        if (leaving.waitsForItsUser()) {
            brochureSyncFailed(sync, nullptr);
            syncTask_.scheduleBrochuresSync();
            return;
        }
        sync->order->orderIdentifier = leaving.number;
    }

    // No reachability test: the background configuration waits for the network, and a delete of the
    // draft meanwhile stops the upload before it leaves. Whatever becomes of the manager, the upload
    // ends with the last of these callbacks.
    networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(
        *sync->order,
        [weak = weak_from_this(), sync](const SaveBrochuresOrderResponse& reply) {
            if (auto self = weak.lock())
                self->brochureSynced(sync, reply);
        },
        [weak = weak_from_this(), sync](const NetworkError& error, const ServerMessages&) {
            if (auto self = weak.lock())
                self->brochureSyncFailed(sync, &error);
        },
        DraftCloudLinks::requestMayLeave(sync->upload));
}

void OrderSyncManager::brochureSynced(const std::shared_ptr<Sync>& sync, const SaveBrochuresOrderResponse& reply)
{
    if (reply.orderId) {
        SaveBrochuresOrder& order = *sync->order;
        order.orderIdentifier = reply.orderId;
        // The number goes into the file as it is now: a newer version saved meanwhile keeps its
        // content and stays to be sent, and a draft deleted meanwhile is not brought back.
        std::optional<services::NotificationRequest> notice;
        if (sync->upload) {
            const ReplyRecorded recorded = sync->upload->replied(*reply.orderId);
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
    } else if (sync->upload) {
        sync->upload->endedWithoutNumber();
    }
    sync->upload.reset();
    endBackgroundSync(sync);
}

void OrderSyncManager::brochureSyncFailed(const std::shared_ptr<Sync>& sync, const NetworkError* error)
{
    // The draft stays as the server last took it; the background task sends it later.
    if (sync->upload && error)
        sync->upload->failed(*error);
    sync->upload.reset();
    endBackgroundSync(sync);
}

void OrderSyncManager::backgroundSyncExpired(const std::shared_ptr<Sync>& sync)
{
    std::clog << "background sync expired" << std::endl;
    endBackgroundSync(sync);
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
