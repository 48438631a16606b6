#pragma once
// The formats of a beer brand the catalogue did not send: one a user added in the products
// section, or one a downloaded order brings back. Each product type of the family gives one
// format, numbered below every format identifier of the catalogue.
#include <cstdint>
#include <optional>
#include <vector>

#include "models/Brochures.h"
#include "models/Product.h"

// The lowest format identifier of the products when one is negative, else 0.
std::int64_t lowestNegativeFormatId(const std::vector<Product>& products);

// The type's picture for the segment and taste, else its first picture for the segment; null
// when it has none for the segment.
const HashedResource* productTypeImage(const Brochures::ProductType& type, std::int64_t segmentId,
    std::optional<std::int64_t> tasteId);

// The format for the type: `counter` is lowered by one and becomes its id; the type's name,
// position and factor (1.0 when it gives none); `picture` as image and thumbnail; shown on drink
// menus only, neither featured nor with an editable volume.
Product::ProductFormat makeNewBrandFormat(const Brochures::ProductType& type, std::optional<HashedResource> picture,
    std::int64_t& counter);
