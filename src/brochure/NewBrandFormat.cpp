/*
 * Builds the formats of brands made in the app, numbering them downwards from the lowest format id
 * in use. The caller keeps the counter across calls, which is what keeps the ids distinct.
 */
#include "brochure/NewBrandFormat.h"

#include <algorithm>

std::int64_t lowestNegativeFormatId(const std::vector<Product>& products)
{
    std::int64_t lowest = 0;
    for (const auto& product : products) {
        for (const auto& format : product.productList)
            lowest = std::min(lowest, format.id);
    }
    return lowest;
}

// The result points into the type's own picture list, so it is valid only while that list stays
// unchanged.
const HashedResource* productTypeImage(const Brochures::ProductType& type, std::int64_t segmentId,
    std::optional<std::int64_t> tasteId)
{
    if (!type.imageTastes)
        return nullptr;
    const auto& images = *type.imageTastes;
    // The full pass for segment and taste comes first, so an exact match late in the list beats an
    // earlier one for the segment alone.
    for (const auto& entry : images) {
        if (entry.segmentId == segmentId && entry.tasteId == tasteId)
            return &entry.image;
    }
    for (const auto& entry : images) {
        if (entry.segmentId == segmentId)
            return &entry.image;
    }
    return nullptr;
}

Product::ProductFormat makeNewBrandFormat(const Brochures::ProductType& type, std::optional<HashedResource> picture,
    std::int64_t& counter)
{
    --counter;
    Product::ProductFormat format;
    format.id = counter;
    format.typeId = type.id;
    format.factorCorrection = type.factorCorrection.value_or(1.0);
    format.icon = type.name;
    // Copied before the next line moves the picture away.
    format.image = picture;
    format.imageThumb = std::move(picture);
    format.position = type.position;
    format.showOnSellingSheet = false;
    format.showOnBrochures = true;
    format.isBottle = false;
    format.isHighlightable = false;
    format.positionHighlightable = 0;
    format.bottlesPerBox = 0;
    format.minimalPrice = 0.01;
    format.isVolumeEditable = false;
    format.minimumVolume = 0;
    format.maximumVolume = 0;
    return format;
}
