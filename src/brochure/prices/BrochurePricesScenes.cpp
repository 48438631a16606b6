/*
 * Ties three view controllers to their scenes, each under a storyboard name and a scene
 * identifier. The price setter is registered under the storyboard name that the price assistant
 * declares, while the profit view uses the name it declares itself.
 */
#include "brochure/prices/BrochurePricesScenes.h"

#include "brochure/prices/BrochurePriceAssistantViewController.h"
#include "brochure/prices/BrochurePriceSetterViewController.h"
#include "brochure/prices/BrochureProfitAccountViewController.h"

void registerBrochurePricesScenes()
{
    ui::Storyboard::registerScene<BrochurePriceSetterViewController>(
        BrochurePriceAssistantViewController::storyboardName, BrochurePriceSetterViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochurePriceAssistantViewController>(
        BrochurePriceAssistantViewController::storyboardName, BrochurePriceAssistantViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureProfitAccountViewController>(
        BrochureProfitAccountViewController::storyboardName, BrochureProfitAccountViewController::storyboardIdentifier);
}
