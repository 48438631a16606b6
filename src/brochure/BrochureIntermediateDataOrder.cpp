// The draft turned into the order document (makeOrder) and filled back from one (load).
#include "brochure/BrochureIntermediateData.h"

#include <algorithm>
#include <set>

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "orders/sendstates/OrderSendStates.h"

using namespace brochure_draft_detail;

namespace {

using Menu = SaveBrochuresOrder::Menu;
using RequestType = NetworkManager::OrderRequestType;

// Catalogue identifiers ascending, then the user's own from -1 downwards: the order in which
// load numbers the user's own entries again, so that a stored draft reads back into the same
// document.
bool documentOrder(std::int64_t a, std::int64_t b)
{
    const bool aCatalogue = a >= 1;
    const bool bCatalogue = b >= 1;
    if (aCatalogue != bCatalogue)
        return aCatalogue;
    return aCatalogue ? a < b : a > b;
}

template <class Map>
std::vector<std::int64_t> keysOf(const Map& map)
{
    std::vector<std::int64_t> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

template <class Range>
std::vector<std::int64_t> inDocumentOrder(const Range& identifiers)
{
    std::vector<std::int64_t> ordered(identifiers.begin(), identifiers.end());
    std::sort(ordered.begin(), ordered.end(), documentOrder);
    return ordered;
}

Customer emptyCustomer()
{
    Customer customer;
    customer.id = 0;
    customer.placeLocalityId = 0;
    customer.placeProvinceId = 0;
    for (auto* text : {&customer.email, &customer.telephone, &customer.contact, &customer.localPhone, &customer.url,
             &customer.facebook, &customer.twitter, &customer.instagram, &customer.freeText1, &customer.freeText2,
             &customer.freeText3, &customer.pold, &customer.placePostalCode, &customer.placeLocality,
             &customer.placeProvinceName, &customer.imageLogo, &customer.commentImageLogo})
        *text = std::string();
    return customer;
}

std::optional<Menu::BeerBrand> beerBrand(const BrochureIntermediateData& draft, std::int64_t productId,
    const std::map<std::int64_t, std::map<PriceType, double>>& formats)
{
    const auto* product = findProduct(productId);
    if (!product)
        return std::nullopt;
    Menu::BeerBrand brand;
    brand.brand = productId;
    if (product->category) {
        brand.segment = product->category->segmentId;
        brand.typology = product->category->typologyId;
        brand.taste = product->category->tasteId;
        brand.subTypology = product->category->subTypologyId;
        brand.age = product->category->ageId;
    }
    brand.name = product->name;
    brand.description = product->description;
    for (const auto& [formatId, prices] : formats) {
        const auto* format = findFormat(*product, formatId);
        auto badges = draft.newProducts.find(productId);
        if (!format || badges == draft.newProducts.end() || !badges->second.contains(formatId))
            continue;
        Menu::BeerBrand::Beer beer;
        beer.id = formatId;
        beer.productType = format->typeId;
        beer.isNew = badges->second.at(formatId);
        if (auto volumes = draft.brandVolumes.find(productId); volumes != draft.brandVolumes.end()) {
            if (auto volume = volumes->second.find(formatId); volume != volumes->second.end())
                beer.volume = volume->second;
        }
        for (const auto& [type, amount] : prices)
            beer.prices.push_back({rawValue(type), amount});
        brand.beers.push_back(std::move(beer));
    }
    return brand;
}

std::vector<Menu::OtherDrinkCategory> otherDrinks(const BrochureIntermediateData& draft, RequestType requestType,
    std::optional<PriceType> secondType)
{
    std::vector<Menu::OtherDrinkCategory> categories;
    for (auto categoryId : inDocumentOrder(keysOf(draft.selectedBeverages))) {
        auto entry = draft.readBeverage(categoryId, 0, true);
        if (!entry)
            continue;
        Menu::OtherDrinkCategory category;
        if (categoryId >= 1) {
            category.id = categoryId;
        } else {
            category.name = entry->name;
            if (requestType == RequestType::saveCloud)
                category.id = categoryId;
        }
        category.position = entry->position;
        category.description = entry->description;
        for (auto productId : inDocumentOrder(draft.selectedBeverages.at(categoryId))) {
            auto drink = draft.readBeverage(categoryId, productId, false);
            if (!drink)
                continue;
            Menu::OtherDrinkCategory::OtherDrink element;
            if (productId >= 1)
                element.id = productId;
            else
                element.name = drink->name;
            element.position = drink->position;
            element.description = drink->description;
            if (drink->price1)
                element.prices.push_back({PriceType::main, *drink->price1});
            if (secondType && drink->price2)
                element.prices.push_back({*secondType, *drink->price2});
            category.elements.push_back(std::move(element));
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

// The one price type other than the main one that the menu's beers or drinks are priced at; none
// where there is none, or more than one.
std::optional<PriceType> secondPriceTypeOfPrices(const Menu& menu)
{
    std::set<PriceType> types;
    for (const auto& brand : menu.beerBrands) {
        for (const auto& beer : brand.beers) {
            for (const auto& price : beer.prices) {
                if (const auto type = priceTypeFromRawValue(price.id); type && *type != PriceType::main)
                    types.insert(*type);
            }
        }
    }
    for (const auto& category : menu.otherDrinks.value_or(std::vector<Menu::OtherDrinkCategory> {})) {
        for (const auto& drink : category.elements) {
            for (const auto& price : drink.prices) {
                if (price.identifier != PriceType::main)
                    types.insert(price.identifier);
            }
        }
    }
    return types.size() == 1 ? std::optional(*types.begin()) : std::nullopt;
}

}

namespace {

SaveBrochuresOrder::KindChoicesRecord recordOf(BrochureType kind, const BrochureIntermediateData::KindChoices& choices)
{
    SaveBrochuresOrder::KindChoicesRecord record;
    record.kind = kind;
    if (choices.languages) {
        record.language1 = choices.languages->main;
        record.language2 = choices.languages->secondary;
    }
    record.secondPriceType = choices.secondPriceType;
    record.style = choices.style;
    if (choices.logos)
        record.logos = std::vector<std::int64_t> {choices.logos->firstIdentifier, choices.logos->secondIdentifier,
            choices.logos->thirdIdentifier};
    record.count = choices.count;
    record.secondCount = choices.secondCount;
    record.withoutPrices = choices.withoutPrices;
    record.styleDigital = choices.styleDigital;
    record.styleAttributes = choices.styleAttributes;
    record.orderSheet = choices.orderSheet;
    record.formatVisualize = choices.formatVisualize;
    record.wineFormatVisualize = choices.wineFormatVisualize;
    record.brandQr = choices.qr.brand;
    record.qrTableQuantity = choices.qr.table;
    record.qrDoorQuantity = choices.qr.door;
    record.qrStandQuantity = choices.qr.stand;
    record.qrType = choices.qr.type;
    if (choices.featuredBy == BrochureIntermediateData::FeaturedBy::user)
        record.featuredChosen = true;
    else if (choices.featuredBy == BrochureIntermediateData::FeaturedBy::kept)
        record.featuredKept = true;
    if (choices.featured) {
        record.featuredBrand = choices.featured->product;
        record.featuredFormat = choices.featured->format;
    }
    return record;
}

}

std::optional<SaveBrochuresOrder> BrochureIntermediateData::makeOrder(RequestType requestType, bool validate,
    BrochureType kind) const
{
    if (validate && !problemsAs(kind).empty())
        return std::nullopt;
    SaveBrochuresOrder order = sentDocument(requestType, kind);
    // A menu the device may keep (under a name, or in the outbox when its send cannot leave) also
    // carries, on the device only, its kind's choices as they stand once it has left the editor, with
    // whose its featured product is: its file read back holds them as the editor did. No request
    // carries the record (toJSONData), so a cloud draft or a copy cannot say who chose it.
    if (requestType != RequestType::sendPreview)
        order.editorOnly = std::vector {recordOf(kind, leftChoicesOf(kind))};
    return order;
}


SaveBrochuresOrder BrochureIntermediateData::sentDocument(RequestType requestType, BrochureType kind) const
{
    // A send carries what the kind shows, never a value the catalogue no longer offers; a kept menu
    // (storage) holds such a value, so that read back it is refused as the editor refused it.
    const KindChoices choices = requestType == RequestType::saveCloud ? keptChoicesOf(kind) : validChoicesOf(kind);
    SaveBrochuresOrder order = orderDocument(requestType, kind, choices, Keeps::whatTheKindSends);
    const Brochures::Type* rules = catalogueType(kind);
    narrowToItsKind(order, rules, NarrowedFor::sending);
    // The kind's rules, for the record of sends to read the order as its kind showed it.
    if (rules)
        order.kindNote = SaveBrochuresOrder::KindNote {*rules, std::nullopt, std::nullopt};
    return order;
}

std::optional<SaveBrochuresOrder> BrochureIntermediateData::orderToPrintAs(BrochureType kind) const
{
    return makeOrder(RequestType::sendToPrint, true, kind);
}

SaveBrochuresOrder BrochureIntermediateData::autosaveAs(BrochureType kind) const
{
    SaveBrochuresOrder order = orderDocument(RequestType::saveCloud, kind, choicesOf(kind), Keeps::allOfTheUsers);
    // Every kind's own choices as they are, on the device only. The list is there even empty: it
    // tells the autosave from a stored document of an earlier version.
    std::vector<SaveBrochuresOrder::KindChoicesRecord> records;
    for (const auto& [each, choices] : kindChoices) {
        if (choices != KindChoices {})
            records.push_back(recordOf(each, choices));
    }
    order.editorOnly = std::move(records);
    return order;
}

SaveBrochuresOrder BrochureIntermediateData::orderDocument(RequestType requestType, BrochureType kind,
    const KindChoices& own, Keeps keeps) const
{
    const bool usersOwn = keeps == Keeps::allOfTheUsers;
    const auto& languages = own.languages;
    const auto secondType = own.secondPriceType;

    // A number not given counts no menus; at the second price it leaves its line out once the day
    // count is given.
    const std::int64_t mainCount = own.count.value_or(0);
    const std::optional<std::int64_t> secondaryCount = own.count ? own.secondCount : own.secondCount.value_or(0);

    SaveBrochuresOrder order;
    order.sourceIdentifier = sourceIdentifier;
    order.save = requestType;
    order.orderLines.push_back({PriceType::main, mainCount});
    // The autosave keeps the kind's second price type even where it counts no menus at it.
    if (secondType && (secondaryCount || usersOwn))
        order.orderLines.push_back({*secondType, secondaryCount.value_or(0)});
    order.filename = fileName;
    order.orderIdentifier = orderIdentifier;
    order.includeDigitalBrochure = includeDigitalBrochure;
    order.includeDigitalBrochureTmp = includeDigitalBrochureTmp;
    order.printDigitalBrochure = printDigitalBrochure;
    order.printDigitalBrochureTmp = printDigitalBrochureTmp;
    order.includePaperBrochure = includePaperBrochure;
    order.includePaperBrochureTmp = includePaperBrochureTmp;
    order.printedMyself = printedMyself;

    // The featured format the kind shows; the autosave keeps the kind's own.
    const std::optional<FeaturedFormat> featuredFormat = usersOwn ? own.featured : featuredAs(kind);
    const std::optional<std::int64_t> featured = featuredFormat ? std::optional(featuredFormat->format) : std::nullopt;

    auto& menu = order.menu;
    menu.orderType = kind;
    // The identity names its kind only where it is not the document's.
    setOrderIdentity(order, orderIdentity);
    menu.style = own.style;
    menu.styleDigital = own.styleDigital;
    menu.orderSheetIdentifier = own.orderSheet;
    menu.formatVisualizeId = own.formatVisualize;
    menu.wineFormatVisualizeId = own.wineFormatVisualize;
    menu.highlightedProductIdentifier = featured;
    menu.orientation = selectedFormatIdentifier;
    menu.language1Id = languages ? languages->main : 0;
    menu.language2Id = languages ? languages->secondary : std::nullopt;
    menu.brandQrId = own.qr.brand;
    menu.brandQrTableQuantity = own.qr.table;
    menu.brandQrCircleQuantity = own.qr.door;
    menu.brandQrTacoQuantity = own.qr.stand;
    menu.showQrOtherMenu = showQrOtherMenu;
    menu.withoutPriceBeer = own.withoutPrices;
    menu.menuStyleAttributes = own.styleAttributes;
    menu.customer = customerInformation ? *customerInformation : emptyCustomer();

    // The brands of the kind's family, with the prices of its own second price type (another kind's
    // second price is that kind's); the autosave keeps every brand and every kind's prices.
    auto beerPrices = usersOwn ? brandPrices : selectionOfType(kind).brandPrices;
    for (auto& [productId, formats] : beerPrices) {
        if (!usersOwn) {
            for (auto& [formatId, prices] : formats)
                std::erase_if(prices, [&](const auto& price) { return isAnotherKindsPrice(price.first, secondType); });
        }
        if (auto brand = beerBrand(*this, productId, formats))
            menu.beerBrands.push_back(std::move(*brand));
    }

    if (own.logos) {
        const auto& logos = *own.logos;
        menu.selectedLogoIdentifiersList = std::vector<Menu::SelectedLogoIdentifiers> {
            {logos.firstIdentifier, logos.firstPosition},
            {logos.secondIdentifier, logos.secondPosition},
            {logos.thirdIdentifier, logos.thirdPosition},
        };
    }

    // A drink's second price is the draft's, whichever kind priced it: the autosave keeps it under
    // any kind's second price type while the open kind has none.
    std::optional<PriceType> drinksSecondType = secondType;
    for (auto each = kindChoices.begin(); usersOwn && !drinksSecondType && each != kindChoices.end(); ++each)
        drinksSecondType = selectedSecondPriceType(each->first);
    menu.otherDrinks = otherDrinks(*this, requestType, drinksSecondType);
    return order;
}

void BrochureIntermediateData::setCustomer(Customer customer)
{
    orderIdentity.setBar(orderedBarOf(customer), customerInformation ? orderedBarOf(*customerInformation) : OrderedBar{});
    customerInformation = std::move(customer);
}

void BrochureIntermediateData::load(const SaveBrochuresOrder& order)
{
    deleteAutosave();
    const BrochureType kind = order.menu.orderType;
    // A menu kept on this device carries its kind's choices as the editor held them.
    const std::vector<SaveBrochuresOrder::KindChoicesRecord> records = order.editorOnly.value_or(
        std::vector<SaveBrochuresOrder::KindChoicesRecord> {});
    const auto record = std::find_if(records.begin(), records.end(),
        [&](const SaveBrochuresOrder::KindChoicesRecord& each) { return each.kind == kind; });
    if (record != records.end())
        readRecords({*record}, order);
    else
        readDocument(order);
    readSwitches(order, kind);
}

void BrochureIntermediateData::readDocument(const SaveBrochuresOrder& order)
{
    // The choices first: the second price type decides which prices the formats take.
    const BrochureType kind = order.menu.orderType;
    kindChoices[kind] = choicesOfDocument(order);
    // A menu that counts no copies at its second price still names that price by its prices.
    const std::optional<SaveBrochuresOrder::OrderLine> secondLine = secondLineOf(order);
    if (const std::optional<PriceType> secondType = secondLine ? std::optional(secondLine->priceIdentifier) : secondPriceTypeOfPrices(order.menu))
        setSelectedSecondPriceType(kind, secondType);
    readContents(order);
    // The featured product the document names is the one the kind showed when the menu left the
    // editor: kept, as the document cannot tell a default from the user's choice.
    KindChoices& own = kindChoices[kind];
    own.featured = featuredOfDocument(order.menu);
    own.featuredBy = FeaturedBy::kept;
}

BrochureIntermediateData::KindChoices BrochureIntermediateData::choicesOfDocument(const SaveBrochuresOrder& order)
{
    const Menu& menu = order.menu;
    KindChoices own;
    // Each as the document holds it, as the kind showed it when the menu left the editor; what the
    // catalogue no longer offers is shown as choiceRules says.
    if (menu.language1Id != 0)
        own.languages = LanguageIdentifiers {menu.language1Id, menu.language2Id};
    for (const ChoiceRule& rule : choiceRules()) {
        if (rule.of && rule.inDocument)
            rule.of(own) = rule.inDocument(order);
    }
    // The stored positions are not used: the logos go to places 1, 2 and 3 in list order.
    if (menu.selectedLogoIdentifiersList && menu.selectedLogoIdentifiersList->size() == 3) {
        const auto& logos = *menu.selectedLogoIdentifiersList;
        own.logos = LogoIdentifiers {logos[0].id, logos[1].id, logos[2].id, 1, 2, 3};
    }
    own.withoutPrices = menu.withoutPriceBeer.value_or(false);
    own.styleAttributes = menu.menuStyleAttributes;
    own.qr.type = menu.brandQrTacoQuantity && *menu.brandQrTacoQuantity >= 1 ? 1 : 0;
    return own;
}

std::optional<BrochureIntermediateData::FeaturedFormat> BrochureIntermediateData::featuredOfDocument(const Menu& menu) const
{
    // The document names its featured format alone: the first of its brands chosen with it.
    if (!menu.highlightedProductIdentifier)
        return std::nullopt;
    for (const auto& brand : menu.beerBrands) {
        if (brand.brand && isSelected(*menu.highlightedProductIdentifier, *brand.brand))
            return FeaturedFormat {*brand.brand, *menu.highlightedProductIdentifier};
    }
    return std::nullopt;
}

namespace {

// An autosave's record of one kind, as the autosave of an earlier version wrote it, made whole: what
// the record of the document's kind does not name, the document gave.
SaveBrochuresOrder::KindChoicesRecord completedFromDocument(SaveBrochuresOrder::KindChoicesRecord record,
    const SaveBrochuresOrder& order)
{
    const Menu& menu = order.menu;
    if (record.kind != menu.orderType)
        return record;
    if (!record.language1 && menu.language1Id != 0) {
        record.language1 = menu.language1Id;
        record.language2 = menu.language2Id;
    }
    if (!record.style) {
        record.style = menu.style;
        if (!record.logos && menu.selectedLogoIdentifiersList && menu.selectedLogoIdentifiersList->size() == 3) {
            record.logos.emplace();
            for (const auto& logo : *menu.selectedLogoIdentifiersList)
                record.logos->push_back(logo.id);
        }
    }
    const auto take = [](auto& recorded, const auto& inDocument) {
        if (!recorded)
            recorded = inDocument;
    };
    take(record.styleDigital, menu.styleDigital);
    take(record.styleAttributes, menu.menuStyleAttributes);
    take(record.orderSheet, menu.orderSheetIdentifier);
    take(record.formatVisualize, menu.formatVisualizeId);
    take(record.wineFormatVisualize, menu.wineFormatVisualizeId);
    if (!record.qrType) {
        record.brandQr = menu.brandQrId;
        record.qrTableQuantity = menu.brandQrTableQuantity;
        record.qrDoorQuantity = menu.brandQrCircleQuantity;
        record.qrStandQuantity = menu.brandQrTacoQuantity;
        record.qrType = menu.brandQrTacoQuantity && *menu.brandQrTacoQuantity >= 1 ? 1 : 0;
    }
    // Written before the records named the featured product: the document's, by the catalogue.
    if (!record.featuredChosen && !record.featuredKept && !record.featuredFormat && menu.highlightedProductIdentifier) {
        for (const auto& brand : menu.beerBrands) {
            const bool holds = std::any_of(brand.beers.begin(), brand.beers.end(),
                [&](const Menu::BeerBrand::Beer& beer) { return beer.id == menu.highlightedProductIdentifier; });
            if (brand.brand && holds) {
                record.featuredBrand = brand.brand;
                record.featuredFormat = menu.highlightedProductIdentifier;
                break;
            }
        }
    }
    return record;
}

BrochureIntermediateData::KindChoices choicesOfRecord(const SaveBrochuresOrder::KindChoicesRecord& record)
{
    using Draft = BrochureIntermediateData;
    Draft::KindChoices choices;
    if (record.language1)
        choices.languages = Draft::LanguageIdentifiers {*record.language1, record.language2};
    choices.style = record.style;
    if (record.logos && record.logos->size() == 3)
        choices.logos = Draft::LogoIdentifiers {(*record.logos)[0], (*record.logos)[1], (*record.logos)[2], 1, 2, 3};
    choices.count = record.count;
    choices.secondCount = record.secondCount;
    choices.withoutPrices = record.withoutPrices;
    choices.styleDigital = record.styleDigital;
    choices.styleAttributes = record.styleAttributes;
    choices.orderSheet = record.orderSheet;
    choices.formatVisualize = record.formatVisualize;
    choices.wineFormatVisualize = record.wineFormatVisualize;
    choices.qr = Draft::QrMaterial {record.brandQr, record.qrTableQuantity, record.qrDoorQuantity, record.qrStandQuantity,
        static_cast<int>(record.qrType.value_or(0))};
    choices.featuredBy = record.featuredChosen.value_or(false) ? Draft::FeaturedBy::user
        : record.featuredKept.value_or(false)                  ? Draft::FeaturedBy::kept
                                                               : Draft::FeaturedBy::catalogue;
    if (record.featuredBrand && record.featuredFormat)
        choices.featured = Draft::FeaturedFormat {*record.featuredBrand, *record.featuredFormat};
    return choices;
}

}

void BrochureIntermediateData::restoreAutosave(const SaveBrochuresOrder& autosave)
{
    // Each kind's record holds its choices as they were, a value the catalogue no longer offers too
    // (choiceRules), and whose its featured product is. The document's own fields, the open kind's
    // choices again, only complete a record an earlier version wrote without some of them; an
    // autosave without records (an earlier version's) is read as a stored document.
    if (autosave.editorOnly)
        readRecords(*autosave.editorOnly, autosave);
    else
        readDocument(autosave);
    readSwitches(autosave, std::nullopt);
}

void BrochureIntermediateData::readRecords(const std::vector<SaveBrochuresOrder::KindChoicesRecord>& records,
    const SaveBrochuresOrder& order)
{
    for (const SaveBrochuresOrder::KindChoicesRecord& each : records) {
        const SaveBrochuresOrder::KindChoicesRecord record = completedFromDocument(each, order);
        kindChoices[record.kind] = choicesOfRecord(record);
        // Through the setter, which prices the formats at it once it is a new type.
        if (record.secondPriceType)
            setSelectedSecondPriceType(record.kind, record.secondPriceType);
    }
    readContents(order);
}

void BrochureIntermediateData::readContents(const SaveBrochuresOrder& order)
{
    const auto& menu = order.menu;
    customerInformation = menu.customer;
    showQrOtherMenu = menu.showQrOtherMenu.value_or(false);
    // The chalkboard format is the user's whatever kind the document is: only a chalkboard sends
    // it, and the autosave of any kind keeps it for the next one.
    if (menu.orientation)
        setSelectedBlackboardFormat(*menu.orientation);

    // Each format goes through the draft's own setters, so what the catalogue no longer offers is
    // dropped with its values.
    for (const auto& brand : menu.beerBrands) {
        if (!brand.brand)
            continue;
        const auto productId = *brand.brand;
        for (const auto& beer : brand.beers) {
            if (!beer.id)
                continue;
            const auto formatId = *beer.id;
            setFormatSelected(true, formatId, productId);
            setNew(beer.isNew, formatId, productId);
            setVolume(beer.volume, formatId, productId);
            for (const auto& price : beer.prices)
                setPrice(priceTypeFromRawValue(price.id).value_or(PriceType::main), formatId, productId, price.price);
        }
    }

    std::int64_t categoryCounter = 0;
    std::int64_t drinkCounter = 0;
    for (const auto& category : menu.otherDrinks.value_or(std::vector<Menu::OtherDrinkCategory> {})) {
        const auto categoryId = category.id && *category.id >= 1 ? *category.id : --categoryCounter;
        const auto* catalogueCategory = findDrinkCategory(categoryId);
        if (categoryId >= 1 && !catalogueCategory)
            continue;
        // An empty name of its own reads like none: the catalogue's name stands in.
        auto categoryName = category.name.value_or("");
        if (categoryName.empty() && catalogueCategory)
            categoryName = catalogueCategory->name;
        if (categoryName.empty())
            continue;
        if (!catalogueCategory)
            beverageCategoryInformation.push_back(std::make_shared<BeverageIdentifier>(categoryId, true,
                categoryName, category.position, category.description, std::nullopt, std::nullopt));

        for (const auto& drink : category.elements) {
            const auto drinkId = drink.id && *drink.id >= 1 ? *drink.id : --drinkCounter;
            const auto* catalogueDrink = findDrinkProduct(catalogueCategory, drinkId);
            if (drinkId >= 1 && !catalogueDrink)
                continue;
            auto drinkName = drink.name.value_or("");
            if (drinkName.empty() && catalogueDrink)
                drinkName = catalogueDrink->name;
            if (drinkName.empty())
                continue;
            if (!catalogueDrink)
                beverageProductInformation.push_back(std::make_shared<BeverageIdentifier>(drinkId, false, drinkName,
                    drink.position, drink.description, std::nullopt, std::nullopt));
            setBeverageSelected(true, categoryId, drinkId, false);
            if (drink.description)
                setBeverageDescription(*drink.description, drinkId, false);
            for (const auto& price : drink.prices)
                setBeveragePrice(price.identifier, drinkId, price.value);
        }
        // A description the user gave a catalogue category is kept as well, once its entry exists.
        if (catalogueCategory && category.description)
            setBeverageDescription(*category.description, categoryId, true);
    }

    supportComment = menu.customer.commentImageLogo;
    orderIdentifier = order.orderIdentifier;
    orderIdentity = loadedOrderIdentity(order, brochureServerKind);
}

void BrochureIntermediateData::readSwitches(const SaveBrochuresOrder& order, std::optional<BrochureType> kind)
{
    // The user's switches are the ones each pair names: the first is what the document's kind shows.
    // A kind without the online menu, without a printed menu to leave out or with one it must print
    // shows its own there, as the editor's form does, which never writes them back: the user's stay
    // as they are. The autosave holds them all as they are.
    const MenuSwitches named = usersSwitchesNamedBy(order);
    setUsersSwitches(kind ? usersSwitchesTaken(kindShows(*kind, catalogueType(*kind), MenuSwitches {}), usersSwitches(), named)
                          : named);
}
