#pragma once
// The background processing task "com.Velko.brochures": each run uploads at most two of the
// brochure drafts the server is behind on (none of their versions, or an older one), the least
// recently tried first, writes each number the server returns into its draft file and tells the
// user. A run is over once every upload it began has ended; then the next one is due in a second
// when it got something through and more is left, in a growing delay (one minute, doubling, at
// most fifteen) when it got nothing through, and not at all when nothing is left. A run before the
// login sends nothing; the login launches the next. The application delegate registers it at
// start-up and asks for it when the application starts, comes back to the foreground, goes to the
// background or finds the network again; the sync manager and the all-orders screen ask for it too.
//
// It also keeps the drafts whose upload is in flight, for itself, the sync manager and the send
// screen, so that no draft is ever uploaded twice at the same time: a later upload of a draft
// waits for the one in flight and goes with the number that one received. Where a draft stands
// with the server is read from its file and these uploads (draftSyncState), through the one
// table of DraftSync.h.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "orders/store/DraftSync.h"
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

    // One upload of a stored draft, as its answer needs it.
    struct DraftUpload {
        std::string fileName;                     // in the drafts folder, with its extension
        OrderDiskManager::FileVersion version;    // of the file when the order was taken from it
        std::optional<std::int64_t> sentWith;     // the number the order went with; none for a new one
        BrochureType kind = BrochureType::beer;   // the menu's kind, to delete the cloud draft it made
    };

    // One draft of a run: its own copy of the order, which the success step numbers.
    struct Upload {
        std::shared_ptr<SaveBrochuresOrder> order;
        DraftUpload draft;
        std::size_t index = 0;   // its place in the batch; the last one completes the task
    };
    using Batch = std::shared_ptr<const std::vector<Upload>>;
    struct Run;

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

    // Main loop: a reply's number for an upload of a stored draft, whoever made it. It goes into the
    // file as it is now (OrderDiskManager::recordOrderNumber), and to the editor's draft while that
    // stands for the same file; when the file is gone, the cloud draft a new upload made is
    // deleted, so that a delete made while it was on its way stays a delete. Returns where the draft
    // stands.
    OrderDiskManager::ReplyRecorded recordReplyNumber(const DraftUpload& upload, std::int64_t number);

    // Where the draft stored under `fileName` (with its extension) stands; with `identity`, where the
    // draft of that file stands, which may be gone. Any thread.
    DraftSyncState draftSyncState(const std::string& fileName) const;
    DraftSyncState draftSyncState(const std::string& fileName, const OrderDiskManager::FileIdentity& identity) const;

    // Drafts-folder file names whose upload is in flight. `beginUpload` is false when the file
    // already has one; `version` is what the upload carries, when known. Ending an upload starts
    // the next one waiting for that file. Any thread.
    bool beginUpload(const std::string& fileName, std::optional<OrderDiskManager::FileVersion> version = std::nullopt);
    void endUpload(const std::string& fileName);
    bool isUploading(const std::string& fileName) const;
    // An upload of the file waits for the one in flight.
    bool hasWaitingUpload(const std::string& fileName) const;
    // Runs `upload`, marked in flight with `version`, at once when the file has no upload in
    // flight, else when the ones before it have ended (on the thread that ends the last of them),
    // in the order asked.
    void queueUpload(const std::string& fileName, std::optional<OrderDiskManager::FileVersion> version, std::function<void()> upload);

    // Main loop, after a reply's number went into the store: the editor's draft takes it only
    // while it stands for the drafts-folder file the upload was made from (`fileName`, with its
    // extension, of identity `uploadedFrom`) and that file took the number. A draft deleted and
    // saved afresh under the name is another order.
    static void giveNumberToEditorDraft(const OrderDiskManager& store, const std::string& fileName,
        const OrderDiskManager::FileIdentity& uploadedFrom, std::int64_t number);

private:
    struct InFlight {
        std::optional<OrderDiskManager::FileVersion> version;
    };
    struct Choice {
        std::vector<Upload> batch;
        bool moreLeft = false;   // drafts the server is behind on beyond the batch
    };

    // Reads the drafts folder on a background queue: the drafts the server is behind on that have
    // no upload in flight, least recently tried first, the first two marked in flight.
    Choice chooseBatch();
    void startUploads(const Batch& batch, const std::shared_ptr<Run>& run);
    void finishUpload(const Upload& upload, const Batch& batch, const std::shared_ptr<Run>& run);
    // Every upload of the run has ended: when the next one is due.
    void runEnded(const Run& run);
    void submitRequest(dispatch::Duration delay);
    // Once there is an access token the scheduler launches a run; one wait at a time, which a
    // logout drops.
    void launchWhenLoggedIn();
    void stopWaitingForToken();
    // Cloud drafts made by uploads whose files were deleted meanwhile, and not deleted yet.
    void deleteCloudDraft(std::int64_t number, BrochureType kind);
    void retryCloudDraftDeletions();
    void markInFlightLocked(const std::string& fileName, std::optional<OrderDiskManager::FileVersion> version);
    DraftSyncState stateLocked(const std::string& fileName,
        const std::optional<OrderDiskManager::StoredDocument<SaveBrochuresOrder>>& stored,
        const OrderDiskManager::FileIdentity& identity) const;

    NetworkManager& networkManager_;
    OrderDiskManager& orderStore_;

    mutable std::mutex mutex_;
    std::map<std::string, InFlight> uploadsInFlight_;
    std::map<std::string, std::deque<std::pair<std::optional<OrderDiskManager::FileVersion>, std::function<void()>>>> waitingUploads_;
    // When each file's upload last began, counted in uploads; a draft never tried has none.
    std::map<std::string, std::uint64_t> lastTried_;
    std::uint64_t uploadsBegun_ = 0;
    std::weak_ptr<services::UserNotificationCenterDelegate> applicationNotificationDelegate_;
    bool waitingForToken_ = false;
    int runsWithoutProgress_ = 0;
    // Requests asked for by others (the screens, the application's lifecycle): a run that ends
    // leaves one made while it ran.
    std::uint64_t requestsAsked_ = 0;
    std::vector<std::pair<std::int64_t, BrochureType>> cloudDraftsToDelete_;
    // What may outlive the task (a wait for the login) holds this weakly. Last, so it goes first.
    std::shared_ptr<BrochuresSyncTask*> lifetime_ = std::make_shared<BrochuresSyncTask*>(this);
};
