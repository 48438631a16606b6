#include "orders/store/BrochuresSyncTask.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "brochure/document/BrochureOrderResponses.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "network/NetworkManager.h"
#include "orders/store/LocalOrderNotifications.h"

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

// A draft a later run takes, or looks for what its upload that got no answer made.
bool stillToGo(DraftSyncState state)
{
    return runTakes(state) || uploadAnswerUnknown(state);
}

bool hasPendingRequest()
{
    const auto pending = services::BackgroundTaskScheduler::shared().pendingTaskRequests();
    return std::ranges::any_of(pending, [](const auto& request) { return request.identifier == BrochuresSyncTask::taskIdentifier; });
}

}

// One run, from its launch until everything it sent has been answered. Main loop only.
struct BrochuresSyncTask::Run {
    std::shared_ptr<services::BackgroundTask> task;
    std::size_t remaining = 0;   // uploads and the round of deletions not answered yet
    bool progress = false;       // the server took a version of a draft, or deleted a cloud draft
    bool left = false;           // a draft is still behind
    bool waitsForLogin = false;
    bool draftsWaitForTheirUsers = false;   // updates of other users' cloud drafts, left for their logins
    bool tried = false;          // it sent something
    std::uint64_t requestsAskedAtStart = 0;
};

BrochuresSyncTask& BrochuresSyncTask::shared()
{
    // Never destroyed: replies of a run may arrive while the process ends.
    static BrochuresSyncTask* instance = new BrochuresSyncTask(NetworkManager::shared(), DraftCloudLinks::shared());
    return *instance;
}

BrochuresSyncTask::BrochuresSyncTask(NetworkManager& networkManager, DraftCloudLinks& links)
    : networkManager_(networkManager)
    , links_(links)
{
    links_.whenWorkIsOwed([weak = std::weak_ptr<BrochuresSyncTask*>(lifetime_)] {
        if (auto task = weak.lock())
            (*task)->workOwed();
    });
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

    // First what the uploads that got no answer made, drink menus and textile orders alike: their
    // drafts go again only once the user's list has shown it.
    dispatch::main().async([this, run] {
        links_.lookForUnansweredUploads([this, run](DraftCloudLinks::Looked looked) {
            run->progress = run->progress || looked.numbered;
            run->tried = run->tried || looked.asked;
            takeDrafts(run);
        });
    });
}

void BrochuresSyncTask::takeDrafts(const std::shared_ptr<Run>& run)
{
    // The drafts folder may hold many files: it is read off the main loop.
    dispatch::global(dispatch::QualityOfService::utility).async([this, run] {
        // A number the disk refused earlier goes in first, so its draft is not sent again as new;
        // those of the other kinds too, which nothing else writes.
        links_.writeOwedNumbers();
        DraftCloudLinks::Batch taken = links_.takeBrochureDrafts(maximumUploadsPerRun);
        auto uploads = std::make_shared<std::vector<Upload>>();
        for (DraftCloudLinks::Taken& draft : taken.drafts)
            uploads->push_back(Upload { std::make_shared<SaveBrochuresOrder>(std::move(draft.order)), std::move(draft.upload), uploads->size() });
        const DraftCloudLinks::UnansweredUploads unanswered = links_.unansweredUploads();
        dispatch::main().async([this, uploads, run, moreLeft = taken.moreLeft || unanswered.now,
                                   waiting = taken.waitForTheirUsers || unanswered.forOtherUsers] {
            run->left = moreLeft;
            run->draftsWaitForTheirUsers = waiting;
            startWork(uploads, run);
        });
    });
}

void BrochuresSyncTask::startWork(const Batch& batch, const std::shared_ptr<Run>& run)
{
    if (!networkManager_.hasAccessToken()) {
        // Before the login the server refuses everything: this run sends nothing (its uploads end
        // as they are dropped), and the next one is launched as soon as there is a token, reading
        // the drafts as they are then.
        run->waitsForLogin = true;
        launchWhenLoggedIn();
        run->task->setTaskCompleted(true);
        runEnded(*run);
        return;
    }
    // Side by side: the uploads, each with its own copy of its order, and the deletions owed.
    run->remaining = batch->size() + 1;
    run->tried = run->tried || !batch->empty();
    if (batch->empty())
        run->task->setTaskCompleted(true);
    // A draft deleted since it was taken, or while its request waits (for the network, a retry),
    // stops its upload before it leaves.
    for (const Upload& upload : *batch) {
        networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(
            *upload.order,
            [this, upload, batch, run](const SaveBrochuresOrderResponse& reply) { backgroundBrochureOrderSynced(reply, upload, batch, run); },
            [this, upload, batch, run](const NetworkError& error, const ServerMessages&) {
                backgroundBrochureOrderFailed(error, upload, batch, run);
            },
            DraftCloudLinks::requestMayLeave(upload.handle));
    }
    links_.retryOwedDeletions([this, run](bool anyDeleted, bool anySent) {
        run->progress = run->progress || anyDeleted;
        run->tried = run->tried || anySent;
        workEnded(run);
    });
}

void BrochuresSyncTask::backgroundBrochureOrderSynced(const SaveBrochuresOrderResponse& reply, const Upload& upload,
    const Batch& batch, const std::shared_ptr<Run>& run)
{
    if (reply.orderId) {
        run->progress = true;
        SaveBrochuresOrder& order = *upload.order;
        order.orderIdentifier = reply.orderId;
        const ReplyRecorded recorded = upload.handle->replied(*reply.orderId);
        if (runTakes(recorded.state))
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
        if (stillToGo(upload.handle->endedWithoutNumber()))
            run->left = true;
    }
    finishUpload(upload, batch, run);
}

void BrochuresSyncTask::backgroundBrochureOrderFailed(const NetworkError& error, const Upload& upload, const Batch& batch,
    const std::shared_ptr<Run>& run)
{
    if (stillToGo(upload.handle->failed(error)))
        run->left = true;
    finishUpload(upload, batch, run);
}

void BrochuresSyncTask::finishUpload(const Upload& upload, const Batch& batch, const std::shared_ptr<Run>& run)
{
    // Told apart by place, since two drafts of a batch may be equal documents.
    if (upload.index + 1 == batch->size())
        run->task->setTaskCompleted(true);
    workEnded(run);
}

void BrochuresSyncTask::workEnded(const std::shared_ptr<Run>& run)
{
    if (--run->remaining == 0)
        runEnded(*run);
}

void BrochuresSyncTask::runEnded(const Run& run)
{
    const bool owed = links_.owesWork();
    bool left = false;
    bool askedMeanwhile = false;
    dispatch::Duration delay { 0 };
    {
        std::lock_guard lock(mutex_);
        left = run.left || owed;
        // Only work sent that got nothing through makes the wait grow; a run that found its drafts
        // on their way with another upload tried nothing.
        if (run.progress || !left)
            runsWithoutProgress_ = 0;
        else if (run.tried)
            ++runsWithoutProgress_;
        askedMeanwhile = requestsAsked_ != run.requestsAskedAtStart;
        delay = run.progress ? dispatch::Duration(std::chrono::seconds(1)) : dispatch::Duration(retryDelay(std::max(runsWithoutProgress_, 1)));
        draftsWaitForTheirUsers_ = run.draftsWaitForTheirUsers;
    }
    // Deletions the server refused for the session go with the next one; what is another user's,
    // with that user's.
    if (run.draftsWaitForTheirUsers || links_.deletionsWaitForLogin())
        launchWhenLoggedIn(networkManager_.accessTokenGeneration());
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

void BrochuresSyncTask::workOwed()
{
    if (hasPendingRequest())
        return;
    int runsWithoutProgress = 0;
    {
        std::lock_guard lock(mutex_);
        runsWithoutProgress = runsWithoutProgress_;
    }
    submitRequest(retryDelay(std::max(runsWithoutProgress, 1)));
}

void BrochuresSyncTask::launchWhenLoggedIn(std::uint64_t newerThan)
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
        // A logout: the next run that finds no token waits for the next login. Deletions the server
        // refused for the session, and what waits for another user, wait for it at once: no run may
        // come before it.
        [weak] {
            if (auto task = weak.lock()) {
                (*task)->stopWaitingForToken();
                if ((*task)->waitsForTheirUsers() || (*task)->links_.deletionsWaitForLogin())
                    (*task)->launchWhenLoggedIn();
            }
        },
        newerThan);
}

bool BrochuresSyncTask::waitsForTheirUsers() const
{
    std::lock_guard lock(mutex_);
    return draftsWaitForTheirUsers_;
}

void BrochuresSyncTask::stopWaitingForToken()
{
    std::lock_guard lock(mutex_);
    waitingForToken_ = false;
}
