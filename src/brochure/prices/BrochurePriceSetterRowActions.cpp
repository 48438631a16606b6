// The price rows' own buttons (volume, removal, new-product mark) and the column orderings.
#include "brochure/prices/BrochurePriceSetterViewController.h"

#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/prices/TableOrderings.h"
#include "platform/ui/Alert.h"

// ---- Volume ----

void BrochurePriceSetterViewController::editVolume(int row)
{
    const PriceRow* edited = rowAt(row);
    if (!edited)
        return;
    // Copied before storePendingPrice, which can rebuild the rows and leave edited dangling. The
    // volume editor therefore works on a copy, and prepareForSegue hands it over.
    productToEdit = *edited;
    storePendingPrice();
    performSegue(changeVolumeIdentifier, std::any(this));
}

// The volume editor's way back, called through the handler set in prepareForSegue. The draft is
// asked first, and the shown row follows only if it accepts. False means that the draft refused
// the volume or that the row is no longer in the list.
bool BrochurePriceSetterViewController::changeVolume(std::optional<std::int64_t> volume, const PriceRow& row)
{
    if (!BrochureIntermediateData::shared()->setVolume(volume, row.productIdentifier, row.brandIdentifier))
        return false;
    const auto index = indexOfRow(row.productIdentifier, row.brandIdentifier);
    if (!index)
        return false;
    (*productsPerBrandsSelected)[*index].volume = volume;
    saveAutosaveDraft();
    // The order has not changed, so reloading this one row is enough and the tags of the others
    // still hold.
    priceTable->reloadRows({ui::IndexPath{0, static_cast<int>(*index)}}, ui::RowAnimation::automatic);
    return true;
}

// ---- Removal ----

void BrochurePriceSetterViewController::deleteRow(int row)
{
    const PriceRow* shown = rowAt(row);
    if (!shown)
        return;
    // A copy again: the pending price may replace the list, and the alert's handler runs after
    // this method has returned.
    const PriceRow removed = *shown;
    storePendingPrice();
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    // "No" is passed as the cancel button and "Sí" as the destructive one, so only
    // destructiveButtonIndex confirms the removal.
    ui::AlertPresenter::show(*this, "Atención", "¿Desea borrar " + removed.brandName + " - " + removed.productName, "No", "Sí", {},
        [weak, removed](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
            auto self = weak.lock();
            if (self && buttonIndex == alert.destructiveButtonIndex())
                self->confirmDeletion(removed);
        });
}

void BrochurePriceSetterViewController::confirmDeletion(const PriceRow& row)
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    // The featured row, chosen or by default, leaves nothing featured: the user took it away.
    const auto kind = editedKind();
    if (kind && draft->isFeaturedAs(*kind, row.productIdentifier, row.brandIdentifier)) {
        draft->chooseFeatured(*kind, std::nullopt);
        productsHighlightableCarousel->scrollToItem(0, true);
    }
    // The draft comes before the table: if it refuses, the row stays in the list.
    if (!draft->setFormatSelected(false, row.productIdentifier, row.brandIdentifier))
        return;
    // The row is found by its format and brand: the list may have moved since the tap.
    if (const auto index = indexOfRow(row.productIdentifier, row.brandIdentifier))
        productsPerBrandsSelected->erase(productsPerBrandsSelected->begin() + static_cast<std::ptrdiff_t>(*index));
    saveAutosaveDraft();
    priceTable->reloadData();
    // The removed row may have been one of those on offer, so the carousel's list is derived again
    // from the shortened rows. The last call also puts the carousel back on the featured item,
    // without repeating the reminder.
    updateHighlightAvailability();
    reloadCarousel();
    loadHighlightableProducts(false);
}

// ---- New-product mark ----

void BrochurePriceSetterViewController::toggleNewProduct(ui::Button& button)
{
    // fillCell puts the row's index in the button's tag, so the tag is only right while the table
    // shows the current order.
    const PriceRow* row = rowAt(button.tag());
    if (!row)
        return;
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    if (!draft->setNew(!button.isSelected(), row->productIdentifier, row->brandIdentifier))
        return;
    // The button takes its state from the draft's answer and not from the tap; without an answer
    // it stays as it was.
    if (const auto mark = draft->isNew(row->productIdentifier, row->brandIdentifier))
        button.setSelected(*mark);
}

// ---- Orderings ----

void BrochurePriceSetterViewController::finishOrdering(ui::Button& tapped, const char* image, const std::vector<ui::Button*>& reset)
{
    // Common end of the four orderings, called once the rows are in their new order. The reload
    // also gives cells and price fields new tags, which storeTypedPrice needs to find the right
    // row.
    saveAutosaveDraft();
    priceTable->reloadData();
    tapped.setImage(ui::Image::named(image));
    for (ui::Button* other : reset)
        other->setImage(ui::Image::named(sortBothImage));
}

namespace {

// Keys for the orderings. The position is the brand's, copied by buildPriceRows, so all formats of
// one brand share it.
std::string brandOf(const PriceRow& row) { return row.brandName; }
std::string formatOf(const PriceRow& row) { return row.productName; }
std::int64_t positionOf(const PriceRow& row) { return row.position; }

}

void BrochurePriceSetterViewController::orderTableRowsByProduct()
{
    // Has to come before the rows move: the price being typed is matched to its row by the field's
    // tag, and after the sort that index could belong to another product. The three other
    // orderings keep the same order of steps.
    storePendingPrice();
    if (!productsPerBrandsSelected)
        return;
    const char* image = orderInThreeSteps(*productsPerBrandsSelected, sortedByProductButtonStatus, brandOf, brandOf, positionOf,
        SortDirection::descending);
    finishOrdering(*orderByBrandButton, image, {orderByFormatButton.get(), orderByPrimaryPVPButton.get(), orderBySecondaryPVPButton.get()});
}

void BrochurePriceSetterViewController::orderTableRowsByFormatAction()
{
    storePendingPrice();
    if (!productsPerBrandsSelected)
        return;
    const char* image = orderInThreeSteps(*productsPerBrandsSelected, sortByFormatButtonStatus, formatOf, formatOf, positionOf,
        SortDirection::ascending);
    finishOrdering(*orderByFormatButton, image, {orderByBrandButton.get(), orderByPrimaryPVPButton.get(), orderBySecondaryPVPButton.get()});
}

void BrochurePriceSetterViewController::orderTableRowsByPVP()
{
    storePendingPrice();
    if (!productsPerBrandsSelected)
        return;
    const char* image = orderInTwoSteps(*productsPerBrandsSelected, sortedByFirstPvp, [](const PriceRow& row) { return row.mainPrice; });
    finishOrdering(*orderByPrimaryPVPButton, image, {orderBySecondaryPVPButton.get()});
}

void BrochurePriceSetterViewController::orderTableRowsBySecondaryPVP()
{
    storePendingPrice();
    if (!productsPerBrandsSelected)
        return;
    // The key is an optional, since a row may have no secondary price; the main price is already
    // filled with 0 when missing.
    const char* image =
        orderInTwoSteps(*productsPerBrandsSelected, sortedBySecondaryPvp, [](const PriceRow& row) { return row.secondaryPrice; });
    finishOrdering(*orderBySecondaryPVPButton, image, {orderByPrimaryPVPButton.get()});
}
