/*
 * Builds a selectable tile and keeps its look in step with `isSelected`. makeFromNib creates the
 * views and wires the button; the owner then supplies the identifier, the two pictures and the
 * delegate. A tap runs selectElementAction, which goes to the shared draft first, then redraws
 * through updateAppearance and last tells the delegate. Changing `isSelected` from outside shows
 * nothing until updateAppearance is called.
 */
#include "brochure/SelectableFormat.h"

#include "brochure/BrochureIntermediateData.h"
#include "brochure/SelectableHighlightableElement.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr ui::Color selectedTextColor {0.3, 1.0, 0.53, 1.0};

// A missing picture becomes an empty result, which is still handed to the image cache.
std::optional<services::ImageResource> imageResource(const std::optional<HashedResource>& resource)
{
    if (!resource)
        return std::nullopt;
    return services::ImageResource {resource->cacheKey, resource->downloadURL.absoluteString()};
}

}

SelectableFormat::SelectableFormat() = default;

// Each outlet is checked, so a tile lacking some of its views still updates the others.
void SelectableFormat::updateAppearance()
{
    if (auto* frame = selectedFrameView.get())
        frame->setHidden(!isSelected);
    if (auto* view = imageView.get())
        services::ImageCache::shared().setImage(*view, imageResource(isSelected ? imageSelected : imageUnselected));
    const auto color = isSelected ? selectedTextColor : ui::Color::white();
    for (auto* label : {elementFirstLabel.get(), elementSecondLabel.get()}) {
        if (label)
            label->setTextColor(color);
    }
}

void SelectableFormat::selectElementAction()
{
    // Without an identifier, or when the draft refuses the format, the tile stays unchanged and
    // the delegate hears nothing.
    if (!identifier || !BrochureIntermediateData::shared()->setSelectedBlackboardFormat(*identifier))
        return;
    // Marked before the delegate is told, so the delegate finds this tile already selected. A
    // second tap sets the same state and tells it again.
    isSelected = true;
    updateAppearance();
    if (auto owner = delegate.lock())
        owner->formatSelected(*this);
}

std::shared_ptr<SelectableFormat> SelectableFormat::makeFromNib()
{
    auto tile = std::make_shared<SelectableFormat>();
    tile->setIdentifier("SelectableFormat");
    tile->imageView = tile->add<ui::ImageView>("imageView");
    tile->elementFirstLabel = tile->add<ui::Label>("elementFirstLabel");
    tile->elementSecondLabel = tile->add<ui::Label>("elementSecondLabel");
    auto frame = tile->add<ui::View>("selectedFrameView");
    // Matches the initial `isSelected` of false, as updateAppearance has not run yet.
    frame->setHidden(true);
    tile->selectedFrameView = frame;
    auto button = tile->add<ui::Button>("selectButton");
    // The tile holds the button and the button holds this handler; a strong pointer in it would
    // keep the tile alive through a cycle.
    std::weak_ptr<SelectableFormat> weakTile = tile;
    button->addTarget(ui::ControlEvent::touchUpInside, [weakTile](ui::Control&) {
        if (auto strongTile = weakTile.lock())
            strongTile->selectElementAction();
    });
    tile->selectButton = button;
    return tile;
}

// Has to run before an owner loads either tile by its name.
void registerSelectableElementNibs()
{
    ui::Nib::registerNib("SelectableHighlightableElement", [] { return SelectableHighlightableElement::makeFromNib(); });
    ui::Nib::registerNib("SelectableFormat", [] { return SelectableFormat::makeFromNib(); });
}
