#pragma once
// Uploads the brochure order that the send screen saved for synchronisation but could not send at
// once: through a background transfer configuration that waits for the network, inside an
// application background task, telling the user by local notifications. On success the server's
// number goes into the stored draft. While it is the notification centre's delegate, a tap on a
// synchronised-order notification opens the all-orders screen.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "network/NetworkError.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/services/ApplicationBackgroundTasks.h"
#include "platform/services/UserNotificationCenter.h"

class BrochuresSyncTask;
class DraftCloudLinks;
class NetworkManager;
struct SaveBrochuresOrder;
struct SaveBrochuresOrderResponse;

class OrderSyncManager final : public services::UserNotificationCenterDelegate,
                               public std::enable_shared_from_this<OrderSyncManager> {
public:
    static constexpr const char* brochureSessionIdentifier = "BrochureSession";
    static constexpr const char* brochureQueueLabel = "BrochureQueue";
    static constexpr const char* syncBrochureTaskName = "Sync Brochure Task";

    // Uses the shared network client, background task and cloud links; kept for the process's life.
    static OrderSyncManager& shared();

    // Make it with std::make_shared: the notification centre holds its delegate weakly.
    OrderSyncManager(NetworkManager& networkManager, BrochuresSyncTask& syncTask, DraftCloudLinks& links);

    // Absent until an upload begins; the invalid identifier once the sync has ended.
    std::optional<services::BackgroundTaskIdentifier> backgroundTaskID() const;

    // Main loop. Reschedules the background task, takes the order from the shared brochure draft
    // now, with the version of its stored file, and queues its upload with the cloud links; returns
    // at once. While the draft's file has an upload in flight this one waits for it, and then goes
    // with the number that upload wrote into that same file, so that the server updates its order
    // rather than making a second one; it goes no more when the file is deleted meanwhile, or the
    // server holds its version by then. Without an access token it waits in its turn until there
    // is one; a logout ends it as a failed upload.
    void startBrochureSync();

    // The order of the brochure editor's shared draft, as a save-and-sync builds it (none without an
    // open drink-menu kind); the editor installs it.
    void setEditorOrder(std::function<std::optional<SaveBrochuresOrder>()> order);
    // How the all-orders screen is shown in a new window; the shell installs it.
    void setShowAllOrdersScreen(std::function<void()> show);

    void willPresentNotification(services::UserNotificationCenter& center, const services::DeliveredNotification& notification,
        std::function<void(unsigned presentationOptions)> completion) override;
    void didReceiveNotificationResponse(services::UserNotificationCenter& center, const services::NotificationResponse& response,
        std::function<void()> completion) override;
    void handleNotificationResponse(const services::NotificationResponse& response, const std::function<void()>& completion);

private:
    struct Sync;

    void queueBrochureUpload(const std::shared_ptr<Sync>& sync);
    void uploadQueuedBrochure(const std::shared_ptr<Sync>& sync);
    void sendOnceLoggedIn(const std::shared_ptr<Sync>& sync);
    void sendQueuedBrochure(const std::shared_ptr<Sync>& sync);
    void brochureSynced(const std::shared_ptr<Sync>& sync, const SaveBrochuresOrderResponse& reply);
    // Without an error: the upload never went (a logout while it waited, its draft gone).
    void brochureSyncFailed(const std::shared_ptr<Sync>& sync, const NetworkError* error);
    void backgroundSyncExpired(const std::shared_ptr<Sync>& sync);
    void endBackgroundSync(const std::shared_ptr<Sync>& sync);
    void openAllOrdersFromNotification();

    NetworkManager& networkManager_;
    BrochuresSyncTask& syncTask_;
    DraftCloudLinks& links_;
    std::shared_ptr<dispatch::Queue> brochureQueue_;

    mutable std::mutex mutex_;
    std::optional<services::BackgroundTaskIdentifier> backgroundTaskID_;
    int runningSyncs_ = 0;   // the background configuration stays while any sync runs
    std::function<void()> showAllOrdersScreen_;
    std::function<std::optional<SaveBrochuresOrder>()> editorOrder_;
};
