/*
 * Turns catalogue products into the brand list of one family, narrows that list, and works out
 * what the screen shows about it: counter colour and progress, help sentences and row heights.
 * brochureBrands builds the list from copies that hold just their brochure formats, and
 * filterBrands passes the same pointers on, so a filtered list and its source share their brands.
 * None of the functions changes its arguments, and apart from the blank set that trimmedName
 * builds once they keep no state, so the calls need no order.
 */
#include "brochure/products/BrochureBrands.h"

#include <algorithm>

#include "common/TextInputFilters.h"
#include "platform/text/CharacterSet.h"
#include "platform/text/Text.h"

BrandList brochureBrands(const std::vector<Product>& products, ApplicationFather father)
{
    BrandList brands;
    for (const auto& product : products) {
        if (product.applicationFather != father)
            continue;
        // Checked before the copy is made, so a product without brochure formats is never copied
        // and no listed brand ends up with an empty productList.
        const bool shown = std::any_of(product.productList.begin(), product.productList.end(),
            [](const Product::ProductFormat& format) { return format.showOnBrochures; });
        if (!shown)
            continue;
        // A full copy, because the next line erases formats and the catalogue's own product has to
        // keep them.
        auto brand = std::make_shared<Product>(product);
        std::erase_if(brand->productList, [](const Product::ProductFormat& format) { return !format.showOnBrochures; });
        brands.push_back(std::move(brand));
    }
    std::stable_sort(brands.begin(), brands.end(),
        [](const auto& a, const auto& b) { return a->position < b->position; });
    return brands;
}

BrandList filterBrands(const BrandList& brands, const BrandFilterChoice& choice, const std::set<std::int64_t>& priorityBrands)
{
    BrandList shown;
    shown.reserve(brands.size());
    for (const auto& brand : brands) {
        if (choice.priorityOnly && !priorityBrands.contains(brand->id))
            continue;
        if (choice.search && brand->nameSanitice.find(*choice.search) == std::string::npos)
            continue;
        // A brand without a category passes while no property is asked for and drops out as soon
        // as one is.
        if (choice.propertyId && (!brand->category || brand->category->propertyId != *choice.propertyId))
            continue;
        shown.push_back(brand);
    }
    return shown;
}

float selectionProgress(std::int64_t count, std::int64_t maximum)
{
    if (maximum <= 0)
        return count > 0 ? 1.0f : 0.0f;
    return static_cast<float>(count) / static_cast<float>(maximum);
}

ui::Color chalkboardSelectionColor(std::int64_t count, const std::vector<std::int64_t>& allowedCounts)
{
    // With {3, 5} a count of 4 is red although it lies between the two; an empty list allows no
    // count at all.
    const bool allowed = std::find(allowedCounts.begin(), allowedCounts.end(), count) != allowedCounts.end();
    return allowed ? allowedSelectionColor : systemRedColor;
}

ui::Color rangeSelectionColor(std::int64_t count, std::int64_t minimum, std::int64_t maximum)
{
    return minimum <= count && count <= maximum ? allowedSelectionColor : systemRedColor;
}

std::string chalkboardChoicesText(const std::vector<std::int64_t>& allowedCounts)
{
    std::string numbers;
    for (std::size_t index = 0; index < allowedCounts.size(); ++index)
        numbers += (index ? ", " : "") + std::to_string(allowedCounts[index]);
    return "Debes elegir entre " + numbers + " marcas.";
}

std::string featuredProductHelpText(const Brochures::Type::Parameters& parameters, std::int64_t maximumBrands)
{
    if (!parameters.isHighlightable)
        return {};
    std::string text = " En la pantalla Precios Recomendados podrás destacar una de las referencias que selecciones.";
    const std::int64_t places = parameters.highLightedNumber;
    // With a maximum of 10 and a featured product that takes 2 places, the sentence names 8 as the
    // limit; with 0 places it is left out.
    if (places != 0)
        text += " El destacado ocupa " + std::to_string(places)
            + " marcas, por lo que si quieres añadir un destacado podrás seleccionar como máximo "
            + std::to_string(maximumBrands - places) + " marcas.";
    return text;
}

bool showsExtraInformation(const Product& brand)
{
    return brand.bitterness.has_value() || (brand.pairings && !brand.pairings->empty());
}

BrandRowHeight brandRowHeight(const Product& brand)
{
    constexpr double tileRowHeight = 160;
    constexpr double rowMargin = 40;
    constexpr double extraInformationHeight = 60;

    const auto& formats = brand.productList;
    BrandRowHeight row;
    // Formats from the seventh on all count for the second row. Eight formats with largest factors
    // 1.2 and 0.8 give 160 * 1.2 + 40 + 160 * 1.0 = 392, because here both rows start from 1.0 and
    // 0.8 cannot lower the second.
    if (formats.size() > tilesPerRow) {
        double first = 1.0;
        double second = 1.0;
        for (std::size_t index = 0; index < formats.size(); ++index) {
            double& largest = index < tilesPerRow ? first : second;
            largest = std::max(largest, formats[index].factorCorrection);
        }
        row.height = tileRowHeight * first + rowMargin + tileRowHeight * second;
        row.proportions = {first, second};
    } else {
        // One row has no floor of 1.0: small pictures make a lower row.
        double largest = 1.0;
        if (!formats.empty()) {
            largest = std::max_element(formats.begin(), formats.end(), [](const auto& a, const auto& b) {
                return a.factorCorrection < b.factorCorrection;
            })->factorCorrection;
        }
        // One format with factor 0.5 gives 160 * 0.5 + 40 = 120, or 180 with the extra
        // information.
        row.height = tileRowHeight * largest + rowMargin;
        row.proportions = {largest, 1.0};
    }
    if (showsExtraInformation(brand))
        row.height += extraInformationHeight;
    return row;
}

std::string trimmedName(const std::string& name)
{
    static const auto blanks = text::CharacterSet::whitespaces().united(text::CharacterSet::characters("\n\r\v\f"));
    return text::trimming(name, blanks);
}

bool isBrandListed(const BrandList& brands, const std::string& name, std::int64_t segmentId, std::int64_t typologyId,
    std::int64_t tasteId)
{
    // Both sides are trimmed the same way, but case still counts: "Norte" and "norte" are two
    // names.
    const std::string wanted = trimmedName(name);
    return std::any_of(brands.begin(), brands.end(), [&](const auto& brand) {
        const auto& category = brand->category;
        return category && category->segmentId == segmentId && category->typologyId == typologyId
            && category->tasteId == tasteId && trimmedName(brand->name) == wanted;
    });
}
