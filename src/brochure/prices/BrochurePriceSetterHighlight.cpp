// The featured-product strip below the price table: the carousel of the rows that may be
// featured, the place rule that locks it (the draft's), the default choice and the reminder alert.
#include "brochure/prices/BrochurePriceSetterViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "common/AppFormatter.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "ui/CatalogueImage.h"

namespace {

constexpr const char* reminderMessage = "Recuerda que has de marcar las referencias que sean nuevas para este cliente.";
constexpr const char* noHighlightText = "Sin producto destacado";
constexpr double lockedCarouselAlpha = 0.25;

// Used for the strip's label and for the reminder, so that both name a product alike.
std::string rowCaption(const PriceRow& row)
{
    return row.brandName + " - " + row.productName;
}

}

// Brings the strip in line with the rows and the draft. A kind that may not feature anything gets
// the layout without the strip; otherwise the carousel is refilled and moved to the featured row.
// Only the reminder depends on showReminder: viewWillAppear passes true, confirmDeletion passes
// false.
void BrochurePriceSetterViewController::loadHighlightableProducts(bool showReminder)
{
    std::string message = reminderMessage;
    const Brochures::Type* type = editedType();
    if (!type || !type->parameters || !type->parameters->isHighlightable) {
        layoutHighlightSelector();
    } else {
        // Has to run first: it refills highlightableProducts, from which the carousel's positions
        // are worked out below.
        updateHighlightAvailability();
        const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
        // value_or returns a copy, and the const reference keeps that copy alive to the end of the
        // block, so found stays valid until the message is built.
        const std::vector<PriceRow>& offered = highlightableProducts.value_or(std::vector<PriceRow>{});
        // The kind's featured format, chosen or by default: shown, not written, so that a look
        // changes nothing.
        const auto found = std::find_if(offered.begin(), offered.end(), [&](const PriceRow& row) {
            return draft->isFeaturedAs(type->id, row.productIdentifier, row.brandIdentifier);
        });
        // The featured row itself: a format identifier alone may name formats of two brands.
        const int index = found == offered.end() ? 0 : static_cast<int>(found - offered.begin()) + 1;
        // The flag makes carouselCurrentItemIndexDidChange ignore this move. Without it the scroll
        // could be recorded as the user's choice and turn a default into a chosen product.
        reloadingCarousel_ = true;
        productsHighlightableCarousel->scrollToItem(index, false);
        reloadingCarousel_ = false;
        // The extra sentence is added just for a product the user did not choose, and only if it
        // is among the rows on offer.
        const bool byDefault = draft->choicesOf(type->id).featuredBy != BrochureIntermediateData::FeaturedBy::user;
        if (found != offered.end() && byDefault)
            message += "\nSe ha seleccionado " + rowCaption(*found) + " por defecto.";
        refreshHighlightedLabel();
    }
    if (!showReminder)
        return;
    // On the next turn of the main loop: a screen that is coming back from a presented one may
    // present only once that one is gone.
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    dispatch::main().async([weak, message] {
        if (auto self = weak.lock(); self && self->isOnScreen())
            ui::AlertPresenter::show(*self, "Atención", message, "Aceptar", std::nullopt, {});
    });
}

// Rebuilds the list of rows that may be featured, then sets the strip for two separate questions:
// whether there is such a row at all, and whether the selected brands leave a place for it. It
// needs productsPerBrandsSelected to be up to date, so callers rebuild or trim the rows first.
void BrochurePriceSetterViewController::updateHighlightAvailability()
{
    if (productsPerBrandsSelected) {
        highlightableProducts.emplace();
        std::copy_if(productsPerBrandsSelected->begin(), productsPerBrandsSelected->end(), std::back_inserter(*highlightableProducts),
            [](const PriceRow& row) { return row.isHighlightable; });
    } else {
        highlightableProducts.reset();
    }

    if (!highlightableProducts || highlightableProducts->empty()) {
        // A braced list in a range-for needs one common element type, hence the casts of the
        // labels and the carousel to ui::View*.
        for (ui::View* part : {static_cast<ui::View*>(productsHighlightableCarousel.get()), static_cast<ui::View*>(informationCarouselLabel.get()),
                 firstLineView.get(), firstArrowView.get(), secondLineView.get(), secondArrowView.get(),
                 static_cast<ui::View*>(brandAndProductHighlightedLabel.get()), selectorFrameView.get()})
            part->setHidden(true);
        withoutHighlightedProductsLabel->setHidden(false);
    } else {
        withoutHighlightedProductsLabel->setHidden(true);
        productsHighlightableCarousel->setDelegate(this);
        productsHighlightableCarousel->setDataSource(this);
        reloadCarousel();
    }

    // The model's place rule, which also keeps the kind from featuring one by default.
    const std::optional<BrochureType> kind = editedKind();
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    // Without a kind a default FeaturedPlace is used, so the code below needs no separate case.
    const BrochureIntermediateData::FeaturedPlace place = kind ? draft->featuredPlaceAs(*kind) : BrochureIntermediateData::FeaturedPlace{};
    ui::Carousel& carousel = *productsHighlightableCarousel;
    if (!place.leavesPlace()) {
        // The number is the brands in excess of the free places: 5 brands with 2 places free ask
        // the user to deselect 3.
        informationCarouselLabel->setText("Deseleccione al menos "
            + AppFormatter::shared().integerFormatter.string(place.brands - place.free) + " marcas para poder destacar uno");
        // A featured product that stands where the brands leave no place is the user's (a default
        // gives way), and the send refuses the menu until it or a brand goes: the carousel stays
        // usable, so that it can be taken away here.
        const bool featuredStands = kind && draft->featuredAs(*kind);
        carousel.setUserInteractionEnabled(featuredStands);
        carousel.setAlpha(featuredStands ? 1.0 : lockedCarouselAlpha);
        firstLabelInformation->setHidden(false);
        roundedRelView->setHidden(false);
    } else {
        informationCarouselLabel->setText("Seleccione el producto que desee destacar");
        informationCarouselLabel->setTextColor(ui::Color::white());
        carousel.setUserInteractionEnabled(true);
        carousel.setAlpha(1.0);
        firstLabelInformation->setHidden(true);
        roundedRelView->setHidden(true);
    }
}

// The layout for a kind without a featured product: the whole strip is hidden and the profit
// button is centred. Both spacing constraints are switched off before the centring one is switched
// on, so that they do not compete for the button's position.
void BrochurePriceSetterViewController::layoutHighlightSelector()
{
    for (ui::View* part : {static_cast<ui::View*>(productsHighlightableCarousel.get()), selectorFrameView.get(),
             static_cast<ui::View*>(informationCarouselLabel.get()), firstLineView.get(), firstArrowView.get(), secondLineView.get(),
             secondArrowView.get(), static_cast<ui::View*>(brandAndProductHighlightedLabel.get()),
             static_cast<ui::View*>(withoutHighlightedProductsLabel.get()), roundedRelView.get(),
             static_cast<ui::View*>(firstLabelInformation.get())})
        part->setHidden(true);
    tableAndBottomCarouselElementsSpacingConstraint->setActive(false);
    trailingProfitAccountButtonConstraint->setActive(false);
    // Made once and kept, as this method can run each time the screen appears; later runs only
    // activate it again.
    if (!profitCenterConstraint_) {
        profitCenterConstraint_ = std::make_shared<ui::LayoutConstraint>("profitStackViewCenterXConstraint", 0.0);
        view().addConstraint(profitCenterConstraint_);
    }
    profitCenterConstraint_->setActive(true);
}

// Reloading may move the current item, so it runs under the same flag as the scroll in
// loadHighlightableProducts and writes nothing to the draft.
void BrochurePriceSetterViewController::reloadCarousel()
{
    reloadingCarousel_ = true;
    productsHighlightableCarousel->reloadData();
    reloadingCarousel_ = false;
}

void BrochurePriceSetterViewController::refreshHighlightedLabel()
{
    // Carousel item n is row n - 1: with 3 rows, item 3 shows the last one. Item 0, a missing list
    // or an item past the end gives the text for no product.
    const int current = productsHighlightableCarousel->currentItemIndex();
    const auto& offered = highlightableProducts;
    if (current > 0 && offered && static_cast<std::size_t>(current) <= offered->size())
        brandAndProductHighlightedLabel->setText(rowCaption((*offered)[static_cast<std::size_t>(current - 1)]));
    else
        brandAndProductHighlightedLabel->setText(noHighlightText);
}

// The one path by which a move of the carousel reaches the draft. The label is refreshed in any
// case, but with no row on offer nothing is written, so an empty carousel cannot overwrite the
// choice.
void BrochurePriceSetterViewController::highlightedProductChanged()
{
    refreshHighlightedLabel();
    if (!highlightableProducts || highlightableProducts->empty())
        return;
    const std::optional<BrochureType> kind = editedKind();
    if (!kind)
        return;
    // The user's choice for the kind from now on, none too.
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const int current = productsHighlightableCarousel->currentItemIndex();
    if (current > 0) {
        // An item beyond the list changes nothing, rather than being taken for no product.
        if (static_cast<std::size_t>(current) > highlightableProducts->size())
            return;
        const PriceRow& chosen = (*highlightableProducts)[static_cast<std::size_t>(current - 1)];
        // Brand and format go together, because a format identifier by itself does not settle
        // which row is meant.
        draft->chooseFeatured(*kind, BrochureIntermediateData::FeaturedFormat {chosen.brandIdentifier, chosen.productIdentifier});
    } else {
        draft->chooseFeatured(*kind, std::nullopt);
    }
}

// ---- Carousel ----

int BrochurePriceSetterViewController::numberOfItems(ui::Carousel&)
{
    // One more than the rows, for the item that stands for no product: 3 rows give 4 items, and a
    // missing list still gives 1.
    return static_cast<int>(highlightableProducts.value_or(std::vector<PriceRow>{}).size()) + 1;
}

std::shared_ptr<ui::View> BrochurePriceSetterViewController::viewForItem(ui::Carousel& carousel, int index,
    std::shared_ptr<ui::View> reusingView)
{
    // A view handed back for reuse keeps its frame and content mode; anything that is not an image
    // view is replaced by a new one. The width is a sixth of the carousel's, so 600 points give
    // items of 100.
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!image) {
        image = std::make_shared<ui::ImageView>();
        image->setFrame({0, 0, carousel.frame().size.width / 6, carousel.frame().size.height});
        image->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    if (index == 0) {
        image->setImage(ui::Image::named("0"));
    } else if (highlightableProducts && static_cast<std::size_t>(index) <= highlightableProducts->size()) {
        setCatalogueImage(*image, (*highlightableProducts)[static_cast<std::size_t>(index - 1)].productImage);
    }
    return image;
}

double BrochurePriceSetterViewController::carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double defaultValue)
{
    switch (option) {
    case ui::CarouselOption::wrap:
        return 1.0;
    case ui::CarouselOption::visibleItems:
        return 5;
    case ui::CarouselOption::spacing:
        return 1.0;
    default:
        return defaultValue;
    }
}

// Moves made by this class run with reloadingCarousel_ set and stop here; the others count as the
// user's choice.
void BrochurePriceSetterViewController::carouselCurrentItemIndexDidChange(ui::Carousel&)
{
    if (!reloadingCarousel_)
        highlightedProductChanged();
}
