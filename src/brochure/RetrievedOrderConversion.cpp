// Conversion of an order downloaded from the server into the stored order document, adding to
// the catalogue the beer brands it no longer lists.
#include <algorithm>
#include <map>

#include "app/AppSingleton.h"
#include "brochure/HandAddedBrands.h"
#include "brochure/NewBrandFormat.h"
#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "brochure/document/KindShows.h"
#include "models/ApplicationInformation.h"

using Response = RetrieveBrochureOrderListResponse;
using Brand = Response::Order::Beer::Brand;
using Document = SaveBrochuresOrder;

namespace {

// Compares numbers alone, so a different brand under the same number counts as present. That is
// why the order's brands go through withOwnNumbers before they are looked up here.
bool hasProduct(const std::vector<Product>& products, std::int64_t identifier)
{
    // An empty catalogue gives false.
    return std::any_of(products.begin(), products.end(), [&](const Product& product) { return product.id == identifier; });
}

// The order's brands, each own brand whose number the catalogue gives to another brand (one this
// session made) with a number of its own, below every brand of the catalogue and of the order.
std::vector<Brand> withOwnNumbers(std::vector<Brand> brands, const std::vector<Product>& products)
{
    // A reduced copy of the brands (number, name, and the number and type of each format), in the
    // form ownBrandNumbers takes. The formats start empty and are filled through `read.back()`,
    // the entry just pushed.
    std::vector<MenuBrand> read;
    for (const Brand& brand : brands) {
        read.push_back({ brand.id, brand.name, {} });
        for (const Brand::ProductPrice& format : brand.products)
            read.back().formats.push_back({ format.id, format.typeId });
    }
    // Maps an old brand number to its new one; a brand that is not in the map keeps its number.
    const std::map<std::int64_t, std::int64_t> renumbered = ownBrandNumbers(read, products);
    // Each brand is looked up once, by its old number, so replacements do not chain: with -3 to -8
    // and -8 to -9 in the map, brand -3 ends as -8, not -9. Format numbers are left as they are.
    for (Brand& brand : brands) {
        if (const auto own = renumbered.find(brand.id); own != renumbered.end())
            brand.id = own->second;
    }
    return brands;
}

// The retrieved format must have a type, since `typeId` is dereferenced unchecked;
// makeProductFormats skips formats without one before calling this.
Product::ProductFormat catalogueFormat(const Brand::ProductPrice& retrieved)
{
    Product::ProductFormat format;
    format.id = retrieved.id;
    format.typeId = *retrieved.typeId;
    // A format sent without a correction factor is stored with 1.0.
    format.factorCorrection = retrieved.factorCorrrection.value_or(1.0);
    format.icon = retrieved.icon;
    format.image = retrieved.image;
    format.imageThumb = retrieved.imageThumb;
    format.position = retrieved.position;
    format.showOnSellingSheet = retrieved.showOnSellingSheet;
    format.showOnBrochures = retrieved.showOnBrochures;
    format.isBottle = retrieved.isBottle;
    format.isHighlightable = retrieved.isHighlightable;
    format.positionHighlightable = retrieved.positionHighlightable;
    format.bottlesPerBox = retrieved.bottlesPerBox;
    format.bottleBoxImage = retrieved.bottleBoxImage;
    format.minimalPrice = retrieved.minimalPrice;
    format.isVolumeEditable = retrieved.isVolumeEditable;
    format.minimumVolume = retrieved.minimumVolume;
    format.maximumVolume = retrieved.maximumVolume;
    format.price = retrieved.price;
    return format;
}

}

// Gives the formats a catalogue product gets for one type: those the order holds or, when it holds
// none, a single made one, so the result is not empty. `counter` is passed by reference so that
// one run of numbers can serve all the types of a brand.
std::vector<Product::ProductFormat> Response::makeProductFormats(const Brochures::ProductType& type,
    const Brand& brand, std::int64_t& counter)
{
    // Every retrieved format of the type: an order may hold several of one type.
    std::vector<Product::ProductFormat> formats;
    for (const Brand::ProductPrice& retrieved : brand.products) {
        if (!retrieved.typeId || *retrieved.typeId != type.id)
            continue;
        // A format number repeated within the type is taken once, the first winning. For type 2,
        // the formats (5, type 2), (5, type 2), (7, type 2) and (9, type 3) give 5 and 7.
        const bool known = std::any_of(formats.begin(), formats.end(),
            [&](const Product::ProductFormat& format) { return format.id == retrieved.id; });
        if (!known)
            formats.push_back(catalogueFormat(retrieved));
    }
    if (!formats.empty())
        return formats;

    // A type the order did not choose gets the format the new-brand form makes for it, without a
    // picture when the type has none.
    const auto& category = brand.category;
    // The picture search needs a category with a segment, while the taste may be missing. A null
    // result falls back to the type's own thumbnail below.
    const HashedResource* picture = category && category->segmentId
        ? productTypeImage(type, *category->segmentId, category->tasteId)
        : nullptr;
    formats.push_back(makeNewBrandFormat(type, picture ? std::optional(*picture) : type.imageThumb, counter));
    return formats;
}

// True means the catalogue holds the brand's number on return; false means nothing was added. The
// product is appended at the end, which the rollback in makeSaveBrochuresOrder relies on.
bool Response::addMissingCatalogueProduct(const Brochures& brochures, const Brand& brand, std::vector<Product>& products)
{
    // A product already there is kept as it is, not updated from the order. Two brands of one
    // order with the same number therefore share the product the first one added.
    if (hasProduct(products, brand.id))
        return true;
    // Both names are dereferenced below, so a brand lacking either cannot become a product.
    if (!brand.name || !brand.nameSanitice)
        return false;

    Product product;
    product.id = brand.id;
    product.applicationFather = brand.applicationFather;
    product.name = *brand.name;
    product.nameSanitice = *brand.nameSanitice;
    product.description = brand.description;
    product.position = brand.position;
    product.withLogo = brand.withLogo;
    product.image = brand.image;
    product.bitterness = brand.bitterness;
    product.pairings = brand.pairings;
    product.pairingsLabel = brand.pairingsLabel;
    product.isMain = brand.isMain;
    product.isSecondary = brand.isSecondary;
    product.category = brand.category;

    // Placeholders are numbered below every format the catalogue holds.
    std::int64_t counter = lowestNegativeFormatId(products);
    // Only the types of the brand's own `applicationFather` give formats. A retrieved format of
    // another type stays out of the new product, though convertBrand still writes it to the
    // document.
    for (const Brochures::ProductType& type : brochures.productTypes) {
        if (type.applicationFather != brand.applicationFather)
            continue;
        for (Product::ProductFormat& format : makeProductFormats(type, brand, counter))
            product.productList.push_back(std::move(format));
    }
    // Added once complete. Growing the vector can move its elements, so references into `products`
    // must not be kept across this call.
    products.push_back(std::move(product));
    return true;
}

std::optional<Document::Menu::BeerBrand> Response::convertBrand(const Brand& brand, const Brochures& brochures,
    std::vector<Product>& products)
{
    // The category is checked first, so a brand without one fails before the catalogue is touched.
    // This holds for brands the catalogue already lists too.
    if (!brand.category || !addMissingCatalogueProduct(brochures, brand, products))
        return std::nullopt;

    const Product::Category& category = *brand.category;
    Document::Menu::BeerBrand converted;
    converted.brand = brand.id;
    converted.segment = category.segmentId;
    converted.typology = category.typologyId;
    converted.taste = category.tasteId;
    converted.subTypology = category.subTypologyId;
    converted.age = category.ageId;
    // May be absent here: the name is required just for a brand that has to be added to the
    // catalogue.
    converted.name = brand.name;
    converted.description = brand.description.value_or("");
    // Every retrieved format reaches the document, whether or not the catalogue knows it.
    for (const Brand::ProductPrice& retrieved : brand.products) {
        Document::Menu::BeerBrand::Beer beer;
        beer.id = retrieved.id;
        beer.productType = retrieved.typeId;
        beer.isNew = false;
        beer.volume = retrieved.volume;
        for (const auto& price : retrieved.prices)
            beer.prices.push_back({price.id, price.price});
        converted.beers.push_back(std::move(beer));
    }
    return converted;
}

std::optional<Document> Response::makeSaveBrochuresOrder(std::int64_t sourceIdentifier) const
{
    // Taken by reference, so that added brands land in the shared catalogue itself and not in a
    // copy.
    auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue)
        return std::nullopt;
    return makeSaveBrochuresOrder(sourceIdentifier, *catalogue);
}

// Although const for the response, this changes the `catalogue` passed in: on success it keeps the
// products added for the order. The result is nothing when the catalogue has no brochures or when
// one brand cannot be converted.
std::optional<Document> Response::makeSaveBrochuresOrder(std::int64_t sourceIdentifier, ApplicationInformation& catalogue) const
{
    if (!catalogue.brochures)
        return std::nullopt;
    const Brochures& brochures = *catalogue.brochures;
    const Order& order = orderInformation;
    const Order::Beer& beer = order.beerList;

    Document document;
    document.sourceIdentifier = sourceIdentifier;
    document.save = NetworkManager::OrderRequestType::sendToPrint;
    for (const Order::OrderLine& line : order.orderLineList)
        document.orderLines.push_back({line.priceId, line.quantity});
    document.filename = order.filename;
    document.orderIdentifier = order.id;
    document.includeDigitalBrochure = order.includeDigitalBrochure;
    document.printDigitalBrochure = order.printDigitalBrochure;
    document.includePaperBrochure = order.includePaperBrochure;
    // The user's switches (the twins) are the order's where its kind shows them as the user's. A kind
    // without the online menu, or with a printed menu it must print, sent its own there: the twins
    // hold what a user who never set them holds, so that no reader takes them for the user's.
    const auto type = std::find_if(brochures.types.begin(), brochures.types.end(),
        [&](const Brochures::Type& each) { return each.id == order.typeId; });
    // A kind the catalogue does not list is passed as a null type, together with its number.
    const KindShows shows = kindShows(order.typeId, type == brochures.types.end() ? nullptr : &*type, MenuSwitches {});
    const MenuSwitches sent {.paper = order.includePaperBrochure, .online = order.includeDigitalBrochure,
        .printedQr = order.printDigitalBrochure};
    const MenuSwitches users = usersSwitchesTaken(shows, switchesNeverSet, sent);
    // The switches without `Tmp` set above keep exactly what the order sent; the outcome for the
    // user goes just into these three.
    document.includeDigitalBrochureTmp = users.online;
    document.printDigitalBrochureTmp = users.printedQr;
    document.includePaperBrochureTmp = users.paper;
    document.printedMyself = order.printedMyself;

    Document::Menu& menu = document.menu;
    menu.orderType = order.typeId;
    menu.style = beer.styleId;
    menu.styleDigital = beer.styleDigitalId;
    menu.orderSheetIdentifier = beer.orderSheetId;
    menu.formatVisualizeId = beer.formatVisualizeId;
    menu.wineFormatVisualizeId = beer.wineFormatVisualizeId;
    menu.highlightedProductIdentifier = beer.productFeaturedId;
    menu.orientation = beer.blackboard_format_id;
    menu.language1Id = beer.language1Id;
    menu.language2Id = beer.language2Id;
    menu.brandQrId = beer.brandQrId;
    menu.brandQrTableQuantity = beer.brandQrTableQuantity;
    menu.brandQrCircleQuantity = beer.brandQrCircleQuantity;
    menu.brandQrTacoQuantity = beer.brandQrTacoQuantity;
    menu.showQrOtherMenu = beer.showQrOtherMenu;
    menu.withoutPriceBeer = beer.withoutPriceBeer;
    menu.menuStyleAttributes = beer.menuStyleAttributes;
    menu.customer = customerInformation;

    // Brands are added one after another, each seeing the ones before; a failure takes back
    // everything this order added, so the catalogue is changed only by a whole conversion.
    std::vector<Product>& products = catalogue.products;
    // A count rather than an iterator, because appending can reallocate the vector and invalidate
    // iterators.
    const std::size_t originalCount = products.size();
    // The renumbering works on a copy of the brands, and once, before the first of them is added,
    // so it sees the catalogue as it was and leaves the downloaded order unchanged.
    for (const Brand& brand : withOwnNumbers(beer.brands, products)) {
        auto converted = convertBrand(brand, brochures, products);
        if (!converted) {
            // Cuts the catalogue back to its first `originalCount` products. With 40 at the start
            // and two added, a failing third brand removes positions 40 and 41. The half-filled
            // document is dropped with the return.
            products.erase(products.begin() + static_cast<std::ptrdiff_t>(originalCount), products.end());
            return std::nullopt;
        }
        menu.beerBrands.push_back(std::move(*converted));
    }

    // Created even when the order has no logos, so the document holds an empty list rather than no
    // list.
    menu.selectedLogoIdentifiersList.emplace();
    for (const auto& logo : beer.menuStyleLogos)
        menu.selectedLogoIdentifiersList->push_back({logo.id, logo.position});

    // Likewise present but empty when the order came without a drink list.
    menu.otherDrinks.emplace();
    if (order.drinkList) {
        // Categories, their drinks and their prices keep the order in which they were received;
        // `position` is copied, not used for sorting.
        for (const Order::Drink& drink : *order.drinkList) {
            Document::Menu::OtherDrinkCategory category;
            category.id = drink.id;
            category.name = drink.name;
            category.position = drink.position;
            category.description = drink.description;
            for (const auto& product : drink.otherProducts) {
                Document::Menu::OtherDrinkCategory::OtherDrink element;
                element.id = product.id;
                element.name = product.name;
                element.position = product.position;
                element.description = product.description;
                for (const auto& price : product.prices)
                    element.prices.push_back({price.id, price.price});
                category.elements.push_back(std::move(element));
            }
            menu.otherDrinks->push_back(std::move(category));
        }
    }
    return document;
}
