/*
 * Checks the volume picker through its visible controls: which volumes it offers for a price row,
 * which one it preselects, and what a save hands back. Each test builds a row, open() presents the
 * picker on the host with a handler that notes every save in calls, and console commands then pick
 * and tap. The handler's answer decides what follows: an accepted save closes the picker, a
 * refused one raises an alert and leaves it open. The last test looks at the painted selection
 * lines instead.
 */
#include "brochure/screens/SectionFixture.h"

#include "brochure/screens/VolumeEditorViewController.h"

#include <limits>

namespace {

// The identifiers and names are fixed, so tests can expect product 1001 and the title "Álamo -
// Caña" whatever the range. Either limit and the stored volume may be missing.
PriceRow row(bool editable, std::optional<std::int64_t> minimum, std::optional<std::int64_t> maximum,
    std::optional<std::int64_t> volume)
{
    PriceRow row;
    row.productIdentifier = 1001;
    row.brandIdentifier = 101;
    row.brandName = "Álamo";
    row.productName = "Caña";
    row.isVolumeEditable = editable;
    row.minimumVolume = minimum;
    row.maximumVolume = maximum;
    row.volume = volume;
    row.mainPrice = 2.35;
    return row;
}

class VolumeEditorTest : public section_fixture::SectionTest {
protected:
    // Opened as the price table opens it: made from the storyboard, given the row and the
    // callback while the segue is prepared, then presented.
    VolumeEditorViewController& open(const PriceRow& edited, bool accept = true)
    {
        picker = ui::Storyboard::named(VolumeEditing::storyboardName)
                     .instantiate<VolumeEditorViewController>(VolumeEditing::storyboardIdentifier);
        EXPECT_TRUE(picker);
        auto* role = dynamic_cast<VolumeEditing*>(picker.get());
        // The row and the handler go in before the picker is presented, since its titles, range
        // label and preselection all derive from the row.
        role->product = edited;
        role->changeVolumeHandler = [this, accept](std::optional<std::int64_t> volume, const PriceRow& handed) {
            // Notes the identifier of the row the picker hands back, not of the one given to
            // open(), so a save made for the wrong row would show up.
            calls.emplace_back(volume, handed.productIdentifier);
            return accept;
        };
        EXPECT_TRUE(host->present(picker, true));
        return *picker;
    }

    // Reads the single column from the top; the first title is the "Vacío" row, ahead of the
    // volumes.
    std::vector<std::string> titles()
    {
        std::vector<std::string> shown;
        for (int r = 0; r < picker->volumePickerView->numberOfRows(0); ++r)
            shown.push_back(picker->volumePickerView->rowTitle(r, 0));
        return shown;
    }

    std::shared_ptr<VolumeEditorViewController> picker;
    std::vector<std::pair<std::optional<std::int64_t>, std::int64_t>> calls;
};

TEST_F(VolumeEditorTest, OffersVacioAndTheWholeRangeWithTheStoredVolumePreselected)
{
    // rows counts "Vacío" as well as the volumes: 20 to 50 is 31 volumes, so 32 rows. Without a
    // maximum the list runs to 999, so a minimum of 5 gives 995 volumes and 996 rows.
    struct Case {
        PriceRow edited;
        std::size_t rows;
        std::string lastRow;
        std::string selected;
        std::string range;
    };
    // Ranges ending here catch arithmetic at the limit: counting one past this value would
    // overflow, yet the last two volumes must still be listed and selectable.
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {row(true, 20, 50, 30), 32, "50 cl", "30 cl", "Mín: 20 cl     Máx: 50 cl"},
        {row(true, 5, std::nullopt, 999), 996, "999 cl", "999 cl", "Mín: 5 cl"},
        {row(true, 33, 33, std::nullopt), 2, "33 cl", "Vacío", "Mín: 33 cl     Máx: 33 cl"},
        // A stored volume outside the range is not preselected.
        {row(true, 20, 50, 60), 32, "50 cl", "Vacío", "Mín: 20 cl     Máx: 50 cl"},
        {row(false, 20, 50, 30), 1, "Vacío", "Vacío", "Mín: 20 cl     Máx: 50 cl"},
        // No minimum, or a minimum above the maximum: nothing but "Vacío" to offer.
        {row(true, std::nullopt, 50, 30), 1, "Vacío", "Vacío", "Máx: 50 cl"},
        {row(true, 60, 50, 55), 1, "Vacío", "Vacío", "Mín: 60 cl     Máx: 50 cl"},
        // A range no format has is a catalogue error: the picker offers its first 5000 volumes.
        {row(true, 1, largest, std::nullopt), 5001, "5000 cl", "Vacío", "Mín: 1 cl     Máx: 9223372036854775807 cl"},
        {row(true, largest - 1, largest, largest), 3, "9223372036854775807 cl", "9223372036854775807 cl",
            "Mín: 9223372036854775806 cl     Máx: 9223372036854775807 cl"},
    };
    for (const auto& c : cases) {
        auto& screen = open(c.edited);
        const auto shown = titles();
        // Every case expects at least one row, so passing this makes front() and back() valid
        // below. A failure ends the whole test, not just the case.
        ASSERT_EQ(shown.size(), c.rows) << c.range;
        EXPECT_EQ(shown.front(), "Vacío");
        EXPECT_EQ(shown.back(), c.lastRow);
        EXPECT_EQ(screen.volumePickerView->rowTitle(screen.volumePickerView->selectedRow(0), 0), c.selected) << c.range;
        EXPECT_EQ(screen.quantityRangeLabel->text(), c.range);
        EXPECT_EQ(screen.formatLabel->text(), "Álamo - Caña");
        // Saving at once hands over what is shown.
        calls.clear();
        run("tap saveChangeButton");
        ASSERT_EQ(calls.size(), 1u);
        // stoll reads the leading digits and stops at the space, so "30 cl" becomes 30; "Vacío"
        // has no number and stands for no volume.
        EXPECT_EQ(calls[0].first, c.selected == "Vacío" ? std::nullopt : std::optional<std::int64_t>(std::stoll(c.selected)));
        EXPECT_EQ(calls[0].second, 1001);
        // The next case presents its own picker on the same host, so this one has to be gone by
        // then.
        EXPECT_EQ(host->presentedViewController(), nullptr) << "an accepted save closes the picker";
    }
}

TEST_F(VolumeEditorTest, ARefusedSaveKeepsThePickerOpenWithItsChoice)
{
    open(row(true, 20, 50, std::nullopt), false);
    // Row 0 is "Vacío" and row 1 is the minimum, so row 3 is 20 + 2 = 22 cl, the volume expected
    // in calls.
    run("pick volumePickerView 3");
    run("tap saveChangeButton");
    EXPECT_EQ(calls, (std::vector<std::pair<std::optional<std::int64_t>, std::int64_t>>{{22, 1001}}));
    EXPECT_EQ(ui::AlertController::history(), std::vector<std::string>{"Atención | No se ha podido guardar el cambio. | Aceptar"});
    run("alert Aceptar");
    // With the alert answered, the picker is still what the host presents, and the refused choice
    // has not been reset.
    EXPECT_EQ(host->presentedViewController(), picker.get());
    EXPECT_EQ(picker->volumePickerView->selectedRow(0), 3);

    run("pick volumePickerView 0");
    run("tap saveChangeButton");
    // "Vacío" is a real choice: it reaches the handler as no volume, and is refused like any
    // other.
    EXPECT_EQ(calls.back().first, std::nullopt);
    run("alert Aceptar");
    // Leaving without saving calls nobody.
    run("tap closeButton");
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // The two calls are the two refused saves; closing added none.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(VolumeEditorTest, SelectionLinesArePaintedGreenOnce)
{
    auto& screen = open(row(true, 20, 21, std::nullopt));
    // Added by hand after the picker is shown, so the reloads below are what must find and paint
    // it.
    auto line = screen.volumePickerView->add<ui::View>("line");
    line->setFrame({0, 100, 300, 0.5});
    screen.volumePickerView->reloadAllComponents();
    screen.volumePickerView->reloadAllComponents();
    std::vector<ui::View*> painted;
    for (const auto& subview : screen.volumePickerView->subviews())
        if (subview->identifier() == "selectionLineColour")
            painted.push_back(subview.get());
    // Two reloads, one painted view: a second pass must not stack another on the same line.
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0]->frame(), line->frame());
    EXPECT_EQ(painted[0]->backgroundColor(), (ui::Color{0.3, 1.0, 0.53, 1.0}));
    // Four constraints, all active, tie the painted view in place, beyond the matching frame
    // checked above.
    ASSERT_EQ(painted[0]->constraints().size(), 4u);
    for (const auto& constraint : painted[0]->constraints())
        EXPECT_TRUE(constraint->isActive());
}

}
