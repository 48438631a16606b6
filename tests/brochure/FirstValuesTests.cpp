// What a kind's sections show first is one value, the draft's: the send carries it, a menu that
// leaves the editor keeps it, and a later catalogue changes nothing of a kept menu; a chosen value
// the catalogue no longer lists is refused, not replaced.
#include "DraftFixture.h"

#include <functional>

#include "common/JSONCoders.h"
#include "models/BrochureRules.h"
#include "network/RequestBody.h"
#include "orders/sendstates/OrderSendStates.h"

using draft_fixture::DraftTest;
using draft_fixture::parametersOf;
using Draft = BrochureIntermediateData;
using RequestType = NetworkManager::OrderRequestType;
using Menu = SaveBrochuresOrder::Menu;

namespace {

Brochures& brochures()
{
    return *AppSingleton::shared().applicationInformation->brochures;
}

Brochures::Style* style(std::int64_t id)
{
    for (auto& each : brochures().styles) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

Attribute attribute(std::int64_t id, std::int64_t type, std::vector<Attribute::SortableElement> values = {})
{
    Attribute attribute;
    attribute.id = id;
    attribute.typeId = type;
    attribute.values = std::move(values);
    return attribute;
}

Brochures::BrandQr brandQr(std::int64_t id, std::int64_t position)
{
    Brochures::BrandQr qr;
    qr.id = id;
    qr.position = position;
    qr.applicationFather = ApplicationFather::orderBeer;
    return qr;
}

Product::ProductFormat& format(std::int64_t productId, std::int64_t formatId)
{
    for (auto& product : AppSingleton::shared().applicationInformation->products) {
        for (auto& each : product.productList) {
            if (product.id == productId && each.id == formatId)
                return each;
        }
    }
    throw std::logic_error("no such format");
}

// Every list a beer menu's sections show holds two values or more, the first of each never its last:
// printed styles 20 then 22; online styles 61 then 60; style 20's logos 9, 11, 4; its list attribute
// 70 values 82, 81; counts 25, 50, 100; QR brands 41, 40; vinyls 5, 10 and 1, 2; layouts 1, 2;
// languages English (2) then Spanish (1); featured formats 9 (Tostada) above 12 (Lager).
void listEverything()
{
    Brochures& part = brochures();
    style(20)->position = 0;
    style(20)->attributesList = {attribute(70, 9, {{81, "Rojo", 2}, {82, "Azul", 1}}), attribute(71, 1)};
    style(22)->position = 1;
    Brochures::Style online;
    online.id = 60;
    online.typeId = onlineStyleKindNumber;
    online.position = 2;
    part.styles.push_back(online);
    online.id = 61;
    online.position = 1;
    part.styles.push_back(online);
    part.logos = {Brochures::Logo {4, 1, 0, "Cuatro", 3, {}}, Brochures::Logo {9, 1, 0, "Nueve", 1, {}},
        Brochures::Logo {11, 1, 0, "Once", 2, {}}};
    part.brandQrs = {brandQr(40, 2), brandQr(41, 1)};
    part.languages = {Brochures::Language {1, "Español", "es", "", 2, {{1}}}, Brochures::Language {2, "English", "en", "", 1, {{1}}}};
    part.prices.push_back({PriceType::night, "Noche"});
    auto& beer = parametersOf(BrochureType::beer);
    beer.rangeOrderQuantity = {25, 50, 100};
    beer.minimumOrderQuantity = 25;
    beer.printSecondPrice = true;
    beer.withMenuFormat = true;
    beer.withTaco = true;
    beer.multiLanguage = true;
    auto& limits = AppSingleton::shared().applicationInformation->validations;
    limits.lstMenuQrTableQuantity = {5, 10};
    limits.lstMenuQrDoorQuantity = {1, 2};
    limits.lstMenuQrTacoQuantity = {4, 8};
    format(3, 12).positionHighlightable = 1;
    format(5, 9).positionHighlightable = 2;
}

// The fixture's catalogue again, everything listed: each case of a table starts from it.
void listAfresh()
{
    AppSingleton::shared().applicationInformation = draft_fixture::catalogue();
    listEverything();
}

// As listEverything, with a beer menu of at most 3 brands whose featured product takes a brand's
// place, and a third brand (11, format 30) to tick.
void listThreeBrandsAtMost()
{
    listEverything();
    auto& beer = parametersOf(BrochureType::beer);
    beer.withMenuFormat = false;
    beer.maxBrandSelection = 3;
    beer.highLightedNumber = 1;
    AppSingleton::shared().applicationInformation->products.push_back(
        draft_fixture::product(11, "Negra", 1, ApplicationFather::orderBeer, {draft_fixture::format(30, "Tercio", 2.0, 1.0, true)}));
}

// Two brands ticked on that menu: «Precios» proposes format 5 of brand 9, which leaves no place for
// the third.
void tickTwoBrandsOfThree(Draft& draft)
{
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 9, 5);
}

// A printed and online beer menu with its printed QR material, a night price and two brands.
void makeMenu(Draft& draft)
{
    draft.includePaperBrochure = draft.includePaperBrochureTmp = true;
    draft.setFormatSelected(true, 12, 3);
    draft.setFormatSelected(true, 9, 5);
    draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
}

SaveBrochuresOrder sentAsBeer(const Draft& draft)
{
    return *draft.makeOrder(RequestType::sendToPrint, false, BrochureType::beer);
}

std::vector<std::string> problems(const Draft& draft)
{
    return draft.problemsAs(BrochureType::beer);
}

bool says(const std::vector<std::string>& messages, std::string_view message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

}

// Each first value is the first of the list its control shows: never another of it.
TEST_F(DraftTest, EachFirstValueIsTheFirstOfTheListItsControlShows)
{
    listEverything();
    Draft draft;
    makeMenu(draft);
    const Draft::KindChoices shown = draft.validChoicesOf(BrochureType::beer);
    EXPECT_EQ(shown.languages, (Draft::LanguageIdentifiers {2, std::nullopt}));
    EXPECT_EQ(shown.style, 20);
    EXPECT_EQ(shown.logos, (Draft::LogoIdentifiers {9, 9, 9, 1, 2, 3}));
    EXPECT_EQ(shown.count, 25);
    EXPECT_EQ(shown.secondCount, 25) << "the night count too";
    EXPECT_EQ(shown.styleDigital, 61);
    EXPECT_EQ(shown.formatVisualize, 1);
    EXPECT_EQ(shown.qr, (Draft::QrMaterial {41, 5, 1, 0, 0}));
    EXPECT_EQ(shown.styleAttributes, (std::vector<Menu::MenuStyleAttribute> {{70, 20, "", 82}, {71, 20, "", std::nullopt}}));
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Draft::FeaturedFormat {5, 9}));

    // What goes is what shows.
    const SaveBrochuresOrder sent = sentAsBeer(draft);
    EXPECT_EQ(sent.menu.style, 20);
    EXPECT_EQ(sent.menu.styleDigital, 61);
    EXPECT_EQ(sent.menu.brandQrId, 41);
    EXPECT_EQ(sent.menu.highlightedProductIdentifier, 9);
    EXPECT_EQ(sent.orderLines.size(), 2u);
    EXPECT_EQ(sent.orderLines.back().priceIdentifier, PriceType::night);
    EXPECT_EQ(sent.orderLines.back().quantity, 25);
}

// A menu that leaves the editor keeps its first values: a later catalogue that only orders or ranks
// its lists otherwise sends the same order; one that has not left moves with the catalogue.
TEST_F(DraftTest, AMenuThatLeftTheEditorKeepsWhatItShowedWhateverTheCatalogueSaysLater)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"printed styles reordered", [] { style(20)->position = 5; }},
        {"online styles reordered", [] { style(60)->position = 0; }},
        {"cover logos reordered", [] { brochures().logos[0].position = 0; }},
        {"attribute values reordered", [] { style(20)->attributesList[0].values[0].position = 0; }},
        {"counts reordered", [] { parametersOf(BrochureType::beer).rangeOrderQuantity = {50, 25, 100}; }},
        {"QR brands reordered", [] { brochures().brandQrs[0].position = 0; }},
        {"vinyl numbers reordered", [] {
             auto& limits = AppSingleton::shared().applicationInformation->validations;
             limits.lstMenuQrTableQuantity = {10, 5};
             limits.lstMenuQrDoorQuantity = {2, 1};
         }},
        {"layouts reordered", [] { std::swap(brochures().menuFormatVisualize[0], brochures().menuFormatVisualize[1]); }},
        {"languages reordered", [] { brochures().languages[0].position = 0; }},
        {"featured formats ranked again", [] { format(3, 12).positionHighlightable = 3; }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        for (const bool left : {true, false}) {
            listAfresh();
            Draft draft;
            makeMenu(draft);
            const SaveBrochuresOrder before = sentAsBeer(draft);
            if (left)
                draft.keepFirstValuesOf(BrochureType::beer);
            EXPECT_EQ(sentAsBeer(draft), before) << "keeping them changes nothing that goes";
            each.change();
            EXPECT_EQ(orderDigestOf(sentAsBeer(draft)) == orderDigestOf(before), left);
        }
    }
}

// What the user chose stays the user's when the menu leaves: only first values are taken.
TEST_F(DraftTest, KeepingTheFirstValuesLeavesTheUsersChoices)
{
    listEverything();
    Draft draft;
    makeMenu(draft);
    draft.chooseStyle(BrochureType::beer, StyleSide::printed, 22);
    draft.chooseCount(BrochureType::beer, 100);
    draft.chooseSecondCount(BrochureType::beer, std::nullopt);
    draft.chooseQr(BrochureType::beer, Draft::QrPart::table, 10);
    draft.chooseFeatured(BrochureType::beer, std::nullopt);
    draft.keepFirstValuesOf(BrochureType::beer);
    const Draft::KindChoices& own = draft.choicesOf(BrochureType::beer);
    EXPECT_EQ(own.style, 22);
    EXPECT_FALSE(own.logos) << "style 22 shows no cover brands";
    EXPECT_EQ(own.count, 100);
    EXPECT_EQ(own.secondCount, 25);
    EXPECT_EQ(own.qr, (Draft::QrMaterial {41, 10, 1, 0, 0}));
    EXPECT_FALSE(own.featured) << "the user chose no featured product";
    EXPECT_EQ(own.featuredBy, Draft::FeaturedBy::user);
}

// A menu leaves the editor keeping only what its sections showed under its switches: a section under
// its veil showed nothing, so turned on later it shows the catalogue's first values of then, and a
// style retired meanwhile is no style of the menu's. What goes is the same order either way.
TEST_F(DraftTest, AMenuThatLeftTheEditorKeepsNothingOfASectionItDidNotShow)
{
    const struct {
        const char* name;
        bool paper, online, printedQr;  // the switches it left with
    } cases[] = {
        {"without its printed menu", false, true, true},
        {"without its online menu", true, false, true},
        {"without its printed QR material", true, true, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        listAfresh();
        Draft draft;
        makeMenu(draft);
        draft.includePaperBrochure = draft.includePaperBrochureTmp = each.paper;
        draft.includeDigitalBrochure = draft.includeDigitalBrochureTmp = each.online;
        draft.printDigitalBrochure = draft.printDigitalBrochureTmp = each.printedQr;
        const SaveBrochuresOrder before = sentAsBeer(draft);
        draft.keepFirstValuesOf(BrochureType::beer);
        EXPECT_EQ(sentAsBeer(draft), before);
        const Draft::KindChoices& own = draft.choicesOf(BrochureType::beer);
        EXPECT_EQ(own.logos.has_value(), each.paper);
        EXPECT_EQ(own.styleAttributes.has_value(), each.paper) << "only the printed style has attributes";
        const bool qrShown = each.online && each.printedQr;

        // The catalogue retires the styles in front and orders the numbers and QR brands otherwise.
        std::erase_if(brochures().styles, [](const auto& style) { return style.id == 20 || style.id == 61; });
        parametersOf(BrochureType::beer).rangeOrderQuantity = {50, 25, 100};
        brochures().brandQrs[1].position = 3;
        draft.includePaperBrochure = draft.includePaperBrochureTmp = true;
        draft.includeDigitalBrochure = draft.includeDigitalBrochureTmp = true;
        draft.printDigitalBrochure = draft.printDigitalBrochureTmp = true;
        const Draft::KindChoices shown = draft.validChoicesOf(BrochureType::beer);
        EXPECT_EQ(shown.style, each.paper ? std::nullopt : std::optional<std::int64_t>(22));
        EXPECT_EQ(says(problems(draft), "No hay ningún estilo seleccionado."), each.paper);
        EXPECT_EQ(shown.count, each.paper ? 25 : 50);
        EXPECT_EQ(shown.styleDigital, each.online ? std::nullopt : std::optional<std::int64_t>(60));
        EXPECT_EQ(says(problems(draft), "No hay ningún estilo online seleccionado."), each.online);
        EXPECT_EQ(shown.qr.brand, qrShown ? 41 : 40);
    }

    // A kind that shows no featured product keeps none: one the catalogue lets it show later is the
    // one «Precios» proposes.
    listAfresh();
    parametersOf(BrochureType::beer).isHighlightable = false;
    Draft plain;
    makeMenu(plain);
    plain.keepFirstValuesOf(BrochureType::beer);
    parametersOf(BrochureType::beer).isHighlightable = true;
    EXPECT_EQ(plain.featuredAs(BrochureType::beer), (Draft::FeaturedFormat {5, 9}));
}

// A chosen value the catalogue no longer lists is refused at the send as the validation words it;
// where nothing refuses it, it goes as its control shows it, the first the control offers now.
TEST_F(DraftTest, AChosenValueTheCatalogueNoLongerListsIsRefusedOrGoesAsItsControlShowsIt)
{
    const struct {
        const char* name;
        std::function<void(Draft&)> choose;
        std::function<void()> change;
        std::function<bool(const Draft&)> refused;
    } cases[] = {
        {"a printed style the catalogue dropped", [](Draft& draft) { draft.chooseStyle(BrochureType::beer, StyleSide::printed, 22); },
            [] { std::erase_if(brochures().styles, [](const auto& each) { return each.id == 22; }); },
            [](const Draft& draft) { return says(problems(draft), "No hay ningún estilo seleccionado."); }},
        {"a printed style now of another kind", [](Draft& draft) { draft.chooseStyle(BrochureType::beer, StyleSide::printed, 22); },
            [] { style(22)->typeId = 2; },
            [](const Draft& draft) { return says(problems(draft), invalidStyleMessage); }},
        {"an online style the catalogue dropped", [](Draft& draft) { draft.chooseStyle(BrochureType::beer, StyleSide::online, 60); },
            [] { std::erase_if(brochures().styles, [](const auto& each) { return each.id == 60; }); },
            [](const Draft& draft) { return says(problems(draft), "No hay ningún estilo online seleccionado."); }},
        {"languages the kind no longer offers", [](Draft& draft) { draft.setSelectedLanguages(BrochureType::beer, 1, 2); },
            [] { brochures().languages[1].orderTypes.clear(); },
            [](const Draft& draft) { return says(problems(draft), "Faltan por seleccionar los idiomas"); }},
        {"cover brands the style no longer offers",
            [](Draft& draft) {
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, 20);
                draft.setSelectedLogos(BrochureType::beer, 4, 9, 11, 1, 2, 3);
            },
            [] { style(20)->logotypeIdentifiers = {9, 11}; },
            [](const Draft& draft) { return says(problems(draft), "El estilo seleccionado requiere de logotipos."); }},
        {"a QR brand the catalogue dropped", [](Draft& draft) { draft.chooseQr(BrochureType::beer, BrochureIntermediateData::QrPart::brand, 40); },
            [] { brochures().brandQrs.erase(brochures().brandQrs.begin()); },
            [](const Draft& draft) { return sentAsBeer(draft).menu.brandQrId == 41; }},
        {"a layout the catalogue dropped", [](Draft& draft) { draft.chooseLayout(BrochureType::beer, 2); },
            [] { brochures().menuFormatVisualize.pop_back(); },
            [](const Draft& draft) { return sentAsBeer(draft).menu.formatVisualizeId == 1; }},
        {"table vinyls the list no longer holds", [](Draft& draft) { draft.chooseQr(BrochureType::beer, BrochureIntermediateData::QrPart::table, 10); },
            [] { AppSingleton::shared().applicationInformation->validations.lstMenuQrTableQuantity = {5, 25}; },
            [](const Draft& draft) { return sentAsBeer(draft).menu.brandQrTableQuantity == 5; }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        listAfresh();
        Draft draft;
        makeMenu(draft);
        each.choose(draft);
        EXPECT_FALSE(each.refused(draft));
        each.change();
        EXPECT_TRUE(each.refused(draft));
    }
}

// The night count is a count of the kind like the day count: a day count chosen before the night
// price shows and sends the night count its list shows first, and a kept menu opened again keeps
// its night price and prices, also where the night count is typed and none was given.
// The autosave of a menu edited as another kind holds the beer menu's night prices: restored, only
// the beer menu has a night price.
TEST_F(DraftTest, ARestoredAutosaveGivesNoKindAnothersSecondPrice)
{
    listEverything();
    Draft draft;
    draft.setFormatSelected(true, 12, 3);
    draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
    draft.setPrice(PriceType::night, 12, 3, 3.5);
    const auto autosave = makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(draft.autosaveAs(BrochureType::flyer)));
    ASSERT_TRUE(autosave);
    Draft restored;
    restored.restoreAutosave(autosave.value());
    EXPECT_EQ(restored.selectedSecondPriceType(BrochureType::beer), PriceType::night);
    EXPECT_FALSE(restored.selectedSecondPriceType(BrochureType::flyer));
    EXPECT_EQ(restored.price(PriceType::night, 12, 3), 3.5);
}

TEST_F(DraftTest, TheNightCountIsAValueOfTheKindAndAKeptMenuKeepsItsNightPrice)
{
    listEverything();
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "a list of counts" : "typed counts");
        if (!listed)
            parametersOf(BrochureType::beer).rangeOrderQuantity.clear();
        Draft draft;
        draft.includePaperBrochure = draft.includePaperBrochureTmp = true;
        draft.setFormatSelected(true, 12, 3);
        draft.setSelectedLanguages(BrochureType::beer, 1, std::nullopt);
        draft.chooseCount(BrochureType::beer, 50);
        draft.chooseSecondCount(BrochureType::beer, std::nullopt);
        draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
        draft.setPrice(PriceType::night, 12, 3, 3.5);
        const auto night = listed ? std::optional<std::int64_t>(25) : std::nullopt;
        EXPECT_EQ(draft.shownAs(BrochureType::beer).numberOfBrochures, (Draft::NumberOfBrochures {50, night}));
        EXPECT_EQ(sentAsBeer(draft).orderLines.size(), listed ? 2u : 1u);

        for (const bool copied : {false, true}) {
            SaveBrochuresOrder kept = *draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer);
            // A copy of a sent order is the server's: it carries no note of the device.
            if (copied)
                kept.kindNote.reset();
            Draft reopened;
            reopened.load(kept);
            EXPECT_EQ(reopened.selectedSecondPriceType(BrochureType::beer), PriceType::night);
            EXPECT_EQ(reopened.price(PriceType::night, 12, 3), 3.5);
            EXPECT_EQ(reopened.shownAs(BrochureType::beer).numberOfBrochures, (Draft::NumberOfBrochures {50, night}));
            EXPECT_EQ(orderDigestOf(sentAsBeer(reopened)), orderDigestOf(sentAsBeer(draft)));
        }
    }
}

// A count never given is none, never 0: a menu kept or copied without a line at its second price,
// given the night price after, shows and sends the first number of its list, as the picker shows
// it; so does a number the list does not hold.
TEST_F(DraftTest, ACountNeverGivenIsNoneAndAListedCountGoesAsItsPickerShowsIt)
{
    listEverything();
    struct Case {
        const char* name;
        std::vector<SaveBrochuresOrder::OrderLine> lines;
        Draft::NumberOfBrochures shown;
    };
    const Case cases[] = {
        {"no line at the second price", {{PriceType::main, 50}}, {50, 25}},
        {"a line of no menus", {{PriceType::main, 50}, {PriceType::night, 0}}, {50, 25}},
        {"numbers the list does not hold", {{PriceType::main, 75}, {PriceType::night, 100}}, {25, 100}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SaveBrochuresOrder kept;
        kept.menu.orderType = BrochureType::beer;
        kept.menu.language1Id = 1;
        kept.orderLines = each.lines;
        kept.includePaperBrochure = kept.includePaperBrochureTmp = true;
        Draft reopened;
        reopened.load(kept);
        reopened.setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
        EXPECT_EQ(reopened.shownAs(BrochureType::beer).numberOfBrochures, each.shown);
        const std::vector<SaveBrochuresOrder::OrderLine> sent = sentAsBeer(reopened).orderLines;
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].quantity, each.shown.main);
        EXPECT_EQ(sent[1].quantity, each.shown.secondary);
    }
}

// A number of menus never given goes as a line of no menus, and such a line reads back as a number
// never given, not as a given 0: the menu kept, or placed online only and copied, shows, is refused
// and goes as the editor's did, also once the printed menu and the second price are switched on.
TEST_F(DraftTest, ALineOfNoMenusReadsBackAsANumberNeverGiven)
{
    listEverything();
    // Typed numbers, where a number never given shows none and a 0 shows 0.
    parametersOf(BrochureType::beer).rangeOrderQuantity.clear();
    const struct {
        const char* name;
        bool printed;
        RequestType request;
    } cases[] = {
        {"kept, printed", true, RequestType::saveCloud},
        {"placed online only, copied", false, RequestType::sendToPrint},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Draft draft;
        draft.includePaperBrochure = draft.includePaperBrochureTmp = each.printed;
        draft.setFormatSelected(true, 12, 3);
        draft.setSelectedLanguages(BrochureType::beer, 1, std::nullopt);
        const SaveBrochuresOrder document = *draft.makeOrder(each.request, false, BrochureType::beer);
        ASSERT_EQ(document.orderLines.size(), 1u);
        EXPECT_EQ(document.orderLines[0].quantity, 0);
        Draft reopened;
        reopened.load(document);
        EXPECT_FALSE(reopened.choicesOf(BrochureType::beer).count);
        for (Draft* road : {&draft, &reopened}) {
            road->includePaperBrochure = road->includePaperBrochureTmp = true;
            road->setSelectedSecondPriceType(BrochureType::beer, PriceType::night);
        }
        EXPECT_EQ(reopened.shownAs(BrochureType::beer).numberOfBrochures, draft.shownAs(BrochureType::beer).numberOfBrochures);
        EXPECT_EQ(problems(reopened), problems(draft));
        EXPECT_EQ(orderDigestOf(sentAsBeer(reopened)), orderDigestOf(sentAsBeer(draft)));
    }
}

// A featured product takes a place: while the chosen brands leave none, the kind features none by
// default, and the menu goes; the carousel's rule is this one.
TEST_F(DraftTest, NoDefaultFeaturedProductWhileTheChosenBrandsLeaveNoPlace)
{
    listEverything();
    auto& beer = parametersOf(BrochureType::beer);
    beer.withMenuFormat = false;
    beer.maxBrandSelection = 2;
    beer.highLightedNumber = 1;
    Draft draft;
    draft.setFormatSelected(true, 12, 3);
    EXPECT_TRUE(draft.featuredPlaceAs(BrochureType::beer).leavesPlace());
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Draft::FeaturedFormat {3, 12}));
    draft.setFormatSelected(true, 9, 5);
    const Draft::FeaturedPlace place = draft.featuredPlaceAs(BrochureType::beer);
    EXPECT_EQ(place.brands, 2);
    EXPECT_EQ(place.free, 1);
    EXPECT_TRUE(!draft.featuredAs(BrochureType::beer));
    EXPECT_FALSE(sentAsBeer(draft).menu.highlightedProductIdentifier);
    EXPECT_FALSE(says(problems(draft), "El número de marcas seleccionadas es superior a 2."));
    // A kind whose featured product the catalogue says takes no place still takes the one the
    // validation counts.
    beer.highLightedNumber = 0;
    EXPECT_FALSE(draft.featuredPlaceAs(BrochureType::beer).leavesPlace());
}

// The featured product a menu showed by default when it left the editor stays a default: a catalogue
// ranking the formats otherwise changes nothing of it, it gives way while the chosen brands leave no
// place and comes back when its format, dropped, is chosen again, after a restart too. The user's
// own choice does not give way: the send is refused.
TEST_F(DraftTest, AKeptDefaultFeaturedProductStaysADefault)
{
    listThreeBrandsAtMost();
    using Featured = Draft::FeaturedFormat;
    Draft draft;
    tickTwoBrandsOfThree(draft);
    ASSERT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9}));
    draft.keepFirstValuesOf(BrochureType::beer);
    EXPECT_EQ(draft.choicesOf(BrochureType::beer).featuredBy, Draft::FeaturedBy::kept) << "a default stays a default";

    format(3, 12).positionHighlightable = 5;
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9})) << "a catalogue ranking it otherwise";
    draft.setFormatSelected(false, 9, 5);
    EXPECT_FALSE(draft.featuredAs(BrochureType::beer)) << "its format dropped";
    draft.setFormatSelected(true, 9, 5);
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9})) << "chosen again";
    const auto written = [](const SaveBrochuresOrder& order) {
        return makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(order)).value();
    };
    Draft restored;
    restored.restoreAutosave(written(draft.autosaveAs(BrochureType::beer)));
    EXPECT_EQ(restored.featuredAs(BrochureType::beer), (Featured {5, 9})) << "restored";

    draft.setFormatSelected(true, 30, 11);
    EXPECT_FALSE(draft.featuredAs(BrochureType::beer)) << "three brands leave no place";
    EXPECT_FALSE(says(problems(draft), "El número de marcas seleccionadas es superior a 3."));
    draft.setFormatSelected(false, 30, 11);
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9}));

    draft.chooseFeatured(BrochureType::beer, Featured {5, 9});
    draft.setFormatSelected(true, 30, 11);
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9})) << "the user's own";
    EXPECT_TRUE(says(problems(draft), "El número de marcas seleccionadas es superior a 3."));
    draft.setFormatSelected(false, 9, 5);
    draft.setFormatSelected(true, 9, 5);
    EXPECT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9})) << "a change undone";

    // None by default, kept, stays none whatever the catalogue ranks.
    format(3, 12).positionHighlightable = format(5, 9).positionHighlightable = 0;
    Draft plain;
    plain.setFormatSelected(true, 12, 3);
    plain.keepFirstValuesOf(BrochureType::beer);
    format(3, 12).positionHighlightable = 5;
    EXPECT_FALSE(plain.featuredAs(BrochureType::beer));
}

// The user's choice of no featured product stays none in the autosave and in a stored order opened
// again; and a kept menu holds what a printed one holds, whatever the builder is asked to validate.
TEST_F(DraftTest, NoFeaturedProductChosenStaysNoneAndAKeepHoldsWhatAPrintHolds)
{
    listEverything();
    Draft draft;
    makeMenu(draft);
    draft.setFormatSelected(true, 15, 7);   // a wine of the other family
    Draft byDefault = draft;
    draft.chooseFeatured(BrochureType::beer, std::nullopt);
    ASSERT_TRUE(!draft.featuredAs(BrochureType::beer));

    // Both as the device writes and reads them.
    const auto written = [](const SaveBrochuresOrder& order) {
        return makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(order)).value();
    };
    Draft restored;
    restored.restoreAutosave(written(draft.autosaveAs(BrochureType::beer)));
    EXPECT_TRUE(!restored.featuredAs(BrochureType::beer)) << "the autosave";

    Draft reopened;
    reopened.load(written(*draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer)));
    EXPECT_TRUE(!reopened.featuredAs(BrochureType::beer)) << "the stored order";
    EXPECT_FALSE(sentAsBeer(reopened).menu.highlightedProductIdentifier);

    const auto brands = [](const SaveBrochuresOrder& order) {
        std::vector<std::int64_t> ids;
        for (const auto& brand : order.menu.beerBrands)
            ids.push_back(brand.brand.value_or(0));
        return ids;
    };
    const SaveBrochuresOrder printed = *byDefault.makeOrder(RequestType::sendToPrint, false, BrochureType::beer);
    const SaveBrochuresOrder keptNow = *byDefault.makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    EXPECT_EQ(brands(keptNow), (std::vector<std::int64_t> {3, 5}));
    EXPECT_EQ(brands(keptNow), brands(printed));
    EXPECT_EQ(keptNow.menu.highlightedProductIdentifier, printed.menu.highlightedProductIdentifier);
    EXPECT_FALSE(keptNow.kindNote->otherFamilyBrands) << "the note carries the kind's rules only";
}

// A second language that is the first again is none, whichever road the menu took: the draft's
// languages and the narrowing of a document read one rule.
TEST_F(DraftTest, ASecondLanguageEqualToTheFirstIsNoneEverywhere)
{
    listEverything();
    Draft draft;
    draft.setSelectedLanguages(BrochureType::beer, 1, 1);
    EXPECT_EQ(draft.languagesAs(BrochureType::beer), (Draft::LanguageIdentifiers {1, std::nullopt}));
    SaveBrochuresOrder document = sentAsBeer(draft);
    document.menu.language2Id = document.menu.language1Id;
    narrowToItsKind(document, nullptr, NarrowedFor::sending);
    EXPECT_FALSE(document.menu.language2Id);
    EXPECT_EQ(secondLanguageOf(1, 2), 2);
    EXPECT_EQ(secondLanguageOf(1, 1), std::nullopt);
}

// A menu read back from a document (a kept draft, a copy of a placed order, a cloud draft) is the
// menu that was kept: the featured product «Precios» proposed gives way while the chosen brands
// leave no place for one, as on the editor's own road, instead of refusing the send.
TEST_F(DraftTest, ADocumentsFeaturedProductGivesWayWhileTheBrandsLeaveNoPlace)
{
    listThreeBrandsAtMost();
    using Featured = Draft::FeaturedFormat;
    Draft draft;
    tickTwoBrandsOfThree(draft);
    ASSERT_EQ(draft.featuredAs(BrochureType::beer), (Featured {5, 9}));
    const auto written = [](const SaveBrochuresOrder& order) {
        return makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(order)).value();
    };
    // Kept with «Guardar como», and placed: the server's copy carries no note of the device.
    SaveBrochuresOrder kept = written(*draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer));
    SaveBrochuresOrder copied = written(sentAsBeer(draft));
    copied.kindNote.reset();
    for (const SaveBrochuresOrder* document : {&kept, &copied}) {
        SCOPED_TRACE(document == &kept ? "a kept draft" : "a copy");
        Draft reopened;
        reopened.load(*document);
        EXPECT_EQ(reopened.featuredAs(BrochureType::beer), (Featured {5, 9}));
        reopened.setFormatSelected(true, 30, 11);
        EXPECT_FALSE(reopened.featuredAs(BrochureType::beer)) << "three brands leave no place";
        EXPECT_FALSE(says(problems(reopened), "El número de marcas seleccionadas es superior a 3."));
        EXPECT_FALSE(sentAsBeer(reopened).menu.highlightedProductIdentifier);
        reopened.setFormatSelected(false, 30, 11);
        EXPECT_EQ(reopened.featuredAs(BrochureType::beer), (Featured {5, 9})) << "back once they leave one";
    }
}

// A menu kept on this device carries its kind's choices as the editor holds them, with whose its
// featured product is: read back, the product the user chose holds its place as on the editor's own
// road, and the send is refused until a brand or the product goes. No request carries that record,
// so a cloud draft or the server's copy reads as kept: the product gives way.
TEST_F(DraftTest, AKeptMenusOwnFeaturedProductHoldsItsPlaceReadBack)
{
    listThreeBrandsAtMost();
    using Featured = Draft::FeaturedFormat;
    Draft draft;
    tickTwoBrandsOfThree(draft);
    draft.chooseFeatured(BrochureType::beer, Featured {3, 12});
    const SaveBrochuresOrder kept = *draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer);
    const std::string sent = *toJSONData(kept);
    EXPECT_EQ(sent.find("editor_kinds"), std::string::npos) << sent;
    SaveBrochuresOrder inTheCloud = makeJSONDecoder().decode<SaveBrochuresOrder>(sent).value();
    inTheCloud.kindNote.reset();

    const auto written = [](const SaveBrochuresOrder& order) {
        return makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(order)).value();
    };
    Draft reopened;
    reopened.load(written(kept));
    EXPECT_EQ(reopened.choicesOf(BrochureType::beer), draft.leftChoicesOf(BrochureType::beer)) << "as the editor holds it";
    reopened.setFormatSelected(true, 30, 11);
    EXPECT_EQ(reopened.featuredAs(BrochureType::beer), (Featured {3, 12})) << "the user's own holds its place";
    EXPECT_TRUE(says(problems(reopened), "El número de marcas seleccionadas es superior a 3."));
    reopened.chooseFeatured(BrochureType::beer, std::nullopt);
    EXPECT_FALSE(says(problems(reopened), "El número de marcas seleccionadas es superior a 3.")) << "taken away";

    Draft fromTheCloud;
    fromTheCloud.load(inTheCloud);
    EXPECT_EQ(fromTheCloud.featuredAs(BrochureType::beer), (Featured {3, 12}));
    EXPECT_EQ(fromTheCloud.choicesOf(BrochureType::beer).featuredBy, Draft::FeaturedBy::kept);
    fromTheCloud.setFormatSelected(true, 30, 11);
    EXPECT_FALSE(fromTheCloud.featuredAs(BrochureType::beer)) << "kept: it gives way";
    EXPECT_FALSE(says(problems(fromTheCloud), "El número de marcas seleccionadas es superior a 3."));
}

// A language, printed style or online style the catalogue no longer offers, read from a document,
// shows none and the send is refused naming each, exactly as the same menu restored from the
// autosave; the day count is read whatever the languages, and shows once a language is picked.
TEST_F(DraftTest, AValueTheCatalogueDroppedReadsAlikeFromADocumentAndFromTheAutosave)
{
    listEverything();
    Draft draft;
    makeMenu(draft);
    draft.setSelectedLanguages(BrochureType::beer, 2, std::nullopt);
    draft.chooseCount(BrochureType::beer, 50);
    draft.chooseStyle(BrochureType::beer, StyleSide::printed, 22);
    draft.chooseStyle(BrochureType::beer, StyleSide::online, 60);
    const auto written = [](const SaveBrochuresOrder& order) {
        return makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(order)).value();
    };
    draft.keepFirstValuesOf(BrochureType::beer);
    const SaveBrochuresOrder document = written(*draft.makeOrder(RequestType::saveCloud, false, BrochureType::beer));
    const SaveBrochuresOrder autosave = written(draft.autosaveAs(BrochureType::beer));
    std::erase_if(brochures().languages, [](const auto& each) { return each.id == 2; });
    std::erase_if(brochures().styles, [](const auto& each) { return each.id == 22 || each.id == 60; });

    Draft reopened;
    reopened.load(document);
    Draft restored;
    restored.restoreAutosave(autosave);
    for (Draft* each : {&reopened, &restored}) {
        SCOPED_TRACE(each == &reopened ? "the document" : "the autosave");
        const Draft::KindChoices shown = each->validChoicesOf(BrochureType::beer);
        EXPECT_FALSE(shown.languages);
        EXPECT_FALSE(shown.style);
        EXPECT_FALSE(shown.styleDigital);
        for (const char* message : {"Faltan por seleccionar los idiomas", "No hay ningún estilo seleccionado.",
                 "No hay ningún estilo online seleccionado."})
            EXPECT_TRUE(says(problems(*each), message)) << message;
        ASSERT_TRUE(each->setSelectedLanguages(BrochureType::beer, 1, std::nullopt));
        EXPECT_EQ(each->validChoicesOf(BrochureType::beer).count, 50) << "the day count, whatever the languages";
    }
    EXPECT_EQ(orderDigestOf(sentAsBeer(reopened)), orderDigestOf(sentAsBeer(restored)));
}

// Every row of the rule for a value a kind does not offer is read alike by the roads a menu takes
// (held in the editor, restored from the autosave, read from a document kept before the catalogue
// dropped the value and from one kept after): a value the catalogue then drops shows as each case
// says (the first the kind then offers, or none), a send refuses alike, and one refused comes back
// with the catalogue.
TEST_F(DraftTest, EachChoiceRuleHoldsOnEveryRoad)
{
    struct Case {
        std::function<void(Draft&)> choose;
        std::function<void()> retire;
        std::function<std::optional<std::int64_t>(const Draft::KindChoices&)> shown;
        std::optional<std::int64_t> dropped;   // what shows once the catalogue dropped the value
        bool comesBack = false;                // refused: the value shows again with the catalogue
    };
    using Choices = Draft::KindChoices;
    const auto& limits = [] () -> Validations& { return AppSingleton::shared().applicationInformation->validations; };
    const std::map<std::string_view, Case> cases {
        {"languages", {[](Draft& d) { d.setSelectedLanguages(BrochureType::beer, 2, std::nullopt); },
                          [] { std::erase_if(brochures().languages, [](const auto& each) { return each.id == 2; }); },
                          [](const Choices& c) { return c.languages ? std::optional(c.languages->main) : std::nullopt; }, std::nullopt, true}},
        {"printed style", {[](Draft& d) { d.chooseStyle(BrochureType::beer, StyleSide::printed, 22); },
                              [] { std::erase_if(brochures().styles, [](const auto& each) { return each.id == 22; }); },
                              [](const Choices& c) { return c.style; }, std::nullopt, true}},
        {"cover brands", {[](Draft& d) { d.chooseStyle(BrochureType::beer, StyleSide::printed, 20);
                              d.setSelectedLogos(BrochureType::beer, 4, 9, 11, 1, 2, 3); },
                             [] { style(20)->logotypeIdentifiers = {9, 11}; },
                             [](const Choices& c) { return c.logos ? std::optional(c.logos->firstIdentifier) : std::nullopt; }, std::nullopt, true}},
        {"number of menus", {[](Draft& d) { d.chooseCount(BrochureType::beer, 50); },
                                [] { parametersOf(BrochureType::beer).rangeOrderQuantity = {25, 100}; },
                                [](const Choices& c) { return c.count; }, 25}},
        {"number of menus at the second price", {[](Draft& d) { d.chooseSecondCount(BrochureType::beer, 50); },
                                                    [] { parametersOf(BrochureType::beer).rangeOrderQuantity = {25, 100}; },
                                                    [](const Choices& c) { return c.secondCount; }, 25}},
        {"online style", {[](Draft& d) { d.chooseStyle(BrochureType::beer, StyleSide::online, 60); },
                             [] { std::erase_if(brochures().styles, [](const auto& each) { return each.id == 60; }); },
                             [](const Choices& c) { return c.styleDigital; }, std::nullopt, true}},
        {"order sheet", {[](Draft& d) { d.chooseOrderSheet(BrochureType::beer, 30); },
                            [] { brochures().orderSheets.clear(); }, [](const Choices& c) { return c.orderSheet; }, std::nullopt}},
        {"layout", {[](Draft& d) { d.chooseLayout(BrochureType::beer, 2); },
                       [] { brochures().menuFormatVisualize.pop_back(); }, [](const Choices& c) { return c.formatVisualize; }, 1}},
        {"wine layout", {[](Draft& d) { d.chooseWineLayout(BrochureType::beer, 3); },
                            [] { brochures().menuWineFormatVisualize.push_back({4, "Otra", 0}); brochures().menuWineFormatVisualize.erase(brochures().menuWineFormatVisualize.begin()); },
                            [](const Choices& c) { return c.wineFormatVisualize; }, 4}},
        {"QR brand", {[](Draft& d) { d.chooseQr(BrochureType::beer, Draft::QrPart::brand, 40); },
                         [] { brochures().brandQrs.erase(brochures().brandQrs.begin()); }, [](const Choices& c) { return c.qr.brand; }, 41}},
        {"table vinyls", {[](Draft& d) { d.chooseQr(BrochureType::beer, Draft::QrPart::table, 10); },
                             [=] { limits().lstMenuQrTableQuantity = {5, 25}; }, [](const Choices& c) { return c.qr.table; }, 5}},
        {"door vinyls", {[](Draft& d) { d.chooseQr(BrochureType::beer, Draft::QrPart::door, 2); },
                            [=] { limits().lstMenuQrDoorQuantity = {1, 3}; }, [](const Choices& c) { return c.qr.door; }, 1}},
        {"wooden stands", {[](Draft& d) { d.chooseQrMaterial(BrochureType::beer, {std::nullopt, 0, 0, 8, 1}); },
                              [=] { limits().lstMenuQrTacoQuantity = {4, 6}; }, [](const Choices& c) { return c.qr.stand; }, 4}},
        {"second price type", {[](Draft& d) { d.setSelectedSecondPriceType(BrochureType::beer, PriceType::night); },
                                  [] { std::erase_if(brochures().prices, [](const auto& each) { return each.id == PriceType::night; }); },
                                  [](const Choices& c) { return c.secondPriceType ? std::optional(rawValue(*c.secondPriceType)) : std::nullopt; },
                                  std::nullopt}},
        {"featured product", {[](Draft& d) { d.chooseFeatured(BrochureType::beer, Draft::FeaturedFormat {5, 9}); },
                                 [] { format(5, 9).isHighlightable = false; }, {}, std::nullopt}},
    };
    const auto written = [](const SaveBrochuresOrder& order) {
        return makeJSONDecoder().decode<SaveBrochuresOrder>(*json::encode(order)).value();
    };
    for (const Draft::ChoiceRule& rule : Draft::choiceRules()) {
        SCOPED_TRACE(rule.choice);
        const auto found = cases.find(rule.choice);
        ASSERT_NE(found, cases.end()) << "every rule has its case";
        const Case& each = found->second;
        listAfresh();
        Draft held;
        makeMenu(held);
        held.setSelectedLanguages(BrochureType::beer, 1, std::nullopt);
        each.choose(held);
        held.keepFirstValuesOf(BrochureType::beer);
        const SaveBrochuresOrder document = written(*held.makeOrder(RequestType::saveCloud, false, BrochureType::beer));
        const SaveBrochuresOrder autosave = written(held.autosaveAs(BrochureType::beer));
        each.retire();
        // Kept again, as «Guardar como» keeps it, while the editor shows the value dropped.
        const SaveBrochuresOrder keptAfter = written(*held.makeOrder(RequestType::saveCloud, false, BrochureType::beer));
        held.keepFirstValuesOf(BrochureType::beer);
        Draft reopened;
        reopened.load(document);
        Draft restored;
        restored.restoreAutosave(autosave);
        Draft reopenedAfter;
        reopenedAfter.load(keptAfter);
        const std::vector<std::pair<const char*, Draft*>> roads {
            {"held", &held}, {"restored", &restored}, {"read back", &reopened}, {"kept after the drop, read back", &reopenedAfter}};
        const auto valueOf = [&](const Draft& road) {
            return each.shown ? each.shown(road.validChoicesOf(BrochureType::beer))
                : road.featuredAs(BrochureType::beer) ? std::optional(road.featuredAs(BrochureType::beer)->format) : std::nullopt;
        };
        for (const auto& [name, road] : roads) {
            SCOPED_TRACE(name);
            EXPECT_EQ(valueOf(*road), each.dropped);
            EXPECT_EQ(problems(*road), problems(held));
            EXPECT_EQ(orderDigestOf(sentAsBeer(*road)), orderDigestOf(sentAsBeer(held)));
        }
        if (!each.comesBack)
            continue;
        listAfresh();
        for (const auto& [name, road] : roads) {
            SCOPED_TRACE(std::string(name) + ", the catalogue back");
            EXPECT_EQ(valueOf(*road), valueOf(held));
        }
    }
}
