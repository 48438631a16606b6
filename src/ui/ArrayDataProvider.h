#pragma once
// The items of a table as an array of sections, each an array of items.
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"
#include "ui/CollectionDataProvider.h"

template <class T>
class ArrayDataProvider {
public:
    using Item = T;

    ArrayDataProvider() = default;
    explicit ArrayDataProvider(std::vector<std::vector<T>> items) : items(std::move(items)) {}
    virtual ~ArrayDataProvider() = default;

    std::vector<std::vector<T>> items;

    int numberOfSections() const { return static_cast<int>(items.size()); }

    // 0 for a section out of range, negative ones included.
    int numberOfItems(int section) const
    {
        if (section < 0 || section >= numberOfSections())
            return 0;
        return static_cast<int>(items[static_cast<std::size_t>(section)].size());
    }

    std::optional<T> itemAtIndexPath(ui::IndexPath indexPath) const
    {
        if (!isValid(indexPath))
            return std::nullopt;
        return items[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
    }

    // Removes the item; the rows after it move up. An index path out of range changes nothing.
    void removeItem(ui::IndexPath indexPath)
    {
        if (!isValid(indexPath))
            return;
        auto& section = items[static_cast<std::size_t>(indexPath.section)];
        section.erase(section.begin() + indexPath.row);
    }

    // Replaces the item; an index path out of range changes nothing.
    void updateItem(ui::IndexPath indexPath, const T& item)
    {
        if (!isValid(indexPath))
            return;
        items[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)] = item;
    }

private:
    bool isValid(ui::IndexPath indexPath) const
    {
        return indexPath.row >= 0 && indexPath.row < numberOfItems(indexPath.section);
    }
};
