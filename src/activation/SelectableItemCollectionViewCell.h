#pragma once
// One element of an activation in the elements list: its picture, its name, and the check marks of
// an element that can be unselected. The screen fills it through the getters and then configures it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "activation/ActivationsUserQuota.h"
#include "platform/ui/CollectionView.h"

class SelectableItemCollectionViewCell : public ui::CollectionViewCell {
public:
    using Item = ActivationInformation::Item;
    // The element type's name followed by "SelectableItemCollectionViewCellIdentifier".
    static constexpr std::string_view cellReuseIdentifier = "ItemSelectableItemCollectionViewCellIdentifier";

    SelectableItemCollectionViewCell();

    ui::Outlet<ui::ImageView> itemImageView;
    ui::Outlet<ui::Label> itemLabel;
    ui::Outlet<ui::Button> selectCellButton;
    ui::Outlet<ui::ImageView> checkOnImage;
    ui::Outlet<ui::ImageView> checkOffImage;
    std::optional<Item> item;
    std::function<std::int64_t(const Item&)> identifierGetter;
    std::function<std::optional<HashedResource>(const Item&)> itemImageGetter;
    std::function<std::string(const Item&)> itemTextGetter;
    std::function<ui::Color()> textColorGetter;
    std::function<void(std::int64_t)> delegate;

    // Fills the picture, the text and its colour from `item` through the getters.
    void configure();
    void selectCellAction();

    // The check mark shown is the one of the cell's state.
    void setSelected(bool selected, bool animated = false) override;
    void prepareForReuse() override;
};
