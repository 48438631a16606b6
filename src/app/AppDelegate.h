#pragma once
// The application delegate: start-up and the choice of the first screen, the one routine that
// replaces the whole screen, the lifecycle callbacks, the URL scheme, the notification callbacks
// and the push-messaging token, and the orientation lock.
#include <functional>
#include <memory>
#include <string>

#include "platform/net/NetworkMonitor.h"
#include "platform/services/PushMessaging.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/Application.h"

class AuthManager;
class NetworkManager;
struct LoginResult;

class AppDelegate : public ui::ApplicationDelegate,
                    public services::UserNotificationCenterDelegate,
                    public services::PushMessagingDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // The order store's background sync links above the shell; the entry point hands its
    // steps in (any may be empty).
    struct BackgroundSync {
        std::function<void()> registerBackgroundTasks;
        std::function<void()> scheduleBrochuresSync;
        // At start-up: the request that the device would have kept, due at once.
        std::function<void()> resumeBrochuresSync;
    };

    // Indexes of showScreen.
    enum ScreenIndex : int { mainNavigation = 0, loginNavigation = 1, launchScreen = 2, allOrders = 3 };

    static constexpr const char* mainStoryboard = "Main";
    static constexpr const char* launchStoryboard = "LaunchScreen";
    static constexpr const char* mainNavigationIdentifier = "MainNavigationControllerIdentifier";
    static constexpr const char* loginNavigationIdentifier = "LoginNavigationControllerIdentifier";
    static constexpr const char* launchIdentifier = "LaunchViewControllerIdentifier";
    static constexpr const char* allOrdersIdentifier = "AllOrdersControllerIdentifier";
    static constexpr const char* needToDownloadServerInformationWhenOnlineKey = "needToDownloadServerInformationWhenOnline";

    // The shared server client and credentials store.
    AppDelegate();
    AppDelegate(NetworkManager& networkManager, AuthManager& authManager, BackgroundSync backgroundSync = {});
    ~AppDelegate() override;

    // The running application's delegate, when it is an AppDelegate.
    static AppDelegate* current();

    // The orientations the application allows; all four at start.
    unsigned orientationLock = ui::orientationMask::all;

    // ---- Platform callbacks ----
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    bool openURL(const std::string& url) override;
    unsigned supportedInterfaceOrientations(ui::Window* window) override;
    void didRegisterForRemoteNotifications(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotifications(const std::string& errorDescription);

    void willPresentNotification(services::UserNotificationCenter& center, const services::DeliveredNotification& notification,
        std::function<void(unsigned presentationOptions)> completion) override;
    void didReceiveNotificationResponse(services::UserNotificationCenter& center, const services::NotificationResponse& response,
        std::function<void()> completion) override;
    void didReceiveRegistrationToken(services::PushMessaging& messaging, const std::string& token) override;

    // ---- Start-up ----
    void launch();
    void chooseInitialScreen();
    void reloginAtLaunch(const std::string& userName, const std::string& password);
    void didReloginAtLaunch(const std::string& userName, const LoginResult& result);
    void showStoredSessionOrLogin();

    // Makes the screen the window's root; an existing root fades out over it for 1.0 s.
    void setRootViewController(std::shared_ptr<ui::ViewController> screen);
    // Puts the screen of the index into a new key window and returns it; nothing when the
    // storyboard has no such screen.
    std::shared_ptr<ui::ViewController> showScreen(int index);

    // ---- Lifecycle ----
    void saveSessionAndRescheduleSync();
    // A changed condition (the start, the foreground, the network back): the background sync runs
    // at once, whatever retry delay its last run set.
    void resumeBackgroundSync();
    void saveSession();
    void returnToLoginIfNoSession();
    bool handleOpenURL(const std::string& url);
    void handleNotificationResponse(const services::NotificationResponse& response);
    void openAllOrdersFromNotification();

    // The end of a session (the home screen's logout): the bearer token and the typed
    // credentials are dropped, then the login screen replaces everything with the cross-fade.
    void logout();

    // The watch on the device's network (the console's stand-in for a route that appears tells it
    // of the change).
    net::NetworkMonitor& networkMonitor() { return networkMonitor_; }

private:
    std::shared_ptr<ui::ViewController> instantiate(const std::string& storyboard, const std::string& identifier) const;
    bool isConnectedToNetwork() const;
    void removeStaleTemporaryFiles() const;

    NetworkManager& networkManager_;
    AuthManager& authManager_;
    BackgroundSync backgroundSync_;
    // Started at launch, stopped when the application terminates. The network it watches for is
    // the way to the application's server.
    net::NetworkMonitor networkMonitor_;
    int networkRegainedObserver_ = -1;
};

// Stores the mask as the application's orientation lock, turns the device and asks the
// platform to rotate to it.
void lockOrientation(unsigned orientationMask, ui::InterfaceOrientation orientation);
