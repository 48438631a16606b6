/*
 * Checks how the carousel reports scrolling, limits its index and reuses views. Styles is data
 * source and delegate at once: the carousel pulls items and options from it and pushes events into
 * its log. The fixture connects the two but loads nothing, so a test must call reloadData() before
 * it expects a current item.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Carousel.h"

#include <numbers>

namespace {

using uitest::Log;

class Styles : public ui::CarouselDataSource, public ui::CarouselDelegate {
public:
    int count = 4;
    bool wrap = true;
    Log log;
    std::vector<bool> reusedOffered;
    int numberOfItems(ui::Carousel&) override { return count; }
    // Returns the offered view unchanged when there is one, so an item can keep the same view
    // across a reload.
    std::shared_ptr<ui::View> viewForItem(ui::Carousel&, int, std::shared_ptr<ui::View> reusing) override
    {
        reusedOffered.push_back(reusing != nullptr);
        return reusing ? reusing : std::make_shared<ui::View>();
    }
    double carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double fallback) override
    {
        switch (option) {
        case ui::CarouselOption::wrap:
            // Options travel as doubles, so the flag becomes 1 or 0.
            return wrap ? 1 : 0;
        case ui::CarouselOption::arc:
            return std::numbers::pi;
        case ui::CarouselOption::spacing:
            return fallback * 9 / 5;
        default:
            return fallback;
        }
    }
    void carouselCurrentItemIndexDidChange(ui::Carousel& c) override { log.push_back("current " + std::to_string(c.currentItemIndex())); }
    void carouselWillBeginScrollingAnimation(ui::Carousel&) override { log.push_back("begin"); }
    void carouselDidScroll(ui::Carousel& c) override { log.push_back(c.isScrolling() ? "scroll (scrolling)" : "scroll"); }
    void carouselDidEndScrollingAnimation(ui::Carousel& c) override { log.push_back(c.isScrolling() ? "end (scrolling)" : "end"); }
    void carouselDidSelectItem(ui::Carousel&, int index) override { log.push_back("select " + std::to_string(index)); }
};

class CarouselTest : public uitest::KitTest {
protected:
    // Declared before the carousel, so it is destroyed after the fixture's pointer to the carousel
    // is released.
    Styles styles;
    std::shared_ptr<ui::Carousel> carousel = std::make_shared<ui::Carousel>();
    void SetUp() override
    {
        // The base fixture's own set-up must still run, as this override replaces it.
        uitest::KitTest::SetUp();
        carousel->setType(ui::CarouselType::rotary);
        carousel->setDataSource(&styles);
        carousel->setDelegate(&styles);
    }
};

TEST_F(CarouselTest, ReportsEveryChangeOfTheCurrentItemAlsoForProgrammaticScrolls)
{
    EXPECT_EQ(carousel->currentItemIndex(), -1);
    carousel->reloadData();
    // The index goes from -1 to 0, so the first load counts as a change.
    EXPECT_EQ(styles.log, (Log{"current 0"}));
    EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::arc), std::numbers::pi);
    EXPECT_EQ(carousel->valueForOption(ui::CarouselOption::spacing), 9.0 / 5);

    styles.log.clear();
    carousel->scrollToItem(2, false);
    EXPECT_EQ(styles.log, (Log{"scroll", "current 2"}));
    styles.log.clear();
    carousel->scrollToItem(5, true);  // wraps to 1
    // Index 5 among four items becomes 5 - 4 = 1, and the log names the wrapped index.
    EXPECT_EQ(styles.log, (Log{"begin", "scroll (scrolling)", "current 1", "end"}));
    styles.log.clear();
    EXPECT_FALSE(carousel->userTapItem(3));
    // The selection follows the end of the scroll, so a delegate hears it with item 3 already
    // current.
    EXPECT_EQ(styles.log, (Log{"begin", "scroll (scrolling)", "current 3", "end", "select 3"}));
    // The console counts from 1, as the person reading it does.
    EXPECT_EQ(carousel->consoleValue(), "elemento 4 de 4");
}

TEST_F(CarouselTest, WithoutWrapScrollsClampAndAnEmptyCarouselHasNoCurrentItem)
{
    styles.wrap = false;
    carousel->reloadData();
    carousel->scrollToItem(9, false);
    EXPECT_EQ(carousel->currentItemIndex(), 3);
    styles.count = 2;
    carousel->reloadData();
    // Shrinking from four items to two moves the index from 3 to the new last item, 1.
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    styles.count = 0;
    carousel->reloadData();
    EXPECT_EQ(carousel->currentItemIndex(), -1);
    // With no items the view is null as well, so callers must check it before use.
    EXPECT_EQ(carousel->currentItemView(), nullptr);
    EXPECT_EQ(carousel->consoleValue(), "vacío");
    EXPECT_TRUE(carousel->userScrollTo(0));
}

TEST_F(CarouselTest, ReloadingOneItemOffersItsViewForReuse)
{
    carousel->reloadData();
    auto* before = carousel->itemView(1);
    styles.reusedOffered.clear();
    carousel->reloadItem(1, false);
    EXPECT_EQ(styles.reusedOffered, (std::vector<bool>{true}));
    // The raw pointer is unchanged because the data source returned the view it was offered.
    EXPECT_EQ(carousel->itemView(1), before);
    carousel->setScrollEnabled(false);
    // With scrolling disabled a user scroll is refused, although item 2 exists.
    EXPECT_TRUE(carousel->userScrollTo(2));
}

}
