// A drink menu of one kind is what that kind shows under the menu's own switches: what the send
// holds, what the validation judges and what the record of sends compares.
#include "DraftFixture.h"

#include <functional>

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "orders/sendstates/OrderSendStates.h"

using draft_fixture::DraftTest;
using draft_fixture::parametersOf;
using Draft = BrochureIntermediateData;
using RequestType = NetworkManager::OrderRequestType;
using Menu = SaveBrochuresOrder::Menu;

namespace {

// A printed and online menu of every kind of the catalogue, each kind with choices of its own.
void makeMenus(Draft& draft)
{
    // The free texts and the social name are filled so that later cases can change one of them
    // alone and see whether the digest of a kind moves.
    Customer customer;
    customer.name = "Bar Sol";
    customer.email = "sol@bar.es";
    customer.telephone = "600000000";
    customer.contact = "Ana";
    customer.freeText1 = "Uno";
    customer.freeText2 = "Dos";
    customer.facebook = "barsol";
    draft.customerInformation = customer;
    // Both halves of the pair are written together. The online menu and the printing of its QR are
    // not set here: the cases below count on a new draft having them on.
    draft.includePaperBrochure = draft.includePaperBrochureTmp = true;
    // The format comes first and its brand second: format 12 of brand 3. It is the one beer that
    // the price lists expected below are built on.
    draft.setFormatSelected(true, 12, 3);
    // The kinds are read from the catalogue installed at this moment, so a test has to put its
    // catalogue in place before calling this, or its kinds get no language and no counts.
    for (const auto& type : AppSingleton::shared().applicationInformation->brochures->types) {
        draft.setSelectedLanguages(type.id, 1, std::nullopt);
        draft.chooseCount(type.id, 100);
        draft.chooseSecondCount(type.id, 60);
    }
    // The styles are uneven on purpose: beer has printed 22 and online 20, beverage has printed 21
    // and no online one, and the chalkboard has neither. A style that leaks from one kind to
    // another therefore shows up as a wrong number or as a value where none is expected.
    draft.chooseStyle(BrochureType::beer, StyleSide::printed, 22);
    draft.chooseStyle(BrochureType::beverage, StyleSide::printed, 21);
    draft.chooseStyle(BrochureType::beer, StyleSide::online, 20);
}

// Flattens an order into one list of price types: first one entry per order line, then one per
// price of each beer. With a main and a terrace price and one beer, that is main, terrace from the
// lines and main, terrace again from the beer.
std::vector<PriceType> priceTypes(const SaveBrochuresOrder& order)
{
    std::vector<PriceType> types;
    for (const auto& line : order.orderLines)
        types.push_back(line.priceIdentifier);
    // A price id that names no price type is counted as main, so the length of the list still
    // tells how many prices were sent.
    for (const auto& brand : order.menu.beerBrands)
        for (const auto& beer : brand.beers)
            for (const auto& price : beer.prices)
                types.push_back(priceTypeFromRawValue(price.id).value_or(PriceType::main));
    return types;
}

std::vector<std::int64_t> attributeStyles(const SaveBrochuresOrder& order)
{
    // Keeps the order in which the menu holds its texts, and gives an empty list both for no texts
    // and for a missing list. A case that needs the list to be absent has to look at the field
    // itself.
    std::vector<std::int64_t> styles;
    for (const auto& attribute : order.menu.menuStyleAttributes.value_or(std::vector<Menu::MenuStyleAttribute> {}))
        styles.push_back(attribute.menuStyleId);
    return styles;
}

}

// Kind × choice → what the sent document holds.
TEST_F(DraftTest, EachKindSendsWhatItShowsUnderItsSwitches)
{
    using Sent = SaveBrochuresOrder;
    // Wraps the expected number as an optional, so that an empty field compares as different
    // instead of being read.
    const auto some = [](std::int64_t value) { return std::optional<std::int64_t>(value); };
    // Each row is run on its own catalogue and draft. What `choose` does comes after makeMenus, so
    // it may override those choices or change the rules of the kind, and `holds` then looks only
    // at the document made for `kind`.
    const struct Case {
        const char* name;
        BrochureType kind;
        std::function<void(Draft&)> choose;
        std::function<bool(const Sent&)> holds;
    } cases[] = {
        {"«sin precios» of a kind that offers it", BrochureType::beer,
            [](Draft& draft) { draft.chooseWithoutPrices(BrochureType::beer, true); },
            [](const Sent& sent) { return sent.menu.withoutPriceBeer == true; }},
        {"«sin precios» of a kind that requires prices", BrochureType::chalkboard,
            [](Draft& draft) {
                // The rule of the kind wins over the choice made on the next line: prices stay in
                // the document although the user asked for none.
                parametersOf(BrochureType::chalkboard).requiredPriceBeer = true;
                draft.chooseWithoutPrices(BrochureType::chalkboard, true);
            },
            [](const Sent& sent) { return sent.menu.withoutPriceBeer == false; }},
        {"«sin precios» is each kind's own", BrochureType::beverage,
            [](Draft& draft) { draft.chooseWithoutPrices(BrochureType::beer, true); },
            [](const Sent& sent) { return sent.menu.withoutPriceBeer == false; }},
        {"the online style with the online menu", BrochureType::beer, [](Draft&) {},
            [&](const Sent& sent) { return sent.includeDigitalBrochure && sent.menu.styleDigital == some(20); }},
        {"no online style without the online menu", BrochureType::beer,
            [](Draft& draft) { draft.includeDigitalBrochure = draft.includeDigitalBrochureTmp = false; },
            [](const Sent& sent) { return !sent.includeDigitalBrochure && !sent.menu.styleDigital; }},
        {"no online menu where the kind has none", BrochureType::beer,
            [](Draft&) { parametersOf(BrochureType::beer).allowSelectDigitalBrochure = false; },
            [](const Sent& sent) {
                // Without an online menu the printing of its QR goes too, while the printed menu
                // is left as it was.
                return !sent.includeDigitalBrochure && !sent.printDigitalBrochure && sent.includePaperBrochure
                    && !sent.menu.styleDigital;
            }},
        {"the online style is each kind's own", BrochureType::beverage, [](Draft&) {},
            [](const Sent& sent) { return sent.includeDigitalBrochure && !sent.menu.styleDigital; }},
        {"the printed QR material", BrochureType::beer,
            [](Draft& draft) { draft.chooseQrMaterial(BrochureType::beer, Draft::QrMaterial {40, 5, 1, 0, 0}); },
            [&](const Sent& sent) { return sent.menu.brandQrId == some(40) && sent.menu.brandQrTableQuantity == some(5); }},
        {"no printed QR material with its printing off", BrochureType::beer,
            [](Draft& draft) {
                // The material is chosen first and its printing switched off afterwards, so the
                // empty fields come from the switch and not from a missing choice.
                draft.chooseQrMaterial(BrochureType::beer, Draft::QrMaterial {40, 5, 1, 0, 0});
                draft.printDigitalBrochure = draft.printDigitalBrochureTmp = false;
            },
            [](const Sent& sent) {
                // All four fields have to be empty, not zero: a zero quantity is what a kind
                // without stands sends while its QR is still printed.
                return !sent.menu.brandQrId && !sent.menu.brandQrTableQuantity && !sent.menu.brandQrCircleQuantity
                    && !sent.menu.brandQrTacoQuantity;
            }},
        {"wooden stands where the kind has them", BrochureType::beer,
            [](Draft& draft) {
                // The same 8 stands are asked for here and in the next case; only this rule
                // differs, and it decides between sending 8 and sending 0.
                parametersOf(BrochureType::beer).withTaco = true;
                draft.chooseQrMaterial(BrochureType::beer, Draft::QrMaterial {40, 0, 0, 8, 1});
            },
            [&](const Sent& sent) { return sent.menu.brandQrTacoQuantity == some(8); }},
        {"no wooden stands where the kind has none", BrochureType::beer,
            [](Draft& draft) { draft.chooseQrMaterial(BrochureType::beer, Draft::QrMaterial {40, 0, 0, 8, 1}); },
            [&](const Sent& sent) { return sent.menu.brandQrTacoQuantity == some(0); }},
        {"the QR material is each kind's own: another's is not read", BrochureType::beverage,
            [](Draft& draft) { draft.chooseQrMaterial(BrochureType::beer, Draft::QrMaterial {40, 5, 1, 0, 0}); },
            [](const Sent& sent) { return !sent.menu.brandQrTableQuantity && !sent.menu.brandQrCircleQuantity; }},
        {"QR material not chosen is what the section shows first: its first brand, each vinyl's first number",
            BrochureType::beverage,
            [](Draft&) {
                // Nothing is chosen, so the document has to take the head of each list: 5 from {5,
                // 10} for tables and 1 from {1, 2} for doors, which is sent as the circle
                // quantity. The stands are sent as 0 even though their list starts at 4.
                auto& limits = AppSingleton::shared().applicationInformation->validations;
                limits.lstMenuQrTableQuantity = {5, 10};
                limits.lstMenuQrDoorQuantity = {1, 2};
                limits.lstMenuQrTacoQuantity = {4, 8};
            },
            [&](const Sent& sent) {
                return sent.menu.brandQrId == some(40) && sent.menu.brandQrTableQuantity == some(5)
                    && sent.menu.brandQrCircleQuantity == some(1) && sent.menu.brandQrTacoQuantity == some(0);
            }},
        {"a second language", BrochureType::beer,
            [](Draft& draft) {
                // The second language needs this rule as well as the choice; wineA4 below makes
                // the same choice without it and sends the first language alone.
                parametersOf(BrochureType::beer).multiLanguage = true;
                draft.setSelectedLanguages(BrochureType::beer, 1, 2);
            },
            [&](const Sent& sent) { return sent.menu.language2Id == some(2); }},
        {"no second language equal to the first", BrochureType::beer,
            [](Draft& draft) {
                // The rule is on, so it is only the repetition of language 1 that leaves the
                // second one out.
                parametersOf(BrochureType::beer).multiLanguage = true;
                draft.setSelectedLanguages(BrochureType::beer, 1, 1);
            },
            [](const Sent& sent) { return sent.menu.language1Id == 1 && !sent.menu.language2Id; }},
        {"no second language where the kind has none", BrochureType::wineA4,
            [](Draft& draft) { draft.setSelectedLanguages(BrochureType::wineA4, 1, 2); },
            [](const Sent& sent) { return sent.menu.language1Id == 1 && !sent.menu.language2Id; }},
        {"the languages are each kind's own", BrochureType::beverage,
            [](Draft& draft) {
                // Beverage could show a second language, but the pair 2, 1 is chosen for beer.
                // Beverage keeps the 1 and no second language that makeMenus gave it.
                parametersOf(BrochureType::beverage).multiLanguage = true;
                draft.setSelectedLanguages(BrochureType::beer, 2, 1);
            },
            [](const Sent& sent) { return sent.menu.language1Id == 1 && !sent.menu.language2Id; }},
        {"the printed style and counts of a printed menu", BrochureType::beer, [](Draft&) {},
            [&](const Sent& sent) { return sent.menu.style == some(22) && sent.orderLines.front().quantity == 100; }},
        {"no printed style nor copies of a menu whose printed menu is off", BrochureType::beer,
            [](Draft& draft) {
                // The style and the logos are chosen after the switch goes off, which must not
                // bring them back into the document.
                draft.includePaperBrochure = draft.includePaperBrochureTmp = false;
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, 20);
                draft.setSelectedLogos(BrochureType::beer, 4, 9, 11, 1, 2, 3);
            },
            [](const Sent& sent) {
                // The order line itself remains, with quantity 0 in place of the 100 chosen, so
                // reading the front line is valid for an unprinted menu too.
                return !sent.includePaperBrochure && !sent.menu.style && !sent.menu.selectedLogoIdentifiersList
                    && sent.orderLines.front().quantity == 0;
            }},
        {"a printed style without copies where the kind shows it unprinted", BrochureType::beer,
            [](Draft& draft) {
                // With this rule the style 22 is sent even though nothing is printed. The count is
                // still 0, so the style and the copies have to be decided separately.
                parametersOf(BrochureType::beer).allowDigitalPdf = true;
                draft.includePaperBrochure = draft.includePaperBrochureTmp = false;
            },
            [&](const Sent& sent) { return sent.menu.style == some(22) && sent.orderLines.front().quantity == 0; }},
        {"printed where the kind must print", BrochureType::chalkboard,
            [](Draft& draft) {
                // False here means that the user cannot do without the printed menu: the switch
                // turned off on the next line is overruled and the 100 copies are sent.
                parametersOf(BrochureType::chalkboard).allowNotSelectPaperBrouchure = false;
                draft.includePaperBrochure = draft.includePaperBrochureTmp = false;
            },
            [](const Sent& sent) { return sent.includePaperBrochure && sent.orderLines.front().quantity == 100; }},
        {"no printed menu, style nor copies of a kind that takes no minimum, whatever its switch", BrochureType::beer,
            [](Draft&) { parametersOf(BrochureType::beer).minimumOrderQuantity = 0; },
            [](const Sent& sent) {
                // The two halves of the pair part here. The first says what this kind sends,
                // false, and the one ending in Tmp keeps what the user chose, true. Writing the
                // narrowed value into both would lose the user's switch.
                return !sent.includePaperBrochure && sent.includePaperBrochureTmp && sent.includeDigitalBrochure
                    && !sent.menu.style && sent.orderLines.front().quantity == 0;
            }},
        {"no chalkboard format of a chalkboard that takes no minimum", BrochureType::chalkboard,
            [](Draft& draft) {
                // A format is chosen all the same, so the empty orientation shows that the rule of
                // the kind removes it.
                parametersOf(BrochureType::chalkboard).minimumOrderQuantity = 0;
                draft.setSelectedBlackboardFormat(50);
            },
            [](const Sent& sent) { return !sent.menu.orientation; }},
        {"the printed style is each kind's own", BrochureType::chalkboard, [](Draft&) {},
            [](const Sent& sent) { return !sent.menu.style; }},
        {"the second price of a kind that has one", BrochureType::beer,
            [](Draft& draft) { draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace); },
            [](const Sent& sent) {
                // The first two entries are the order lines and the last two the prices of the
                // single beer, so the second price has to reach both places.
                return priceTypes(sent) == std::vector<PriceType> {PriceType::main, PriceType::terrace, PriceType::main, PriceType::terrace};
            }},
        {"no second price where the kind has none", BrochureType::chalkboard,
            [](Draft& draft) { draft.setSelectedSecondPriceType(BrochureType::chalkboard, PriceType::terrace); },
            [](const Sent& sent) { return priceTypes(sent) == std::vector<PriceType> {PriceType::main, PriceType::main}; }},
        {"the second price is each kind's own", BrochureType::beverage,
            [](Draft& draft) { draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace); },
            [](const Sent& sent) { return priceTypes(sent) == std::vector<PriceType> {PriceType::main, PriceType::main}; }},
        {"the texts of the styles the menu shows", BrochureType::beer,
            [](Draft& draft) {
                // The second value of each text is the style it belongs to. Beer shows 22 printed
                // and 20 online, so the text of 21 is left out and the other two keep their order.
                for (const auto& value : std::vector<Menu::MenuStyleAttribute> {
                    {7, 22, "Terraza", std::nullopt}, {8, 20, "Hola", std::nullopt}, {9, 21, "Otro", std::nullopt}})
                    draft.setStyleAttribute(BrochureType::beer, value);
            },
            [](const Sent& sent) { return attributeStyles(sent) == std::vector<std::int64_t> {22, 20}; }},
        {"no texts of another kind's printed style", BrochureType::beverage,
            [](Draft& draft) {
                // The text for style 22 is given to both kinds, so its absence from the beverage
                // menu is not for want of a value: beverage prints 21, and a text goes only with a
                // style that the menu shows.
                for (const auto& value : std::vector<Menu::MenuStyleAttribute> {{7, 22, "Terraza", std::nullopt}})
                    draft.setStyleAttribute(BrochureType::beer, value);
                for (const auto& value : std::vector<Menu::MenuStyleAttribute> {
                    {7, 22, "Terraza", std::nullopt}, {8, 21, "Vermut", std::nullopt}})
                    draft.setStyleAttribute(BrochureType::beverage, value);
            },
            [](const Sent& sent) { return attributeStyles(sent) == std::vector<std::int64_t> {21}; }},
        {"no texts of the online style without the online menu", BrochureType::beer,
            [](Draft& draft) {
                // With the online menu off, style 20 is no longer shown and its text was the only
                // one. The whole list is then missing from the document, not present and empty.
                draft.includeDigitalBrochure = draft.includeDigitalBrochureTmp = false;
                for (const auto& value : std::vector<Menu::MenuStyleAttribute> {{8, 20, "Hola", std::nullopt}})
                    draft.setStyleAttribute(BrochureType::beer, value);
            },
            [](const Sent& sent) { return !sent.menu.menuStyleAttributes; }},
        {"the order sheet and layouts are each kind's own, the first listed until chosen", BrochureType::beverage,
            [](Draft& draft) {
                // Both kinds are given the same rules, so that what beverage lacks can only come
                // from choices made for beer.
                for (const BrochureType kind : {BrochureType::beer, BrochureType::beverage}) {
                    parametersOf(kind).allowOrderSheet = parametersOf(kind).withMenuFormat = true;
                    parametersOf(kind).withMenuFormatWine = true;
                }
                draft.chooseOrderSheet(BrochureType::beer, 30);
                draft.chooseLayout(BrochureType::beer, 2);
                draft.chooseWineLayout(BrochureType::beer, 3);
            },
            [&](const Sent& sent) {
                // Beverage has no order sheet because none was chosen for it, and its layout is 1
                // while beer's is 2.
                return !sent.menu.orderSheetIdentifier && sent.menu.formatVisualizeId == some(1)
                    && sent.menu.wineFormatVisualizeId == some(3);
            }},
    };
    // A failed ASSERT in the body leaves the whole test, so the cases after it are not run; a
    // failed EXPECT lets them go on.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Cases write their rules into the shared catalogue, so each starts from a new one. It has
        // to come before makeMenus, which reads the kinds from it, and before `choose`, which
        // changes it.
        AppSingleton::shared().applicationInformation = draft_fixture::catalogue();
        Draft draft;
        makeMenus(draft);
        each.choose(draft);
        const std::optional<Sent> sent = draft.makeOrder(RequestType::sendToPrint, false, each.kind);
        ASSERT_TRUE(sent);
        EXPECT_TRUE(each.holds(*sent));
        // The send is narrowed once and for all: what the record compares is what went.
        Sent again = *sent;
        // Narrowing an order that is already narrowed must change nothing. If a second pass
        // dropped one more field, the same menu would get two digests and would no longer be
        // recognised as sent.
        narrowToItsKind(again, nullptr, NarrowedFor::sending);
        EXPECT_EQ(again, *sent);
        EXPECT_EQ(orderDigestOf(again), orderDigestOf(*sent));
    }
}

// What a kind's screens do not show never decides whether two menus are one order, though the
// Parts send some of it; what they show does.
TEST_F(DraftTest, TwoMenusAreOneOrderWhenTheirKindShowsTheSame)
{
    // One field means that freeText1 is shown and freeText2 is not; the two free text cases below
    // rest on this limit.
    parametersOf(BrochureType::beer).freeTextNumberOfFields = 1;
    parametersOf(BrochureType::beer).multiPrices = true;
    // Beer and chalkboard are both set to «sin precios» further down. Because of this rule the
    // same price of 9.5 counts for the chalkboard and not for beer.
    parametersOf(BrochureType::chalkboard).requiredPriceBeer = true;
    parametersOf(BrochureType::wineA4).isHighlightable = true;
    // Every call builds a new draft from the same steps, so two orders of one kind can differ only
    // by what `choose` does at the end.
    const auto sentAs = [](BrochureType kind, const std::function<void(Draft&)>& choose) {
        Draft draft;
        makeMenus(draft);
        draft.setBeverageSelected(true, 1, 101, false);
        draft.setBeveragePrice(PriceType::main, 101, 1.5);
        draft.chooseWithoutPrices(BrochureType::beer, true);
        draft.chooseWithoutPrices(BrochureType::chalkboard, true);
        choose(draft);
        return *draft.makeOrder(RequestType::sendToPrint, false, kind);
    };
    const auto unchanged = [](Draft&) {};
    const struct {
        const char* name;
        BrochureType kind;
        std::function<void(Draft&)> change;
        // True when the change must leave the digest as it was, false when it must alter it. Rows
        // of both sorts are needed: a digest that ignored everything would pass the first sort
        // alone.
        bool oneOrder;
    } cases[] = {
        {"a beer price of a menu «sin precios»", BrochureType::beer,
            [](Draft& draft) { draft.setPrice(PriceType::main, 12, 3, 9.5); }, true},
        {"a beer price of a kind that requires prices", BrochureType::chalkboard,
            [](Draft& draft) { draft.setPrice(PriceType::main, 12, 3, 9.5); }, false},
        {"another drink of a kind that sends none", BrochureType::beer,
            [](Draft& draft) { draft.setBeverageSelected(true, 2, 201, false); }, true},
        {"another drink of a kind that sends them", BrochureType::beverage,
            [](Draft& draft) { draft.setBeverageSelected(true, 2, 201, false); }, false},
        {"a free text the kind does not show", BrochureType::beer,
            [](Draft& draft) { draft.customerInformation->freeText2 = "Tres"; }, true},
        {"a free text the kind shows", BrochureType::beer,
            [](Draft& draft) { draft.customerInformation->freeText1 = "Tres"; }, false},
        {"social media the kind does not show", BrochureType::beer,
            [](Draft& draft) { draft.customerInformation->facebook = "otro"; }, true},
        {"a second count the kind does not show", BrochureType::beer,
            [](Draft& draft) {
                // The terrace price is set in the starting menu as well, and the first count is
                // again 100, which leaves the second count, 70 against 60, as the difference under
                // test.
                draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
                draft.chooseCount(BrochureType::beer, 100);
                draft.chooseSecondCount(BrochureType::beer, 70);
            },
            true},
        {"a price of another family's brand", BrochureType::wineA4,
            [](Draft& draft) { draft.setPrice(PriceType::main, 12, 3, 9.5); }, true},
        {"another family's featured format", BrochureType::wineA4,
            [](Draft& draft) { static_cast<void>(draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {3, 12})); }, true},
        {"a brand of the kind's own family", BrochureType::wineA4,
            [](Draft& draft) { draft.setFormatSelected(true, 15, 7); }, false},
        {"the number of printed menus", BrochureType::beer,
            [](Draft& draft) { draft.chooseCount(BrochureType::beer, 120); draft.chooseSecondCount(BrochureType::beer, 60); },
            false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // This case is picked by its name, so the text here and in the table have to change
        // together. Otherwise the first menu would lack the terrace price and the case would
        // compare two differences at once.
        const std::function<void(Draft&)> before = std::string(each.name) == "a second count the kind does not show"
            ? std::function<void(Draft&)>([](Draft& draft) { draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace); })
            : std::function<void(Draft&)>(unchanged);
        const SaveBrochuresOrder first = sentAs(each.kind, before);
        const SaveBrochuresOrder second = sentAs(each.kind, each.change);
        // Compares two truths, so a row fails both when equal menus get different digests and when
        // different menus get the same one.
        EXPECT_EQ(orderDigestOf(first) == orderDigestOf(second), each.oneOrder);
    }

    // A document that carries no rules of its kind is read by its own switches: its «sin precios»
    // as written.
    SaveBrochuresOrder first = sentAs(BrochureType::chalkboard, unchanged);
    // The two menus differ in one beer price: the second has 9.5 for format 12 of brand 3.
    SaveBrochuresOrder second = sentAs(BrochureType::chalkboard, [](Draft& draft) { draft.setPrice(PriceType::main, 12, 3, 9.5); });
    // Both orders are edited in place and alike, so the price stays their only difference.
    for (SaveBrochuresOrder* written : {&first, &second}) {
        written->menu.withoutPriceBeer = true;
        written->kindNote.reset();
    }
    EXPECT_EQ(orderDigestOf(first), orderDigestOf(second));
    // Carrying them, «sin precios» of a kind that requires prices is none.
    for (SaveBrochuresOrder* written : {&first, &second})
        written->kindNote = SaveBrochuresOrder::KindNote {*brochure_draft_detail::catalogueType(BrochureType::chalkboard), {}, std::nullopt};
    // Both orders still have «sin precios» on from the loop above. Only the rules put back have
    // changed, and they make the price count again.
    EXPECT_NE(orderDigestOf(first), orderDigestOf(second));
}

// The validation judges what the kind sends: a kind that requires prices judges them, whatever the
// user chose for a kind that does not.
TEST_F(DraftTest, AKindThatRequiresPricesJudgesThem)
{
    parametersOf(BrochureType::chalkboard).requiredPriceBeer = true;
    Draft draft;
    makeMenus(draft);
    // The same draft is judged as two kinds, so the choices that only the chalkboard uses are made
    // here too.
    draft.setSelectedBlackboardFormat(50);
    draft.setFormatSelected(true, 9, 5);
    // 0.5 is under the minimum of 1.0 that the expected message names.
    draft.setPrice(PriceType::main, 12, 3, 0.5);
    // The message is compared whole, so a change in its wording or in how the minimum is written
    // has to be made here as well.
    const std::string belowMinimum = "El formato 33cl para la marca Lager tiene un precio inferior al mínimo (1.0) en el tipo de precio Principal";
    for (const BrochureType kind : {BrochureType::beer, BrochureType::chalkboard})
        draft.chooseWithoutPrices(kind, true);
    // Looks for this one message and ignores other problems, so the menu need not be complete for
    // the test to hold.
    const auto judged = [&](BrochureType kind) {
        const auto problems = draft.problemsAs(kind);
        return std::find(problems.begin(), problems.end(), belowMinimum) != problems.end();
    };
    EXPECT_FALSE(judged(BrochureType::beer));
    EXPECT_TRUE(judged(BrochureType::chalkboard));
}

// A menu kept under a name and opened again is the menu its kind sent: «sin precios» and the
// user's switches come back, whatever its kind showed of them.
TEST_F(DraftTest, AKeptMenuOpenedAgainIsTheMenuItsKindSent)
{
    // The chalkboard is kept without an online menu although the user has it on, which makes what
    // was sent differ from the user's switch.
    parametersOf(BrochureType::chalkboard).allowSelectDigitalBrochure = false;
    Draft draft;
    makeMenus(draft);
    draft.includePaperBrochure = draft.includePaperBrochureTmp = false;
    draft.chooseWithoutPrices(BrochureType::beer, true);
    for (const BrochureType kind : {BrochureType::beer, BrochureType::chalkboard}) {
        SCOPED_TRACE(rawValue(kind));
        const SaveBrochuresOrder kept = *draft.makeOrder(RequestType::saveCloud, false, kind);
        Draft reopened;
        reopened.load(kept);
        // The whole document has to come out the same, so a field that is written but not read
        // back, or the reverse, fails here.
        EXPECT_EQ(*reopened.makeOrder(RequestType::saveCloud, false, kind), kept);
        // Only beer was set to «sin precios», so the chalkboard has to come back with its prices.
        EXPECT_EQ(reopened.choicesOf(kind).withoutPrices, kind == BrochureType::beer);
        // For the chalkboard the document cannot decide this: its kind shows no online menu, so
        // loading leaves the draft's own switch on.
        EXPECT_TRUE(reopened.includeDigitalBrochure) << "the user's online menu";
        EXPECT_FALSE(reopened.includePaperBrochure) << "the user's printed menu";
    }
}
