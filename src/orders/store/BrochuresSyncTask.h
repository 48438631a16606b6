#pragma once
// The background processing task "com.Velko.brochures", and when it runs. Each run first looks in
// the user's list for what the uploads that got no answer made, then writes the numbers the disk
// refused earlier, sends again the cloud-draft deletions owed, and uploads at most two of the drink
// menus the server is behind on (DraftCloudLinks chooses them and owns their uploads), telling the
// user of each number that came back. A run is over once everything it sent
// has been answered; then the next one is due in a second when it got something through and more
// is left, in a growing delay (one minute, doubling, at most fifteen) when it got nothing through,
// and not at all when nothing is left. A run before the login sends nothing; the login launches
// the next, as it does when a deletion's session was refused. The application delegate registers it at start-up and asks for it when the application
// starts, comes back to the foreground, goes to the background or finds the network again; the
// sync manager and the all-orders screen ask for it too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orders/store/DraftCloudLinks.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/UserNotificationCenter.h"

class NetworkManager;
struct SaveBrochuresOrder;
struct SaveBrochuresOrderResponse;

class BrochuresSyncTask {
public:
    static constexpr const char* taskIdentifier = "com.Velko.brochures";
    static constexpr std::size_t maximumUploadsPerRun = 2;

    // One draft of a run: its own copy of the order, which the success step numbers, and its upload.
    struct Upload {
        std::shared_ptr<SaveBrochuresOrder> order;
        DraftCloudLinks::UploadHandle handle;
        std::size_t index = 0;   // its place in the batch; the last one completes the task
    };
    using Batch = std::shared_ptr<const std::vector<Upload>>;
    struct Run;

    // Uses the shared network client and cloud links.
    static BrochuresSyncTask& shared();

    BrochuresSyncTask(NetworkManager& networkManager, DraftCloudLinks& links);

    // The notification centre's delegate once a run has posted a notification: the application
    // delegate, which handles taps on it. The shell installs it at start-up.
    void setApplicationNotificationDelegate(std::weak_ptr<services::UserNotificationCenterDelegate> delegate);

    // Registers the launch handler; false when the scheduler refused it.
    bool registerBackgroundTasks();
    // Submits a new request (network needed, from 1.0 s on), replacing a pending one.
    void scheduleBrochuresSync();
    // The same, due at once: the request the device kept while the application was not running, or
    // one for a changed condition (the foreground, the network back), which outruns a retry delay.
    void resumeBrochuresSync();
    void brochuresSyncLaunchHandler(std::shared_ptr<services::BackgroundTask> task);
    void handleBrochuresSyncTask(std::shared_ptr<services::BackgroundTask> task);

    // The answer steps of one upload, on the main queue.
    void backgroundBrochureOrderSynced(const SaveBrochuresOrderResponse& reply, const Upload& upload, const Batch& batch,
        const std::shared_ptr<Run>& run);
    void backgroundBrochureOrderFailed(const NetworkError& error, const Upload& upload, const Batch& batch,
        const std::shared_ptr<Run>& run);


private:
    void takeDrafts(const std::shared_ptr<Run>& run);
    void startWork(const Batch& batch, const std::shared_ptr<Run>& run);
    void finishUpload(const Upload& upload, const Batch& batch, const std::shared_ptr<Run>& run);
    void workEnded(const std::shared_ptr<Run>& run);
    // Everything the run sent has been answered: when the next one is due.
    void runEnded(const Run& run);
    void submitRequest(dispatch::Duration delay);
    // Something new is owed (a deletion that failed, a number the disk refused): a run comes for it.
    void workOwed();
    // Once there is an access token (newer than the `newerThan`th) the scheduler launches a run;
    // one wait at a time, which a logout drops.
    void launchWhenLoggedIn(std::uint64_t newerThan = 0);
    void stopWaitingForToken();
    bool waitsForTheirUsers() const;

    NetworkManager& networkManager_;
    DraftCloudLinks& links_;

    mutable std::mutex mutex_;
    std::weak_ptr<services::UserNotificationCenterDelegate> applicationNotificationDelegate_;
    bool waitingForToken_ = false;
    // The last run left drafts whose update of another user's cloud draft waits for that user.
    bool draftsWaitForTheirUsers_ = false;
    int runsWithoutProgress_ = 0;
    // Requests asked for by others (the screens, the application's lifecycle): a run that ends
    // leaves one made while it ran.
    std::uint64_t requestsAsked_ = 0;
    // What may outlive the task (a wait for the login) holds this weakly. Last, so it goes first.
    std::shared_ptr<BrochuresSyncTask*> lifetime_ = std::make_shared<BrochuresSyncTask*>(this);
};
