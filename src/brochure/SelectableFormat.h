#pragma once
// One chalkboard format of the configuration form. A tap asks the shared brochure draft to take
// the format; when it does, the tile marks itself and tells its delegate, which unmarks the others.
#include <cstdint>
#include <memory>
#include <optional>

#include "models/HashedResource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/View.h"

class SelectableFormat;

class SelectFormatDelegate {
public:
    virtual ~SelectFormatDelegate() = default;
    virtual void formatSelected(SelectableFormat& tile) = 0;
};

class SelectableFormat : public ui::View {
public:
    SelectableFormat();

    ui::Outlet<ui::Label> elementFirstLabel;
    ui::Outlet<ui::Label> elementSecondLabel;
    ui::Outlet<ui::View> selectedFrameView;
    ui::Outlet<ui::ImageView> imageView;
    ui::Outlet<ui::Button> selectButton;
    std::optional<HashedResource> imageSelected;
    std::optional<HashedResource> imageUnselected;
    std::optional<std::int64_t> identifier;   // the chalkboard format
    // Weak: the delegate is the screen that owns the tile.
    std::weak_ptr<SelectFormatDelegate> delegate;
    bool isSelected = false;

    // Frame, picture and label colours for the current `isSelected`.
    virtual void updateAppearance();
    // The select button's action. A tap never deselects: the delegate unmarks the other tiles.
    virtual void selectElementAction();

    // The tile as its interface file "SelectableFormat" lays it out.
    static std::shared_ptr<SelectableFormat> makeFromNib();
};

// Registers the interface files "SelectableHighlightableElement" and "SelectableFormat" with
// ui::Nib, so that owners load the tiles by class name.
void registerSelectableElementNibs();
