/*
 * Ties each screen of the request to its identifier in the storyboard, so that the segues can
 * build it by name. Two of them need no server and are registered by type; the other two take a
 * client in their constructor and get a factory instead. Both public functions end in the same
 * helper and differ only in the client they pass.
 */
#include "activation/ActivationScenes.h"

#include "activation/ActivationElementsSelectionViewController.h"
#include "activation/ActivationsBrandSelectionViewController.h"
#include "activation/ActivationsSelectionViewController.h"
#include "activation/ActivationsSendViewController.h"
#include "network/NetworkManager.h"
#include "platform/ui/ViewController.h"

namespace {

// `networkManager` null: the shared client, taken when a screen is made.
void registerScenes(NetworkManager* networkManager)
{
    // Captures the pointer, so the shared client is looked up when a screen is built and not at
    // registration. A client passed in must outlive the screens made with it.
    const auto client = [networkManager]() -> NetworkManager& { return networkManager ? *networkManager : NetworkManager::shared(); };
    constexpr const char* main = "Main";
    ui::Storyboard::registerScene<ActivationsBrandSelectionViewController>(main, ActivationsBrandSelectionViewController::storyboardIdentifier);
    ui::Storyboard::registerScene(main, ActivationsSelectionViewController::storyboardIdentifier,
        [client] { return std::make_shared<ActivationsSelectionViewController>(client()); });
    ui::Storyboard::registerScene<ActivationElementsSelectionViewController>(main,
        ActivationElementsSelectionViewController::storyboardIdentifier);
    ui::Storyboard::registerScene(main, ActivationsSendViewController::storyboardIdentifier,
        [client] { return std::make_shared<ActivationsSendViewController>(client()); });
}

}

void registerActivationScenes()
{
    registerScenes(nullptr);
}

void registerActivationScenes(NetworkManager& networkManager)
{
    registerScenes(&networkManager);
}
