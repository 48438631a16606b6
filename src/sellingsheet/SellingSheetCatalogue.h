#pragma once
// What the module screens read of the catalogue's products: the brands in their order and the
// formats a module may hold.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/Product.h"

namespace sellingsheet {

// The catalogue's products by position (ties in catalogue order); empty without a catalogue.
std::vector<Product> brandsByPosition();

// The name of the first of `brands` that sells the format; nothing when none does.
std::optional<std::string> brandName(const std::vector<Product>& brands, std::int64_t formatIdentifier);

// The formats offered for modules, product after product in the given order.
std::vector<Product::ProductFormat> sellingSheetFormats(const std::vector<Product>& products);

// The catalogue's products in catalogue order.
std::vector<Product> catalogueProducts();

}
