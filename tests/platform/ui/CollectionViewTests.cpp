/*
 * Checks the collection view's line layout, hit testing and selection. Grid supplies counts, sizes
 * and cells and logs the requests, so the test can compare the order of a reload as well as its
 * result.
 */
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/CollectionView.h"

namespace {

using uitest::Log;

class CollectionViewTest : public uitest::KitTest {};

class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    int items = 7;
    Log log;
    int numberOfItems(ui::CollectionView&, int) override
    {
        log.push_back("items");
        return items;
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath path) override
    {
        log.push_back("cell " + std::to_string(path.item()));
        // Relies on "Cell" having been registered with the collection before the reload.
        return view.dequeueReusableCell("Cell", path);
    }
    std::optional<ui::Size> sizeForItem(ui::CollectionView&, ui::IndexPath path) override
    {
        log.push_back("size " + std::to_string(path.item()));
        return ui::Size{100, 50};
    }
    // Item 3 refuses selection without writing to the log, so its tap leaves no trace there.
    bool shouldSelectItem(ui::CollectionView&, ui::IndexPath path) override { return path.item() != 3; }
    void didSelectItem(ui::CollectionView&, ui::IndexPath path) override
    {
        log.push_back("select " + std::to_string(path.item()));
    }
    void didDeselectItem(ui::CollectionView&, ui::IndexPath path) override
    {
        log.push_back("deselect " + std::to_string(path.item()));
    }
};

TEST_F(CollectionViewTest, CollectionLaysOutItemsInLinesAndSelectsThroughItsDelegate)
{
    Grid grid;
    grid.items = 3;
    auto collection = std::make_shared<ui::CollectionView>();
    collection->setFrame({0, 0, 330, 400});
    collection->layout().minimumInteritemSpacing = 10;
    collection->layout().minimumLineSpacing = 5;
    collection->registerCell<ui::CollectionViewCell>("Cell");
    collection->setDataSource(&grid);
    collection->setDelegate(&grid);
    collection->reloadData();
    // The count is asked once, then all the sizes, then the cells.
    EXPECT_EQ(grid.log, (Log{"items", "size 0", "size 1", "size 2", "cell 0", "cell 1", "cell 2"}));

    grid.items = 7;
    collection->reloadData();
    // Three items of 100 fit in a line of 330; the fourth starts the next line.
    EXPECT_EQ(collection->frameForItem({0, 3}), ui::Rect(0, 55, 100, 50));
    // The second line holds items 3, 4 and 5 at x = 0, 110 and 220, so x = 250 falls in item 5.
    EXPECT_EQ(collection->indexPathForItem({250, 60}), (ui::IndexPath{0, 5}));
    // x = 105 lies in the gap between item 0, ending at 100, and item 1, starting at 110.
    EXPECT_EQ(collection->indexPathForItem({105, 10}), std::nullopt);

    grid.log.clear();
    collection->setAllowsMultipleSelection(true);
    collection->userSelectItem({0, 1});
    collection->userSelectItem({0, 3});
    collection->userSelectItem({0, 2});
    // With multiple selection on, a second tap on a selected item deselects it, leaving item 2
    // alone.
    collection->userSelectItem({0, 1});
    EXPECT_EQ(grid.log, (Log{"select 1", "select 2", "deselect 1"}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 2}}));
}

}
