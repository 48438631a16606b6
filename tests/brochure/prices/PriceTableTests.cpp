// The price table driven as a user does: its rows, the price fields with their tags, price entry
// and its refusals, the without-price option, the recommended-price document and the autosave.
#include "brochure/prices/PricesFixture.h"

#include "common/AppFormatter.h"
#include "platform/foundation/FileIO.h"
#include "ui/WebPreviewViewController.h"

using namespace prices_fixture;

namespace {

// Adds two readers to the fixture: the text of a price field in a given row, and whether the
// autosave file is on disk.
class PriceTableTest : public PricesTest {
protected:
    // A missing row or field yields a text no price can equal, so the comparison fails legibly
    // instead of crashing.
    std::string priceText(int row, const char* field = "retailPrimaryPriceTextField") const
    {
        ui::TableViewCell* cell = screen->priceTable->cellForRow({0, row});
        auto* text = cell ? dynamic_cast<ui::TextField*>(cell->viewWithIdentifier(field)) : nullptr;
        return text ? text->text() : "(sin campo)";
    }

    static bool autosaveExists()
    {
        return std::filesystem::exists(foundation::documentsDirectory() / std::string(temporalBrochureFileName));
    }
};

TEST_F(PriceTableTest, ListsTheSelectedFormatsOfTheMenuFamilyByBrandPosition)
{
    // The selection is deliberately out of order and mixes families, so the order shown must come
    // from the table: four beer formats remain of the five selected.
    select({{2002, 102}, {1002, 101}, {1001, 101}, {7001, 201}, {3001, 103}});
    auto& table = openAndAccept();
    // Álamo (9) first with its formats in catalogue order; the wine is of another family.
    ASSERT_EQ(table.productsPerBrandsSelected->size(), 4u);
    EXPECT_EQ(shownRows()[0], "Álamo Caña");
    EXPECT_EQ(shownRows()[1], "Álamo Tercio");
    // Nothing in the test asks for a save, yet the draft is already on disk.
    EXPECT_TRUE(autosaveExists());
    // A no-break space stands between amount and sign; an ordinary space would not match.
    EXPECT_EQ(priceText(0), "2,00\u00A0€");
}

TEST_F(PriceTableTest, WithoutSelectedFormatsTheTableShowsItsPlaceholder)
{
    // A format is selected, but a wine, so for the beer menu the table counts as empty.
    select({{7001, 201}});
    auto& table = openAndAccept();
    // The placeholder takes up a row itself, so a count of 1 does not mean one product.
    EXPECT_EQ(table.priceTable->numberOfRows(0), 1);
    EXPECT_TRUE(shows("No hay productos seleccionados para esta carta."));
}

// The expected tags fit 100 + row × columns + column. For row 1 that is 101 with one column, and
// 102 and 103 with two.
TEST_F(PriceTableTest, PriceFieldsCarryTagsByRowAndColumn)
{
    struct Case {
        std::optional<PriceType> secondType;
        bool kindAllows;
        int retailTag, secondTag;
        bool secondShown;
        std::string heading;
    };
    const Case cases[] = {
        {std::nullopt, true, 101, 0, false, ""},
        {PriceType::terrace, true, 102, 103, true, "Terraza Rec"},
        {PriceType::night, true, 102, 103, true, "Noche Rec"},
        // The draft's type decides the count of columns even when the kind hides the second.
        {PriceType::terrace, false, 102, 0, false, ""},
    };
    for (const Case& each : cases) {
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        // This changes the shared catalogue, so it is set on every pass and no case inherits the
        // previous one's value. The first type is the beer menu.
        AppSingleton::shared().applicationInformation->brochures->types[0].isSecondBrochuresPriceAllowed = each.kindAllows;
        draft()->setSelectedSecondPriceType(BrochureType::beer, each.secondType);
        select({{1001, 101}, {1002, 101}});
        auto& table = openAndAccept();
        // Row 1 is examined because the first tag of row 0 would be 100 under either column count
        // and would tell nothing apart.
        auto* cell = dynamic_cast<PriceSetterTableViewCell*>(table.priceTable->cellForRow({0, 1}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->retailPrimaryPriceTextField->tag(), each.retailTag);
        EXPECT_EQ(cell->retailSecondaryPriceTextField->tag(), each.secondTag);
        EXPECT_EQ(!cell->retailSecondaryPriceTextField->isHidden(), each.secondShown);
        EXPECT_EQ(!table.orderBySecondaryPVPButton->isHidden(), each.secondShown);
        EXPECT_EQ(table.orderBySecondaryPVPButton->title().value_or(""), each.heading);
    }
}

TEST_F(PriceTableTest, TypedPricesGoToTheDraftAndReturnMovesToTheNextField)
{
    // A second price type gives each row two fields, which makes the secondary one the last of its
    // row.
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
    select({{1001, 101}, {1002, 101}});
    openAndAccept();
    run("clear retailSecondaryPriceTextField@0.0");
    run("type retailSecondaryPriceTextField@0.0 3,1\\n");
    // The secondary field writes under the type chosen for the menu, here terrace, and leaves the
    // main price alone.
    EXPECT_EQ(draft()->price(PriceType::terrace, 1001, 101), 3.1);
    // Return on the last field of a row goes on to the next row's first field.
    EXPECT_TRUE(screen->priceTable->cellForRow({0, 1})->viewWithIdentifier("retailPrimaryPriceTextField")->isFirstResponder());
    run("clear retailPrimaryPriceTextField@0.1");
    run("type retailPrimaryPriceTextField@0.1 2.5\\n");
    // A point works as the decimal mark too when it cannot be taken for thousands.
    EXPECT_EQ(draft()->price(PriceType::main, 1002, 101), 2.5);
    EXPECT_EQ(priceText(1), "2,50\u00A0€");
}

TEST_F(PriceTableTest, EditingShowsThePlainNumberAndRefusesLettersAndSigns)
{
    select({{1001, 101}});
    draft()->setPrice(PriceType::main, 1001, 101, 2.5);
    openAndAccept();
    run("tap retailPrimaryPriceTextField@0.0");
    // Focus swaps the currency text 2,50 € for the bare number, without sign or trailing zero.
    EXPECT_EQ(priceText(0), "2,5");
    // From a hardware keyboard: the decimal pad has none of the other keys.
    auto& price = dynamic_cast<ui::TextField&>(*screen->priceTable->cellForRow({0, 0})->viewWithIdentifier("retailPrimaryPriceTextField"));
    // Of the five keys only the 5 is accepted, and it joins 2,5 to make 2,55. The result is false
    // because some keys were refused.
    EXPECT_FALSE(ui::userType(price, "a-5 e", ui::KeySource::hardwareKeyboard));
    EXPECT_EQ(priceText(0), "2,55");
}

TEST_F(PriceTableTest, BadAmountsAreRefusedClearlyAndTheDraftKeepsItsPrice)
{
    // No stored value means the old price must survive, and an empty message means no alert may
    // appear.
    struct Case {
        std::string typed;
        std::optional<double> stored;
        std::string message;
    };
    // In 1.234,5 the comma settles the decimals, so the point can only mark thousands.
    const Case cases[] = {
        {"1.234,5", 1234.5, ""},
        {"0,5", 0.5, ""},
        {"2.5", 2.5, ""},
        // A point before three digits may be thousands or decimals: never 2500 nor 500.
        {"2.500", std::nullopt, "«2.500» no deja claro si el punto separa los miles o los decimales."},
        {"0.500", std::nullopt, "«0.500» no deja claro si el punto separa los miles o los decimales."},
        {"2,555", std::nullopt, "«2,555» tiene más de dos decimales."},
        {"10000", std::nullopt, "«10000» supera el máximo de 9999,99\u00A0€."},
        // Too long to read: never 0.
        {std::string(400, '9'), std::nullopt, "«" + std::string(24, '9') + "…» es demasiado largo para ser un importe."},
        {"1.2.3", std::nullopt, "«1.2.3» no es un importe."},
        {"", std::nullopt, ""},  // emptied: no message, the old price stays
    };
    for (const Case& each : cases) {
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        select({{1001, 101}});
        // 1.75 differs from the catalogue's 2.0 and from every amount in the cases, so a kept
        // price cannot be confused with a default or an accepted one.
        draft()->setPrice(PriceType::main, 1001, 101, 1.75);
        openAndAccept();
        // Drops the reminder shown on opening, so that an empty last alert really means the entry
        // raised none.
        ui::AlertController::clearHistory();
        run("clear retailPrimaryPriceTextField@0.0");
        run("type retailPrimaryPriceTextField@0.0 " + each.typed + "\\n");
        EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), each.stored.value_or(1.75)) << each.typed;
        if (each.message.empty()) {
            EXPECT_EQ(lastAlert(), "") << each.typed;
        } else {
            EXPECT_NE(lastAlert().find("Importe no válido | " + each.message), std::string::npos) << lastAlert();
            EXPECT_NE(lastAlert().find("Se mantiene el importe anterior."), std::string::npos);
            run("alert Aceptar");
        }
        // After a refusal the field must return to the formatted old price and not keep the
        // rejected text.
        const std::string shown = AppFormatter::shared().currencyFormatter.string(each.stored.value_or(1.75));
        EXPECT_EQ(priceText(0), shown) << each.typed;
    }
}

TEST_F(PriceTableTest, WithoutPriceSwitchHidesThePriceFieldsAndTheLeavingSectionStoresIt)
{
    draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::terrace);
    select({{1001, 101}});
    auto& table = openAndAccept();
    EXPECT_TRUE(shows("Label withoutPriceLabel «Carta de Cervezas sin precios»"));
    EXPECT_TRUE(shows("Marca esta opción para que la Carta de Cervezas no lleve precios"));
    // The toggle reaches the draft at once and hides both price fields together with their
    // ordering buttons.
    run("toggle withoutPriceSwitch");
    EXPECT_TRUE(draft()->choicesOf(BrochureType::beer).withoutPrices);
    auto* cell = dynamic_cast<PriceSetterTableViewCell*>(table.priceTable->cellForRow({0, 0}));
    EXPECT_TRUE(cell->retailPrimaryPriceTextField->isHidden());
    EXPECT_TRUE(cell->retailSecondaryPriceTextField->isHidden());
    EXPECT_TRUE(table.orderByPrimaryPVPButton->isHidden());
    EXPECT_TRUE(table.orderBySecondaryPVPButton->isHidden());
    run("toggle withoutPriceSwitch");
    EXPECT_FALSE(cell->retailSecondaryPriceTextField->isHidden());

    // The container asks for the pending input: a price being typed, then the switch.
    run("type retailPrimaryPriceTextField@0.0 5");
    run("toggle withoutPriceSwitch");
    // The draft is set back behind the switch's back, so only saveToDraft reading the switch can
    // make the choice true again.
    draft()->chooseWithoutPrices(BrochureType::beer, false);
    table.saveToDraft();
    EXPECT_TRUE(draft()->choicesOf(BrochureType::beer).withoutPrices);
    // The field was not cleared: editing showed 2, and the typed 5 was added to it, giving 25.
    EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), 25.0);
}

TEST_F(PriceTableTest, AKindThatRequiresPricesHidesTheOption)
{
    // The chalkboard belongs to the beer family too, so the Álamo format still fills its table.
    // The menu must be set before the section opens.
    openMenu(BrochureType::chalkboard);
    draft()->chooseWithoutPrices(BrochureType::chalkboard, true);
    select({{1001, 101}});
    auto& table = openAndAccept();
    EXPECT_TRUE(table.withoutPriceStackView->isHidden());
    // The switch is off although the draft says without prices, because this kind requires them.
    EXPECT_FALSE(table.withoutPriceSwitch->isOn());
    // The kind shows and sends prices; the user's choice stays, and the hidden switch stores nothing.
    EXPECT_FALSE(draft()->shownAs(BrochureType::chalkboard).shows.withoutPrices);
    table.saveToDraft();
    // Had the hidden switch been saved, its off state would have erased the user's choice.
    EXPECT_TRUE(draft()->choicesOf(BrochureType::chalkboard).withoutPrices);
    EXPECT_EQ(table.tablePriceTopConstraint->constant(), 60.0);
    // The chalkboard names the secondary document, which the catalogue lacks.
    EXPECT_TRUE(table.groupPriceRecomended->isHidden());
}

TEST_F(PriceTableTest, TheRecommendedPriceDocumentOpensInThePreview)
{
    select({{1001, 101}});
    auto& table = openAndAccept();
    // The beer menu names a document that the catalogue does hold, which is what makes the group
    // visible.
    EXPECT_FALSE(table.groupPriceRecomended->isHidden());
    run("tap priceRecomendedButton");
    EXPECT_TRUE(shows("Pantalla WebPreviewViewController"));
    ASSERT_TRUE(table.previewURL);
    // Only the file name is compared, so the check does not depend on the address in front of it.
    EXPECT_NE(table.previewURL->absoluteString().find("precios.pdf"), std::string::npos);
}

TEST_F(PriceTableTest, RowsOfTheUsersOwnBrandsHideTheirPriceGuidance)
{
    select({{1001, 101}, {-51, -5}});
    auto& table = openAndAccept();
    // Álamo has position 9 and the user's own brand position 2, so the own row is the second one.
    auto* own = dynamic_cast<PriceSetterTableViewCell*>(table.priceTable->cellForRow({0, 1}));
    auto* catalogued = dynamic_cast<PriceSetterTableViewCell*>(table.priceTable->cellForRow({0, 0}));
    EXPECT_EQ(own->productBrandNameLabel->text(), "Propia");
    // The guidance is checked by its opacity, 0 for the own brand and 1 for the catalogued one,
    // not by a hidden flag.
    EXPECT_EQ(own->priceRecommendation->alpha(), 0.0);
    EXPECT_EQ(catalogued->priceRecommendation->alpha(), 1.0);
}

}
