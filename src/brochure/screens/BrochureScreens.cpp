#include "brochure/screens/BrochureScreens.h"

#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/SelectableFormat.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/screens/BrochureConfigurationViewController.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/screens/BrochureSendViewController.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderSyncManager.h"
#include "ui/OrderPlacement.h"

void registerBrochureScreensScenes()
{
    // The editor hears the numbers of the draft it stands for from the owner of the cloud links;
    // the sync manager takes the drink menu being edited from it.
    BrochureIntermediateData::followNumbersOf(DraftCloudLinks::shared());
    OrderSyncManager::shared().setEditorOrder(
        []() -> std::optional<SaveBrochuresOrder> {
            const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
            if (!draft->editedAs)
                return std::nullopt;
            return draft->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, *draft->editedAs);
        });
    // A success the user saw settles the editor's copies of the order too.
    addOrderCopies("drink-menu editor", editorCopiesOf);
    registerSelectableElementNibs();
    ui::Storyboard::registerScene<BrochureMenuViewController>(
        BrochureMenuViewController::storyboardName, BrochureMenuViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureConfigurationViewController>(
        BrochureMenuViewController::storyboardName, BrochureConfigurationViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureSendViewController>(
        BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier);
}
