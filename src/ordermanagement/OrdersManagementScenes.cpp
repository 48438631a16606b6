/*
 * Registers the three order screens under one storyboard name, told apart by identifier. One
 * overload names only the controller types; the other hands the storyboard factories that build
 * the controllers around the client and links it is given.
 */
#include "ordermanagement/OrdersManagementScenes.h"

#include "network/NetworkManager.h"
#include "ordermanagement/AllOrdersManagementViewController.h"
#include "ordermanagement/ClaimOrderViewController.h"
#include "ordermanagement/DemandBrandQrController.h"
#include "orders/store/DraftCloudLinks.h"

void registerOrdersManagementScenes()
{
    const std::string storyboard = AllOrdersManagementViewController::storyboardName;
    ui::Storyboard::registerScene<AllOrdersManagementViewController>(storyboard, AllOrdersManagementViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<ClaimOrderViewController>(storyboard, ClaimOrderViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<DemandBrandQrController>(storyboard, DemandBrandQrController::storyboardIdentifier);
}

// The factories keep references to `networkManager` and `links`, so both must outlive the
// registered scenes; `scheduleBrochuresSync` is copied into its factory, so the caller's own may
// go.
void registerOrdersManagementScenes(NetworkManager& networkManager, DraftCloudLinks& links,
    std::function<void()> scheduleBrochuresSync)
{
    const std::string storyboard = AllOrdersManagementViewController::storyboardName;
    ui::Storyboard::registerScene(storyboard, AllOrdersManagementViewController::storyboardIdentifier,
        [&networkManager, &links, scheduleBrochuresSync] {
            return std::make_shared<AllOrdersManagementViewController>(networkManager, links, scheduleBrochuresSync);
        });
    // The claim and QR screens take the client alone, with neither the links nor the upload
    // callback.
    ui::Storyboard::registerScene(storyboard, ClaimOrderViewController::storyboardIdentifier,
        [&networkManager] { return std::make_shared<ClaimOrderViewController>(networkManager); });
    ui::Storyboard::registerScene(storyboard, DemandBrandQrController::storyboardIdentifier,
        [&networkManager] { return std::make_shared<DemandBrandQrController>(networkManager); });
}
