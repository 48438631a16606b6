#include "brochure/screens/BrochureScreens.h"

#include "brochure/SelectableFormat.h"
#include "brochure/screens/BrochureConfigurationViewController.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/screens/BrochureSendViewController.h"

void registerBrochureScreensScenes()
{
    registerSelectableElementNibs();
    ui::Storyboard::registerScene<BrochureMenuViewController>(
        BrochureMenuViewController::storyboardName, BrochureMenuViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureConfigurationViewController>(
        BrochureMenuViewController::storyboardName, BrochureConfigurationViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureSendViewController>(
        BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier);
}
