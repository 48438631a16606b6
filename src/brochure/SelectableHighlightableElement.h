#pragma once
// One beer format of a brand row: an image with a caption that the user taps to select or
// deselect the format. The tile never decides: its delegate makes the change and reports the state.
#include <cstdint>
#include <memory>
#include <optional>

#include "brochure/SelectHighlightCheckerDelegate.h"
#include "models/HashedResource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/View.h"

class SelectableHighlightableElement : public ui::View {
public:
    struct Identifiers {
        std::int64_t productIdentifier = 0;   // the format
        std::int64_t brandIdentifier = 0;     // the catalogue product (brand)
    };

    SelectableHighlightableElement();

    ui::Outlet<ui::Label> elementLabel;
    ui::Outlet<ui::View> selectedFrameView;
    ui::Outlet<ui::ImageView> imageView;
    ui::Outlet<ui::Button> selectButton;
    std::optional<Identifiers> identifiers;
    // Weak: the delegate is the screen whose brand rows own the tile.
    std::weak_ptr<SelectHighlightCheckerDelegate> delegate;
    bool isSelected = false;
    std::shared_ptr<ui::LayoutConstraint> imageWidthConstraint;
    std::shared_ptr<ui::LayoutConstraint> imageHeightConstraint;

    // Loads the image through the image cache; nothing clears it.
    virtual void setImage(const std::optional<HashedResource>& resource);
    // Replaces the height constraint by one with the same constant and the given multiplier.
    virtual void setImageProportion(double multiplier);
    // Shows the state the delegate reports for the tile's pair.
    virtual void refreshSelection();
    // The select button's action: asks the delegate for the opposite state.
    virtual void selectElementAction();

    // The tile as its interface file "SelectableHighlightableElement" lays it out.
    static std::shared_ptr<SelectableHighlightableElement> makeFromNib();

private:
    void showSelection(std::optional<bool> selected);
};
