// The profit view opened from the price table: its rows, the four amounts typed and recomputed,
// looking at a field without changing it, divisions by zero, the net-price file and the orderings.
#include "brochure/prices/PricesFixture.h"

#include "brochure/prices/BrochureProfitAccountViewController.h"
#include "brochure/prices/TableOrderings.h"
#include "platform/foundation/FileIO.h"

using namespace prices_fixture;

namespace {

// Tests fill the shared draft first and open the screen afterwards, since the rows come from the
// prices the draft holds at that moment. The helpers read the outcome in two ways, from the cells'
// fields and from the controller's row list.
class ProfitAccountTest : public PricesTest {
protected:
    BrochureProfitAccountViewController& openProfit()
    {
        // A test that already has the price table open keeps it. Otherwise it is opened and its
        // first alert accepted, so that the button tapped next can be reached.
        if (!screen)
            openAndAccept();
        run("tap profitAccountButton");
        // The cast proves which screen the tap brought to the top, not merely that some screen
        // did.
        auto* profit = dynamic_cast<BrochureProfitAccountViewController*>(window->topViewController());
        EXPECT_NE(profit, nullptr);
        return *profit;
    }

    // Retail, net, margin and percent of a shown row, as shown.
    std::vector<std::string> rowTexts(BrochureProfitAccountViewController& profit, int row) const
    {
        // A row drawn by another kind of cell, such as the one of an empty table, gives an empty
        // list, which differs from any four expected texts.
        auto* cell = dynamic_cast<ProfitAccountCell*>(profit.profitAccountTable->cellForRow({0, row}));
        if (!cell)
            return {};
        return {cell->pvpTextField->text(), cell->netPriceTextField->text(), cell->marginTextField->text(),
            cell->manginPerCentLabel->text()};
    }

    // Brand and product of each row in the controller's own order, taken from its data and not
    // from cells, so rows that are not on screen count too.
    std::vector<std::string> shownProfitRows(BrochureProfitAccountViewController& profit) const
    {
        std::vector<std::string> rows;
        for (const ProfitRow& row : *profit.productsPerBrand)
            rows.push_back(row.brandName + " " + row.productName);
        return rows;
    }

    // The space before the sign is a no-break one. An expected text written with an ordinary space
    // would look the same and still not match.
    static std::string euros(const std::string& amount) { return amount + "\u00A0€"; }
};

TEST_F(ProfitAccountTest, RowsOfThePricedFormatsByRetailPriceWithTheirMargins)
{
    // Each pair is a format and its brand, the same order that setPrice and setNetPrice take.
    select({{1001, 101}, {1002, 101}, {2001, 102}, {7001, 201}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    draft()->setPrice(PriceType::main, 1002, 101, 0);
    draft()->setPrice(PriceType::main, 2001, 102, 3);
    draft()->setNetPrice(1001, 101, 1.5);
    auto& profit = openProfit();
    // The wine of another menu family is priced too; the Tercio at 0 is not.
    EXPECT_EQ(shownProfitRows(profit), (std::vector<std::string>{"Bosque Botella", "Álamo Caña", "Blanco Copa"}));
    // Margin is retail less net, 2 - 1.5 = 0.5, and the percent is taken over retail and not over
    // net: 0.5 / 2 = 25%.
    EXPECT_EQ(rowTexts(profit, 1), (std::vector<std::string>{euros("2,00"), euros("1,50"), euros("0,50"), "25%"}));
    // No net price was given for this format. Its margin shows as 0 and not as the whole 3,00, so
    // an unknown cost does not pass for pure profit.
    EXPECT_EQ(rowTexts(profit, 0), (std::vector<std::string>{euros("3,00"), euros("0,00"), euros("0,00"), "0%"}));
    // The view opens with the highest retail price first, and the button's image has to agree with
    // that from the start.
    EXPECT_EQ(profit.sortByPriceButton->image()->assetName(), sortDescendantImage);
}

// Each typed field fixes one amount, and the row works out the others from it and from the amount
// that is held. Typing a margin, a percent or a retail price moves figures on this screen, while
// the draft's retail price stays as it was.
TEST_F(ProfitAccountTest, TypedAmountsRecomputeTheirRowAndOnlyNetPricesReachTheDraft)
{
    select({{1001, 101}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    draft()->setNetPrice(1001, 101, 1.5);
    auto& profit = openProfit();
    struct Step {
        std::string field, typed;
        std::vector<std::string> row;
    };
    // The steps build on each other, from retail 2 and net 1.5. Margin 1 keeps the net: retail 1.5
    // + 1 = 2.5, and 1 / 2.5 = 40%. Net 1 keeps the retail: margin 1.5, 60%. Percent 50 keeps the
    // net: retail 1 / (1 - 0.5) = 2. Retail 4 keeps the net: margin 3, 75%. Changing their order
    // changes the expected rows.
    const Step steps[] = {
        {"marginTextField", "1", {euros("2,50"), euros("1,50"), euros("1,00"), "40%"}},
        {"netPriceTextField", "1", {euros("2,50"), euros("1,00"), euros("1,50"), "60%"}},
        {"manginPerCentLabel", "50", {euros("2,00"), euros("1,00"), euros("1,00"), "50%"}},
        {"pvpTextField", "4", {euros("4,00"), euros("1,00"), euros("3,00"), "75%"}},
    };
    for (const Step& step : steps) {
        run("clear " + step.field + "@0.0");
        // The closing "\\n" reaches the script as an escaped Return, which ends the entry and
        // triggers the recomputation. "@0.0" is section 0, row 0.
        run("type " + step.field + "@0.0 " + step.typed + "\\n");
        EXPECT_EQ(rowTexts(profit, 0), step.row) << step.field;
    }
    // The net price typed in the second step is stored, whereas the retail price is still the 2
    // set at the start although the row now shows 4.
    EXPECT_EQ(draft()->netPrice(1001, 101), 1.0);
    EXPECT_EQ(draft()->price(PriceType::main, 1001, 101), 2.0);
    EXPECT_EQ(profit.sortByBrandStatus, 0);
}

TEST_F(ProfitAccountTest, LookingAtAFieldChangesNothing)
{
    select({{1001, 101}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    draft()->setNetPrice(1001, 101, 1.5);
    auto& profit = openProfit();
    // A copy of the texts, taken before any field is touched, to compare with after each visit.
    const auto before = rowTexts(profit, 0);
    for (const char* field : {"manginPerCentLabel", "pvpTextField", "netPriceTextField", "marginTextField"}) {
        run(std::string("tap ") + field + "@0.0");
        // While it is edited the percent loses its sign, "25%" becoming "25", so leaving the field
        // has to put the sign back without treating the different text as a new amount.
        if (std::string(field) == "manginPerCentLabel") {
            auto* cell = profit.profitAccountTable->cellForRow({0, 0});
            EXPECT_EQ(dynamic_cast<ui::TextField*>(cell->viewWithIdentifier(field))->text(), "25");
        }
        // Ending the edit is what would commit a value. With nothing typed, neither rounding nor
        // reformatting may alter the row.
        profit.view().endEditing(true);
        EXPECT_EQ(rowTexts(profit, 0), before) << field;
    }
    EXPECT_EQ(draft()->netPrice(1001, 101), 1.5);
}

TEST_F(ProfitAccountTest, DivisionsByZeroShowADash)
{
    select({{1001, 101}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    draft()->setNetPrice(1001, 101, 1);
    auto& profit = openProfit();
    run("clear pvpTextField@0.0");
    run("type pvpTextField@0.0 0\\n");
    // With retail 0 and net 1 the margin is 0 - 1 = -1, but its percent would be -1 / 0, hence the
    // dash.
    EXPECT_EQ(rowTexts(profit, 0), (std::vector<std::string>{euros("0,00"), euros("1,00"), "-1,00\u00A0€", "—"}));
    // Looking at the dash leaves it, typing over it recomputes.
    run("tap manginPerCentLabel@0.0");
    profit.view().endEditing(true);
    EXPECT_EQ(rowTexts(profit, 0)[3], "—");
    run("clear netPriceTextField@0.0");
    run("type netPriceTextField@0.0 0\\n");
    // Now it is 0 / 0, which is a dash as well. The "0%" of a format without net price needs a
    // retail price above zero.
    EXPECT_EQ(rowTexts(profit, 0), (std::vector<std::string>{euros("0,00"), euros("0,00"), euros("0,00"), "—"}));
    // A percent of 100 or more is refused.
    run("clear manginPerCentLabel@0.0");
    // Retail is net / (1 - percent / 100), so 100 would divide by zero and anything above it would
    // give a negative price.
    run("type manginPerCentLabel@0.0 100\\n");
    EXPECT_NE(lastAlert().find("«100» supera el máximo de 99,99 %."), std::string::npos) << lastAlert();
    run("alert Aceptar");
    // A refused entry leaves the row with the text it had before.
    EXPECT_EQ(rowTexts(profit, 0)[3], "—");

    // Orderings keep every comparison consistent with such rows.
    run("tap sortByMarginPercentButton");
    run("tap sortByMarginPercentButton");
}

TEST_F(ProfitAccountTest, NetPricesAreWrittenWhenLeavingAndStartEveryNewDraft)
{
    select({{1001, 101}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    openProfit();
    run("clear netPriceTextField@0.0");
    run("type netPriceTextField@0.0 1,2\\n");
    // The comma is read as the decimal sign, and the draft has the amount at once, before anything
    // is written to disk.
    EXPECT_EQ(draft()->netPrice(1001, 101), 1.2);
    const auto file = foundation::documentsDirectory() / std::string(netPricesFileName);
    // Typing alone must not create the file. Closing the view does that.
    EXPECT_FALSE(std::filesystem::exists(file));
    run("tap closeButton");
    // The write is queued, so the queue has to run dry before the file is looked for.
    dispatch::runUntilIdle();
    ASSERT_TRUE(std::filesystem::exists(file));
    // The outer key is the brand and the inner one the format, the reverse of the order in which
    // the calls take them.
    EXPECT_EQ(testsupport::readFile(file), R"({"101":{"1001":1.2}})");
    // Back on the price table, which shows its reminder again.
    EXPECT_EQ(window->topViewController()->className().find("Profit"), std::string::npos);
    run("alert Aceptar");

    // A fresh draft replaces the shared one, so the 1.2 found below can come from the file and not
    // from what the old draft remembered.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    select({{1001, 101}});
    EXPECT_EQ(draft()->netPrice(1001, 101), 1.2);
}

TEST_F(ProfitAccountTest, NetPricesTheDiskRefusesAreTold)
{
    select({{1001, 101}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    openProfit();
    run("clear netPriceTextField@0.0");
    run("type netPriceTextField@0.0 1,2\\n");
    {
        // The simulated failure lasts until the end of this block. The queue is emptied inside it
        // because the write happens after the tap, and would succeed once the failure was lifted.
        testsupport::WriteFailure readOnly(std::errc::read_only_file_system);
        run("tap closeButton");
        dispatch::runUntilIdle();
    }
    // The whole history is searched, as the price table shows its own reminder on return and the
    // notice need not be the last alert.
    const auto& told = ui::AlertController::history();
    EXPECT_NE(std::find(told.begin(), told.end(),
                  "Precios netos no guardados | Los precios netos no se han podido guardar en el dispositivo: carpeta de solo "
                  "lectura. | Aceptar"),
        told.end());
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / std::string(netPricesFileName)));
}

TEST_F(ProfitAccountTest, ANetPriceStillTypedWhenTheRowsMoveGoesToItsOwnFormat)
{
    select({{1001, 101}, {2001, 102}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    draft()->setPrice(PriceType::main, 2001, 102, 3);
    auto& profit = openProfit();
    // Rows start by descending retail price, so row 0 is Bosque at 3 and row 1 is Álamo at 2.
    run("clear netPriceTextField@0.1");
    run("type netPriceTextField@0.1 1");  // Álamo's draught, still being typed
    // Without a Return the amount is still pending when the rows change places. It has to be
    // stored under the format it was typed for: by row number it would go to Bosque, which moves
    // into row 1.
    run("tap sortByPriceButton");
    EXPECT_EQ(draft()->netPrice(1001, 101), 1.0);
    EXPECT_EQ(draft()->netPrice(2001, 102), 0.0);
    EXPECT_EQ(shownProfitRows(profit), (std::vector<std::string>{"Álamo Caña", "Bosque Botella"}));
    // Álamo is now row 0, with (2 - 1) / 2 = 50%.
    EXPECT_EQ(rowTexts(profit, 0)[3], "50%");
}

TEST_F(ProfitAccountTest, OrderingsCycleWithTheirImages)
{
    select({{1001, 101}, {1002, 101}, {2001, 102}});
    draft()->setPrice(PriceType::main, 1001, 101, 2);
    draft()->setPrice(PriceType::main, 1002, 101, 4);
    draft()->setPrice(PriceType::main, 2001, 102, 3);
    auto& profit = openProfit();
    const auto image = [](const ui::Button& button) { return button.image() ? button.image()->assetName() : ""; };
    struct Step {
        void (BrochureProfitAccountViewController::*action)();
        std::vector<std::string> rows;
        std::string brand, format, retail;
    };
    using P = BrochureProfitAccountViewController;
    // Each step starts from the rows and button states left by the one before. Brand names compare
    // by bytes, so "Álamo" comes after "Bosque". Ascending by brand leaves Tercio before Caña, as
    // the price ordering had them, while descending compares the joined names. The third press
    // clears the image but still groups by brand. No net price is set here, so orderByNetprice
    // finds ties and moves nothing, and the format button keeps its image.
    const Step steps[] = {
        {&P::orderByPVP, {"Álamo Caña", "Bosque Botella", "Álamo Tercio"}, sortBothImage, sortBothImage, sortAscendantImage},
        {&P::orderByPVP, {"Álamo Tercio", "Bosque Botella", "Álamo Caña"}, sortBothImage, sortBothImage, sortDescendantImage},
        {&P::orderByBrandName, {"Bosque Botella", "Álamo Tercio", "Álamo Caña"}, sortAscendantImage, sortBothImage, sortBothImage},
        // The joined names: "ÁlamoTercio" > "ÁlamoCaña" > "BosqueBotella".
        {&P::orderByBrandName, {"Álamo Tercio", "Álamo Caña", "Bosque Botella"}, sortDescendantImage, sortBothImage, sortBothImage},
        {&P::orderByBrandName, {"Bosque Botella", "Álamo Tercio", "Álamo Caña"}, sortBothImage, sortBothImage, sortBothImage},
        {&P::sortByFormatName, {"Bosque Botella", "Álamo Caña", "Álamo Tercio"}, sortBothImage, sortAscendantImage, sortBothImage},
        {&P::orderByNetprice, {"Bosque Botella", "Álamo Caña", "Álamo Tercio"}, sortBothImage, sortAscendantImage, sortBothImage},
    };
    for (const Step& step : steps) {
        (profit.*step.action)();
        EXPECT_EQ(shownProfitRows(profit), step.rows);
        EXPECT_EQ(image(*profit.sortByBrandNameButton), step.brand);
        EXPECT_EQ(image(*profit.sortByProducFormatButton), step.format);
        EXPECT_EQ(image(*profit.sortByPriceButton), step.retail);
    }
}

TEST_F(ProfitAccountTest, WithoutPricedFormatsTheTableShowsItsEmptyRow)
{
    auto& profit = openProfit();
    EXPECT_EQ(profit.profitAccountTable->numberOfRows(0), 1);
    EXPECT_TRUE(shows("No hay productos con precio en esta carta."));
    // Ordering an empty list must work too, and the button's state still advances from 0 to 1.
    profit.orderByBrandName();
    EXPECT_EQ(profit.sortByBrandStatus, 1);
}

}
