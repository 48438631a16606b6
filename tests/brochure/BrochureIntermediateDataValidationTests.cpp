/*
 * Checks the problem list that problemsAs gives for a menu draft, comparing whole lists, so a
 * missing, extra or reordered message fails. A draft is first made valid by makeComplete, then
 * spoiled in a chosen way, then judged as one kind of menu. Part of what is judged lies outside
 * the draft, in the shared catalogue, login result and per-kind parameters, and many cases edit
 * these. The looping tests therefore run SetUp again before each case, then makeComplete, then the
 * change. Separate tests cover chalkboards, second prices and other drinks.
 */
#include "DraftFixture.h"

#include <functional>

using draft_fixture::DraftTest;
using draft_fixture::parametersOf;
using Draft = BrochureIntermediateData;

namespace {

// A printed and online menu of `kind` that passes every check; the kind offers both switches.
// Without its styles chosen, it shows the kind's first ones.
void makeComplete(Draft& draft, BrochureType kind = BrochureType::beer, bool stylesChosen = true)
{
    // These switches belong to the kind's shared parameters, not to the draft. A case that needs
    // another value must set it after makeComplete, or it is overwritten here.
    parametersOf(kind).allowSelectDigitalBrochure = true;
    parametersOf(kind).allowNotSelectPaperBrouchure = true;
    // The digital flag is not touched here. Cases that want a digital-only menu just turn paper
    // off and rely on a new Draft having digital on.
    draft.includePaperBrochure = true;
    draft.setSelectedLanguages(kind, 1, std::nullopt);
    // 100 lies inside the 50 to 500 range quoted by the messages of the count cases below.
    draft.chooseCount(kind, 100);
    draft.chooseSecondCount(kind, std::nullopt);
    Customer customer;
    customer.name = "Bar Sol";
    customer.email = "sol@bar.es";
    customer.telephone = "600000000";
    customer.contact = "Ana";
    draft.customerInformation = customer;
    // The format comes first and the brand second: this is format 12 (33cl) of brand 3 (Lager).
    // brandPrices and FeaturedFormat take them the other way round, brand then format, so the same
    // pair is reached there as brandPrices[3][12].
    draft.setFormatSelected(true, 12, 3);
    if (stylesChosen) {
        // With false, nothing is cleared: styles already chosen in the draft stay. A case that
        // wants no chosen style has to start from a new Draft.
        draft.chooseStyle(kind, StyleSide::printed, 22);
        draft.chooseStyle(kind, StyleSide::online, 22);
    }
}

// A style no catalogue lists: chosen, it shows none.
constexpr std::int64_t unlistedStyle = 999;

// One row of the table: `change` is applied to an already complete draft, and `expected` is the
// exact list in order, empty when the menu must still pass. `name` only labels a failure.
struct Case {
    const char* name;
    std::function<void(Draft&)> change;
    std::vector<std::string> expected;
};

// The table is built once, on the first call. Its lambdas capture nothing and look up the shared
// state when they run, so they act on what the latest SetUp prepared.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        {"complete", [](Draft&) {}, {}},
        {"no output format",
            [](Draft& draft) {
                draft.includePaperBrochure = false;
                draft.includeDigitalBrochure = false;
            },
            {"Ha de seleccionar un formato de generación de la Carta (Impresa, Vídeo, Online)"}},
        {"digital only skips counts and printed style",
            [](Draft& draft) {
                // Both changes below would be reported on a printed menu, one as a missing count
                // and one as a missing style. The empty list therefore shows that neither check
                // ran.
                draft.includePaperBrochure = false;
                draft.chooseCount(BrochureType::beer, std::nullopt);
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, unlistedStyle);
            },
            {}},
        {"a kind without the online menu is printed whatever the switches say",
            [](Draft& draft) {
                // With the kind's online switch off, both user flags lose their effect. The
                // missing count is reported although paper is off, and the unlisted online style
                // is not reported although digital is on.
                parametersOf(BrochureType::beer).allowSelectDigitalBrochure = false;
                draft.includePaperBrochure = false;
                draft.includeDigitalBrochure = true;
                draft.chooseStyle(BrochureType::beer, StyleSide::online, unlistedStyle);
                draft.chooseCount(BrochureType::beer, std::nullopt);
            },
            {"No se ha introducido un número de cartas."}},
        {"a kind that must print is printed though the user left it out: its first style, which needs logos",
            [](Draft& draft) {
                // The draft handed in already has printed style 22 chosen. Starting over leaves
                // the printed side without a choice, so the kind's first style is used.
                draft = Draft();
                makeComplete(draft, BrochureType::beer, false);
                draft.chooseStyle(BrochureType::beer, StyleSide::online, 22);
                // Has to follow makeComplete, which sets this same switch to true.
                parametersOf(BrochureType::beer).allowNotSelectPaperBrouchure = false;
                draft.includePaperBrochure = false;
            },
            {"El estilo seleccionado requiere de logotipos."}},
        {"digital only with digital PDF checks the printed style",
            [](Draft& draft) {
                draft = Draft();
                makeComplete(draft, BrochureType::beer, false);
                draft.chooseStyle(BrochureType::beer, StyleSide::online, 22);
                draft.includePaperBrochure = false;
                // This flag alone brings the printed style back into the checks while paper stays
                // off. Without it, the digital-only case above passes even with an unlisted
                // printed style.
                parametersOf(BrochureType::beer).allowDigitalPdf = true;
            },
            {"El estilo seleccionado requiere de logotipos."}},
        {"no style chosen where the kind offers none",
            [](Draft& draft) {
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, unlistedStyle);
                std::erase_if(AppSingleton::shared().applicationInformation->brochures->styles,
                    [](const Brochures::Style& style) { return style.typeId == rawValue(BrochureType::beer); });
            },
            // The online style chosen in the test menu is one of them.
            {"No hay ningún estilo seleccionado.", "No hay ningún estilo online seleccionado."}},
        {"counts without languages",
            [](Draft&) { AppSingleton::shared().applicationInformation->brochures->languages.clear(); },
            {"Faltan por seleccionar los idiomas", "No se ha introducido un número de cartas."}},
        {"main count too low, secondary not looked at without multiple prices",
            [](Draft& draft) {
                // Both counts are under 50, but only the main one is reported because multiPrices
                // is not set. The next case sets it and gets a message for each count, main first.
                draft.chooseCount(BrochureType::beer, 30);
                draft.chooseSecondCount(BrochureType::beer, 1);
            },
            {"El número de cartas principal es inferior al mínimo permitido (50)."}},
        {"both counts out of bounds",
            [](Draft& draft) {
                draft.chooseCount(BrochureType::beer, 600);
                draft.chooseSecondCount(BrochureType::beer, 10);
                parametersOf(BrochureType::beer).multiPrices = true;
            },
            {"El número de cartas principal es superior al máximo permitido (500).",
                "El número de cartas secundario es inferior al mínimo permitido (50)."}},
        {"no customer while the code is required",
            [](Draft& draft) {
                // An absent customer is reported like one with every required field empty. The
                // code message comes from the flag below: the customer built by makeComplete has
                // no code either, and passes without it.
                draft.customerInformation.reset();
                AppSingleton::shared().loginResult->customerCodeRequired = true;
            },
            {"El código Norvato debe informarse.", "El nombre del establecimiento es obligatorio.",
                "El email es obligatorio.", "El teléfono es obligatorio.", "El nombre de contacto es obligatorio."}},
        {"text lengths count user-perceived characters",
            [](Draft& draft) {
                // "canción" has 7 characters and breaks the limit of 5. "ñañá!" has 5 characters
                // but more than 5 bytes in UTF-8, so counting bytes would give it a longer length
                // than the user sees.
                draft.customerInformation->freeText1 = "canción";
                draft.customerInformation->freeText2 = "ñañá!";
                draft.customerInformation->localPhone = "9";
                draft.customerInformation->pold = "";
                // An email that is present but empty gives the same message as a missing customer.
                draft.customerInformation->email = "";
            },
            {"El texto libre 1 tiene una longitud mayor a la permitida (5).", "El email es obligatorio."}},
        {"a featured brand counts twice",
            [](Draft& draft) {
                // Brands 3 (from makeComplete) and 5 make two, and featuring brand 5 adds one
                // more: 3 is over the maximum of 2. In the next case the kind is not
                // highlightable, so the count stays at 2 and passes.
                draft.setFormatSelected(true, 9, 5);
                draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {5, 9});
                parametersOf(BrochureType::beer).maxBrandSelection = 2;
            },
            {"El número de marcas seleccionadas es superior a 2."}},
        {"featured brands do not count when the kind has none",
            [](Draft& draft) {
                draft.setFormatSelected(true, 9, 5);
                draft.chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {5, 9});
                parametersOf(BrochureType::beer).maxBrandSelection = 2;
                parametersOf(BrochureType::beer).isHighlightable = false;
            },
            {}},
        {"too few brands",
            [](Draft&) { parametersOf(BrochureType::beer).minBrandSelection = 2; },
            {"El número de marcas seleccionadas es inferior a 2."}},
        {"format counts over every brand, below-minimum texts first",
            [](Draft& draft) {
                // Lager now has two formats, 12 and 10, while brands 5 and 7 have one each. Format
                // 10 is selected without a price being set, which is why the 50cl price message
                // closes the list.
                draft.setFormatSelected(true, 10, 3);
                draft.setFormatSelected(true, 9, 5);
                draft.setFormatSelected(true, 15, 7);
                // A minimum above the maximum makes every brand break one bound: one format is
                // under 2, and Lager's two are over 1. Both kinds of message then appear in one
                // list and their order can be checked.
                parametersOf(BrochureType::beer).minFormatSelected = 2;
                parametersOf(BrochureType::beer).maxFormatSelected = 1;
            },
            {"El número de formatos seleccionado para la marca Tostada es inferior al mínimo (2).",
                "El número de formatos seleccionado para la marca Blanco es inferior al mínimo (2).",
                "El número de formatos seleccionados para la marca Lager es superior al máximo (1).",
                "El formato 50cl para la marca Lager tiene un precio inferior al mínimo (2.0) en el tipo de precio "
                "Principal"}},
        {"a printed style of another kind is refused, not replaced; no online style offered",
            [](Draft& draft) {
                // Style 21 is in the catalogue but under another kind, so it is reported as
                // invalid. An unlisted identifier, as on the online side here, counts as no style
                // at all.
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, 21);
                draft.chooseStyle(BrochureType::beer, StyleSide::online, unlistedStyle);
            },
            {"El estilo seleccionado no es válido para el tipo de carta que estás generando.",
                "No hay ningún estilo online seleccionado."}},
        {"a printed style of another kind where the kind offers none",
            [](Draft& draft) {
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, 21);
                // Style 21 survives this removal because its typeId is not beer, so the printed
                // message stays the same as above. Online style 22 is a beer style and goes, which
                // gives the second message.
                std::erase_if(AppSingleton::shared().applicationInformation->brochures->styles,
                    [](const Brochures::Style& style) { return style.typeId == rawValue(BrochureType::beer); });
            },
            {"El estilo seleccionado no es válido para el tipo de carta que estás generando.",
                "No hay ningún estilo online seleccionado."}},
        {"style that needs logos",
            [](Draft& draft) { draft.chooseStyle(BrochureType::beer, StyleSide::printed, 20); },
            {"El estilo seleccionado requiere de logotipos."}},
        {"another kind's style is not the kind's: it shows its own first",
            [](Draft& draft) {
                draft = Draft();
                makeComplete(draft, BrochureType::beer, false);
                draft.chooseStyle(BrochureType::beer, StyleSide::online, 22);
                // Choices are kept per kind: 22 would suit beer, but it is stored for beverage.
                // Beer has no printed choice of its own and falls back to its first style, which
                // needs logos.
                draft.chooseStyle(BrochureType::beverage, StyleSide::printed, 22);
            },
            {"El estilo seleccionado requiere de logotipos."}},
        {"logos must differ",
            [](Draft& draft) {
                draft.chooseStyle(BrochureType::beer, StyleSide::printed, 20);
                // Logo 4 appears twice among the first three values. Since logos are now set, the
                // message about style 20 needing them gives way to the one about different
                // references.
                draft.setSelectedLogos(BrochureType::beer, 4, 9, 4, 1, 2, 3);
            },
            {"Los logotipos que aparecen en el diseño de la portada deben mostrar tres referencias diferentes. "
             "(Ver pantalla de “Estilo”)."}},
        {"prices below the minimum, named by price type",
            [](Draft& draft) {
                draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
                draft.setPrice(PriceType::main, 12, 3, 1.0);
                draft.setPrice(PriceType::terrace, 12, 3, 0.5);
                draft.brandPrices[3][12][PriceType::night] = 0.25;
            },
            {"El formato 33cl para la marca Lager tiene un precio inferior al mínimo (1.0) en el tipo de precio "
             "Terraza",
                "El formato 33cl para la marca Lager tiene un precio inferior al mínimo (1.0) en el tipo de precio "
                "Principal"}},
        {"no price checks without beer prices",
            [](Draft& draft) {
                // 0.5 is under the 1.0 minimum for this format, so it would be reported if the
                // menu showed prices.
                draft.setPrice(PriceType::main, 12, 3, 0.5);
                draft.chooseWithoutPrices(BrochureType::beer, true);
            },
            {}},
        {"a brand the catalogue lost ends validation",
            [](Draft& draft) {
                // Writing to the map directly creates an entry for brand 2, which the catalogue
                // does not have. The brand is looked up even when the menu is without prices. The
                // next case does the same with an unknown format, 11, of brand 3.
                draft.brandPrices[2][1][PriceType::main] = 5;
                draft.chooseWithoutPrices(BrochureType::beer, true);
            },
            {"No se ha conseguido validar una marca."}},
        {"a format the catalogue lost ends validation",
            [](Draft& draft) { draft.brandPrices[3][11][PriceType::main] = 5; },
            {"No se ha conseguido validar un formato de una marca."}},
        {"a kind the catalogue lacks",
            [](Draft&) {
                // Removes the kind from the shared catalogue, so the only message is that the kind
                // itself could not be validated.
                std::erase_if(AppSingleton::shared().applicationInformation->brochures->types,
                    [](const Brochures::Type& type) { return type.id == BrochureType::beer; });
            },
            {"No se ha conseguido validar el tipo de carta."}},
    };
    return table;
}

}

TEST_F(DraftTest, ValidateListsEveryProblemInOrder)
{
    for (const auto& [name, change, expected] : cases()) {
        // Needed in each round: earlier cases may have erased styles, languages or types from the
        // shared catalogue, and later ones expect them back.
        SetUp();
        Draft draft;
        makeComplete(draft);
        change(draft);
        EXPECT_EQ(draft.problemsAs(BrochureType::beer), expected) << name;
        // Asking again must give the same list, so a call may neither pile up messages from the
        // last one nor alter the draft in a way that changes the result.
        EXPECT_EQ(draft.problemsAs(BrochureType::beer), expected) << name << " (second call)";
    }
}

TEST_F(DraftTest, ValidateChalkboardBrandCountsAndFormat)
{
    struct ChalkboardCase {
        // Empty means that no format is chosen, which is a case of its own.
        std::optional<std::int64_t> format;
        bool featureOne;
        std::vector<std::string> expected;
    };
    // Each draft has two brands. Featuring one makes 3, which format 50 refuses as it takes 2 or
    // 4. Format 51 has no accepted counts to name, so its message ends in a bare full stop.
    // Without a format, the brand count is not reported.
    const std::vector<ChalkboardCase> chalkboards {
        {50, true, {"El número de marcas seleccionado debe ser 2 o 4."}},
        {50, false, {}},
        {51, false, {"El número de marcas seleccionado debe ser ."}},
        {std::nullopt, false,
            {"Se debe elegir un formato de pizarra.", "No se ha seleccionado ninguna orientación para pizarra."}},
    };
    for (const auto& [format, featureOne, expected] : chalkboards) {
        SetUp();
        Draft draft;
        makeComplete(draft, BrochureType::chalkboard);
        draft.includePaperBrochure = false;
        draft.setFormatSelected(true, 9, 5);
        if (featureOne)
            draft.chooseFeatured(BrochureType::chalkboard, BrochureIntermediateData::FeaturedFormat {5, 9});
        if (format)
            draft.setSelectedBlackboardFormat(*format);
        // 0 labels the case without a format. The two cases with format 50 share a label, so tell
        // them apart by the expected list.
        EXPECT_EQ(draft.problemsAs(BrochureType::chalkboard), expected) << format.value_or(0);
    }
}

// A second price below the format's minimum is judged only by a kind that sends second prices.
TEST_F(DraftTest, ASecondPriceIsJudgedOnlyByAKindThatSendsIt)
{
    Draft draft;
    makeComplete(draft);
    draft.setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
    draft.setPrice(PriceType::main, 12, 3, 1.0);
    draft.setPrice(PriceType::terrace, 12, 3, 1.0);
    // Both lists are taken while the terrace price equals the 1.0 minimum, which is allowed.
    // Comparing against them keeps any other problem of either kind out of the result, so only the
    // effect of the lower price is tested.
    const auto chalkboard = draft.problemsAs(BrochureType::chalkboard);
    const auto beer = draft.problemsAs(BrochureType::beer);

    draft.setPrice(PriceType::terrace, 12, 3, 0.5);
    EXPECT_EQ(draft.problemsAs(BrochureType::chalkboard), chalkboard);
    auto expected = beer;
    // The new message is expected after everything beer already reported.
    expected.push_back("El formato 33cl para la marca Lager tiene un precio inferior al mínimo (1.0) en el tipo de precio "
                       "Terraza");
    EXPECT_EQ(draft.problemsAs(BrochureType::beer), expected);
}

TEST_F(DraftTest, ValidateOtherDrinks)
{
    Draft draft;
    makeComplete(draft, BrochureType::beverage);
    // Replaces the printed style 22 set by makeComplete, which belongs to beer and would be
    // refused for this kind.
    draft.chooseStyle(BrochureType::beverage, StyleSide::printed, 21);
    // Choosing a second price type is what makes a missing secondary price a problem for each
    // drink below.
    draft.setSelectedSecondPriceType(BrochureType::beverage, PriceType::terrace);
    // Product 101 of category 1 is "Cola" in "Refrescos". No price is set for it, so it is
    // reported twice, for the main and the secondary price.
    draft.setBeverageSelected(true, 1, 101, false);
    // The empty name is reported for the category and also shows up as "" in the messages of the
    // drink inside it.
    auto category = draft.addCustomBeverage("", 0, true);
    draft.setBeverageSelected(true, category->identifier, 0, true);
    auto drink = draft.addCustomBeverage("", category->identifier, false);
    // Only the main price is given, so this drink lacks just the secondary one.
    draft.setBeveragePrice(PriceType::main, drink->identifier, 2.0);
    // Put straight into the set, past setBeverageSelected, to get a product that category 1 does
    // not have.
    draft.selectedBeverages[1].insert(555);
    EXPECT_EQ(draft.problemsAs(BrochureType::beverage), (std::vector<std::string> {
        "El nombre de una categoría personalizada se encuentra vacío.",
        "El nombre de un producto personalizado en la categoría \"\" se encuentra vacío.",
        "El precio secundario para el producto \"\" en la categoría \"\" se encuentra vacío.",
        "El precio principal para el producto \"Cola\" en la categoría \"Refrescos\" se encuentra vacío.",
        "El precio secundario para el producto \"Cola\" en la categoría \"Refrescos\" se encuentra vacío.",
        "Alguno de los productos de la categoría \"Refrescos\" no ha sido seleccionado correctamente.",
    }));

    // The first category that cannot be found ends the other-drinks checks.
    draft.selectedBeverages[-7];
    // Indexing the map was enough to add category -7 with no drinks in it. None of the six
    // messages above remain.
    EXPECT_EQ(draft.problemsAs(BrochureType::beverage),
        (std::vector<std::string> {"Alguna de las categorías de bebidas no ha sido seleccionada correctamente."}));

    // A beer menu does not look at other drinks at all.
    makeComplete(draft, BrochureType::beer);
    // makeComplete does not clear the drinks, so product 555 and category -7 are still selected
    // here and would be reported if they were checked.
    EXPECT_EQ(draft.problemsAs(BrochureType::beer), std::vector<std::string> {});
}
