#pragma once
// A plain one-line row: its text label shows the item's `name`. The drinks list of the drink-menu
// editor fills it from the draft's drink categories (shared records); any item with a name will do.
#include <string_view>

#include "platform/ui/TableView.h"
#include "ui/ReusableCell.h"

template <class Item>
class SimpleTextTableViewCell : public ui::TableViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "SimpleTextTableViewCell";

    void configure(const Item& entry, ui::IndexPath) { textLabel().setText(cellItemName(entry)); }
};
