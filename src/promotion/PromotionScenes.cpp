/*
 * Tells the storyboard "Main" how to make the poster chooser and the order form; both public
 * functions end in one helper, and only the order form is given a server client.
 */
#include "promotion/PromotionScenes.h"

#include "network/NetworkManager.h"
#include "promotion/PromotionStyleSelectorViewController.h"
#include "promotion/PromotionViewController.h"

namespace {

// `networkManager` null: the shared client, taken when a screen is made.
void registerScenes(NetworkManager* networkManager)
{
    constexpr const char* main = "Main";
    ui::Storyboard::registerScene<PromotionStyleSelectorViewController>(main, PromotionStyleSelectorViewController::storyboardIdentifier);
    ui::Storyboard::registerScene(main, PromotionViewController::storyboardIdentifier, [networkManager] {
        // The lambda runs for each form made, so the shared client is not touched at registration.
        return std::make_shared<PromotionViewController>(networkManager ? *networkManager : NetworkManager::shared());
    });
}

}

void registerPromotionScenes()
{
    registerScenes(nullptr);
}

void registerPromotionScenes(NetworkManager& networkManager)
{
    registerScenes(&networkManager);
}
