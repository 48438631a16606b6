#pragma once
// Cells that the table kit dequeues by their own class name and fills from one item.
#include <concepts>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

// A cell class that declares its reuse identifier, its class name:
//   static constexpr std::string_view cellReuseIdentifier = "SelectableTableViewCell";
template <class Cell>
concept ReusableCell = requires {
    { Cell::cellReuseIdentifier } -> std::convertible_to<std::string_view>;
};

template <ReusableCell Cell>
std::string reuseIdentifier()
{
    return std::string(Cell::cellReuseIdentifier);
}

// The name a text row shows for an item: its `name`, read through the pointer when the items are
// shared records (an empty text for a null one).
template <class Item>
std::string cellItemName(const Item& item)
{
    if constexpr (requires { item->name; })
        return item ? std::string(item->name) : std::string();
    else
        return std::string(item.name);
}

// A reusable cell filled from one item of type T and the item's index path.
template <class Cell, class T>
concept ConfigurableCell = ReusableCell<Cell> && requires(Cell& cell, const T& item, ui::IndexPath indexPath) {
    cell.configure(item, indexPath);
};
