/*
 * Drives the date selector through a screen that presents it by segue and gets its answer by
 * unwind action. The opener fills the selector in prepareForSegue, and the unwind action records
 * the identifier and date found on the segue's source. One test makes two rounds, first choosing
 * and then clearing, and compares both records at the end.
 */
#include "app/AppTestSupport.h"
#include "ui/DateSelectorViewController.h"

namespace {

class DateSelectorViewControllerTest : public apptest::ShellTest {};

// The opening screen of the date selector: keeps what the unwind hands back.
class DatesScreen : public ui::ViewController {
public:
    DatesScreen()
    {
        ui::SegueDeclaration editDate;
        editDate.identifier = "editDate";
        editDate.kind = ui::SegueKind::present;
        editDate.destination = [] { return std::make_shared<DateSelectorViewController>(); };
        declareSegue(editDate);
        // The source of the unwind is the selector being closed, so its fields are read from
        // there. The cast to a reference throws if another kind of controller unwinds to this
        // screen.
        declareUnwindAction("unwindToDataView", [this](ui::StoryboardSegue& segue) {
            auto& selector = dynamic_cast<DateSelectorViewController&>(segue.source());
            returned.push_back({selector.identifier, selector.newDate});
        });
    }
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any&) override
    {
        if (auto* selector = segue.destinationAs<DateSelectorViewController>()) {
            selector->identifier = 2;
            selector->dateToEdit = dateToEdit;
        }
    }
    std::optional<ui::Date> dateToEdit;
    std::vector<std::pair<std::optional<std::int64_t>, std::optional<ui::Date>>> returned;
};

TEST_F(DateSelectorViewControllerTest, DateSelectorHandsBackTheChosenOrClearedDate)
{
    auto opener = std::make_shared<DatesScreen>();
    auto window = show(opener);
    const ui::Date given = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    opener->dateToEdit = given;

    ASSERT_TRUE(opener->performSegue("editDate"));
    auto* selector = dynamic_cast<DateSelectorViewController*>(opener->presentedViewController());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->mainDatePicker->date(), given);
    // The picker was not touched, so the date chosen is the one it was given.
    selector->selectDateAction();
    // Lets the queued work of the dismissal finish, so that the opener is free to present a second
    // selector.
    dispatch::runUntilIdle();
    EXPECT_EQ(opener->presentedViewController(), nullptr);

    ASSERT_TRUE(opener->performSegue("editDate"));
    dynamic_cast<DateSelectorViewController*>(opener->presentedViewController())->dismissDateAction();
    dispatch::runUntilIdle();

    ASSERT_EQ(opener->returned.size(), 2u);
    EXPECT_EQ(opener->returned[0].first, 2);
    EXPECT_EQ(opener->returned[0].second, given);
    EXPECT_EQ(opener->returned[1].first, 2);
    EXPECT_FALSE(opener->returned[1].second);  // cleared, although a date was given
}

}
