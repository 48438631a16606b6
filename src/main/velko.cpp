// The application binary: runs the application on the UI kit's console driver.
#include <memory>
#include <optional>

#include "activation/ActivationScenes.h"
#include "app/AppDelegate.h"
#include "app/Storyboards.h"
#include "brochure/prices/BrochurePricesScenes.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/screens/BrochureScreens.h"
#include "brochure/screens/BrochureStyleScenes.h"
#include "network/AuthManager.h"
#include "network/NetworkConfiguration.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrdersManagementScenes.h"
#include "orders/store/BrochuresSyncTask.h"
#include "orders/store/OrderSyncManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/Fatal.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/LogWriter.h"
#include "platform/net/Reachability.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/Console.h"
#include "promotion/PromotionScenes.h"
#include "sellingsheet/SellingSheetScenes.h"
#include "textile/TextileScenes.h"
#include "ui/SharedNibs.h"

namespace {

std::shared_ptr<ui::ApplicationDelegate> makeApplication(const ui::ConsoleOptions& options)
{
    // The terminal is the person's screen: the log, which the phone writes to a console nobody
    // sees, goes to the device folder's log file from here on.
    foundation::sendLogToFile(foundation::logFile());
    if (options.offline)
        net::setForcedOffline(true);
    ui::ConsoleDriver::networkSwitch = [](bool offline) { net::setForcedOffline(offline); };
    // A start that cannot go on says why and ends here, before anything runs: a bundle it cannot
    // read, then a network configuration it cannot use (its first access).
    if (const std::optional<foundation::Problem> problem = foundation::Bundle::main().problem())
        foundation::endForGood(*problem);
    if (!options.configPath.empty())
        setNetworkConfigurationFile(options.configPath);
    (void)NetworkConfiguration::shared();
    // A script never reaches the desktop; a person at the terminal sees the notifications.
    services::UserNotificationCenter::current().setDesktopNotificationsEnabled(options.scriptPath.empty());

    registerSharedNibs();
    registerStoryboards();
    registerBrochureScreensScenes();
    registerBrochureStyleScenes();
    registerBrochureProductsScenes();
    registerBrochurePricesScenes();
    registerSellingSheetScenes();
    registerTextileScenes();
    registerActivationScenes();
    registerPromotionScenes();
    registerOrdersManagementScenes();
    AppDelegate::BackgroundSync backgroundSync{
        [] { BrochuresSyncTask::shared().registerBackgroundTasks(); },
        [] { BrochuresSyncTask::shared().scheduleBrochuresSync(); },
        [] { BrochuresSyncTask::shared().resumeBrochuresSync(); },
    };
    auto delegate = std::make_shared<AppDelegate>(NetworkManager::shared(), AuthManager::shared(), std::move(backgroundSync));
    // No interface changes under a script: the route's return is told to the application's watch
    // on the device's network, as the system's would be.
    ui::ConsoleDriver::routeSwitch = [weak = std::weak_ptr<AppDelegate>(delegate)](bool withoutRoute) {
        net::setForcedWithoutRoute(withoutRoute);
        if (auto application = weak.lock(); application && !withoutRoute)
            application->networkMonitor().interfacesChanged();
    };
    BrochuresSyncTask::shared().setApplicationNotificationDelegate(delegate);
    OrderSyncManager::shared().setShowAllOrdersScreen([] {
        if (AppDelegate* application = AppDelegate::current())
            application->showScreen(AppDelegate::allOrders);
    });
    return delegate;
}

}

int main(int argc, char** argv)
{
    // First of all: a write past the file-size limit (a start-up warning into a log that is full)
    // must fail that write, not end the process before it has said anything.
    foundation::failWritesPastTheFileSizeLimit();
    foundation::installLogWriter();
    foundation::installOutputWriter();
    return ui::runConsole(argc, argv, makeApplication);
}
