/*
 * Checks the calendar view's reports to its delegate and the date helpers beneath it. Taps and
 * page changes land in one log, which shows their relative order; the helpers are checked with
 * tables of dates at month, year and leap-day edges.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/CalendarView.h"

namespace {

using uitest::Log;

TEST(CalendarTest, TapsReportTheStartOfTheDayAndPageToItsMonth)
{
    struct Recorder : ui::CalendarViewDelegate {
        Log log;
        void calendarDidSelectDate(ui::CalendarView&, ui::Date date, ui::MonthPosition position) override
        {
            log.push_back(ui::calendar::formatDay(date) + " " + ui::calendar::formatTime(date)
                + (position == ui::MonthPosition::current ? " current" : " other"));
        }
        void calendarCurrentPageDidChange(ui::CalendarView& c) override { log.push_back("page " + c.headerTitle()); }
    } recorder;
    auto calendar = std::make_shared<ui::CalendarView>();
    calendar->setDelegate(&recorder);
    calendar->appearance().headerCapitalized = true;
    // Setting the page from code is reported too: the log's first entry comes from here, as the
    // next tap stays in May.
    calendar->setCurrentPage(ui::calendar::startOfDay(ui::calendar::Day{2024, 5, 1}), false);
    // A false result means the tap was accepted. The 15:45 is dropped, so the delegate hears
    // 00:00.
    EXPECT_FALSE(calendar->userTapDate(ui::calendar::settingTime(ui::calendar::startOfDay({2024, 5, 20}), 15, 45)));
    // The page turns to September before the selection is reported, so the position already reads
    // as current.
    EXPECT_FALSE(calendar->userTapDate(ui::calendar::startOfDay({2024, 9, 3})));
    EXPECT_EQ(recorder.log, (Log{"page MAYO 2024", "20-05-2024 00:00 current", "page SEPTIEMBRE 2024",
                                "03-09-2024 00:00 current"}));
    calendar->setUserInteractionEnabled(false);
    EXPECT_TRUE(calendar->userTapDate(ui::calendar::startOfDay({2024, 9, 4})));
    // The refused tap leaves the earlier selection in place.
    EXPECT_EQ(ui::calendar::formatDay(*calendar->selectedDate()), "03-09-2024");
}

TEST(CalendarTest, DaysParseOnlyWhenTheyExist)
{
    EXPECT_TRUE(ui::calendar::parseDay("29-02-2024"));
    // In order: no leap day in 2023, April has 30 days, missing zero padding, month 13, a trailing
    // character, and empty text.
    for (const char* bad : {"29-02-2023", "31-04-2024", "1-1-2024", "01-13-2024", "01-01-2024x", ""})
        EXPECT_FALSE(ui::calendar::parseDay(bad)) << bad;
}

TEST(CalendarTest, AddingDaysKeepsTheTimeOfDayAcrossMonthsAndYears)
{
    using namespace ui::calendar;
    // Builds 10:15:00.250, so a result that lost its milliseconds would not compare equal.
    const auto at = [](Day day) { return settingTime(startOfDay(day), 10, 15) + std::chrono::milliseconds(250); };
    const struct {
        Day from;
        int days;
        Day to;
    } cases[] = {
        {{2024, 1, 30}, 3, {2024, 2, 2}},
        {{2024, 12, 31}, 1, {2025, 1, 1}},
        {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2024, 5, 10}, 0, {2024, 5, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addingDays(at(c.from), c.days), at(c.to)) << c.from.day << "+" << c.days;
}

}
