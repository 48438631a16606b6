/*
 * Exercises the carousel, the picker and the calendar through recording data sources and
 * delegates. Calls are made either as the program would make them or as a user would, and the logs
 * show which of them reach the delegate and in what order. Reuse is checked by noting when an
 * earlier view is handed back to the data source. The calendar tests at the end use no fixture.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/PickerView.h"

#include <numbers>

namespace {

using uitest::Log;

// Supplies both items and options to the carousel and logs its callbacks. The tests change count
// and wrap between reloads to alter what the carousel sees.
class Styles : public ui::CarouselDataSource, public ui::CarouselDelegate {
public:
    int count = 4;
    bool wrap = true;
    Log log;
    // One entry for each request for a view: true when the carousel offered an old one.
    std::vector<bool> reusedOffered;
    int numberOfItems(ui::Carousel&) override { return count; }
    std::shared_ptr<ui::View> viewForItem(ui::Carousel&, int, std::shared_ptr<ui::View> reusing) override
    {
        reusedOffered.push_back(reusing != nullptr);
        // Handing the offered view straight back is what lets a test compare pointers before and
        // after a reload.
        return reusing ? reusing : std::make_shared<ui::View>();
    }
    double carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double fallback) override
    {
        switch (option) {
        case ui::CarouselOption::wrap:
            return wrap ? 1 : 0;
        case ui::CarouselOption::arc:
            return std::numbers::pi;
        case ui::CarouselOption::spacing:
            // The carousel's default for spacing is 1, so the test expects 9.0 / 5 back.
            return fallback * 9 / 5;
        default:
            return fallback;
        }
    }
    void carouselCurrentItemIndexDidChange(ui::Carousel& c) override { log.push_back("current " + std::to_string(c.currentItemIndex())); }
    void carouselWillBeginScrollingAnimation(ui::Carousel&) override { log.push_back("begin"); }
    // The text records whether isScrolling() was true at the moment of the callback, which tells
    // animated scrolls from immediate ones.
    void carouselDidScroll(ui::Carousel& c) override { log.push_back(c.isScrolling() ? "scroll (scrolling)" : "scroll"); }
    void carouselDidEndScrollingAnimation(ui::Carousel& c) override { log.push_back(c.isScrolling() ? "end (scrolling)" : "end"); }
    void carouselDidSelectItem(ui::Carousel&, int index) override { log.push_back("select " + std::to_string(index)); }
};

class CarouselTest : public uitest::KitTest {
protected:
    Styles styles;
    std::shared_ptr<ui::Carousel> carousel = std::make_shared<ui::Carousel>();
    void SetUp() override
    {
        uitest::KitTest::SetUp();
        carousel->setType(ui::CarouselType::rotary);
        carousel->setDataSource(&styles);
        // Nothing is loaded here: the current index stays -1 until a test calls reloadData().
        carousel->setDelegate(&styles);
    }
};

TEST_F(CarouselTest, ReportsEveryChangeOfTheCurrentItemAlsoForProgrammaticScrolls)
{
    EXPECT_EQ(carousel->currentItemIndex(), -1);
    carousel->reloadData();
    EXPECT_EQ(styles.log, (Log{"current 0"}));
    EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::arc), std::numbers::pi);
    EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::spacing), 9.0 / 5);

    styles.log.clear();
    carousel->scrollToItem(2, false);
    // Without animation there is no begin or end, and the scroll is reported before the new index.
    EXPECT_EQ(styles.log, (Log{"scroll", "current 2"}));
    styles.log.clear();
    carousel->scrollToItem(5, true);  // wraps to 1
    // The scrolling flag is already down when the end is reported, hence plain "end".
    EXPECT_EQ(styles.log, (Log{"begin", "scroll (scrolling)", "current 1", "end"}));
    styles.log.clear();
    // False means the tap was accepted. Item 3 is not the current one, so the carousel first
    // scrolls to it and reports the selection last.
    EXPECT_FALSE(carousel->userTapItem(3));
    EXPECT_EQ(styles.log, (Log{"begin", "scroll (scrolling)", "current 3", "end", "select 3"}));
    // The console counts from 1, as the person reading it does.
    EXPECT_EQ(carousel->consoleValue(), "elemento 4 de 4");
}

TEST_F(CarouselTest, WithoutWrapScrollsClampAndAnEmptyCarouselHasNoCurrentItem)
{
    // Must be set before the reload for the carousel to be loaded without wrapping.
    styles.wrap = false;
    carousel->reloadData();
    // With four items and no wrap, 9 is held to the last index, 3.
    carousel->scrollToItem(9, false);
    EXPECT_EQ(carousel->currentItemIndex(), 3);
    styles.count = 2;
    carousel->reloadData();
    // The current index was 3; with two items left the reload pulls it back to 1.
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    styles.count = 0;
    carousel->reloadData();
    EXPECT_EQ(carousel->currentItemIndex(), -1);
    EXPECT_EQ(carousel->currentItemView(), nullptr);
    EXPECT_EQ(carousel->consoleValue(), "vacío");
    // A true result means the scroll was refused, as there is no item to go to.
    EXPECT_TRUE(carousel->userScrollTo(0));
}

TEST_F(CarouselTest, ReloadingOneItemOffersItsViewForReuse)
{
    carousel->reloadData();
    auto* before = carousel->itemView(1);
    // Drops the entries of the full reload, leaving just the one request made by reloadItem.
    styles.reusedOffered.clear();
    carousel->reloadItem(1, false);
    EXPECT_EQ(styles.reusedOffered, (std::vector<bool>{true}));
    EXPECT_EQ(carousel->itemView(1), before);
    carousel->setScrollEnabled(false);
    EXPECT_TRUE(carousel->userScrollTo(2));
}

// Feeds a picker from a list of wheels, the second of which is empty. Rows and components index
// the vectors unchecked, so they must be in range. The log holds "component:row" for selections
// reported to the delegate.
class Sizes : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    std::vector<std::vector<std::string>> wheels{{"S", "M", "L"}, {}};
    Log log;
    int numberOfComponents(ui::PickerView&) override { return static_cast<int>(wheels.size()); }
    int numberOfRows(ui::PickerView&, int component) override
    {
        return static_cast<int>(wheels[static_cast<std::size_t>(component)].size());
    }
    std::optional<std::string> pickerTitleForRow(ui::PickerView&, int row, int component) override
    {
        return wheels[static_cast<std::size_t>(component)][static_cast<std::size_t>(row)];
    }
    void pickerDidSelectRow(ui::PickerView&, int row, int component) override
    {
        log.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
};

TEST(PickerTest, SelectedRowIsMinusOneWhenEmptyAndOnlyTheUserReachesTheDelegate)
{
    Sizes sizes;
    auto picker = std::make_shared<ui::PickerView>();
    picker->setDataSource(&sizes);
    picker->setDelegate(&sizes);
    EXPECT_EQ(picker->selectedRow(0), 0);
    EXPECT_EQ(picker->selectedRow(1), -1);
    // A component that does not exist answers -1, just like an empty one.
    EXPECT_EQ(picker->selectedRow(7), -1);
    // Row 9 is held to the last row, 2, and the log stays empty because the selection came from
    // code.
    picker->selectRow(9, 0);
    EXPECT_EQ(picker->selectedRow(0), 2);
    EXPECT_TRUE(sizes.log.empty());
    // Here true means success, the reverse of the carousel's user calls. The empty second wheel
    // refuses row 0.
    EXPECT_TRUE(picker->userSelect(1, 0));
    EXPECT_FALSE(picker->userSelect(0, 1));
    EXPECT_EQ(sizes.log, (Log{"0:1"}));
    EXPECT_EQ(picker->rowTitle(1, 0), "M");
    sizes.wheels[0].clear();
    // The picker is told to reload after its rows are cleared, and the selection then falls to -1.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRow(0), -1);
}

TEST(PickerTest, RowViewsAreOfferedBackForReuse)
{
    struct Views : Sizes {
        int reused = 0;
        std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView&, int row, int, std::shared_ptr<ui::View> reusing) override
        {
            if (reusing)
                ++reused;
            // The cast gives null both for no view and for a view of another type, so one test
            // covers both cases.
            auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
            if (!label)
                label = std::make_shared<ui::Label>();
            label->setText("fila " + std::to_string(row));
            return label;
        }
    } views;
    auto picker = std::make_shared<ui::PickerView>();
    picker->setDataSource(&views);
    picker->setDelegate(&views);
    picker->reloadAllComponents();
    picker->reloadComponent(0);
    // Wheel 0 has three rows, and reloading it offers each row's view back once. The count covers
    // both reloads, so the first full one offered none.
    EXPECT_EQ(views.reused, 3);
    // The title is read from the label, since the inherited wheel would have given "L".
    EXPECT_EQ(picker->rowTitle(2, 0), "fila 2");
}

TEST(PickerTest, ARowOfPicturesShowsWhatItsViewShows)
{
    struct Pictures : Sizes {
        std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView&, int row, int, std::shared_ptr<ui::View>) override
        {
            auto image = std::make_shared<ui::ImageView>();
            if (row == 1)
                image->setRequestedImageKey("logo-7");
            return image;
        }
    } pictures;
    // Removes the empty wheel, leaving a single component of three rows.
    pictures.wheels.pop_back();
    auto picker = std::make_shared<ui::PickerView>();
    picker->setDataSource(&pictures);
    picker->setDelegate(&pictures);
    // Row 0 has an image view without a key, so the title falls back to a fixed text.
    EXPECT_EQ(picker->rowTitle(0, 0), "sin imagen");
    picker->selectRow(1, 0);
    // The console value describes the selected row, and for a picture with a key but no image it
    // names the key.
    EXPECT_EQ(picker->consoleValue(), "clave logo-7 (sin descargar)");
}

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
    calendar->setCurrentPage(ui::calendar::startOfDay(ui::calendar::Day{2024, 5, 1}), false);
    EXPECT_FALSE(calendar->userTapDate(ui::calendar::settingTime(ui::calendar::startOfDay({2024, 5, 20}), 15, 45)));
    // Paging comes first, which is why a day outside the page shown still reports as current.
    EXPECT_FALSE(calendar->userTapDate(ui::calendar::startOfDay({2024, 9, 3})));
    EXPECT_EQ(recorder.log, (Log{"page MAYO 2024", "20-05-2024 00:00 current", "page SEPTIEMBRE 2024",
                                "03-09-2024 00:00 current"}));
    calendar->setUserInteractionEnabled(false);
    EXPECT_TRUE(calendar->userTapDate(ui::calendar::startOfDay({2024, 9, 4})));
    EXPECT_EQ(ui::calendar::formatDay(*calendar->selectedDate()), "03-09-2024");
}

TEST(CalendarTest, DaysParseOnlyWhenTheyExist)
{
    EXPECT_TRUE(ui::calendar::parseDay("29-02-2024"));
    // The table mixes dates that do not exist with ones whose form is wrong: "1-1-2024" is a real
    // day without its zeros.
    for (const char* bad : {"29-02-2023", "31-04-2024", "1-1-2024", "01-13-2024", "01-01-2024x", ""})
        EXPECT_FALSE(ui::calendar::parseDay(bad)) << bad;
}

}
