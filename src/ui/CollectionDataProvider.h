#pragma once
// Items grouped in sections, as the table kit reads them.
#include <concepts>
#include <optional>

#include "platform/ui/Geometry.h"

// A provider names its item type `Item`.
template <class P>
concept CollectionDataProvider = requires(P& provider, const P& constProvider, ui::IndexPath indexPath,
    const typename P::Item& item) {
    { constProvider.numberOfSections() } -> std::convertible_to<int>;
    { constProvider.numberOfItems(0) } -> std::convertible_to<int>;
    { constProvider.itemAtIndexPath(indexPath) } -> std::same_as<std::optional<typename P::Item>>;
    provider.updateItem(indexPath, item);
};
