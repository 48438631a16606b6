// The rows' buttons and the column orderings: volume, removal with its question, the new-product
// mark, the four ordering cycles, and rows that keep designating the format the user sees once the
// table was ordered.
#include "brochure/prices/PricesFixture.h"

#include "brochure/prices/TableOrderings.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace prices_fixture;

namespace {

// Stands in for the volume picker: keeps what the price table hands it.
class FakeVolumePicker : public ui::ViewController, public VolumeEditing {};

// Adds a volume picker scene to the fixture, so that a tap on a row's volume button ends in a fake
// whose fields the test can read and whose handler it can call.
class PriceRowActionsTest : public PricesTest {
protected:
    void SetUp() override
    {
        PricesTest::SetUp();
        ui::Storyboard::registerScene(VolumeEditing::storyboardName, VolumeEditing::storyboardIdentifier, [this] {
            // The factory runs when the scene is instantiated, so picker stays null until a volume
            // button is tapped. A test must assert it before using it.
            picker = std::make_shared<FakeVolumePicker>();
            return picker;
        });
    }

    // Gives an empty string for a button without an image, so a missing image fails the comparison
    // instead of dereferencing nothing.
    static std::string image(const ui::Button& button)
    {
        auto shown = button.image();
        return shown ? shown->assetName() : "";
    }

    std::shared_ptr<FakeVolumePicker> picker;
};

TEST_F(PriceRowActionsTest, OrderingCyclesAndTheirImages)
{
    // Álamo 9: Caña 3 €, Tercio 1 €; Bosque 5: Botella 2 €; Cierzo 5: Lata 1 €.
    select({{1001, 101}, {1002, 101}, {2001, 102}, {3001, 103}});
    // Botella gets no price here because its catalogue price of 2.0 already supplies the 2 € the
    // steps rely on. Tercio and Lata share 1 € on purpose, to show what happens to ties.
    draft()->setPrice(PriceType::main, 1001, 101, 3);
    draft()->setPrice(PriceType::main, 1002, 101, 1);
    draft()->setPrice(PriceType::main, 3001, 103, 1);
    auto& table = openAndAccept();
    // One tap, with the rows and the three header images expected after it.
    struct Step {
        std::string button;
        std::vector<std::string> rows;
        std::string brand, format, retail;
    };
    // The steps run on one table without reopening it, so each starts from the order the previous
    // one left and none can be moved alone. Ties keep that order: ascending by price gives Tercio
    // 1, Lata 1, Botella 2, Caña 3, and the next tap gives Caña, Botella, Tercio, Lata. Tercio
    // still precedes Lata, so descending is not the ascending list reversed.
    const Step steps[] = {
        // An accented capital comes after every unaccented letter.
        {"orderByBrandButton", {"Bosque Botella", "Cierzo Lata", "Álamo Caña", "Álamo Tercio"}, sortAscendantImage, sortBothImage, sortBothImage},
        {"orderByBrandButton", {"Álamo Caña", "Álamo Tercio", "Cierzo Lata", "Bosque Botella"}, sortDescendantImage, sortBothImage, sortBothImage},
        // Largest position first; Cierzo and Bosque share theirs and keep their order.
        {"orderByBrandButton", {"Álamo Caña", "Álamo Tercio", "Cierzo Lata", "Bosque Botella"}, sortBothImage, sortBothImage, sortBothImage},
        {"orderByPrimaryPVPButton", {"Álamo Tercio", "Cierzo Lata", "Bosque Botella", "Álamo Caña"}, sortBothImage, sortBothImage, sortAscendantImage},
        {"orderByPrimaryPVPButton", {"Álamo Caña", "Bosque Botella", "Álamo Tercio", "Cierzo Lata"}, sortBothImage, sortBothImage, sortDescendantImage},
        {"orderByFormatButton", {"Bosque Botella", "Álamo Caña", "Cierzo Lata", "Álamo Tercio"}, sortBothImage, sortAscendantImage, sortBothImage},
        {"orderByFormatButton", {"Álamo Tercio", "Cierzo Lata", "Álamo Caña", "Bosque Botella"}, sortBothImage, sortDescendantImage, sortBothImage},
        // Smallest position first; the rows of one position keep their order.
        {"orderByFormatButton", {"Cierzo Lata", "Bosque Botella", "Álamo Tercio", "Álamo Caña"}, sortBothImage, sortBothImage, sortBothImage},
        // The brand button goes on from its own state: ascending again.
        {"orderByBrandButton", {"Bosque Botella", "Cierzo Lata", "Álamo Tercio", "Álamo Caña"}, sortAscendantImage, sortBothImage, sortBothImage},
    };
    for (const Step& step : steps) {
        run("tap " + step.button);
        EXPECT_EQ(shownRows(), step.rows) << step.button;
        // All three images are checked after every tap because ordering by one column must also
        // put the other two back to the neutral image. At most one column shows a direction at a
        // time.
        EXPECT_EQ(image(*table.orderByBrandButton), step.brand) << step.button;
        EXPECT_EQ(image(*table.orderByFormatButton), step.format) << step.button;
        EXPECT_EQ(image(*table.orderByPrimaryPVPButton), step.retail) << step.button;
    }
}

// Calls orderRows directly, without a table, to pin down how keys compare: texts first, then
// optional amounts.
TEST_F(PriceRowActionsTest, TextsOrderByTheirScalarsWithoutFolding)
{
    struct Row {
        std::string name;
    };
    std::vector<Row> rows{{"álamo"}, {"Zeta"}, {"alfa"}, {"Álamo"}, {"Alfa"}, {"Ala"}};
    orderRows(rows, SortDirection::ascending, [](const Row& row) { return row.name; });
    std::vector<std::string> names;
    for (const Row& row : rows)
        names.push_back(row.name);
    // Capitals come before small letters, so Zeta precedes alfa, and both accented initials lie
    // beyond z. Ala precedes Alfa because a is lower than f at the third letter.
    EXPECT_EQ(names, (std::vector<std::string>{"Ala", "Alfa", "Zeta", "alfa", "Álamo", "álamo"}));

    // Amounts that are absent, infinite (a margin over a retail price of 0) or not a number go
    // last either way, in the order they had.
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<SortDirection, std::vector<double>> orders[] = {
        {SortDirection::ascending, {1.0, 2.0, 3.0}},
        {SortDirection::descending, {3.0, 2.0, 1.0}},
    };
    for (const auto& [direction, finite] : orders) {
        // Three finite amounts are scattered among four that cannot be ranked. The same input
        // serves both directions, so the tail must come out identical while only the first three
        // change.
        std::vector<std::optional<double>> amounts{2.0, -infinity, std::nullopt, 1.0, std::nan(""), infinity, 3.0};
        orderRows(amounts, direction, [](const std::optional<double>& amount) { return amount; });
        // Stops here if an element was lost, since the checks below index up to 6.
        ASSERT_EQ(amounts.size(), 7u);
        // Only the finite head is compared as a whole. The tail is checked element by element
        // because a NaN is unequal even to itself and would make any vector comparison fail.
        EXPECT_EQ((std::vector<std::optional<double>>(amounts.begin(), amounts.begin() + 3)),
            (std::vector<std::optional<double>>(finite.begin(), finite.end())));
        EXPECT_EQ(amounts[3], -infinity);
        EXPECT_EQ(amounts[4], std::nullopt);
        EXPECT_TRUE(amounts[5] && std::isnan(*amounts[5]));
        EXPECT_EQ(amounts[6], infinity);
    }
}

// Ordering separates a row's index from the order it had on opening. Prices, the mark and the
// removal must all follow the row as shown.
TEST_F(PriceRowActionsTest, AfterAnOrderingPricesAndRemovalsReachTheRowTheUserSees)
{
    select({{1001, 101}, {1002, 101}, {2001, 102}});
    auto& table = openAndAccept();
    // Before this tap the rows were Caña, Tercio, Botella. Afterwards, index 0 is Botella and
    // index 1 is Caña, so an action still using the opening order would hit a different format.
    run("tap orderByFormatButton");  // Botella, Caña, Tercio
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"Bosque Botella", "Álamo Caña", "Álamo Tercio"}));
    run("clear retailPrimaryPriceTextField@0.0");
    // The closing \\n is the Return key, which ends the entry. The field is cleared first because
    // typing adds to the text already there.
    run("type retailPrimaryPriceTextField@0.0 4,5\\n");
    run("clear retailPrimaryPriceTextField@0.1");
    run("type retailPrimaryPriceTextField@0.1 1,5\\n");
    EXPECT_EQ(draft()->price(PriceType::main, 2001, 102), 4.5);
    EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), 1.5);
    // Tercio was row 1 when the table opened. Its untouched catalogue price shows that the 1,5
    // typed at row 1 did not go to it.
    EXPECT_EQ(draft()->price(PriceType::main, 1002, 101), 2.0);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Bosque Botella", "Álamo Caña", "Álamo Tercio"}));

    // The new-product mark and the removal of the second shown row: Álamo Caña.
    run("tap newProductButton@0.1");
    EXPECT_EQ(draft()->isNew(1001, 101), true);
    run("tap deleteProductButton@0.1");
    // The history keeps an alert as one text: title, message and buttons, parted by bars. The
    // question names brand and format, so it also proves which row was tapped.
    EXPECT_EQ(lastAlert(), "Atención | ¿Desea borrar Álamo - Caña | No, Sí");
    run("alert Sí");
    EXPECT_EQ(draft()->isFormatSelected(1001, 101), false);
    EXPECT_EQ(draft()->isFormatSelected(2001, 102), true);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Bosque Botella", "Álamo Tercio"}));
    // The table's own list must shrink along with the visible rows, or later indexes would point
    // at the wrong format.
    EXPECT_EQ(table.productsPerBrandsSelected->size(), 2u);
}

// No Return is typed here, so the ordering tap itself has to finish the entry before the rows
// change places.
TEST_F(PriceRowActionsTest, APriceStillTypedWhenTheRowsMoveGoesToItsOwnFormat)
{
    select({{1001, 101}, {2001, 102}});
    openAndAccept();
    run("clear retailPrimaryPriceTextField@0.1");
    run("type retailPrimaryPriceTextField@0.1 3,3");  // Bosque's bottle, still being typed
    run("tap orderByFormatButton");
    // Botella moves from row 1 to row 0 and Caña takes row 1. Storing the text after the move, by
    // index, would give Caña the 3.3.
    EXPECT_EQ(draft()->price(PriceType::main, 2001, 102), 3.3);
    EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), 2.0);
    run("tap orderByPrimaryPVPButton");
    // The pending price has to be in the draft by now for this order to hold: Caña at 2.0, then
    // Botella at 3.3.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Álamo Caña", "Bosque Botella"}));
    EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), 2.0);
}

// Two rows are involved at once: the price is typed in row 1 while the delete button of row 0 is
// tapped. Neither action may take the other's row.
TEST_F(PriceRowActionsTest, RemovalWhileAPriceIsTypedStoresThePriceAndRemovesTheTappedRow)
{
    select({{1001, 101}, {2001, 102}});
    openAndAccept();
    run("tap orderByFormatButton");  // Botella, Caña
    run("clear retailPrimaryPriceTextField@0.1");
    run("type retailPrimaryPriceTextField@0.1 3");
    run("tap deleteProductButton@0.0");
    // Answering No first separates the two effects: the typed price is stored although nothing is
    // removed.
    run("alert No");
    EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), 3.0);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Bosque Botella", "Álamo Caña"}));
    run("tap deleteProductButton@0.0");
    run("alert Sí");
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Álamo Caña"}));
    EXPECT_EQ(draft()->isFormatSelected(2001, 102), false);
}

TEST_F(PriceRowActionsTest, RemovingTheFeaturedRowUnfeaturesItWithoutAReminder)
{
    select({{1001, 101}, {2001, 102}});
    // FeaturedFormat takes the brand first and the format second, the reverse of the pairs given
    // to select.
    draft()->chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {102, 2001});
    auto& table = openAndAccept();
    run("tap orderByFormatButton");  // the table order changes, the strip's does not
    // Opening the section raised its own reminder. Clearing the history lets the count further
    // down cover just the removal.
    ui::AlertController::clearHistory();
    run("tap deleteProductButton@0.0");
    run("alert Sí");
    EXPECT_EQ(draft()->isFormatSelected(2001, 102), false);
    EXPECT_FALSE(draft()->featuredAs(BrochureType::beer));
    // With nothing featured the strip rests on item 0. Caña is the one featurable format left, so
    // the count of two includes an entry besides it.
    EXPECT_EQ(table.productsHighlightableCarousel->currentItemIndex(), 0);
    EXPECT_EQ(table.productsHighlightableCarousel->numberOfItems(), 2);
    EXPECT_EQ(ui::AlertController::history().size(), 1u);  // the question only

    // The last row gone: the placeholder.
    run("tap deleteProductButton@0.0");
    run("alert Sí");
    EXPECT_TRUE(shows("No hay productos seleccionados para esta carta."));
}

// A featured product taken away by deleting its row is the user's none, whether it showed by default
// or was the default the menu kept when it left the editor: its format chosen again in «Marcas» is
// not featured, and the kept one does not come back.
TEST_F(PriceRowActionsTest, AFeaturedRowDeletedStaysTakenAwayWhenItsFormatIsChosenAgain)
{
    // Both passes must end alike. They differ only in whether keepFirstValuesOf stored the default
    // before the table opened.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the default kept when the menu left the editor" : "shown by default");
        // A new draft for each pass, because the first one ends with the user's none recorded and
        // no default would show in the second.
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        select({{1001, 101}, {1002, 101}});
        if (kept)
            draft()->keepFirstValuesOf(BrochureType::beer);
        // Tercio is the default through its higher rank, 5 against Caña's 2.
        ASSERT_TRUE(draft()->isFeaturedAs(BrochureType::beer, 1002, 101));
        openAndAccept();
        const std::vector<std::string> rows = shownRows();
        // The row is found by its text, so the test does not depend on where the table places it.
        const auto featuredRow = std::find(rows.begin(), rows.end(), "Álamo Tercio");
        ASSERT_NE(featuredRow, rows.end());
        run("tap deleteProductButton@0." + std::to_string(featuredRow - rows.begin()));
        run("alert Sí");
        // Caña is still selected and featurable, yet it does not move up to replace the deleted
        // default.
        EXPECT_FALSE(draft()->featuredAs(BrochureType::beer));
        EXPECT_TRUE(draft()->setFormatSelected(true, 1002, 101)) << "chosen again, as «Marcas» does";
        EXPECT_FALSE(draft()->featuredAs(BrochureType::beer));
        // This is what tells a deliberate none from a choice not yet made, and so keeps the
        // default from returning.
        EXPECT_EQ(draft()->choicesOf(BrochureType::beer).featuredBy, BrochureIntermediateData::FeaturedBy::user);
    }
}

// Deleting row 0 shifts Botella from index 2 to index 1. The featured product is held by its
// identifiers, so the shift must not affect it.
TEST_F(PriceRowActionsTest, RemovingAnotherRowKeepsTheFeaturedProduct)
{
    select({{1001, 101}, {1002, 101}, {2001, 102}});
    draft()->chooseFeatured(BrochureType::beer, BrochureIntermediateData::FeaturedFormat {102, 2001});
    auto& table = openAndAccept();
    run("tap deleteProductButton@0.0");
    run("alert Sí");
    EXPECT_TRUE(draft()->isFeaturedAs(BrochureType::beer, 2001, 102));
    EXPECT_EQ(table.brandAndProductHighlightedLabel->text(), "Bosque - Botella");
}

TEST_F(PriceRowActionsTest, VolumeGoesThroughThePickerToTheDraftAndTheRow)
{
    select({{1001, 101}, {1002, 101}});
    auto& table = openAndAccept();
    EXPECT_TRUE(shows("Button editVolumeButton «Volumen»"));
    run("tap editVolumeButton@0.0");
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->product);
    EXPECT_EQ(picker->product->productIdentifier, 1001);
    // The limit comes from the catalogue's Caña, whose volume is editable from 20 to 50 cl.
    EXPECT_EQ(picker->product->maximumVolume, 50);
    ASSERT_TRUE(picker->changeVolumeHandler);
    // The handler is called as the picker would call it, and its result says whether the volume
    // was accepted.
    EXPECT_TRUE(picker->changeVolumeHandler(33, *picker->product));
    EXPECT_EQ(draft()->volume(1001, 101), 33);
    auto* cell = dynamic_cast<PriceSetterTableViewCell*>(table.priceTable->cellForRow({0, 0}));
    EXPECT_EQ(cell->formatCustomVolumeLabel->text(), "33 cl");
    EXPECT_FALSE(cell->formatCustomVolumeLabel->isHidden());
    EXPECT_TRUE(cell->editVolumeButton->isSelected());

    // No value means back to the format's own volume: the label hides and the button loses its
    // selected state.
    EXPECT_TRUE(picker->changeVolumeHandler(std::nullopt, *picker->product));
    // The cell is fetched again after the change, so the checks read what the table holds now and
    // not an earlier pointer.
    cell = dynamic_cast<PriceSetterTableViewCell*>(table.priceTable->cellForRow({0, 0}));
    EXPECT_TRUE(cell->formatCustomVolumeLabel->isHidden());
    EXPECT_FALSE(cell->editVolumeButton->isSelected());

    // A format no longer selected is refused; the picker then stays open.
    draft()->setFormatSelected(false, 1001, 101);
    // 40 lies within 20 to 50, so the refusal can only come from the format being deselected.
    EXPECT_FALSE(picker->changeVolumeHandler(40, *picker->product));
}

// The mark toggles: each tap is checked in the draft, and the first one also on the button as the
// console prints it.
TEST_F(PriceRowActionsTest, NewProductMarkFollowsTheDraft)
{
    select({{1001, 101}});
    openAndAccept();
    run("tap newProductButton@0.0");
    EXPECT_EQ(draft()->isNew(1001, 101), true);
    EXPECT_TRUE(shows("Button newProductButton «Nuevo» [seleccionado]"));
    run("tap newProductButton@0.0");
    EXPECT_EQ(draft()->isNew(1001, 101), false);
}

// A cell built on its own has no table to report to, so its actions must simply return.
TEST_F(PriceRowActionsTest, ACellWithoutItsTableDoesNothing)
{
    PriceSetterTableViewCell cell;
    cell.deleteAction();
    cell.editVolumeAction();
    cell.priceRecommendationAction();
    cell.newProductAction(*cell.newProductButton);
    // The button does not select itself on the tap, so it cannot show a mark that no draft has
    // recorded.
    EXPECT_FALSE(cell.newProductButton->isSelected());
}

}
