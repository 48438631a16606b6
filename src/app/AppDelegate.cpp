#include "app/AppDelegate.h"

#include <iostream>

#include "app/AppSingleton.h"
#include "app/URLParser.h"
#include "brochure/document/BrochureAutosaveFile.h"
#include "common/NotificationNames.h"
#include "network/AuthManager.h"
#include "network/NetworkManager.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderCopies.h"
#include "orders/store/OrderDiskManager.h"
#include "orders/store/StoredDraftNumbers.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/ImageCache.h"
#include "ui/PDFCacheManager.h"

namespace {

constexpr double crossFadeDuration = 1.0;
constexpr double crossFadeScale = 1.5;
constexpr unsigned alertSoundBadge = services::authorizationAlert | services::authorizationSound | services::authorizationBadge;
constexpr unsigned showAlertSoundBadge = services::presentationAlert | services::presentationSound | services::presentationBadge;

struct ScreenOfIndex {
    const char* storyboard;
    const char* identifier;
};

constexpr ScreenOfIndex screensByIndex[] = {
    {AppDelegate::mainStoryboard, AppDelegate::mainNavigationIdentifier},
    {AppDelegate::mainStoryboard, AppDelegate::loginNavigationIdentifier},
    {AppDelegate::launchStoryboard, AppDelegate::launchIdentifier},
    {AppDelegate::mainStoryboard, AppDelegate::allOrdersIdentifier},
};

std::string describeUserInfoValue(const services::UserInfoValue& value)
{
    return std::visit(
        [](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>)
                return held;
            else if constexpr (std::is_same_v<T, bool>)
                return held ? "true" : "false";
            else
                return std::to_string(held);
        },
        value);
}

}

AppDelegate::AppDelegate()
    : AppDelegate(NetworkManager::shared(), AuthManager::shared())
{
}

AppDelegate::AppDelegate(NetworkManager& networkManager, AuthManager& authManager, BackgroundSync backgroundSync)
    : networkManager_(networkManager)
    , authManager_(authManager)
    , backgroundSync_(std::move(backgroundSync))
    , networkMonitor_([this] { return isConnectedToNetwork(); })
{
}

AppDelegate::~AppDelegate()
{
    if (networkRegainedObserver_ >= 0)
        net::removeNetworkRegainedObserver(networkRegainedObserver_);
}

AppDelegate* AppDelegate::current()
{
    return dynamic_cast<AppDelegate*>(ui::Application::shared().delegate());
}

// ---- Platform callbacks ----

bool AppDelegate::didFinishLaunching()
{
    launch();
    return true;
}

void AppDelegate::didEnterBackground()
{
    // What is being typed goes where it belongs first, as when leaving a screen, so that whatever
    // is saved now holds what the screen shows.
    for (ui::Window* window : ui::Application::shared().windows())
        window->endEditing(true);
    saveSessionAndRescheduleSync();
}

void AppDelegate::willEnterForeground()
{
    // The platform runs due background tasks while the application is away; here they also run
    // as it comes back.
    resumeBackgroundSync();
    returnToLoginIfNoSession();
}

void AppDelegate::willTerminate()
{
    saveSession();
    networkMonitor_.stop();
}

bool AppDelegate::openURL(const std::string& url)
{
    return handleOpenURL(url);
}

unsigned AppDelegate::supportedInterfaceOrientations(ui::Window*)
{
    return orientationLock;
}

void AppDelegate::didRegisterForRemoteNotifications(const std::string& deviceToken)
{
    services::PushMessaging::shared().setPlatformNotificationToken(deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::string& errorDescription)
{
    std::clog << "Unable to register for remote notifications: " << errorDescription << std::endl;
}

void AppDelegate::willPresentNotification(services::UserNotificationCenter&, const services::DeliveredNotification&,
    std::function<void(unsigned)> completion)
{
    // Notifications show while the application is in front too.
    if (completion)
        completion(showAlertSoundBadge);
}

void AppDelegate::didReceiveNotificationResponse(services::UserNotificationCenter&, const services::NotificationResponse& response,
    std::function<void()> completion)
{
    handleNotificationResponse(response);
    if (completion)
        completion();
}

void AppDelegate::didReceiveRegistrationToken(services::PushMessaging&, const std::string& token)
{
    // The token is a credential of this device: it goes to the server at login, never to the log.
    std::clog << "Push messaging registration token received" << std::endl;
    networkManager_.setFcmToken(token);
}

// ---- Start-up ----

void AppDelegate::launch()
{
    foundation::failWritesPastTheFileSizeLimit();
    removeStaleTemporaryFiles();
    // Files without an order key marked an unanswered send in themselves, the drink-menu
    // autosave too: the send states take it, so that the order is asked about like any other.
    std::vector<OrderDiskManager::EarlierUnansweredSend> earlier = OrderDiskManager::shared().earlierUnansweredSends();
    if (const std::optional<json::Date> autosaved = earlierUnansweredSendOfAutosave())
        earlier.push_back({earlierUnansweredSendKey(*autosaved), *autosaved});
    for (const OrderDiskManager::EarlierUnansweredSend& each : earlier)
        OrderSendStates::shared().adoptUnansweredSend(each.key, each.time);
    // The index of which stored files hold which order is checked against the files now, not at
    // the first send that needs it.
    indexStoredCopies(OrderDiskManager::shared());
    // A lost record lost the links of the cloud drafts to their orders too: the stored drafts'
    // numbers give them back.
    OrderSendStates::shared().relinkStoredDraftsAfterLoss([] { return storedDraftNumbers(OrderDiskManager::shared()); });
    AppSingleton& singleton = AppSingleton::shared();
    singleton.restoreStoredSession();
    // What the requests read of the process-wide state: the module in use, sent with a customer
    // lookup.
    networkManager_.setApplicationState(NetworkManager::ApplicationState{
        []() -> std::optional<std::int64_t> {
            const auto& type = AppSingleton::shared().actualApplicationType;
            if (!type)
                return std::nullopt;
            return static_cast<std::int64_t>(rawValue(*type));
        },
    });

    chooseInitialScreen();

    if (backgroundSync_.registerBackgroundTasks)
        backgroundSync_.registerBackgroundTasks();
    // The network a task needs is the way to the application's server.
    services::BackgroundTaskScheduler::shared().setNetworkCheck(
        [network = &networkManager_] { return net::isConnectedToNetwork(network->networkConfiguration().activeBaseURL()); });
    // The device's own network coming back, or changing (a route to the server that appears),
    // launches the task and restarts the uploads that wait for it, as the console's "online" does.
    // The scheduler launches what is due first; a run it did not launch, waiting out a retry delay,
    // goes now too.
    networkRegainedObserver_ = net::addNetworkRegainedObserver([weak = weak_from_this()] {
        dispatch::main().async([weak] {
            auto self = weak.lock();
            if (self && services::BackgroundTaskScheduler::shared().runningTasks().empty())
                self->resumeBackgroundSync();
        });
    });
    if (const auto refused = networkMonitor_.start())
        std::clog << "The network is not watched: " << *refused << std::endl;
    // The device keeps the task's request while the application is not running; this process's
    // scheduler starts empty, so the request is made again, to run as soon as the network allows.
    resumeBackgroundSync();

    services::PushMessaging::shared().configure();
    services::PushMessaging::shared().setDelegate(weak_from_this());

    services::UserNotificationCenter& notificationCenter = services::UserNotificationCenter::current();
    notificationCenter.setDelegate(weak_from_this());
    notificationCenter.requestAuthorization(alertSoundBadge, [](bool) {});

    // Remote notifications need the platform's push service, which this desktop port does not
    // have: no device token is ever issued, so there is nothing to register for.

    services::CrashReporter::shared().start();
}

void AppDelegate::chooseInitialScreen()
{
    foundation::UserDefaults& defaults = foundation::UserDefaults::standard();
    const bool loadIntoInitialViewController = defaults.boolForKey(AuthManager::loadIntoInitialViewControllerKey);
    // An account kept without its password ("Cerrar sesión") has nothing to log in again with.
    std::optional<std::pair<std::string, AuthCredentials>> credentials;
    if (loadIntoInitialViewController)
        credentials = authManager_.rememberedLogin();

    if (loadIntoInitialViewController && credentials) {
        const auto& [account, stored] = *credentials;
        networkManager_.setAccessToken(stored.token, account);
        if (isConnectedToNetwork())
            reloginAtLaunch(account, stored.password);
        else
            showStoredSessionOrLogin();
        return;
    }
    defaults.setBool(AuthManager::loadIntoInitialViewControllerKey, false);
    setRootViewController(instantiate(mainStoryboard, loginNavigationIdentifier));
}

void AppDelegate::reloginAtLaunch(const std::string& userName, const std::string& password)
{
    setRootViewController(instantiate(launchStoryboard, launchIdentifier));
    if (foundation::UserDefaults::standard().boolForKey(needToDownloadServerInformationWhenOnlineKey)
        && networkManager_.networkConfiguration().urls.IsDevelopment) {
        showStoredSessionOrLogin();
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    networkManager_.login(
        userName, password, std::nullopt,
        [weak, userName](const LoginResult& result) {
            if (auto self = weak.lock())
                self->didReloginAtLaunch(userName, result);
        },
        // Whatever the failure, a refusal of a password changed since included: the stored session,
        // with the stored token, and no message.
        [weak](const NetworkError&, const ServerMessages&) {
            if (auto self = weak.lock())
                self->showStoredSessionOrLogin();
        });
}

void AppDelegate::didReloginAtLaunch(const std::string& userName, const LoginResult& result)
{
    // The bearer token stays the one read from the keychain, the catalogue the restored one; the
    // session's account is the one the server names.
    if (result.userIdentifier)
        networkManager_.accountIdentified(userName, *result.userIdentifier);
    AppSingleton::shared().loginResult = result;
    setRootViewController(instantiate(mainStoryboard, mainNavigationIdentifier));
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::NeedToUpdateResources));
}

void AppDelegate::showStoredSessionOrLogin()
{
    const bool restored = AppSingleton::shared().restoreStoredSession();
    setRootViewController(instantiate(mainStoryboard, restored ? mainNavigationIdentifier : loginNavigationIdentifier));
}

void AppDelegate::setRootViewController(std::shared_ptr<ui::ViewController> screen)
{
    if (!screen)
        return;
    if (!window) {
        // Only before the platform made its window: one of our own, shown at once.
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::move(screen));
        window->makeKeyAndVisible();
        return;
    }
    if (!window->rootViewController()) {
        window->setRootViewController(std::move(screen));
        return;
    }
    std::shared_ptr<ui::View> snapshot = window->snapshotView(true);
    screen->view().addSubview(snapshot);
    window->setRootViewController(std::move(screen));
    ui::View::animate(
        crossFadeDuration, 0, 0,
        [snapshot] {
            snapshot->setAlpha(0);
            snapshot->setTransform(ui::Transform::scale(crossFadeScale, crossFadeScale, crossFadeScale));
        },
        [snapshot](bool) { snapshot->removeFromSuperview(); });
}

std::shared_ptr<ui::ViewController> AppDelegate::showScreen(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(screensByIndex))) {
        std::clog << "AppDelegate: no screen has the index " << index << std::endl;
        return nullptr;
    }
    const ScreenOfIndex& place = screensByIndex[index];
    std::shared_ptr<ui::ViewController> screen = instantiate(place.storyboard, place.identifier);
    if (!screen)
        return nullptr;
    window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    return screen;
}

// ---- Lifecycle ----

void AppDelegate::saveSessionAndRescheduleSync()
{
    saveSession();
    services::BackgroundTaskScheduler& scheduler = services::BackgroundTaskScheduler::shared();
    scheduler.cancelAllTaskRequests();
    if (backgroundSync_.scheduleBrochuresSync)
        backgroundSync_.scheduleBrochuresSync();
}

void AppDelegate::resumeBackgroundSync()
{
    if (backgroundSync_.resumeBrochuresSync)
        backgroundSync_.resumeBrochuresSync();
    services::BackgroundTaskScheduler::shared().launchWhenDue();
}

void AppDelegate::saveSession()
{
    // Before the first login there is nothing to keep; an older file stays as it is.
    const AppSingleton& singleton = AppSingleton::shared();
    if (singleton.applicationInformation)
        saveToDocuments(applicationInformationFileName, *singleton.applicationInformation);
    if (singleton.loginResult)
        saveToDocuments(loginResultFileName, *singleton.loginResult);
}

void AppDelegate::returnToLoginIfNoSession()
{
    if (!AppSingleton::shared().restoreStoredSession())
        setRootViewController(instantiate(mainStoryboard, loginNavigationIdentifier));
}

bool AppDelegate::handleOpenURL(const std::string& url)
{
    const URLParser parser(url);
    AppSingleton& singleton = AppSingleton::shared();
    singleton.autoLoginUser = parser.value("login");
    singleton.autoLoginToken = parser.value("token");
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::URLSchemeOpened));
    return true;
}

void AppDelegate::handleNotificationResponse(const services::NotificationResponse& response)
{
    const services::NotificationContent& content = response.notification.request.content;
    std::clog << "Notification action " << response.actionIdentifier << ": \"" << content.title << "\" \"" << content.body << "\"";
    for (const auto& [key, value] : content.userInfo)
        std::clog << " " << key << "=" << describeUserInfoValue(value);
    std::clog << std::endl;

    auto orderId = content.userInfo.find("orderId");
    if (orderId == content.userInfo.end() || !std::holds_alternative<std::int64_t>(orderId->second)) {
        std::clog << "Notification action " << response.actionIdentifier << " without an order" << std::endl;
        return;
    }
    if (response.actionIdentifier == services::defaultActionIdentifier)
        openAllOrdersFromNotification();
}

void AppDelegate::openAllOrdersFromNotification()
{
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::ReloadOrders));
    if (AppDelegate* delegate = current())
        delegate->showScreen(allOrders);
}

void AppDelegate::logout()
{
    networkManager_.clearAccessToken();
    AppSingleton& singleton = AppSingleton::shared();
    singleton.userEmail.reset();
    singleton.userPassword.reset();
    setRootViewController(instantiate(mainStoryboard, loginNavigationIdentifier));
}

// ---- Helpers ----

void AppDelegate::removeStaleTemporaryFiles() const
{
    // A write cut short by the end of the process leaves its temporary file behind: every folder
    // the application writes is swept of them at start-up.
    std::vector<std::filesystem::path> folders{foundation::deviceHome(), foundation::documentsDirectory(),
        NetworkManager::fontsDirectory(), services::ImageCache::shared().diskCacheDirectory(),
        foundation::cachesDirectory() / PDFCacheManager::defaultCacheFolder};
    folders.push_back(OrderDiskManager::shared().ordersDirectoryURL());
    for (std::filesystem::path& folder : OrderDiskManager::shared().documentFolders())
        folders.push_back(std::move(folder));
    for (const std::filesystem::path& folder : folders)
        foundation::removeStaleTemporaryFiles(folder);
}

std::shared_ptr<ui::ViewController> AppDelegate::instantiate(const std::string& storyboard, const std::string& identifier) const
{
    return ui::Storyboard(storyboard).instantiateViewController(identifier);
}

bool AppDelegate::isConnectedToNetwork() const
{
    return net::isConnectedToNetwork(networkManager_.networkConfiguration().activeBaseURL());
}

void lockOrientation(unsigned orientationMask, ui::InterfaceOrientation orientation)
{
    if (AppDelegate* delegate = AppDelegate::current())
        delegate->orientationLock = orientationMask;
    ui::Device::current().setOrientation(orientation);
    ui::Application::shared().attemptRotationToDeviceOrientation();
}
