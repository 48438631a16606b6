/*
 * Ties the module's four screen classes to the storyboard "Main", each under the identifier its
 * own class declares, so a changed identifier needs no edit here. It has to run before one of
 * these scenes is asked for by that identifier.
 */
#include "sellingsheet/SellingSheetScenes.h"

#include "platform/ui/ViewController.h"
#include "sellingsheet/DataViewController.h"
#include "sellingsheet/ModulesManagementController.h"
#include "sellingsheet/SellingSheetOrderListManagerViewController.h"
#include "sellingsheet/StyleSelectorOrderSheet.h"

void registerSellingSheetScenes()
{
    constexpr const char* main = "Main";
    ui::Storyboard::registerScene<SellingSheetOrderListManagerViewController>(main,
        SellingSheetOrderListManagerViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<StyleSelectorOrderSheet>(main, StyleSelectorOrderSheet::storyboardIdentifier);
    ui::Storyboard::registerScene<DataViewController>(main, DataViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<ModulesManagementController>(main, ModulesManagementController::storyboardIdentifier);
}
