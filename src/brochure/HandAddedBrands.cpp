/*
 * Builds catalogue products for hand-added brands and fits a stored menu's own brands to the
 * shared catalogue. Own brands carry negative ids, and new numbers are found by going one below
 * the lowest in use. Restoring a menu first renumbers its brands whose id the catalogue holds for
 * a different brand, then appends those still lacking. That order matters, because a brand whose
 * id is present in the catalogue is not restored. Finding which catalogue brands belong to the
 * menu uses the same test of name and chosen formats, on the ids the menu holds by then.
 */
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
    // The id alone is not enough: an entry of another family with the same id is passed over.
    auto found = std::find_if(entries.begin(), entries.end(),
        [&](const Entry& entry) { return entry.id == id && entry.applicationFather == father; });
    if (found != entries.end())
        return *found;
    Entry entry {};
    entry.id = id;
    entry.applicationFather = father;
    return entry;
}

// Formats without an id count as 0, so the result is 0 when the menu has no negative format id.
std::int64_t lowestStoredFormatId(const SaveBrochuresOrder::Menu& menu)
{
    std::int64_t lowest = 0;
    for (const StoredBrand& brand : menu.beerBrands) {
        for (const auto& beer : brand.beers)
            lowest = std::min(lowest, beer.id.value_or(0));
    }
    return lowest;
}

const Product* productWithId(const std::vector<Product>& products, std::int64_t id)
{
    auto found = std::find_if(products.begin(), products.end(), [&](const Product& product) { return product.id == id; });
    return found == products.end() ? nullptr : &*found;
}

// Checks what restoreHandAddedBrands later dereferences; sub-typology and age may be missing. The
// catalogue lookup also stops a second menu entry with the same id from adding the brand twice, as
// the first is in the catalogue by then.
bool isRestorable(const StoredBrand& brand, const std::vector<Product>& products)
{
    if (!brand.brand || *brand.brand >= 0 || !brand.name || !brand.segment || !brand.typology || !brand.taste)
        return false;
    return productWithId(products, *brand.brand) == nullptr;
}

// The stored brand with the formats it chose.
MenuBrand menuBrandOf(const StoredBrand& brand)
{
    // A brand without an id reads as 0, which ownBrandNumbers passes over because it is not
    // negative.
    MenuBrand read { brand.brand.value_or(0), brand.name, {} };
    for (const StoredBrand::Beer& beer : brand.beers) {
        // A format without an id is left out, since isMenuBrand matches formats by id.
        if (beer.id)
            read.formats.push_back({*beer.id, beer.productType});
    }
    return read;
}

// isMenuBrand, of the formats the stored brand chose.
bool isStoredBrand(const Product& product, const StoredBrand& brand)
{
    const MenuBrand read = menuBrandOf(brand);
    return isMenuBrand(product, read.name, read.formats);
}

}

// Example: an own product has formats -11 of type 1 and -12 of type 2. A menu that chose -12 of
// type 2, or -12 with no type, matches; one that chose -12 of type 1 does not. With no formats
// chosen, the name alone decides.
bool isMenuBrand(const Product& product, const std::optional<std::string>& name, const std::vector<ChosenFormat>& formats)
{
    if (product.id >= 0)
        return true;
    if (name && *name != product.name)
        return false;
    return std::all_of(formats.begin(), formats.end(), [&](const ChosenFormat& chosen) {
        return std::any_of(product.productList.begin(), product.productList.end(), [&](const Product::ProductFormat& format) {
            return format.id == chosen.id && (!chosen.productType || *chosen.productType == format.typeId);
        });
    });
}

// With -3 lowest in the catalogue and -5 in the menu the result is -6; with no negative id in
// either it is -1.
std::int64_t freeHandAddedBrandId(const std::vector<Product>& products, std::int64_t lowestInMenu)
{
    return std::min({lowestNegativeProductId(products), lowestInMenu, std::int64_t {0}}) - 1;
}

std::map<std::int64_t, std::int64_t> ownBrandNumbers(const std::vector<MenuBrand>& brands, const std::vector<Product>& products)
{
    // The lowest id of the whole menu is found before numbering starts, so a new number cannot
    // fall on a brand further down the menu.
    std::int64_t lowest = 0;
    for (const MenuBrand& brand : brands)
        lowest = std::min(lowest, brand.id);
    std::map<std::int64_t, std::int64_t> renumbered;
    for (const MenuBrand& brand : brands) {
        // Once an id has a new number, further entries with that id share it instead of taking
        // another.
        if (brand.id >= 0 || renumbered.contains(brand.id))
            continue;
        const Product* held = productWithId(products, brand.id);
        // An id the catalogue lacks is kept, so that restoreHandAddedBrands can add the brand
        // under it.
        if (!held || isMenuBrand(*held, brand.name, brand.formats))
            continue;
        // Carrying the new number forward keeps two renumbered brands apart. With -3 lowest in the
        // catalogue and -2 in the menu, the first takes -4 and the next -5.
        lowest = freeHandAddedBrandId(products, lowest);
        renumbered[brand.id] = lowest;
    }
    return renumbered;
}

// The category's property decides, not the sign of the id; a product without a category is not
// hand-added.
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

// Only builds the brand. The caller must add it to the catalogue before making another from the
// same products, or both get the same id.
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
    // An empty list of pairings, not an absent one.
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

    // Starts at the lowest id in use because the counter is lowered before it is given out: from
    // -5, three product types get -6, -7 and -8.
    std::int64_t counter = lowestNegativeFormatId(catalogueProducts);
    for (const auto& type : productTypes)
        brand.productList.push_back(makeNewBrandFormat(type, chosen.segment.id, chosen.taste.id, counter));
    return brand;
}

// Works on the shared catalogue in place, so the brands it adds are seen by other users of that
// catalogue at once. Without a catalogue or its brochures the menu stays as it was.
void restoreHandAddedBrands(SaveBrochuresOrder::Menu& menu)
{
    auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue || !catalogue->brochures)
        return;
    std::vector<Product>& products = catalogue->products;
    // Another session's brand of the same number is not this one: the menu's takes a number no
    // brand of the catalogue or of the menu has.
    std::vector<MenuBrand> brands;
    for (const StoredBrand& stored : menu.beerBrands) {
        if (stored.brand)
            brands.push_back(menuBrandOf(stored));
    }
    // The whole renumbering is worked out before any entry changes, so it compares the ids as they
    // were stored.
    const std::map<std::int64_t, std::int64_t> renumbered = ownBrandNumbers(brands, products);
    for (StoredBrand& stored : menu.beerBrands) {
        if (const auto own = stored.brand ? renumbered.find(*stored.brand) : renumbered.end(); own != renumbered.end())
            stored.brand = own->second;
    }

    const Brochures& brochures = *catalogue->brochures;
    auto kind = std::find_if(brochures.types.begin(), brochures.types.end(),
        [&](const Brochures::Type& type) { return type.id == menu.orderType; });
    // A menu kind the catalogue does not list adds no brands, but the new numbers above are
    // already in the menu.
    if (kind == brochures.types.end())
        return;
    const ApplicationFather father = kind->applicationFather;
    std::vector<Brochures::ProductType> productTypes;
    std::copy_if(brochures.productTypes.begin(), brochures.productTypes.end(), std::back_inserter(productTypes),
        [&](const Brochures::ProductType& type) { return type.applicationFather == father; });

    // Formats the stored menu did not choose are numbered below every format id, its own included.
    std::int64_t counter = std::min(lowestNegativeFormatId(products), lowestStoredFormatId(menu));
    // The product list grows inside this loop, and both isRestorable and the position count below
    // rely on seeing the brands added so far.
    for (const StoredBrand& stored : menu.beerBrands) {
        if (!isRestorable(stored, products))
            continue;
        NewBrandRequest request;
        request.name = *stored.name;
        request.description = stored.description.value_or("");
        // Places the brand after those of its family: with 7 products the first restored brand
        // gets 8 and the next 9.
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
        // Replaces the provisional id from makeNewBrand with the stored one, by which the menu
        // refers to the brand.
        brand.id = *stored.brand;
        for (Product::ProductFormat& format : brand.productList) {
            auto chosen = std::find_if(stored.beers.begin(), stored.beers.end(),
                [&](const StoredBrand::Beer& beer) { return beer.id && beer.productType == format.typeId; });
            // Provisional format ids are replaced too. With the counter at -9 and a stored format
            // -9 of the first of three types, the formats become -9, -10 and -11.
            format.id = chosen != stored.beers.end() ? *chosen->id : --counter;
        }
        // Growing the list may move its elements, so no pointer to a product may be kept across
        // this call.
        products.push_back(std::move(brand));
    }
}

// Ids come in menu order, and the list is empty without a catalogue. Call it after
// restoreHandAddedBrands if restored and renumbered brands are to be found.
std::vector<std::int64_t> catalogueBrandsOf(const SaveBrochuresOrder::Menu& menu)
{
    std::vector<std::int64_t> brands;
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    for (const StoredBrand& stored : menu.beerBrands) {
        const Product* product = catalogue && stored.brand ? productWithId(catalogue->products, *stored.brand) : nullptr;
        if (product && isStoredBrand(*product, stored))
            brands.push_back(product->id);
    }
    return brands;
}
