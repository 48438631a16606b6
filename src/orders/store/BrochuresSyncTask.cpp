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

namespace {

using Folder = OrderDiskManager::DirectoryName;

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

bool hasPendingRequest()
{
    const auto pending = services::BackgroundTaskScheduler::shared().pendingTaskRequests();
    return std::ranges::any_of(pending, [](const auto& request) { return request.identifier == BrochuresSyncTask::taskIdentifier; });
}

}

// One run, from its launch until every upload it began has ended. Main loop only.
struct BrochuresSyncTask::Run {
    std::shared_ptr<services::BackgroundTask> task;
    std::size_t remaining = 0;   // uploads begun and not ended
    bool progress = false;       // the server took a version of a draft
    bool left = false;           // a draft is still behind, or a number or a deletion still to do
    bool waitsForLogin = false;
    bool triedUploads = false;   // it sent some
    std::uint64_t requestsAskedAtStart = 0;
};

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

void BrochuresSyncTask::scheduleBrochuresSync()
{
    {
        std::lock_guard lock(mutex_);
        ++requestsAsked_;
    }
    submitBrochuresSync(dispatch::now() + std::chrono::seconds(1));
}

void BrochuresSyncTask::resumeBrochuresSync()
{
    {
        std::lock_guard lock(mutex_);
        ++requestsAsked_;
    }
    submitBrochuresSync(dispatch::now());
}

void BrochuresSyncTask::submitRequest(dispatch::Duration delay)
{
    submitBrochuresSync(dispatch::now() + delay);
}

void BrochuresSyncTask::brochuresSyncLaunchHandler(std::shared_ptr<services::BackgroundTask> task)
{
    handleBrochuresSyncTask(std::move(task));
}

void BrochuresSyncTask::handleBrochuresSyncTask(std::shared_ptr<services::BackgroundTask> task)
{
    auto run = std::make_shared<Run>();
    run->task = task;
    int runsWithoutProgress = 0;
    {
        std::lock_guard lock(mutex_);
        run->requestsAskedAtStart = requestsAsked_;
        runsWithoutProgress = runsWithoutProgress_;
    }
    // The next run is scheduled at once, as if this one got nothing through; its end says when.
    submitRequest(retryDelay(runsWithoutProgress + 1));
    // Expiry ends the task; uploads already started go on and still run their steps.
    task->setExpirationHandler([weakTask = std::weak_ptr<services::BackgroundTask>(task)] {
        if (auto expired = weakTask.lock())
            expired->setTaskCompleted(false);
    });

    // The drafts folder may hold many files: it is read off the main loop.
    dispatch::global(dispatch::QualityOfService::utility).async([this, run] {
        Choice choice = chooseBatch();
        Batch batch = std::make_shared<const std::vector<Upload>>(std::move(choice.batch));
        dispatch::main().async([this, batch, run, moreLeft = choice.moreLeft] {
            run->left = moreLeft;
            startUploads(batch, run);
        });
    });
}

BrochuresSyncTask::Choice BrochuresSyncTask::chooseBatch()
{
    // A number the disk refused earlier goes in first, so its draft is not sent again as new;
    // those of the other kinds too, which nothing else writes.
    orderStore_.recordKeptOrderNumbers();
    Choice choice;
    const auto files = orderStore_.listFiles<SaveBrochuresOrder>(Folder::draft);
    if (!files)
        return choice;

    struct Candidate {
        std::string fileName;
        std::uint64_t lastTried;
    };
    std::vector<Candidate> candidates;
    for (const StoredOrderFileInfo& file : *files) {
        const auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(file.fileName, file.directory);
        if (!stored)
            continue;
        std::lock_guard lock(mutex_);
        const DraftSyncState state = stateLocked(file.fileName, stored, stored->fileIdentity);
        if (runTakes(state)) {
            const auto tried = lastTried_.find(file.fileName);
            candidates.push_back({ file.fileName, tried == lastTried_.end() ? 0 : tried->second });
        } else if (needsAnotherRun(state)) {
            choice.moreLeft = true;
        }
    }
    // A draft the server keeps refusing goes after the others, not first every time.
    std::ranges::stable_sort(candidates, {}, &Candidate::lastTried);

    for (const Candidate& candidate : candidates) {
        if (choice.batch.size() == maximumUploadsPerRun) {
            choice.moreLeft = true;
            break;
        }
        if (!beginUpload(candidate.fileName)) {
            choice.moreLeft = true;
            continue;
        }
        // Read again once marked: an upload that ended meanwhile has written its number first.
        auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(candidate.fileName, Folder::draft);
        if (!stored || !runTakes(stored->syncState())) {
            endUpload(candidate.fileName);
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            uploadsInFlight_[candidate.fileName].version = stored->version();
        }
        const DraftUpload draft { candidate.fileName, stored->version(), stored->document.orderIdentifier, stored->document.menu.orderType };
        choice.batch.push_back(Upload { std::make_shared<SaveBrochuresOrder>(std::move(stored->document)), draft, choice.batch.size() });
    }
    return choice;
}

void BrochuresSyncTask::startUploads(const Batch& batch, const std::shared_ptr<Run>& run)
{
    if (batch->empty()) {
        run->task->setTaskCompleted(true);
        runEnded(*run);
        return;
    }
    if (!networkManager_.hasAccessToken()) {
        // Before the login the server refuses every upload: this run sends nothing, and the next
        // one is launched as soon as there is a token, reading the drafts as they are then.
        for (const Upload& upload : *batch)
            endUpload(upload.draft.fileName);
        run->waitsForLogin = true;
        launchWhenLoggedIn();
        run->task->setTaskCompleted(true);
        runEnded(*run);
        return;
    }
    retryCloudDraftDeletions();
    // Side by side, each with its own copy of its order.
    run->remaining = batch->size();
    run->triedUploads = true;
    for (const Upload& upload : *batch) {
        networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(
            *upload.order,
            [this, upload, batch, run](const SaveBrochuresOrderResponse& reply) { backgroundBrochureOrderSynced(reply, upload, batch, run); },
            [this, upload, batch, run](const NetworkError& error, const ServerMessages&) {
                backgroundBrochureOrderFailed(error, upload, batch, run);
            });
    }
}

void BrochuresSyncTask::backgroundBrochureOrderSynced(const SaveBrochuresOrderResponse& reply, const Upload& upload,
    const Batch& batch, const std::shared_ptr<Run>& run)
{
    if (reply.orderId) {
        run->progress = true;
        SaveBrochuresOrder& order = *upload.order;
        order.orderIdentifier = reply.orderId;
        const OrderDiskManager::ReplyRecorded recorded = recordReplyNumber(upload.draft, *reply.orderId);
        if (needsAnotherRun(recorded.state))
            run->left = true;
        if (auto notice = makeBrochureReplyNotification(*reply.orderId, order.filename, std::nullopt, recorded)) {
            services::UserNotificationCenter& center = services::UserNotificationCenter::current();
            std::weak_ptr<services::UserNotificationCenterDelegate> delegate;
            {
                std::lock_guard lock(mutex_);
                delegate = applicationNotificationDelegate_;
            }
            if (!delegate.expired())
                center.setDelegate(delegate);
            postLocalNotificationIfAuthorized(center, std::move(*notice));
        }
    } else {
        // Taken without a number: the server is still behind on it.
        run->left = true;
    }
    finishUpload(upload, batch, run);
}

void BrochuresSyncTask::backgroundBrochureOrderFailed(const NetworkError& error, const Upload& upload, const Batch& batch,
    const std::shared_ptr<Run>& run)
{
    const DraftSyncState uploading = draftSyncState(upload.draft.fileName, upload.draft.version.identity);
    if (needsAnotherRun(nextDraftSyncState(uploading, uploadFailureEvent(error))))
        run->left = true;
    finishUpload(upload, batch, run);
}

void BrochuresSyncTask::finishUpload(const Upload& upload, const Batch& batch, const std::shared_ptr<Run>& run)
{
    endUpload(upload.draft.fileName);
    // Told apart by place, since two drafts of a batch may be equal documents.
    if (upload.index + 1 == batch->size())
        run->task->setTaskCompleted(true);
    if (--run->remaining == 0)
        runEnded(*run);
}

void BrochuresSyncTask::runEnded(const Run& run)
{
    const bool numbersKept = orderStore_.hasKeptOrderNumbers();
    bool left = false;
    bool askedMeanwhile = false;
    dispatch::Duration delay { 0 };
    {
        std::lock_guard lock(mutex_);
        left = run.left || numbersKept || !cloudDraftsToDelete_.empty();
        // Only uploads that got nothing through make the wait grow; a run that found its drafts on
        // their way with another upload tried nothing.
        if (run.progress || !left)
            runsWithoutProgress_ = 0;
        else if (run.triedUploads)
            ++runsWithoutProgress_;
        askedMeanwhile = requestsAsked_ != run.requestsAskedAtStart;
        delay = run.progress ? dispatch::Duration(std::chrono::seconds(1)) : dispatch::Duration(retryDelay(std::max(runsWithoutProgress_, 1)));
    }
    services::BackgroundTaskScheduler& scheduler = services::BackgroundTaskScheduler::shared();
    if (!left || run.waitsForLogin) {
        // Nothing left, or the login launches the next: no run waits, unless one was asked for.
        if (!askedMeanwhile)
            scheduler.cancelTaskRequest(taskIdentifier);
        return;
    }
    // A run asked for while this one ran keeps its time when it is sooner.
    const dispatch::TimePoint due = dispatch::now() + delay;
    if (askedMeanwhile) {
        for (const services::BackgroundTaskRequest& pending : scheduler.pendingTaskRequests()) {
            if (pending.identifier == taskIdentifier && (!pending.earliestBeginDate || *pending.earliestBeginDate <= due))
                return;
        }
    }
    submitRequest(delay);
}

OrderDiskManager::ReplyRecorded BrochuresSyncTask::recordReplyNumber(const DraftUpload& upload, std::int64_t number)
{
    const OrderDiskManager::ReplyRecorded recorded
        = orderStore_.recordOrderNumber<SaveBrochuresOrder>(upload.fileName, number, upload.sentWith, upload.version, Folder::draft);
    if (recorded.state == DraftSyncState::deleted) {
        // Its draft was deleted on the way: the cloud draft this upload made goes too. One that was
        // there before (an update) is the user's to delete, as the orders screen lists it.
        if (!upload.sentWith)
            deleteCloudDraft(number, upload.kind);
        return recorded;
    }
    giveNumberToEditorDraft(orderStore_, upload.fileName, upload.version.identity, number);
    return recorded;
}

void BrochuresSyncTask::deleteCloudDraft(std::int64_t number, BrochureType kind)
{
    std::weak_ptr<BrochuresSyncTask*> weak = lifetime_;
    networkManager_.deleteOrder(number, SectionIdentifier { SectionIdentifier::Brochure { kind } }, [] {},
        [weak, number, kind](const NetworkError& error, const ServerMessages&) {
            auto task = weak.lock();
            // A server that answered no (no such draft) has nothing to delete.
            if (!task || uploadFailureEvent(error) == DraftSyncEvent::refused)
                return;
            {
                std::lock_guard lock((*task)->mutex_);
                (*task)->cloudDraftsToDelete_.emplace_back(number, kind);
            }
            if (!hasPendingRequest())
                (*task)->submitRequest(firstRetryDelay);
        });
}

void BrochuresSyncTask::retryCloudDraftDeletions()
{
    std::vector<std::pair<std::int64_t, BrochureType>> deletions;
    {
        std::lock_guard lock(mutex_);
        deletions.swap(cloudDraftsToDelete_);
    }
    for (const auto& [number, kind] : deletions)
        deleteCloudDraft(number, kind);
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
                (*task)->resumeBrochuresSync();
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
    const auto stored = store.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft);
    if (stored && stored->fileIdentity == uploadedFrom && stored->document.orderIdentifier == number)
        draft->orderIdentifier = number;
}

DraftSyncState BrochuresSyncTask::draftSyncState(const std::string& fileName) const
{
    const auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft);
    std::lock_guard lock(mutex_);
    return stateLocked(fileName, stored, stored ? stored->fileIdentity : std::nullopt);
}

DraftSyncState BrochuresSyncTask::draftSyncState(const std::string& fileName, const OrderDiskManager::FileIdentity& identity) const
{
    const auto stored = orderStore_.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft);
    std::lock_guard lock(mutex_);
    return stateLocked(fileName, stored, identity);
}

DraftSyncState BrochuresSyncTask::stateLocked(const std::string& fileName,
    const std::optional<OrderDiskManager::StoredDocument<SaveBrochuresOrder>>& stored, const OrderDiskManager::FileIdentity& identity) const
{
    const auto inFlight = uploadsInFlight_.find(fileName);
    const bool uploading = inFlight != uploadsInFlight_.end()
        && (!inFlight->second.version || inFlight->second.version->identity == identity);
    if (!stored || stored->fileIdentity != identity)
        return uploading ? DraftSyncState::deletedWhileSending : DraftSyncState::deleted;
    if (!uploading)
        return stored->syncState();
    const auto& version = inFlight->second.version;
    return !version || version->revision == stored->revision ? DraftSyncState::sending : DraftSyncState::sendingOutdated;
}

void BrochuresSyncTask::markInFlightLocked(const std::string& fileName, std::optional<OrderDiskManager::FileVersion> version)
{
    uploadsInFlight_[fileName] = InFlight { std::move(version) };
    lastTried_[fileName] = ++uploadsBegun_;
}

bool BrochuresSyncTask::beginUpload(const std::string& fileName, std::optional<OrderDiskManager::FileVersion> version)
{
    std::lock_guard lock(mutex_);
    if (uploadsInFlight_.contains(fileName))
        return false;
    markInFlightLocked(fileName, std::move(version));
    return true;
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
        auto [version, upload] = std::move(waiting->second.front());
        waiting->second.pop_front();
        if (waiting->second.empty())
            waitingUploads_.erase(waiting);
        markInFlightLocked(fileName, std::move(version));
        next = std::move(upload);
    }
    next();
}

void BrochuresSyncTask::queueUpload(const std::string& fileName, std::optional<OrderDiskManager::FileVersion> version,
    std::function<void()> upload)
{
    {
        std::lock_guard lock(mutex_);
        if (uploadsInFlight_.contains(fileName)) {
            waitingUploads_[fileName].emplace_back(std::move(version), std::move(upload));
            return;
        }
        markInFlightLocked(fileName, std::move(version));
    }
    upload();
}

bool BrochuresSyncTask::isUploading(const std::string& fileName) const
{
    std::lock_guard lock(mutex_);
    return uploadsInFlight_.contains(fileName);
}

bool BrochuresSyncTask::hasWaitingUpload(const std::string& fileName) const
{
    std::lock_guard lock(mutex_);
    return waitingUploads_.contains(fileName);
}
