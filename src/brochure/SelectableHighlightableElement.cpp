/*
 * Shows a selection state that is held elsewhere. The owner fills in the identifiers and the
 * delegate of a tile built by makeFromNib; refreshSelection then reads the state, while a tap
 * requests a change and reads the state back. Both paths end in showSelection, the one place that
 * sets `isSelected` and the frame together. Without a live delegate or without identifiers,
 * neither does anything.
 */
#include "brochure/SelectableHighlightableElement.h"

#include "platform/services/ImageCache.h"

namespace {

std::optional<services::ImageResource> imageResource(const std::optional<HashedResource>& resource)
{
    if (!resource)
        return std::nullopt;
    return services::ImageResource {resource->cacheKey, resource->downloadURL.absoluteString()};
}

}

SelectableHighlightableElement::SelectableHighlightableElement() = default;

void SelectableHighlightableElement::setImage(const std::optional<HashedResource>& resource)
{
    if (auto* view = imageView.get())
        services::ImageCache::shared().setImage(*view, imageResource(resource));
}

// The new height is the multiplier times the width, given the constant of 0 set in makeFromNib: at
// a width of 60, a multiplier of 1.5 gives 90.
void SelectableHighlightableElement::setImageProportion(double multiplier)
{
    if (!imageHeightConstraint)
        return;
    auto replacement = std::make_shared<ui::LayoutConstraint>(imageHeightConstraint->identifier(),
        imageHeightConstraint->constant(), multiplier);
    // The constructor does not take the priority, so it is carried over separately.
    replacement->setPriority(imageHeightConstraint->priority());
    // The kit cannot take a constraint off a view; an inactive one no longer lays anything out.
    imageHeightConstraint->setActive(false);
    addConstraint(replacement);
    // The field must follow the constraint in force, because the next call switches off whatever
    // it points to.
    imageHeightConstraint = std::move(replacement);
}

void SelectableHighlightableElement::showSelection(std::optional<bool> selected)
{
    // No answer means the owner does not know the pair: the tile stays as it was.
    if (!selected)
        return;
    isSelected = *selected;
    if (auto* frame = selectedFrameView.get())
        frame->setHidden(!isSelected);
}

void SelectableHighlightableElement::refreshSelection()
{
    auto owner = delegate.lock();
    if (!owner || !identifiers)
        return;
    // The format goes first and the brand second. Both are plain 64-bit numbers, so swapping them
    // would still compile.
    showSelection(owner->isFormatSelected(identifiers->productIdentifier, identifiers->brandIdentifier));
}

void SelectableHighlightableElement::selectElementAction()
{
    auto owner = delegate.lock();
    if (!owner || !identifiers)
        return;
    // A refused change leaves the tile as it was.
    if (!owner->setFormatSelected(!isSelected, identifiers->productIdentifier, identifiers->brandIdentifier))
        return;
    // The state is asked for again instead of being assumed from the request, so the tile shows
    // what the delegate really holds.
    showSelection(owner->isFormatSelected(identifiers->productIdentifier, identifiers->brandIdentifier));
}

std::shared_ptr<SelectableHighlightableElement> SelectableHighlightableElement::makeFromNib()
{
    auto tile = std::make_shared<SelectableHighlightableElement>();
    tile->setIdentifier("SelectableHighlightableElement");
    tile->imageView = tile->add<ui::ImageView>("imageView");
    tile->elementLabel = tile->add<ui::Label>("elementLabel");
    auto frame = tile->add<ui::View>("selectedFrameView");
    // Agrees with `isSelected` starting as false.
    frame->setHidden(true);
    tile->selectedFrameView = frame;
    auto button = tile->add<ui::Button>("selectButton");
    // Weak, since the tile holds the button and the button holds the handler; a strong pointer
    // would form a cycle.
    std::weak_ptr<SelectableHighlightableElement> weakTile = tile;
    button->addTarget(ui::ControlEvent::touchUpInside, [weakTile](ui::Control&) {
        if (auto strongTile = weakTile.lock())
            strongTile->selectElementAction();
    });
    tile->selectButton = button;
    // The image is as high as it is wide until the owner sets its proportion.
    tile->imageWidthConstraint = std::make_shared<ui::LayoutConstraint>("imageWidthConstraint", 60);
    // Constant 0 and multiplier 1; setImageProportion later replaces this constraint, keeping its
    // identifier and constant.
    tile->imageHeightConstraint = std::make_shared<ui::LayoutConstraint>("imageHeightConstraint", 0, 1);
    tile->addConstraint(tile->imageWidthConstraint);
    tile->addConstraint(tile->imageHeightConstraint);
    return tile;
}
