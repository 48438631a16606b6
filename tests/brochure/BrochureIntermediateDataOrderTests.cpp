/*
 * Checks that a brochure draft becomes an order document and can be read back with the right
 * choices. makeOrder writes what one kind of menu sends, autosaveAs writes the draft whole, and
 * load and restoreAutosave read such documents into a new draft. Many tests compare the encoded
 * JSON, so a key that is missing or added counts as a difference. The catalogue and each kind's
 * parameters are shared through AppSingleton and parametersOf, and tests edit them before asking
 * the draft. A choice can be held without being shown: choicesOf gives what is held,
 * validChoicesOf what the catalogue still allows.
 */
#include "DraftFixture.h"

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "common/JSONCoders.h"
#include "orders/sendstates/OrderSendStates.h"

using draft_fixture::DraftTest;
using draft_fixture::parametersOf;
using Draft = BrochureIntermediateData;
using RequestType = NetworkManager::OrderRequestType;
using Menu = SaveBrochuresOrder::Menu;

namespace {

// An order that cannot be encoded gives an empty text instead of an error.
std::string encoded(const SaveBrochuresOrder& order)
{
    return makeJSONEncoder().encode(order).value_or("");
}

// The unnamed namespace keeps this apart from the function of the same name in the beverage tests.
std::vector<std::int64_t> identifiers(const Draft::BeverageList& list)
{
    std::vector<std::int64_t> result;
    for (const auto& entry : list)
        result.push_back(entry->identifier);
    return result;
}

// The document without its identity on the device, which names the kind the draft was read as.
std::string content(SaveBrochuresOrder order)
{
    // The order was taken by value, so the caller's document keeps its deviceOnly part.
    order.deviceOnly.reset();
    return encoded(order);
}

// Reduces the order lines to type and quantity, in document order, so a test can state them as a
// short list.
std::vector<std::pair<PriceType, std::int64_t>> lines(const SaveBrochuresOrder& order)
{
    std::vector<std::pair<PriceType, std::int64_t>> result;
    for (const auto& line : order.orderLines)
        result.emplace_back(line.priceIdentifier, line.quantity);
    return result;
}

// A drink menu (kind 2) with something in nearly every field, as a user would leave it; the kind
// offers every option, so that its document carries them all.
void fillBeverageMenu(Draft& draft)
{
    // The options are written through a reference and are not handed to the draft, so they stay in
    // force for drafts made after this call. The tests that load the document again count on that.
    auto& parameters = parametersOf(BrochureType::beverage);
    parameters.multiLanguage = true;
    parameters.allowSelectDigitalBrochure = true;
    parameters.allowNotSelectPaperBrouchure = true;
    parameters.allowOrderSheet = true;
    parameters.withMenuFormat = true;
    parameters.withMenuFormatWine = true;
    draft.includePaperBrochure = true;
    draft.includePaperBrochureTmp = true;
    draft.printDigitalBrochure = draft.printDigitalBrochureTmp = false;
    // An order carries the counts only when the kind has languages; without them its lines would
    // say 0 instead of 100 and 60.
    draft.setSelectedLanguages(BrochureType::beverage, 1, 2);
    draft.chooseCount(BrochureType::beverage, 100);
    draft.chooseSecondCount(BrochureType::beverage, 60);
    Customer customer;
    customer.name = "Bar Sol";
    customer.email = "sol@bar.es";
    customer.commentImageLogo = "Logo en blanco";
    customer.priorityBrandIdentifiers = std::vector<std::int64_t> {3};
    draft.customerInformation = customer;
    draft.chooseStyle(BrochureType::beverage, StyleSide::printed, 20);
    // Three brand ids come first and then their three places: brand 4 in place 1, brand 9 in place
    // 2 and brand 11 in place 3. They belong to the printed style chosen just before.
    draft.setSelectedLogos(BrochureType::beverage, 4, 9, 11, 1, 2, 3);
    draft.chooseStyle(BrochureType::beverage, StyleSide::online, 21);
    draft.chooseOrderSheet(BrochureType::beverage, 30);
    draft.chooseLayout(BrochureType::beverage, 2);
    draft.chooseWineLayout(BrochureType::beverage, 3);
    draft.chooseQr(BrochureType::beverage, BrochureIntermediateData::QrPart::brand, 40);
    draft.chooseQr(BrochureType::beverage, BrochureIntermediateData::QrPart::table, 2);
    draft.chooseQr(BrochureType::beverage, BrochureIntermediateData::QrPart::stand, 3);
    draft.showQrOtherMenu = true;
    // One attribute carries a text and the other a number, so both optional members are written
    // once and left out once.
    for (const auto& value : std::vector<Menu::MenuStyleAttribute> {{7, 20, "Terraza", std::nullopt}, {8, 20, std::nullopt, 4}})
        draft.setStyleAttribute(BrochureType::beverage, value);
    draft.orderIdentifier = 812;

    // The table prices below travel as second prices, so this type has to be the draft's second
    // one.
    draft.setSelectedSecondPriceType(BrochureType::beverage, PriceType::table);
    // The three formats are priced unevenly on purpose: 12 gets both prices, 9 only the table
    // price and 10 none, so the document also has to carry missing prices.
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 10, 3);
    draft.setFormatSelected(true, 9, 5);
    draft.setPrice(PriceType::main, 12, 3, 2.2);
    draft.setPrice(PriceType::table, 12, 3, 2.6);
    draft.setPrice(PriceType::table, 9, 5, 3.1);
    draft.setVolume(25, 12, 3);
    draft.setNew(true, 9, 5);
    draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {5, 9});

    draft.setBeverageSelected(true, 1, 101, false);
    draft.setBeveragePrice(PriceType::main, 101, 1.7);
    draft.setBeverageDescription("Con limón", 1, true);
    draft.setBeverageSelected(true, 2, 201, false);
    // Two own categories with two drinks each. The category is selected before its drinks are
    // added, because a new drink is selected at once only if its category already is; otherwise
    // the drinks would stay out of the selection.
    for (const char* name : {"Vermuts", "Licores"}) {
        auto category = draft.addCustomBeverage(name, 0, true);
        draft.setBeverageSelected(true, category->identifier, 0, true);
        for (const char* drinkName : {"Rojo", "Blanco"}) {
            auto drink = draft.addCustomBeverage(std::string(drinkName) + " " + name, category->identifier, false);
            draft.setBeveragePrice(PriceType::main, drink->identifier, 3.0);
            draft.setBeveragePrice(PriceType::table, drink->identifier, 3.5);
            draft.setBeverageDescription("de la casa", drink->identifier, false);
        }
    }
}

}

TEST_F(DraftTest, OrderLinesFollowCountsLanguagesAndSecondType)
{
    // An empty secondType or counts means that the draft is never given one, not that it is given
    // a zero.
    struct Case {
        const char* name;
        std::optional<PriceType> secondType;
        bool languages;
        std::optional<Draft::NumberOfBrochures> counts;
        std::vector<std::pair<PriceType, std::int64_t>> expected;
    };
    // The second line depends on the second type and on the counts together. With a terrace type
    // and no usable counts there are two lines of 0; with a main count of 100 and no secondary
    // count the second line is left out. In the first case the secondary count 4 is given but has
    // no type to go with, so only the main line is sent.
    const std::vector<Case> table {
        {"main only", std::nullopt, true, Draft::NumberOfBrochures {100, 4}, {{PriceType::main, 100}}},
        {"second type", PriceType::terrace, true, Draft::NumberOfBrochures {100, 4},
            {{PriceType::main, 100}, {PriceType::terrace, 4}}},
        {"second type without counts", PriceType::terrace, true, std::nullopt,
            {{PriceType::main, 0}, {PriceType::terrace, 0}}},
        {"counts without languages", PriceType::terrace, false, Draft::NumberOfBrochures {100, 4},
            {{PriceType::main, 0}, {PriceType::terrace, 0}}},
        {"no secondary count", PriceType::terrace, true, Draft::NumberOfBrochures {100, std::nullopt},
            {{PriceType::main, 100}}},
    };
    for (const auto& [name, secondType, languages, counts, expected] : table) {
        Draft draft;
        draft.includePaperBrochure = true;
        // An empty type is passed on as well, which leaves the draft with the main price only.
        draft.setSelectedSecondPriceType(BrochureType::beer, secondType);
        if (languages)
            draft.setSelectedLanguages(BrochureType::beer, 1, std::nullopt);
        if (counts) {
            draft.chooseCount(BrochureType::beer, counts->main);
            draft.chooseSecondCount(BrochureType::beer, counts->secondary);
        }
        // The second argument is false, so the order is made without validation. That is why
        // drafts with no customer or languages still give one here.
        auto order = draft.makeOrder(RequestType::sendPreview, false, BrochureType::beer);
        ASSERT_TRUE(order) << name;
        EXPECT_EQ(lines(*order), expected) << name;
        // A missing first language is written as 0, while a missing second one stays absent.
        EXPECT_EQ(order->menu.language1Id, languages ? 1 : 0) << name;
        EXPECT_FALSE(order->menu.language2Id) << name;
    }
}

TEST_F(DraftTest, MakeOrderWritesKeysOnlyWhereTheyApply)
{
    Draft draft;
    draft.includePaperBrochure = true;
    draft.selectedFormatIdentifier = 50;
    // A kind offered no style has none, and its cover brands have nowhere to go.
    draft.chooseStyle(BrochureType::beer, StyleSide::printed, 20);
    ASSERT_TRUE(draft.setSelectedLogos(BrochureType::beer, 4, 9, 11, 3, 1, 2));
    // The styles are removed only after the choices were made. The draft therefore still holds
    // style 20 and its three brands, and it is makeOrder that has to leave them out.
    std::erase_if(AppSingleton::shared().applicationInformation->brochures->styles,
        [](const Brochures::Style& style) { return style.typeId == rawValue(BrochureType::beer); });
    draft.setFormatSelected(true, 9, 5);
    draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {5, 9});
    draft.setBeverageSelected(true, 1, 101, false);
    // The draft has a featured format, 9, but the kind may not feature one, so the key must be
    // missing from the JSON below.
    parametersOf(BrochureType::beer).isHighlightable = false;

    auto order = draft.makeOrder(RequestType::sendToPrint, false, BrochureType::beer);
    ASSERT_TRUE(order);
    // As a request carries it: without the device's record of the kind's choices.
    ASSERT_TRUE(order->editorOnly);
    // A copy is stripped for the comparison; the order itself is still examined further down.
    SaveBrochuresOrder sent = *order;
    sent.editorOnly.reset();
    const auto json = encoded(sent);
    // The format was set to 50 above, so its absence shows that the kind decides here and not the
    // draft's value.
    EXPECT_EQ(json.find("\"blackboard_format_id\""), std::string::npos) << "only a chalkboard has one";
    EXPECT_EQ(json.find("\"product_featured_id\""), std::string::npos) << "the kind features nothing";
    // The draft has drink 101 selected, yet the beer menu sends the key with an empty list instead
    // of the drink.
    EXPECT_NE(json.find("\"other_drinks\":[]"), std::string::npos) << "a beer menu sends an empty list";
    for (const char* absent : {"\"order_copy\"", "\"name_archive_tablet\"", "\"brands\"", "\"style\""})
        EXPECT_EQ(json.find(absent), std::string::npos) << absent;
    EXPECT_FALSE(order->menu.selectedLogoIdentifiersList);

    // Without a customer record the order carries an empty one with every text present.
    const auto& customer = order->menu.customer;
    EXPECT_EQ(customer.id, 0);
    EXPECT_EQ(customer.placeLocalityId, 0);
    EXPECT_EQ(customer.placeProvinceId, 0);
    for (const auto* text : {&customer.email, &customer.telephone, &customer.contact, &customer.localPhone,
             &customer.url, &customer.facebook, &customer.twitter, &customer.instagram, &customer.freeText1,
             &customer.freeText2, &customer.freeText3, &customer.pold, &customer.placePostalCode,
             &customer.placeLocality, &customer.placeProvinceName, &customer.imageLogo, &customer.commentImageLogo})
        EXPECT_EQ(*text, std::string());
    EXPECT_EQ(customer.name, "");

    // With a style that takes them, the stored places go out as stored.
    AppSingleton::shared().applicationInformation->brochures->styles = draft_fixture::catalogue().brochures->styles;
    draft.chooseStyle(BrochureType::beer, StyleSide::printed, 20);
    order = draft.makeOrder(RequestType::sendToPrint, false, BrochureType::beer);
    // Both parts are asserted together because the lines below dereference the order and its list.
    ASSERT_TRUE(order && order->menu.selectedLogoIdentifiersList);
    // The call gave brands 4, 9 and 11 the places 3, 1 and 2. The list keeps the order of the
    // brands and carries the places along: its first entry is 4 in place 3 and its last is 11 in
    // place 2.
    EXPECT_EQ(order->menu.selectedLogoIdentifiersList->at(0).id, 4);
    EXPECT_EQ(order->menu.selectedLogoIdentifiersList->at(0).position, 3);
    EXPECT_EQ(order->menu.selectedLogoIdentifiersList->at(2).id, 11);
    EXPECT_EQ(order->menu.selectedLogoIdentifiersList->at(2).position, 2);

    // The featured product is each kind's own.
    parametersOf(BrochureType::beer).isHighlightable = true;
    // The beer menu may feature a product again and has chosen one, but the chalkboard has not, so
    // nothing passes from one kind to the other.
    EXPECT_EQ(encoded(*draft.makeOrder(RequestType::sendToPrint, false, BrochureType::chalkboard)).find("\"product_featured_id\""),
        std::string::npos);
    draft.chooseFeatured(BrochureType::chalkboard, BrochureIntermediateData::FeaturedFormat {5, 9});
    // The same value 50 that the beer menu left out is written here, next to the format 9 that the
    // chalkboard has now chosen itself.
    const auto chalkboard = encoded(*draft.makeOrder(RequestType::sendToPrint, false, BrochureType::chalkboard));
    EXPECT_NE(chalkboard.find("\"blackboard_format_id\":50"), std::string::npos);
    EXPECT_NE(chalkboard.find("\"product_featured_id\":9"), std::string::npos);
    EXPECT_EQ(chalkboard.find("\"logos"), std::string::npos) << "the beer menu's cover brands are not the chalkboard's";
}

TEST_F(DraftTest, OwnDrinkIdentifiersTravelOnlyForTheCloud)
{
    Draft draft;
    draft.setSelectedSecondPriceType(BrochureType::beverage, PriceType::terrace);
    draft.setBeverageSelected(true, 1, 101, false);
    draft.setBeveragePrice(PriceType::terrace, 101, 3.0);
    // An own category needs its own selection step. The drink added afterwards then joins that
    // selection without a further call.
    auto category = draft.addCustomBeverage("Vermuts", 0, true);
    draft.setBeverageSelected(true, category->identifier, 0, true);
    draft.addCustomBeverage("Rojo", category->identifier, false);

    // The draft stays the same in all three rounds; only the request type changes, so any
    // difference in the document comes from it.
    for (auto requestType : {RequestType::sendToPrint, RequestType::sendPreview, RequestType::saveCloud}) {
        auto order = draft.makeOrder(requestType, false, BrochureType::beverage);
        ASSERT_TRUE(order && order->menu.otherDrinks && order->menu.otherDrinks->size() == 2);
        const auto& catalogueCategory = order->menu.otherDrinks->at(0);
        const auto& ownCategory = order->menu.otherDrinks->at(1);
        EXPECT_EQ(catalogueCategory.id, 1);
        // Catalogue entries travel by id alone and the user's own by name, since only the
        // catalogue ones can be looked up again by number.
        EXPECT_FALSE(catalogueCategory.name);
        ASSERT_EQ(catalogueCategory.elements.size(), 1u);
        EXPECT_EQ(catalogueCategory.elements[0].id, 101);
        EXPECT_FALSE(catalogueCategory.elements[0].name);
        // No main price: only the second type's.
        ASSERT_EQ(catalogueCategory.elements[0].prices.size(), 1u);
        EXPECT_EQ(catalogueCategory.elements[0].prices[0].identifier, PriceType::terrace);
        EXPECT_EQ(catalogueCategory.elements[0].prices[0].value, 3.0);

        EXPECT_EQ(ownCategory.name, "Vermuts");
        // The own category's id, -1, is written when saving to the cloud and left out of the two
        // other requests.
        EXPECT_EQ(ownCategory.id, requestType == RequestType::saveCloud ? std::optional<std::int64_t>(-1) : std::nullopt);
        ASSERT_EQ(ownCategory.elements.size(), 1u);
        // The own drink has no id in any of the three requests. A draft that loads the document
        // numbers such drinks anew.
        EXPECT_FALSE(ownCategory.elements[0].id);
        EXPECT_EQ(ownCategory.elements[0].name, "Rojo");
    }
}

// A menu kept or printed holds its kind's family only: the brands and the featured format of the
// other family stay in the draft, which the autosave keeps whole.
TEST_F(DraftTest, AKindsOrderKeptOrPrintedHoldsItsFamilyOnly)
{
    // An online-only beer menu.
    parametersOf(BrochureType::beer).allowSelectDigitalBrochure = true;
    // Paper is never included in this draft, so the kind must allow a menu without it for the
    // validation further down to pass.
    parametersOf(BrochureType::beer).allowNotSelectPaperBrouchure = true;
    Draft draft;
    draft.setSelectedLanguages(BrochureType::beer, 1, std::nullopt);
    // The customer is filled in because this draft is validated; without a customer record the
    // checked order is refused at the end of the test.
    Customer customer;
    customer.name = "Bar Sol";
    customer.email = "sol@bar.es";
    customer.telephone = "600000000";
    customer.contact = "Ana";
    draft.customerInformation = customer;
    draft.chooseStyle(BrochureType::beer, StyleSide::online, 22);
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 15, 7);
    draft.setVolume(25, 12, 3);
    draft.setPrice(PriceType::main, 12, 3, 2.25);
    // Format 15 of brand 7 belongs to the other family. It is featured for the beer menu on
    // purpose, to see it kept in the autosave and left out of the order.
    draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {7, 15});

    // The same draft written two ways: the autosave has both brands and featured format 15, while
    // the order below has only brand 3 and features nothing.
    const SaveBrochuresOrder autosave = draft.autosaveAs(BrochureType::beer);
    EXPECT_EQ(autosave.menu.beerBrands.size(), 2u) << "the autosave keeps brands of another menu kind";
    EXPECT_EQ(autosave.menu.highlightedProductIdentifier, 15);
    auto kept = draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->menu.beerBrands.size(), 1u);
    EXPECT_FALSE(kept->menu.highlightedProductIdentifier);

    // No problems are reported, so the checked order below has to exist. The list is compared
    // whole so that a failure prints the messages.
    ASSERT_EQ(draft.problemsAs(BrochureType::beer), std::vector<std::string> {});
    auto order = draft.makeOrder(RequestType::sendToPrint, true, BrochureType::beer);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->save, RequestType::sendToPrint);
    EXPECT_FALSE(order->menu.highlightedProductIdentifier);
    ASSERT_EQ(order->menu.beerBrands.size(), 1u);
    // The draft was told only the ids 3 and 12, a volume and a price. The name, the description,
    // the product type and the values from segment to age are filled in from the catalogue.
    const auto& brand = order->menu.beerBrands[0];
    EXPECT_EQ(brand.brand, 3);
    EXPECT_EQ(std::tuple(brand.segment, brand.typology, brand.subTypology, brand.taste, brand.age),
        std::tuple(std::optional<std::int64_t>(10), std::optional<std::int64_t>(11), std::optional<std::int64_t>(12),
            std::optional<std::int64_t>(13), std::optional<std::int64_t>(14)));
    EXPECT_EQ(brand.name, "Lager");
    EXPECT_EQ(brand.description, "Rubia");
    ASSERT_EQ(brand.beers.size(), 1u);
    EXPECT_EQ(brand.beers[0].id, 12);
    EXPECT_EQ(brand.beers[0].productType, 112);
    EXPECT_EQ(brand.beers[0].volume, 25);
    EXPECT_FALSE(brand.beers[0].isNew);
    ASSERT_EQ(brand.beers[0].prices.size(), 1u);
    // Id 1 is the main type: this is the 2.25 set above.
    EXPECT_EQ(brand.beers[0].prices[0].id, 1);
    EXPECT_EQ(brand.beers[0].prices[0].price, 2.25);

    // An invalid draft, or a kind the catalogue lacks, gives no checked order.
    EXPECT_FALSE(draft.makeOrder(RequestType::sendToPrint, true, BrochureType::mantel));
    // The same beer menu passed its check a moment ago, so the missing customer alone makes the
    // checked order fail.
    draft.customerInformation.reset();
    EXPECT_FALSE(draft.makeOrder(RequestType::sendToPrint, true, BrochureType::beer));
}

// Each kind sends its own choices as it shows them; the autosave keeps the user's choices whole,
// and the draft read back from it sends every kind the same again.
TEST_F(DraftTest, EachKindSendsItsOwnChoicesAsItShowsThemAndTheAutosaveKeepsThemWhole)
{
    auto& languages = AppSingleton::shared().applicationInformation->brochures->languages;
    // The last list of each language names the kinds that offer it. The beer menu offers all
    // three, the chalkboard only language 1, and the wine menu 1 and 3. The pair 2 and 3 chosen
    // below is therefore complete for the beer menu alone.
    languages = {Brochures::Language {1, "Español", "es", "", 1, {{1}, {5}, {12}}},
        Brochures::Language {2, "English", "en", "", 2, {{1}}}, Brochures::Language {3, "Français", "fr", "", 3, {{1}, {12}}}};
    parametersOf(BrochureType::chalkboard).isHighlightable = false;
    parametersOf(BrochureType::beer).multiLanguage = true;
    parametersOf(BrochureType::wineA4).multiLanguage = true;
    Draft draft;
    draft.includePaperBrochure = draft.includePaperBrochureTmp = true;
    for (const BrochureType kind : {BrochureType::beer, BrochureType::chalkboard, BrochureType::wineA4})
        draft.setSelectedLanguages(kind, 2, 3);
    // The second price type is set for the beer menu only, so the terrace price of format 9 may
    // appear in that kind's order and in no other.
    draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
    draft.setFormatSelected(true, 9, 5);
    draft.setPrice(PriceType::terrace, 9, 5, 3.1);
    draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {5, 9});
    draft.setSelectedBlackboardFormat(50);
    draft.setBeverageSelected(true, 1, 101, false);
    draft.setBeveragePrice(PriceType::main, 101, 1.5);
    draft.setBeveragePrice(PriceType::terrace, 101, 1.8);
    // Two kinds get different styles, 22 and 21, so a style that strayed from one to the other
    // would be noticed.
    draft.chooseStyle(BrochureType::beer, StyleSide::printed, 22);
    draft.chooseStyle(BrochureType::beverage, StyleSide::printed, 21);
    draft.chooseWithoutPrices(BrochureType::beverage, true);

    // Gathers the terrace prices of all the beers in an order. An empty result means that the
    // second price was not sent.
    const auto terracePrices = [](const SaveBrochuresOrder& order) {
        std::vector<double> prices;
        for (const auto& brand : order.menu.beerBrands)
            for (const auto& beer : brand.beers)
                for (const auto& price : beer.prices)
                    if (price.id == rawValue(PriceType::terrace))
                        prices.push_back(price.price);
        return prices;
    };
    // What each kind is expected to send from the one draft. secondPrice governs two checks: the
    // number of order lines, 2 or 1, and whether the price 3.1 appears.
    const struct {
        BrochureType kind;
        std::int64_t language1;
        std::optional<std::int64_t> language2;
        bool secondPrice, featured, chalkboardFormat;
    } cases[] = {
        {BrochureType::beer, 2, 3, true, true, false},
        // A pair the kind does not offer is none: the validation asks for the languages.
        {BrochureType::chalkboard, 0, std::nullopt, false, false, true},
        // Nor where it offers the second language and not the first; the beer's featured format
        // is another family's.
        {BrochureType::wineA4, 0, std::nullopt, false, false, false},
    };
    // Taken before the loop as the measure for every round. It is compared without deviceOnly,
    // which names the kind a draft was read as and so may differ after a restore.
    const auto beerOrder = content(*draft.makeOrder(RequestType::sendPreview, false, BrochureType::beer));
    for (const auto& each : cases) {
        SCOPED_TRACE(rawValue(each.kind));
        const auto sent = draft.makeOrder(RequestType::sendPreview, false, each.kind);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->menu.language1Id, each.language1);
        EXPECT_EQ(sent->menu.language2Id, each.language2);
        EXPECT_EQ(sent->orderLines.size(), each.secondPrice ? 2u : 1u);
        EXPECT_EQ(terracePrices(*sent), each.secondPrice ? std::vector<double> {3.1} : std::vector<double> {});
        EXPECT_EQ(sent->menu.highlightedProductIdentifier, each.featured ? std::optional<std::int64_t>(9) : std::nullopt);
        EXPECT_EQ(sent->menu.orientation, each.chalkboardFormat ? std::optional<std::int64_t>(50) : std::nullopt);
        EXPECT_EQ(sent->menu.style, each.kind == BrochureType::beer ? std::optional<std::int64_t>(22) : std::nullopt)
            << "a kind's style is not another kind's";

        // The autosave goes through its JSON text and back, so a choice that is not written or not
        // read shows up here.
        const auto autosave = makeJSONDecoder().decode<SaveBrochuresOrder>(encoded(draft.autosaveAs(each.kind)));
        ASSERT_TRUE(autosave);
        EXPECT_EQ(autosave.value().menu.orderType, each.kind);
        Draft restored;
        restored.restoreAutosave(autosave.value());
        // The beer menu's pair must come back whichever kind the autosave was made as, also from
        // the chalkboard and the wine menu, which cannot show it.
        EXPECT_EQ(restored.choicesOf(BrochureType::beer).languages, (Draft::LanguageIdentifiers {2, 3}));
        EXPECT_EQ(restored.price(PriceType::terrace, 9, 5), 3.1);
        EXPECT_EQ(restored.selectedFormatIdentifier, 50);
        EXPECT_EQ(restored.choicesOf(BrochureType::beer).style, 22);
        EXPECT_EQ(restored.choicesOf(BrochureType::beverage), draft.choicesOf(BrochureType::beverage))
            << "every kind's own choices come back to the kind they were made in";
        const auto drink = restored.readBeverage(1, 101, false);
        ASSERT_TRUE(drink) << "the other drinks stay for the next kind that has them";
        // The main price returns as price1 and the terrace price as price2.
        EXPECT_EQ(drink->price1, 1.5);
        EXPECT_EQ(drink->price2, 1.8);
        // The last proof of the round trip: the restored draft sends the beer menu exactly as the
        // first one did.
        EXPECT_EQ(content(*restored.makeOrder(RequestType::sendPreview, false, BrochureType::beer)), beerOrder);
    }

    // A kind with one language sends no second one, though it offers it.
    draft.setSelectedLanguages(BrochureType::wineA4, 1, 3);
    // The wine menu offers both 1 and 3, so it is this switch alone that takes the second language
    // away.
    parametersOf(BrochureType::wineA4).multiLanguage = false;
    const auto wine = draft.makeOrder(RequestType::sendPreview, false, BrochureType::wineA4);
    ASSERT_TRUE(wine);
    EXPECT_EQ(wine->menu.language1Id, 1);
    EXPECT_FALSE(wine->menu.language2Id);
}

TEST_F(DraftTest, StoredDraftReadsBackIntoTheSameOrder)
{
    // The shared draft is another one, without a second price type: loading must not look at it.
    Draft draft;
    fillBeverageMenu(draft);
    auto written = draft.makeOrder(RequestType::saveCloud, false, BrochureType::beverage);
    ASSERT_TRUE(written);
    // Encoded and decoded again, so that the draft reads what the text holds and not the members
    // of the order in memory.
    auto stored = makeJSONDecoder().decode<SaveBrochuresOrder>(encoded(*written));
    ASSERT_TRUE(stored) << stored.error().describe();

    Draft loaded;
    loaded.load(*stored);
    EXPECT_EQ(loaded.selectedSecondPriceType(BrochureType::beverage), PriceType::table);
    EXPECT_EQ(loaded.price(PriceType::table, 12, 3), 2.6);
    EXPECT_EQ(loaded.price(PriceType::table, 9, 5), 3.1);
    // The customer's comment on the logo also becomes the draft's support comment when loading.
    EXPECT_EQ(loaded.supportComment, "Logo en blanco");
    auto reread = loaded.makeOrder(RequestType::saveCloud, false, BrochureType::beverage);
    ASSERT_TRUE(reread);
    EXPECT_EQ(encoded(*reread), encoded(*written));
    EXPECT_TRUE(*reread == *written);

    // The same document is loaded once more into another draft. The result must not change, so the
    // first load may leave nothing behind that alters it.
    Draft again;
    again.load(*stored);
    EXPECT_EQ(encoded(*again.makeOrder(RequestType::saveCloud, false, BrochureType::beverage)), encoded(*written));
}

// Opening a stored order with no autosave on the device has nothing to remove, and so nothing to
// say; an autosave that cannot be removed is still told of.
TEST_F(DraftTest, LoadSpeaksOfTheAutosaveOnlyWhenItCannotBeRemoved)
{
    SaveBrochuresOrder order;
    order.menu.orderType = BrochureType::beverage;
    // GoogleTest allows one capture of a stream at a time, so each one is ended by reading it
    // before the next begins.
    testing::internal::CaptureStderr();
    Draft().load(order);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const auto autosave = foundation::documentsDirectory() / "temporalBrochure";
    // A directory with something in it stands where the autosave file would be. Removing it as a
    // single file fails, which brings out the message.
    std::filesystem::create_directories(autosave / "dentro");
    testing::internal::CaptureStderr();
    Draft().load(order);
    const std::string log = testing::internal::GetCapturedStderr();
    // Only the start is compared, because the text after the path gives the reason and may differ
    // between systems.
    EXPECT_TRUE(log.starts_with("Error occurred when deleting file \"file://" + autosave.string())) << log;
}

// A stored order is the menu that was kept: its kind's choices as the document holds them, those
// the catalogue no longer offers too, shown as each one's rule says (choiceRules); the day count
// whatever the languages. Formats the catalogue no longer offers are dropped.
TEST_F(DraftTest, LoadHoldsTheKindsChoicesAsTheDocumentHoldsThem)
{
    // Puts an autosave in place so that its removal by load can be checked below.
    ASSERT_TRUE(foundation::writeFileAtomically(foundation::documentsDirectory() / "temporalBrochure", "{}", false));
    SaveBrochuresOrder order;
    // These three values belong to the stored document. The draft must not take them over, as is
    // checked further down.
    order.sourceIdentifier = 77;
    order.filename = "Bar Sol";
    order.printedMyself = true;
    order.menu.orderType = BrochureType::beverage;
    order.menu.language1Id = 1;
    // The catalogue has no language 9. The pair is still held as {1, 9}, but validChoicesOf
    // refuses it whole, and the day count is hidden along with it.
    order.menu.language2Id = 9;
    order.menu.style = 20;
    order.menu.selectedLogoIdentifiersList = std::vector<Menu::SelectedLogoIdentifiers> {{4, 3}, {9, 1}, {11, 2}};
    order.menu.orderSheetIdentifier = 31;
    order.menu.orientation = 50;
    order.menu.formatVisualizeId = 77;
    order.menu.brandQrTacoQuantity = 2;
    order.orderLines = {{PriceType::main, 80}};

    Draft draft;
    draft.load(order);
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / "temporalBrochure"));
    EXPECT_FALSE(draft.everyKindsChoices().contains(BrochureType::beer)) << "the document's choices are its own kind's";
    const Draft::KindChoices& own = draft.choicesOf(BrochureType::beverage);
    EXPECT_EQ(own.languages, (Draft::LanguageIdentifiers {1, 9}));
    EXPECT_EQ(own.count, 80) << "read whatever the languages";
    EXPECT_EQ(own.style, 20);
    // The brands are held in the order of the list with the places 1, 2 and 3, whatever places the
    // document names.
    EXPECT_EQ(own.logos, (Draft::LogoIdentifiers {4, 9, 11, 1, 2, 3}));
    EXPECT_EQ(own.orderSheet, 31);
    EXPECT_EQ(draft.selectedFormatIdentifier, 50) << "kept for the next chalkboard";
    EXPECT_EQ(own.formatVisualize, 77);
    // The type is worked out from the quantities: 2 gives type 1, and the quantity 0 in the second
    // part of the test gives type 0.
    EXPECT_EQ(own.qr.type, 1);
    EXPECT_FALSE(draft.sourceIdentifier || draft.fileName || draft.printedMyself);
    // The same choices after the catalogue's rules. A choice can be refused, as the languages are,
    // or replaced, as layout 77 is by layout 1.
    const Draft::KindChoices shown = draft.validChoicesOf(BrochureType::beverage);
    EXPECT_FALSE(shown.languages) << "a language the catalogue dropped is refused";
    EXPECT_FALSE(shown.count) << "counted while languages show";
    EXPECT_FALSE(shown.orderSheet);
    EXPECT_EQ(shown.formatVisualize, 1) << "the first layout offered";

    // With the unknown second language gone the pair is valid again, so the count of 80 is shown
    // as well as held.
    order.menu.language2Id.reset();
    order.menu.style = 99;
    // Only two cover brands instead of three: an incomplete set is not held at all.
    order.menu.selectedLogoIdentifiersList = std::vector<Menu::SelectedLogoIdentifiers> {{4, 1}, {9, 2}};
    order.menu.brandQrTacoQuantity = 0;
    Draft second;
    second.load(order);
    EXPECT_EQ(second.choicesOf(BrochureType::beverage).count, 80);
    EXPECT_EQ(second.validChoicesOf(BrochureType::beverage).count, 80) << "its languages shown";
    EXPECT_FALSE(second.choicesOf(BrochureType::beverage).secondCount) << "none given without a second line";
    EXPECT_EQ(second.choicesOf(BrochureType::beverage).style, 99);
    EXPECT_FALSE(second.validChoicesOf(BrochureType::beverage).style) << "a style the catalogue dropped is refused";
    EXPECT_FALSE(second.choicesOf(BrochureType::beverage).logos);
    EXPECT_EQ(second.choicesOf(BrochureType::beverage).qr.type, 0);

    // The only line is now a terrace one. It gives the second price type, and with no main line
    // there is no day count to read.
    order.orderLines = {{PriceType::terrace, 80}};
    Draft third;
    third.load(order);
    EXPECT_FALSE(third.choicesOf(BrochureType::beverage).count) << "no main line";
    EXPECT_EQ(third.choicesOf(BrochureType::beverage).secondPriceType, PriceType::terrace);
}

// An earlier version could send its second price at the main type: such a document is read as its
// first line, the day count, with no second price.
TEST_F(DraftTest, ASecondLineOfTheMainTypeIsNoSecondPrice)
{
    SaveBrochuresOrder order;
    order.menu.orderType = BrochureType::beer;
    order.menu.language1Id = 1;
    // The first line gives the count, 50. The second has the main type again, so it sets no second
    // type and its 25 is not written back.
    order.orderLines = {{PriceType::main, 50}, {PriceType::main, 25}};
    Draft draft;
    draft.load(order);
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).count, 50);
    EXPECT_FALSE(draft.selectedSecondPriceType(BrochureType::beer));
    EXPECT_EQ(lines(draft.autosaveAs(BrochureType::beer)), (std::vector<std::pair<PriceType, std::int64_t>> {{PriceType::main, 50}}));
}

TEST_F(DraftTest, LoadDropsBrandsFormatsAndPricesTheDraftCannotHold)
{
    using Beer = Menu::BeerBrand::Beer;
    SaveBrochuresOrder order;
    // The second line makes table the second price type, which decides the prices that can be kept
    // from the brands below.
    order.orderLines = {{PriceType::main, 80}, {PriceType::table, 20}};
    Menu::BeerBrand lager;
    lager.brand = 3;
    // Beer 12 carries three prices. Id 1 is main and id 3 is table, so 2.0 and 2.4 are kept; id 2
    // is neither of the draft's two types, and its 9.0 is dropped.
    lager.beers = {Beer {12, 112, true, 33, {{1, 2.0}, {2, 9.0}, {3, 2.4}}}, Beer {11, 111, false, std::nullopt, {{1, 1.0}}},
        Beer {10, 110, false, std::nullopt, {{4, 7.0}}}, Beer {std::nullopt, 0, false, std::nullopt, {}}};
    Menu::BeerBrand lost;
    lost.brand = 99;
    lost.beers = {Beer {1, 0, false, std::nullopt, {{1, 1.0}}}};
    Menu::BeerBrand unnamed;
    unnamed.beers = {Beer {9, 0, false, std::nullopt, {{1, 1.0}}}};
    order.menu.beerBrands = {lager, lost, unnamed};

    Draft draft;
    draft.load(order);
    // Formats 12 and 10 are all that remain. Format 11, the beer without an id, brand 99 and the
    // brand without an id are dropped, and with them their prices.
    EXPECT_EQ(draft.selectedBrands, (Draft::BrandFormats {{3, {12, 10}}}));
    EXPECT_EQ(draft.brandPrices[3][12], (std::map<PriceType, double> {{PriceType::main, 2.0}, {PriceType::table, 2.4}}));
    EXPECT_EQ(draft.price(PriceType::main, 10, 3), 7.0) << "a price type that names no case counts as main";
    EXPECT_EQ(draft.isNew(12, 3), true);
    EXPECT_EQ(draft.volume(12, 3), 33);
}

TEST_F(DraftTest, LoadNumbersOwnDrinksAndDropsUnknownOnes)
{
    using Category = Menu::OtherDrinkCategory;
    using Drink = Category::OtherDrink;
    SaveBrochuresOrder order;
    order.orderLines = {{PriceType::main, 1}, {PriceType::terrace, 1}};
    // The two named categories without an id become -1 and -2. Their drinks are numbered in one
    // row across both: "Rojo" is -1, "Blanco" -2 and "Hierbas" -3. Drink 57 is dropped without
    // using up a number. Category 12 and the category with an empty name are dropped together with
    // their drinks.
    order.menu.otherDrinks = std::vector<Category> {
        Category {std::nullopt, "Vermuts", 6, "Caseros",
            {Drink {std::nullopt, "Rojo", 4, std::nullopt, {}}, Drink {57, "Perdido", 5, std::nullopt, {}},
                Drink {std::nullopt, "Blanco", 6, std::nullopt, {}}}},
        Category {std::nullopt, "Licores", 7, std::nullopt,
            {Drink {std::nullopt, "Hierbas", 7, std::nullopt, {{PriceType::night, 4.0}}}}},
        Category {12, std::nullopt, 8, std::nullopt, {Drink {101, std::nullopt, 1, std::nullopt, {}}}},
        Category {1, std::nullopt, 1, "Frías",
            {Drink {101, "", 1, std::nullopt, {}}, Drink {102, std::nullopt, 2, "Natural", {{PriceType::main, 1.2}}}}},
        Category {std::nullopt, "", 9, std::nullopt, {Drink {std::nullopt, "Nada", 9, std::nullopt, {}}}},
    };

    Draft draft;
    draft.load(order);
    // The outer numbers are categories and the inner ones drinks, so -1 appears once as each.
    EXPECT_EQ(draft.selectedBeverages,
        (std::map<std::int64_t, std::set<std::int64_t>> {{-2, {-3}}, {-1, {-1, -2}}, {1, {101, 102}}}));
    EXPECT_EQ(identifiers(draft.beverages(0, true)), (std::vector<std::int64_t> {-1, -2}));
    auto herbs = draft.findBeverage(-2, -3, false);
    ASSERT_TRUE(herbs);
    EXPECT_EQ(herbs->price2, 4.0) << "any type but main is the second price";
    // The name is the catalogue's, whereas the description and the price of drink 102 come from
    // the document.
    EXPECT_EQ(draft.findBeverage(1, 101, false)->name, "Cola");
    EXPECT_EQ(draft.findBeverage(1, 102, false)->description, "Natural");
    EXPECT_EQ(draft.findBeverage(1, 102, false)->price1, 1.2);
    EXPECT_EQ(draft.findBeverage(1, 0, true)->description, "Frías");
    EXPECT_EQ(draft.findBeverage(-1, 0, true)->description, "Caseros");
}

TEST_F(DraftTest, WithoutACatalogueNothingCatalogueBasedIsKeptAndNothingBreaks)
{
    // The document is made while the catalogue is still there and loaded after it is gone, so it
    // holds ids that can no longer be looked up.
    Draft filled;
    fillBeverageMenu(filled);
    auto order = filled.makeOrder(RequestType::saveCloud, false, BrochureType::beverage);
    ASSERT_TRUE(order);

    AppSingleton::shared().applicationInformation.reset();
    Draft draft;
    draft.load(*order);
    EXPECT_TRUE(draft.selectedBrands.empty());
    const Draft::KindChoices shown = draft.validChoicesOf(BrochureType::beverage);
    EXPECT_FALSE(shown.languages || shown.style) << "held, but nothing shows without a catalogue";
    // Categories 1, 2, -1 and -2 were selected in the first draft. The positive two need the
    // catalogue, so -1 and -2 are left.
    EXPECT_EQ(draft.selectedBeverages.size(), 2u) << "only the user's own categories stand without a catalogue";
    auto rebuilt = draft.makeOrder(RequestType::saveCloud, false, BrochureType::beverage);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(rebuilt->menu.beerBrands.empty());
    // With the kind itself unknown, validation gives this one message and none about the single
    // choices.
    EXPECT_EQ(draft.problemsAs(BrochureType::beverage), std::vector<std::string> {"No se ha conseguido validar el tipo de carta."});
}

// The record holds an order as its kind sends it: two chalkboards that differ only in what a
// chalkboard neither shows nor prints are one order; a beer menu's layout is its own.
TEST_F(DraftTest, AnOrderIsHeldAsItsKindSendsIt)
{
    SaveBrochuresOrder sent;
    sent.menu.orderType = BrochureType::chalkboard;
    sent.menu.language1Id = 1;
    sent.menu.orientation = 50;
    sent.includeDigitalBrochure = sent.printDigitalBrochure = false;
    sent.includePaperBrochure = true;
    sent.orderLines = {{PriceType::main, 2}};
    // Starts as a copy and then differs only in values that a chalkboard does not send: a second
    // language, layouts, an order sheet, an online style, table material and a second line.
    SaveBrochuresOrder carried = sent;
    carried.menu.language2Id = 1;
    carried.menu.formatVisualizeId = 1;
    carried.menu.wineFormatVisualizeId = 3;
    carried.menu.orderSheetIdentifier = 41;
    carried.menu.styleDigital = 22;
    carried.menu.brandQrTableQuantity = 5;
    carried.menu.showQrOtherMenu = true;
    carried.includeDigitalBrochure = true;
    carried.orderLines.push_back({PriceType::night, 25});
    SaveBrochuresOrder beer = sent;
    beer.menu.orderType = BrochureType::beer;
    beer.menu.orientation.reset();
    // Beer menus are given a choice of layout, so layout 2 in otherLayout is a real difference.
    // The chalkboard loses its online option, so the online switch of carried should not count for
    // it.
    parametersOf(BrochureType::beer).withMenuFormat = true;
    parametersOf(BrochureType::chalkboard).allowSelectDigitalBrochure = false;
    SaveBrochuresOrder otherLayout = beer;
    otherLayout.menu.formatVisualizeId = 2;

    // No order has a kindNote yet, so the digest cannot leave out what the kind does not send, and
    // the two chalkboards differ.
    EXPECT_NE(orderDigestOf(carried), orderDigestOf(sent)) << "without its kind's rules, by its switches alone";
    // The note brings the kind's catalogue rules to the order. With it the digests of the two
    // chalkboards become equal, while those of the two beer menus stay apart.
    for (SaveBrochuresOrder* order : {&sent, &carried})
        order->kindNote = SaveBrochuresOrder::KindNote {*brochure_draft_detail::catalogueType(BrochureType::chalkboard), {}, std::nullopt};
    for (SaveBrochuresOrder* order : {&beer, &otherLayout})
        order->kindNote = SaveBrochuresOrder::KindNote {*brochure_draft_detail::catalogueType(BrochureType::beer), {}, std::nullopt};
    EXPECT_EQ(orderDigestOf(carried), orderDigestOf(sent));
    EXPECT_NE(orderDigestOf(otherLayout), orderDigestOf(beer));
}

// An autosave of an earlier version, whose record of the kind it was made as names fewer choices:
// each choice the record does not name is the document's, each it names the record's; the record
// of another kind is taken as it is.
TEST_F(DraftTest, AnEarlierAutosavesRecordIsCompletedFromItsDocument)
{
    SaveBrochuresOrder autosave;
    // This names the kind the autosave was made as. Only that kind's record is completed from the
    // document.
    autosave.menu.orderType = BrochureType::beer;
    autosave.menu.language1Id = 2;
    autosave.menu.language2Id = 1;
    autosave.menu.style = 20;
    autosave.menu.selectedLogoIdentifiersList = std::vector<Menu::SelectedLogoIdentifiers> {{11, 1}, {9, 2}, {4, 3}};
    autosave.menu.styleDigital = 22;
    autosave.menu.menuStyleAttributes = std::vector<Menu::MenuStyleAttribute> {{70, 20, "Rojo", std::nullopt}};
    autosave.menu.orderSheetIdentifier = 30;
    autosave.menu.formatVisualizeId = 2;
    autosave.menu.wineFormatVisualizeId = 3;
    autosave.menu.brandQrId = 40;
    autosave.menu.brandQrTableQuantity = 0;
    autosave.menu.brandQrCircleQuantity = 0;
    autosave.menu.brandQrTacoQuantity = 6;
    // The document names the format only. Its brand has to be found among the brands below, where
    // brand 5 is the one holding format 9.
    autosave.menu.highlightedProductIdentifier = 9;
    Menu::BeerBrand lager {3, {}, {}, {}, {}, {}, {}, {}, {{12, {}, false, {}, {}}}};
    Menu::BeerBrand tostada {5, {}, {}, {}, {}, {}, {}, {}, {{9, {}, false, {}, {}}}};
    autosave.menu.beerBrands = {lager, tostada};
    // The beer record names nothing but a count, so each other choice has to come from the
    // document.
    SaveBrochuresOrder::KindChoicesRecord beer;
    beer.kind = BrochureType::beer;
    beer.count = 80;
    SaveBrochuresOrder::KindChoicesRecord chalkboard;
    chalkboard.kind = BrochureType::chalkboard;
    chalkboard.count = 3;
    autosave.editorOnly = std::vector {beer, chalkboard};

    Draft restored;
    restored.restoreAutosave(autosave);
    const Draft::KindChoices& own = restored.choicesOf(BrochureType::beer);
    EXPECT_EQ(own.count, 80) << "named by the record";
    EXPECT_EQ(own.languages, (Draft::LanguageIdentifiers {2, 1}));
    EXPECT_EQ(own.style, 20);
    EXPECT_EQ(own.logos, (Draft::LogoIdentifiers {11, 9, 4, 1, 2, 3}));
    EXPECT_EQ(own.styleDigital, 22);
    EXPECT_EQ(own.styleAttributes, autosave.menu.menuStyleAttributes);
    EXPECT_EQ(own.orderSheet, 30);
    EXPECT_EQ(own.formatVisualize, 2);
    EXPECT_EQ(own.wineFormatVisualize, 3);
    // The quantities 0, 0 and 6 are kept as they stand. The record names no type, and the one
    // quantity above 0 makes it 1.
    EXPECT_EQ(own.qr, (Draft::QrMaterial {40, 0, 0, 6, 1}));
    EXPECT_EQ(own.featured, (Draft::FeaturedFormat {5, 9})) << "the brand chosen with the document's format";
    // Neither the record nor the document says that the user chose the featured product, so it
    // counts as the catalogue's.
    EXPECT_EQ(own.featuredBy, Draft::FeaturedBy::catalogue);
    Draft::KindChoices chalkboardOwn;
    // A default set of choices with only the count filled in: comparing it whole shows that
    // nothing from the beer document reached the chalkboard.
    chalkboardOwn.count = 3;
    EXPECT_EQ(restored.choicesOf(BrochureType::chalkboard), chalkboardOwn) << "another kind's record";

    // What the record names is the record's: the cover brands go with its style, and a featured
    // product it names none of stays none.
    beer.language1 = 1;
    // The record now names a style other than the document's 20. The document's cover brands
    // belonged to that one, so they must not join style 22.
    beer.style = 22;
    beer.styleDigital = 21;
    beer.orderSheet = 31;
    beer.formatVisualize = 1;
    beer.qrType = 0;
    beer.brandQr = 41;
    // Set without naming a format: the user decided to feature nothing, and the document's format
    // 9 must not fill the gap.
    beer.featuredChosen = true;
    autosave.editorOnly = std::vector {beer};
    Draft named;
    named.restoreAutosave(autosave);
    const Draft::KindChoices& recorded = named.choicesOf(BrochureType::beer);
    // The languages are taken as a pair from one source. The record names only the first, so the
    // document's second language, 1, is not added to it.
    EXPECT_EQ(recorded.languages, (Draft::LanguageIdentifiers {1, std::nullopt}));
    EXPECT_EQ(recorded.style, 22);
    EXPECT_FALSE(recorded.logos);
    EXPECT_EQ(recorded.styleDigital, 21);
    EXPECT_EQ(recorded.orderSheet, 31);
    EXPECT_EQ(recorded.formatVisualize, 1);
    EXPECT_EQ(recorded.wineFormatVisualize, 3) << "not named: the document's";
    // The QR material is also taken whole: the record names a type and a brand, so the document's
    // quantities 0, 0 and 6 stay out.
    EXPECT_EQ(recorded.qr, (Draft::QrMaterial {41, std::nullopt, std::nullopt, std::nullopt, 0}));
    EXPECT_FALSE(recorded.featured);
    EXPECT_EQ(recorded.featuredBy, Draft::FeaturedBy::user);
}
