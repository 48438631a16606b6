#include "orders/store/BrochuresSyncTask.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureOrderResponses.h"
#include "brochure/SaveBrochuresOrder.h"
#include "network/NetworkManager.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/OrderDiskManager.h"

BrochuresSyncTask& BrochuresSyncTask::shared()
{
    // Never destroyed: replies of a run may arrive while the process ends.
    static BrochuresSyncTask* instance = new BrochuresSyncTask(NetworkManager::shared(), OrderDiskManager::shared());
    return *instance;
}

BrochuresSyncTask::BrochuresSyncTask(NetworkManager& networkManager, OrderDiskManager& orderStore)
    : networkManager_(networkManager)
    , orderStore_(orderStore)
{
}

void BrochuresSyncTask::setApplicationNotificationDelegate(std::weak_ptr<services::UserNotificationCenterDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    applicationNotificationDelegate_ = std::move(delegate);
}

bool BrochuresSyncTask::registerBackgroundTasks()
{
    return services::BackgroundTaskScheduler::shared().registerForTaskWithIdentifier(taskIdentifier,
        [this](std::shared_ptr<services::BackgroundTask> task) { brochuresSyncLaunchHandler(std::move(task)); });
}

namespace {

void submitBrochuresSync(dispatch::TimePoint earliestBeginDate)
{
    services::BackgroundTaskRequest request;
    request.identifier = BrochuresSyncTask::taskIdentifier;
    request.requiresNetworkConnectivity = true;
    request.requiresExternalPower = false;
    request.earliestBeginDate = earliestBeginDate;
    if (auto error = services::BackgroundTaskScheduler::shared().submit(std::move(request)))
        std::clog << "Could not schedule brochures sync: " << error->localizedDescription << std::endl;
}

}

void BrochuresSyncTask::scheduleBrochuresSync()
{
    submitBrochuresSync(dispatch::now() + std::chrono::seconds(1));
}

void BrochuresSyncTask::resumeBrochuresSync()
{
    submitBrochuresSync(dispatch::now());
}

void BrochuresSyncTask::brochuresSyncLaunchHandler(std::shared_ptr<services::BackgroundTask> task)
{
    scheduleBrochuresSync();
    handleBrochuresSyncTask(std::move(task));
}

void BrochuresSyncTask::handleBrochuresSyncTask(std::shared_ptr<services::BackgroundTask> task)
{
    scheduleBrochuresSync();
    // Expiry ends the run; uploads already started go on and still run their steps.
    task->setExpirationHandler([weakTask = std::weak_ptr<services::BackgroundTask>(task)] {
        if (auto expired = weakTask.lock())
            expired->setTaskCompleted(false);
    });

    dispatch::Group group;
    group.enter();
    auto chosen = std::make_shared<Batch>();
    group.notify(dispatch::main(), [task, chosen] {
        task->setTaskCompleted(true);
        // A full batch that numbered drafts may have left others: the next run goes as soon as it
        // is due. One that numbered none would only try the same drafts again.
        const Batch& batch = *chosen;
        const bool numbered
            = batch && std::ranges::any_of(*batch, [](const Upload& upload) { return upload.order->orderIdentifier.has_value(); });
        if (numbered && batch->size() == maximumUploadsPerRun)
            services::BackgroundTaskScheduler::shared().launchWhenDue();
    });

    // The drafts folder may hold many files: it is read off the main loop.
    dispatch::global(dispatch::QualityOfService::utility).async([this, group, chosen] {
        Batch batch = std::make_shared<const std::vector<Upload>>(chooseBatch());
        dispatch::main().async([this, batch, group, chosen] {
            *chosen = batch;
            startUploads(batch, group);
        });
    });
}

std::vector<BrochuresSyncTask::Upload> BrochuresSyncTask::chooseBatch()
{
    // A number the disk refused earlier goes in first, so its draft is not sent again as new;
    // those of the other kinds too, which nothing else writes.
    orderStore_.recordKeptOrderNumbers();
    std::vector<Upload> batch;
    const auto files = orderStore_.listFiles<SaveBrochuresOrder>(OrderDiskManager::DirectoryName::draft);
    if (!files)
        return batch;
    for (const StoredOrderFileInfo& file : *files) {
        if (batch.size() == maximumUploadsPerRun)
            break;
        // Marked before it is read: an upload that finishes meanwhile has written its number first.
        if (!beginUpload(file.fileName))
            continue;
        auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(file.fileName, file.directory);
        if (!stored || stored->document.orderIdentifier) {
            endUpload(file.fileName);
            continue;
        }
        batch.push_back(Upload { std::make_shared<SaveBrochuresOrder>(std::move(stored->document)), file.fileName,
            std::move(stored->fileIdentity), batch.size() });
    }
    return batch;
}

void BrochuresSyncTask::startUploads(Batch batch, dispatch::Group group)
{
    if (batch->empty()) {
        group.leave();
        return;
    }
    if (!networkManager_.hasAccessToken()) {
        // Before the login the server refuses every upload: this run sends nothing, and the next
        // one is launched as soon as there is a token, reading the drafts as they are then.
        for (const Upload& upload : *batch)
            endUpload(upload.fileName);
        launchWhenLoggedIn();
        group.leave();
        return;
    }
    // Side by side, each with its own copy of its order.
    for (const Upload& upload : *batch) {
        networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(
            *upload.order,
            [this, upload, batch, group](const SaveBrochuresOrderResponse& reply) {
                backgroundBrochureOrderSynced(reply, upload, batch, group);
            },
            [this, upload, batch, group](const NetworkError&, const ServerMessages&) {
                backgroundBrochureOrderFailed(upload, batch, group);
            });
    }
}

void BrochuresSyncTask::backgroundBrochureOrderSynced(const SaveBrochuresOrderResponse& reply, const Upload& upload,
    const Batch& batch, dispatch::Group group)
{
    if (reply.orderId) {
        SaveBrochuresOrder& order = *upload.order;
        order.orderIdentifier = reply.orderId;
        // The number goes into the file the order was read from, so it stops being a candidate;
        // a newer version saved there meanwhile keeps its content.
        orderStore_.recordOrderNumber<SaveBrochuresOrder>(upload.fileName, *reply.orderId, std::nullopt, upload.fileIdentity,
            OrderDiskManager::DirectoryName::draft);
        giveNumberToEditorDraft(orderStore_, upload.fileName, upload.fileIdentity, *reply.orderId);

        services::UserNotificationCenter& center = services::UserNotificationCenter::current();
        std::weak_ptr<services::UserNotificationCenterDelegate> delegate;
        {
            std::lock_guard lock(mutex_);
            delegate = applicationNotificationDelegate_;
        }
        if (!delegate.expired())
            center.setDelegate(delegate);
        postLocalNotificationIfAuthorized(center, makeBrochureSyncedNotification(*reply.orderId, order.filename, std::nullopt));
    }
    finishUpload(upload, batch, group);
}

void BrochuresSyncTask::backgroundBrochureOrderFailed(const Upload& upload, const Batch& batch, dispatch::Group group)
{
    finishUpload(upload, batch, group);
}

void BrochuresSyncTask::launchWhenLoggedIn()
{
    {
        std::lock_guard lock(mutex_);
        if (waitingForToken_)
            return;
        waitingForToken_ = true;
    }
    std::weak_ptr<BrochuresSyncTask*> weak = lifetime_;
    networkManager_.whenAccessTokenIsSet(
        [weak] {
            if (auto task = weak.lock()) {
                (*task)->stopWaitingForToken();
                services::BackgroundTaskScheduler::shared().launchWhenDue();
            }
        },
        // A logout: the next run that finds no token waits for the next login.
        [weak] {
            if (auto task = weak.lock())
                (*task)->stopWaitingForToken();
        });
}

void BrochuresSyncTask::stopWaitingForToken()
{
    std::lock_guard lock(mutex_);
    waitingForToken_ = false;
}

void BrochuresSyncTask::giveNumberToEditorDraft(const OrderDiskManager& store, const std::string& fileName,
    const OrderDiskManager::FileIdentity& uploadedFrom, std::int64_t number)
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    if (!draft->fileName || *draft->fileName + "." + std::string(OrderDiskManager::fileExtension) != fileName)
        return;
    const auto stored = store.loadWithIdentity<SaveBrochuresOrder>(fileName, OrderDiskManager::DirectoryName::draft);
    if (stored && stored->fileIdentity == uploadedFrom && stored->document.orderIdentifier == number)
        draft->orderIdentifier = number;
}

void BrochuresSyncTask::finishUpload(const Upload& upload, const Batch& batch, dispatch::Group& group)
{
    endUpload(upload.fileName);
    // Told apart by place, since two drafts of a batch may be equal documents.
    if (upload.index + 1 == batch->size())
        group.leave();
}

bool BrochuresSyncTask::beginUpload(const std::string& fileName)
{
    std::lock_guard lock(mutex_);
    return uploadsInFlight_.insert(fileName).second;
}

void BrochuresSyncTask::endUpload(const std::string& fileName)
{
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        const auto waiting = waitingUploads_.find(fileName);
        if (waiting == waitingUploads_.end()) {
            uploadsInFlight_.erase(fileName);
            return;
        }
        // The file stays in flight: the next upload takes it over.
        next = std::move(waiting->second.front());
        waiting->second.pop_front();
        if (waiting->second.empty())
            waitingUploads_.erase(waiting);
    }
    next();
}

void BrochuresSyncTask::queueUpload(const std::string& fileName, std::function<void()> upload)
{
    {
        std::lock_guard lock(mutex_);
        if (!uploadsInFlight_.insert(fileName).second) {
            waitingUploads_[fileName].push_back(std::move(upload));
            return;
        }
    }
    upload();
}

bool BrochuresSyncTask::isUploading(const std::string& fileName) const
{
    std::lock_guard lock(mutex_);
    return uploadsInFlight_.contains(fileName);
}
