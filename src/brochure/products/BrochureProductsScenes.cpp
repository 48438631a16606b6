/*
 * Fills the lookup tables of the UI layer, tying the identifiers of two view controllers and
 * several table cells to the code that builds them. It keeps no state of its own and displays
 * nothing, so it has to run before a screen or cell is requested by one of these identifiers.
 */
#include "brochure/products/BrochureProductsScenes.h"

#include "brochure/SelectableFormat.h"
#include "brochure/products/BeveragesTableView.h"
#include "brochure/products/BrochureDrinkListViewController.h"
#include "brochure/products/BrochureProductListViewController.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* brochuresStoryboard = "Brochures";

}

void registerBrochureProductsScenes()
{
    ui::Storyboard::registerScene<BrochureProductListViewController>(brochuresStoryboard,
        BrochureProductListViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureDrinkListViewController>(brochuresStoryboard,
        BrochureDrinkListViewController::storyboardIdentifier);

    registerSelectableElementNibs();
    // These entries hold factories, not finished cells: each call of a lambda builds a new object,
    // so rows never share one through the registration.
    ui::Nib::registerNib(BeveragesTableView::cellHeaderIdentifier, [] { return BeveragesTableViewCellHeader::makeFromNib(); });
    ui::Nib::registerNib(BeveragesTableView::cellIdentifier, [] { return BeveragesTableViewCell::makeFromNib(); });
    ui::Nib::registerNib(std::string(SimpleTextTableViewCell<BeverageItem>::cellReuseIdentifier),
        [] { return std::make_shared<SimpleTextTableViewCell<BeverageItem>>(); });
    ui::Nib::registerNib(std::string(SelectableTableViewCell<BeverageItem>::cellReuseIdentifier),
        [] { return std::make_shared<SelectableTableViewCell<BeverageItem>>(); });
}
