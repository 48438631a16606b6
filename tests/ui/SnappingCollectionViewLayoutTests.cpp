/*
 * Checks where a horizontal collection comes to rest and which item the layout calls current. The
 * fixture builds five items of 100 with gaps of 10 and installs the layout on a real collection
 * view; the tests then propose offsets, drag or scroll, and compare.
 */
#include "app/AppTestSupport.h"
#include "ui/CellImageCarousel.h"
#include "ui/ReusableCell.h"
#include "ui/SnappingCollectionViewLayout.h"

namespace {

class Items : public ui::CollectionViewDataSource {
public:
    int numberOfItems(ui::CollectionView&, int) override { return 5; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath at) override
    {
        return view.dequeueReusableCell(reuseIdentifier<CellImageCarousel>(), at);
    }
};

class SnappingTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        collection->setFrame({0, 0, 100, 100});
        collection->registerCell<CellImageCarousel>(reuseIdentifier<CellImageCarousel>());
        collection->setDataSource(&items);
        ui::FlowLayout flow;
        flow.itemSize = {100, 100};
        flow.minimumLineSpacing = 10;
        flow.scrollDirection = ui::ScrollDirection::horizontal;
        layout.flowLayout = flow;
        layout.install(*collection);
        // Comes last, since the cells Items dequeues need the class registered above.
        collection->reloadData();
    }

    // Declared before the collection and so destroyed after it: the collection is given a plain
    // pointer to it.
    Items items;
    std::shared_ptr<ui::CollectionView> collection = std::make_shared<ui::CollectionView>();
    SnappingCollectionViewLayout layout;
};

TEST_F(SnappingTest, ScrollingComesToRestOnTheNearestLeadingEdgeWithTiesToTheEarlierItem)
{
    ASSERT_EQ(collection->frameForItem({0, 1})->origin.x, 110);
    struct Case {
        double proposed;
        double resting;
    };
    // Items start at 0, 110 and 220. The middle between the last two is 165, so 150 goes back, 170
    // goes on and 165 itself takes the earlier one; -20 rests at the first item. The y of 7 passes
    // unchanged.
    for (auto [proposed, resting] : {Case{150, 110}, Case{170, 220}, Case{165, 110}, Case{0, 0}, Case{-20, 0}})
        EXPECT_EQ(layout.targetContentOffset({proposed, 7}, {3, 0}), ui::Point({resting, 7})) << proposed;

    // A drag by the user goes through the same rule.
    collection->simulateDrag({170, 0});
    EXPECT_EQ(collection->contentOffset().x, 220);

    SnappingCollectionViewLayout detached;
    EXPECT_EQ(detached.targetContentOffset({150, 0}, {}), ui::Point({150, 0}));
    EXPECT_FALSE(detached.leadingItemRow());
    EXPECT_FALSE(detached.centredItemIndex());
}

TEST_F(SnappingTest, CurrentItemQueries)
{
    collection->setContentOffset({110, 0});
    EXPECT_EQ(layout.leadingItemRow(), 1);
    EXPECT_EQ(layout.centredItemIndex(), 1);
    // 50 + 100 / 2 = 100, where item 0 ends; item 1 starts at 110.
    collection->setContentOffset({50, 0});  // the middle lies in the gap after the first item
    EXPECT_EQ(layout.centredItemIndex(), 0);
    // 105 falls in the gap between 100 and 110.
    collection->setContentOffset({105, 0});
    EXPECT_FALSE(layout.leadingItemRow());
}

}
