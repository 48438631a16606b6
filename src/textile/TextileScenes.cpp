#include "textile/TextileScenes.h"

#include "network/NetworkManager.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/ui/ViewController.h"
#include "textile/TextileConfigurationViewController.h"
#include "textile/TextileMenuViewController.h"
#include "textile/TextileProductsViewController.h"
#include "textile/TextileSendingViewController.h"
#include "textile/data/TextileIntermediateData.h"
#include "ui/OrderPlacement.h"

namespace {

// `networkManager` null: the shared client, taken when a screen is made.
void registerScenes(NetworkManager* networkManager)
{
    const auto client = [networkManager]() -> NetworkManager& { return networkManager ? *networkManager : NetworkManager::shared(); };
    // The editor hears the numbers of the draft it stands for from the owner of the cloud links.
    TextileIntermediateData::followNumbersOf(DraftCloudLinks::shared());
    // A success the user saw settles the editor's copies of the order too.
    addOrderCopies("textile editor", TextileIntermediateData::copiesOf);
    const std::string storyboard = TextileMenuViewController::storyboardName;
    ui::Storyboard::registerScene<TextileMenuViewController>(storyboard, TextileMenuViewController::storyboardIdentifier);
    ui::Storyboard::registerScene(storyboard, TextileConfigurationViewController::storyboardIdentifier,
        [client] { return std::make_shared<TextileConfigurationViewController>(client()); });
    ui::Storyboard::registerScene<TextileProductsViewController>(storyboard, TextileProductsViewController::storyboardIdentifier);
    ui::Storyboard::registerScene(storyboard, TextileSendingViewController::storyboardIdentifier,
        [client] { return std::make_shared<TextileSendingViewController>(client()); });
}

}

void registerTextileScenes()
{
    registerScenes(nullptr);
}

void registerTextileScenes(NetworkManager& networkManager)
{
    registerScenes(&networkManager);
}
