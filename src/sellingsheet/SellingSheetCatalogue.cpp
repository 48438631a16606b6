/*
 * Reads products from the catalogue held by AppSingleton and answers the module screens' questions
 * about them. The products are copied out, so callers may sort or keep them; the brand and format
 * lookups work on whatever list they are given.
 */
#include "sellingsheet/SellingSheetCatalogue.h"

#include <algorithm>

#include "app/AppSingleton.h"

namespace sellingsheet {

std::vector<Product> catalogueProducts()
{
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    return catalogue ? catalogue->products : std::vector<Product>();
}

std::vector<Product> brandsByPosition()
{
    std::vector<Product> brands = catalogueProducts();
    // Positions 2, 1, 1 come out as 1, 1, 2, the two ones still in catalogue order.
    std::stable_sort(brands.begin(), brands.end(), [](const Product& a, const Product& b) { return a.position < b.position; });
    return brands;
}

std::optional<std::string> brandName(const std::vector<Product>& brands, std::int64_t formatIdentifier)
{
    for (const Product& brand : brands) {
        // With brands A {1, 2} and B {2, 3}, format 2 gives A and format 4 gives nothing.
        const bool sells = std::any_of(brand.productList.begin(), brand.productList.end(),
            [&](const Product::ProductFormat& format) { return format.id == formatIdentifier; });
        if (sells)
            return brand.name;
    }
    return std::nullopt;
}

std::vector<Product::ProductFormat> sellingSheetFormats(const std::vector<Product>& products)
{
    std::vector<Product::ProductFormat> formats;
    for (const Product& product : products) {
        for (const Product::ProductFormat& format : product.productList) {
            if (format.showOnSellingSheet)
                formats.push_back(format);
        }
    }
    return formats;
}

}
