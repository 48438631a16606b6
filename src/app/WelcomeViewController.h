#pragma once
// The home screen: one button per order module the login result enables, the version, the
// logout, the notifications panel, and the veil with the progress of the resource refresh
// (user information, catalogue, images, fonts) and of the upload of the stored brochure orders.
#include <memory>
#include <vector>

#include "app/OrderUploadManager.h"
#include "common/Enumerations.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Controls.h"
#include "ui/BaseViewController.h"

class AuthManager;
class ButtonsContainerView;
class NetworkManager;
class NotificationsView;
class WelcomeButton;

class WelcomeViewController : public BaseViewController {
public:
    static constexpr const char* storyboardIdentifier = "WelcomeViewController";
    static constexpr const char* dismissWelcomeViewSegue = "dismissWelcomeView";
    static constexpr const char* showProfileSegue = "showProfileSegue";
    static constexpr const char* showAllOrdersSegue = "showAllOrdersSegue";

    // The shared server client and credentials store.
    WelcomeViewController();
    WelcomeViewController(NetworkManager& networkManager, AuthManager& authManager);
    ~WelcomeViewController() override;

    ui::Outlet<ui::View> progressVeilView;
    ui::Outlet<ui::ProgressView> progressIndicatorView;
    ui::Outlet<ui::Label> progressMessageLabel;
    ui::Outlet<ui::Label> versionLabel;
    ui::Outlet<NotificationsView> notificationsView;
    ui::Outlet<ui::Label> notificationsTitleLabel;
    ui::Outlet<ui::View> notificationsFrameView;
    ui::Outlet<ui::LayoutConstraint> notificationViewTopConstraint;
    ui::Outlet<ButtonsContainerView> buttonsContainer;
    // Activations have no place in the grid; this entry opens them when the login result allows.
    ui::Outlet<ui::Button> activationsButton;
    std::vector<std::shared_ptr<WelcomeButton>> welcomeButtons;
    // The next appearance downloads the catalogue; the login screen sets it.
    bool downloadApplicationInformation = false;
    std::shared_ptr<dispatch::Group> uploadDispatchGroup;
    std::shared_ptr<OrderUploadManager> uploadManager;

    // ---- Actions ----
    void openSection(ui::Control& sender);
    // The all-orders screen, once its scene is registered.
    void openAllOrders();
    void logout();
    void dismissNotificationsAction(ui::GestureRecognizer& recognizer);

    // ---- Operations ----
    void updateOrderSendingProgress(const foundation::Notification& notification);
    // Target of "UpdatingResourcesDidEnd", which may arrive on any queue.
    void tryToUploadOrders();
    void startOrdersUpload(std::vector<OrderUploadManager::QueuedOrder> orders, const std::shared_ptr<dispatch::Group>& group);
    // Target of "NeedToUpdateResources": a fresh login result, then the catalogue.
    void updateUserInformation();
    void refreshApplicationInformation();
    void updateNotifications();
    void configureWelcomeButtons();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    std::weak_ptr<WelcomeViewController> weakSelf();
    void keepHiddenPanelBelowScreen();
    void startUploadBatch(std::vector<OrderUploadManager::QueuedOrder> orders);
    void prefetchImages();

    NetworkManager& networkManager_;
    AuthManager& authManager_;
};
