#pragma once
// The product cell of the drinks lists: its text label shows the item's `name`. The item type is
// the brochure draft's drink entry (or a shared pointer to it); the cell only needs its name.
#include <optional>
#include <string_view>

#include "ui/EditableCell.h"
#include "ui/ReusableCell.h"

template <class Item>
class SelectableTableViewCell : public EditableCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "SelectableTableViewCell";

    std::optional<Item> item;
    std::optional<ui::IndexPath> index;

    void configure(const Item& entry, ui::IndexPath) { textLabel().setText(cellItemName(entry)); }
};
