#include "brochure/HandAddedBrands.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "common/TextInputFilters.h"

namespace {

using StoredBrand = SaveBrochuresOrder::Menu::BeerBrand;

// The entry of the family with that id; one with the id alone (no name) when the catalogue no
// longer lists it, so that the brand keeps its classification.
template <class Entry>
Entry classificationEntry(const std::vector<Entry>& entries, std::int64_t id, ApplicationFather father)
{
    auto found = std::find_if(entries.begin(), entries.end(),
        [&](const Entry& entry) { return entry.id == id && entry.applicationFather == father; });
    if (found != entries.end())
        return *found;
    Entry entry {};
    entry.id = id;
    entry.applicationFather = father;
    return entry;
}

std::int64_t lowestStoredFormatId(const SaveBrochuresOrder::Menu& menu)
{
    std::int64_t lowest = 0;
    for (const StoredBrand& brand : menu.beerBrands) {
        for (const auto& beer : brand.beers)
            lowest = std::min(lowest, beer.id.value_or(0));
    }
    return lowest;
}

bool isRestorable(const StoredBrand& brand, const std::vector<Product>& products)
{
    if (!brand.brand || *brand.brand >= 0 || !brand.name || !brand.segment || !brand.typology || !brand.taste)
        return false;
    return std::none_of(products.begin(), products.end(), [&](const Product& product) { return product.id == *brand.brand; });
}

}

bool isHandAddedBrand(const Product& product)
{
    return product.category && product.category->propertyId == handAddedBrandProperty;
}

std::int64_t lowestNegativeProductId(const std::vector<Product>& products)
{
    std::int64_t lowest = 0;
    for (const auto& product : products)
        lowest = std::min(lowest, product.id);
    return lowest;
}

Product::ProductFormat makeNewBrandFormat(const Brochures::ProductType& type, std::int64_t segmentId,
    std::int64_t tasteId, std::int64_t& counter)
{
    const HashedResource* picture = productTypeImage(type, segmentId, tasteId);
    return makeNewBrandFormat(type, picture ? std::optional(*picture) : type.imageThumb, counter);
}

Product makeNewBrand(const NewBrandRequest& request, const std::vector<Brochures::ProductType>& productTypes,
    const std::vector<Product>& catalogueProducts)
{
    const auto& chosen = request.classification;
    const std::string label = chosen.segment.name + " - " + chosen.typology.name + " - " + chosen.taste.name;

    Product brand;
    brand.id = lowestNegativeProductId(catalogueProducts) - 1;
    brand.applicationFather = request.applicationFather;
    brand.name = request.name;
    brand.nameSanitice = normalizedSearchText(request.name);
    brand.description = request.description;
    brand.position = request.position;
    brand.withLogo = false;
    brand.pairings = std::vector<std::int64_t> {};
    brand.isMain = false;
    brand.isSecondary = true;

    Product::Category category;
    category.categoryLabelAll = label;
    category.categoryLabel = label;
    category.propertyId = handAddedBrandProperty;
    category.segmentId = chosen.segment.id;
    category.typologyId = chosen.typology.id;
    category.tasteId = chosen.taste.id;
    if (chosen.subTypology)
        category.subTypologyId = chosen.subTypology->id;
    if (chosen.age)
        category.ageId = chosen.age->id;
    brand.category = category;

    std::int64_t counter = lowestNegativeFormatId(catalogueProducts);
    for (const auto& type : productTypes)
        brand.productList.push_back(makeNewBrandFormat(type, chosen.segment.id, chosen.taste.id, counter));
    return brand;
}

void restoreHandAddedBrands(const SaveBrochuresOrder::Menu& menu)
{
    auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue || !catalogue->brochures)
        return;
    const Brochures& brochures = *catalogue->brochures;
    auto kind = std::find_if(brochures.types.begin(), brochures.types.end(),
        [&](const Brochures::Type& type) { return type.id == menu.orderType; });
    if (kind == brochures.types.end())
        return;
    const ApplicationFather father = kind->applicationFather;
    std::vector<Brochures::ProductType> productTypes;
    std::copy_if(brochures.productTypes.begin(), brochures.productTypes.end(), std::back_inserter(productTypes),
        [&](const Brochures::ProductType& type) { return type.applicationFather == father; });

    std::vector<Product>& products = catalogue->products;
    // Formats the stored menu did not choose are numbered below every format id, its own included.
    std::int64_t counter = std::min(lowestNegativeFormatId(products), lowestStoredFormatId(menu));
    for (const StoredBrand& stored : menu.beerBrands) {
        if (!isRestorable(stored, products))
            continue;
        NewBrandRequest request;
        request.name = *stored.name;
        request.description = stored.description.value_or("");
        request.position = std::count_if(products.begin(), products.end(),
            [&](const Product& product) { return product.applicationFather == father; }) + 1;
        request.applicationFather = father;
        request.classification.segment = classificationEntry(brochures.brandSegments, *stored.segment, father);
        request.classification.typology = classificationEntry(brochures.brandTypologies, *stored.typology, father);
        request.classification.taste = classificationEntry(brochures.brandTastes, *stored.taste, father);
        if (stored.subTypology)
            request.classification.subTypology = classificationEntry(brochures.brandSubTypologies, *stored.subTypology, father);
        if (stored.age)
            request.classification.age = classificationEntry(brochures.brandAges, *stored.age, father);

        Product brand = makeNewBrand(request, productTypes, products);
        brand.id = *stored.brand;
        for (Product::ProductFormat& format : brand.productList) {
            auto chosen = std::find_if(stored.beers.begin(), stored.beers.end(),
                [&](const StoredBrand::Beer& beer) { return beer.id && beer.productType == format.typeId; });
            format.id = chosen != stored.beers.end() ? *chosen->id : --counter;
        }
        products.push_back(std::move(brand));
    }
}
