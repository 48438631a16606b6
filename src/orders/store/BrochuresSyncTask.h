#pragma once
// The background processing task "com.Velko.brochures": each run uploads at most two brochure
// drafts that have no server number yet, writes each number the server returns into its draft
// file and tells the user. A run that numbered drafts and may have left others launches the next
// as soon as it is due, as the phone's scheduler would run it while the application runs. A run
// before the login sends nothing; the login launches the next. The application delegate registers
// it at start-up and schedules it when the application goes to the background; the sync manager
// and the all-orders screen schedule it too.
//
// It also keeps the drafts whose upload is in flight, for itself, the sync manager and the send
// screen, so that no draft is ever uploaded twice at the same time: a later upload of a draft
// waits for the one in flight and goes with the number that one received.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "orders/store/OrderDiskManager.h"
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

    // One draft of a run: its own copy of the order, which the success step numbers, and the
    // drafts-folder file it was read from.
    struct Upload {
        std::shared_ptr<SaveBrochuresOrder> order;
        std::string fileName;
        OrderDiskManager::FileIdentity fileIdentity;   // of the file the order was read from
        std::size_t index = 0;   // its place in the batch; the last one finishes the batch
    };
    using Batch = std::shared_ptr<const std::vector<Upload>>;

    // Uses the shared network client and order store.
    static BrochuresSyncTask& shared();

    BrochuresSyncTask(NetworkManager& networkManager, OrderDiskManager& orderStore);

    // The notification centre's delegate once a run has posted a notification: the application
    // delegate, which handles taps on it. The shell installs it at start-up.
    void setApplicationNotificationDelegate(std::weak_ptr<services::UserNotificationCenterDelegate> delegate);

    // Registers the launch handler; false when the scheduler refused it.
    bool registerBackgroundTasks();
    // Submits a new request (network needed, from 1.0 s on), replacing a pending one.
    void scheduleBrochuresSync();
    // The same, due at once: the request the device kept while the application was not running.
    void resumeBrochuresSync();
    void brochuresSyncLaunchHandler(std::shared_ptr<services::BackgroundTask> task);
    void handleBrochuresSyncTask(std::shared_ptr<services::BackgroundTask> task);

    // The reply steps of one upload, on the main queue.
    void backgroundBrochureOrderSynced(const SaveBrochuresOrderResponse& reply, const Upload& upload, const Batch& batch,
        dispatch::Group group);
    void backgroundBrochureOrderFailed(const Upload& upload, const Batch& batch, dispatch::Group group);

    // Drafts-folder file names whose upload is in flight. `beginUpload` is false when the file
    // already has one. Ending an upload starts the next one waiting for that file. Any thread.
    bool beginUpload(const std::string& fileName);
    void endUpload(const std::string& fileName);
    bool isUploading(const std::string& fileName) const;
    // Runs `upload`, marked in flight, at once when the file has no upload in flight, else when
    // the ones before it have ended (on the thread that ends the last of them), in the order asked.
    void queueUpload(const std::string& fileName, std::function<void()> upload);

    // Main loop, after a reply's number went into the store: the editor's draft takes it only
    // while it stands for the drafts-folder file the upload was made from (`fileName`, with its
    // extension, of identity `uploadedFrom`) and that file took the number. A draft deleted and
    // saved afresh under the name is another order.
    static void giveNumberToEditorDraft(const OrderDiskManager& store, const std::string& fileName,
        const OrderDiskManager::FileIdentity& uploadedFrom, std::int64_t number);

private:
    // Reads the drafts folder on a background queue: the first drafts without number whose upload
    // is not already in flight, each marked in flight.
    std::vector<Upload> chooseBatch();
    void startUploads(Batch batch, dispatch::Group group);
    // Once there is an access token the scheduler launches the pending run; one wait at a time,
    // which a logout drops.
    void launchWhenLoggedIn();
    void stopWaitingForToken();
    void finishUpload(const Upload& upload, const Batch& batch, dispatch::Group& group);

    NetworkManager& networkManager_;
    OrderDiskManager& orderStore_;

    mutable std::mutex mutex_;
    std::set<std::string> uploadsInFlight_;
    std::map<std::string, std::deque<std::function<void()>>> waitingUploads_;
    std::weak_ptr<services::UserNotificationCenterDelegate> applicationNotificationDelegate_;
    bool waitingForToken_ = false;
    // What may outlive the task (a wait for the login) holds this weakly. Last, so it goes first.
    std::shared_ptr<BrochuresSyncTask*> lifetime_ = std::make_shared<BrochuresSyncTask*>(this);
};
