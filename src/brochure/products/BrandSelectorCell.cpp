/*
 * Lays out and fills the cell for one beer brand. The factory builds the view tree and its
 * constraints once; configure then runs for each brand shown and must undo what the previous brand
 * left in a reused cell. It sets the height proportion, logo or name and extra information, picks
 * a one-row or two-row layout, and replaces the format tiles. Selection state is not kept here:
 * each tile gets its identifiers and the delegate and looks the state up through them.
 */
#include "brochure/products/BrandSelectorCell.h"

#include <string>

#include "brochure/SelectableHighlightableElement.h"
#include "brochure/products/BrochureBrands.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/ViewController.h"

namespace {

// One sixth of the width, so that a full row of six tiles fills its stack.
constexpr double tileWidthShare = 0.16666666666666666;

// A divisor that is not above zero leaves the proportion as it is.
double ratio(double value, double divisor)
{
    return divisor > 0 ? value / divisor : 1.0;
}

}

void BrandSelectorCell::configure()
{
    if (!brand)
        return;
    const Product& shown = *brand;
    // The multiplier is the second row's largest factor over the first's: a pair of 2.0 and 1.0
    // gives 0.5. A first factor of 0 gives 1.0 instead of a division by zero.
    updateHeightConstraints(ratio(rowHeightsMultiplier.second, rowHeightsMultiplier.first));
    priorityProductBadgeImageView->setHidden(!showPriorityBadge);

    if (shown.withLogo && shown.image) {
        services::ImageCache::shared().setImage(*brandImage,
            services::ImageResource {shown.image->cacheKey, shown.image->downloadURL.absoluteString()});
        brandLabel->setText("");
    } else {
        // The cell may have shown another brand before, so each branch also resets what the other
        // one sets: the label text above, the image source here.
        brandLabel->setText(shown.name);
        services::ImageCache::shared().setImage(*brandImage, std::nullopt);
    }

    showExtraInformation(shown);

    // With six tiles to a row, 6 formats stay in one row, while 7 open the second row with a
    // single tile in it.
    const std::size_t count = shown.productList.size();
    const bool twoRows = count > tilesPerRow;
    secondStackProductList->setHidden(!twoRows);
    // After these calls exactly one of the two height constraints of the first stack is active,
    // and the equal-heights one applies only while the second stack is visible.
    firstStackHeightConstrait->setActive(!twoRows);
    firstStackSecondHeightConstraint->setActive(twoRows);
    equalHeightsConstraint->setActive(twoRows);

    for (auto* stack : {firstStackProductList.get(), secondStackProductList.get()}) {
        // A copy of the list, so taking tiles out of the stack does not disturb the loop over
        // them.
        const auto tiles = stack->arrangedSubviews();
        for (const auto& tile : tiles) {
            stack->removeArrangedSubview(*tile);
            tile->removeFromSuperview();
        }
    }

    for (std::size_t index = 0; index < count; ++index) {
        const auto& format = shown.productList[index];
        auto tile = ui::Nib::instantiate<SelectableHighlightableElement>("SelectableHighlightableElement");
        if (!tile)
            continue;
        // Console IDs that tell the tiles of one row apart, counted from 1 as the user sees them.
        const std::string position = std::to_string(index + 1);
        tile->setIdentifier("formatTile" + position);
        if (auto* button = tile->selectButton.get())
            button->setIdentifier("selectFormat" + position);
        tile->setImage(format.imageThumb);
        tile->elementLabel->setText(format.icon);
        // Identifiers and delegate have to be in place before refreshSelection, which needs them
        // to ask whether this format of this brand is selected.
        tile->identifiers = SelectableHighlightableElement::Identifiers {format.id, shown.id};
        tile->delegate = selectAndHighlightDelegate;
        tile->refreshSelection();
        const bool firstRow = index < tilesPerRow;
        (firstRow ? firstStackProductList : secondStackProductList)->addArrangedSubview(tile);
        // Scales each picture against the largest factor of its own row: a factor of 0.8 in a row
        // whose largest is 1.6 gives a proportion of 0.5.
        const double rowMaximum = firstRow ? rowHeightsMultiplier.first : rowHeightsMultiplier.second;
        tile->setImageProportion(ratio(format.factorCorrection, rowMaximum));
        tile->addConstraint(std::make_shared<ui::LayoutConstraint>("tileWidthConstraint", 0, tileWidthShare));
    }
}

void BrandSelectorCell::showExtraInformation(const Product& shown)
{
    if (!showsExtraInformation(shown)) {
        extraInfoStackProductList->setHidden(true);
        return;
    }
    extraInfoStackProductList->setHidden(false);

    extraInfoAmargorStackProductList->setHidden(!shown.bitterness);
    if (shown.bitterness) {
        const ui::Outlet<ui::ImageView>* marks[] = {&amargor1ImageView, &amargor2ImageView, &amargor3ImageView, &amargor4ImageView};
        // Marks light up from the first to the bitterness value: 3 turns on marks 1 to 3 and
        // leaves the fourth off, 0 leaves all four off, and anything above 4 looks like 4.
        for (std::int64_t mark = 1; mark <= 4; ++mark) {
            const bool on = *shown.bitterness >= mark;
            (*marks[mark - 1])->setImage(ui::Image::named(on ? "amargor_on" : "amargor_off"));
        }
    }

    // An empty list of pairings counts as none, even if the product carries a pairings label.
    const bool hasPairings = shown.pairings && !shown.pairings->empty();
    extraInfoMaridajeStackProductList->setHidden(!hasPairings);
    if (hasPairings)
        extraInfoMaridajeLabel->setText(shown.pairingsLabel.value_or(""));
}

void BrandSelectorCell::updateHeightConstraints(double multiplier)
{
    // Identifier, constant and priority carry over from the old constraint; only the multiplier
    // changes.
    auto replacement = std::make_shared<ui::LayoutConstraint>(productsStackHeightConstraint->identifier(),
        productsStackHeightConstraint->constant(), multiplier);
    replacement->setPriority(productsStackHeightConstraint->priority());
    // The old constraint is reached through the member, so it must be removed before the member
    // takes the replacement. Otherwise it would stay in the stack beside the new one.
    mainStackProductList->removeConstraint(*productsStackHeightConstraint);
    mainStackProductList->addConstraint(replacement);
    productsStackHeightConstraint = std::move(replacement);
    mainStackProductList->layoutIfNeeded();
    layoutIfNeeded();
}

std::shared_ptr<BrandSelectorCell> BrandSelectorCell::makeFromPrototype()
{
    auto cell = std::make_shared<BrandSelectorCell>();
    ui::View& content = cell->contentView();
    cell->brandImage = content.add<ui::ImageView>("brandImage");
    cell->brandLabel = content.add<ui::Label>("brandLabel");
    auto badge = content.add<ui::ImageView>("priorityProductBadgeImageView");
    badge->setImage(ui::Image::named("priority_badge"));
    cell->priorityProductBadgeImageView = badge;

    auto main = content.add<ui::StackView>("mainStackProductList");
    main->setAxis(ui::LayoutAxis::vertical);
    cell->mainStackProductList = main;
    // Creates a named stack inside a parent. The calls on main fix the vertical order: extra
    // information, first tile row, second tile row.
    const auto stack = [](ui::StackView& parent, const std::string& identifier, ui::LayoutAxis axis) {
        auto made = std::make_shared<ui::StackView>();
        made->setIdentifier(identifier);
        made->setAxis(axis);
        parent.addArrangedSubview(made);
        return made;
    };
    auto extra = stack(*main, "extraInfoStackProductList", ui::LayoutAxis::horizontal);
    cell->extraInfoStackProductList = extra;
    auto bitterness = stack(*extra, "extraInfoAmargorStackProductList", ui::LayoutAxis::horizontal);
    cell->extraInfoAmargorStackProductList = bitterness;
    ui::Outlet<ui::ImageView>* marks[] = {&cell->amargor1ImageView, &cell->amargor2ImageView, &cell->amargor3ImageView,
        &cell->amargor4ImageView};
    for (int mark = 1; mark <= 4; ++mark) {
        auto image = std::make_shared<ui::ImageView>();
        image->setIdentifier("amargor" + std::to_string(mark) + "ImageView");
        bitterness->addArrangedSubview(image);
        *marks[mark - 1] = image;
    }
    auto pairings = stack(*extra, "extraInfoMaridajeStackProductList", ui::LayoutAxis::horizontal);
    cell->extraInfoMaridajeStackProductList = pairings;
    auto pairingsLabel = std::make_shared<ui::Label>();
    pairingsLabel->setIdentifier("extraInfoMaridajeLabel");
    pairings->addArrangedSubview(pairingsLabel);
    cell->extraInfoMaridajeLabel = pairingsLabel;
    cell->firstStackProductList = stack(*main, "firstStackProductList", ui::LayoutAxis::horizontal);
    cell->secondStackProductList = stack(*main, "secondStackProductList", ui::LayoutAxis::horizontal);

    // A neutral starting value that configure replaces. It has to be attached to main, because
    // updateHeightConstraints removes it from there.
    cell->productsStackHeightConstraint = std::make_shared<ui::LayoutConstraint>("productsStackHeightConstraint", 0, 1);
    main->addConstraint(cell->productsStackHeightConstraint);
    // The first stack carries two height constraints of the same size, one for each layout. Which
    // of them counts is decided only by configure, so a new cell needs that call before it is
    // shown.
    cell->firstStackHeightConstrait = std::make_shared<ui::LayoutConstraint>("firstStackHeightConstrait", 160);
    cell->firstStackSecondHeightConstraint = std::make_shared<ui::LayoutConstraint>("firstStackSecondHeightConstraint", 160);
    cell->equalHeightsConstraint = std::make_shared<ui::LayoutConstraint>("equalHeightsConstraint", 0);
    cell->firstStackProductList->addConstraint(cell->firstStackHeightConstrait);
    cell->firstStackProductList->addConstraint(cell->firstStackSecondHeightConstraint);
    cell->secondStackProductList->addConstraint(cell->equalHeightsConstraint);
    return cell;
}
