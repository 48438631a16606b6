/*
 * Checks the provider by itself, then the data source between a provider and a table. The provider
 * answers by section and row; the data source turns its items into cells, hands them the remove
 * handler and passes taps on. The tests also cover a cell of the wrong class and a table that
 * lives longer than its data source.
 */
#include "ui/TableDataSource.h"

#include "app/AppTestSupport.h"
#include "ui/ArrayDataProvider.h"
#include "ui/SelectableTableViewCell.h"

namespace {

struct Drink {
    std::string name;
};

using Provider = ArrayDataProvider<Drink>;
using DrinkCell = SelectableTableViewCell<Drink>;

TEST(ArrayDataProviderTest, AnswersOnlyInsideItsSectionsAndRows)
{
    // The empty section in the middle shows that a section without rows still counts and keeps its
    // index.
    Provider provider({{{"Agua"}, {"Zumo"}}, {}, {{"Café"}}});
    struct Case {
        ui::IndexPath at;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {{0, 0}, "Agua"}, {{0, 1}, "Zumo"}, {{2, 0}, "Café"},
        {{0, 2}, std::nullopt}, {{1, 0}, std::nullopt}, {{3, 0}, std::nullopt},
        {{-1, 0}, std::nullopt}, {{0, -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto item = provider.itemAtIndexPath(c.at);
        EXPECT_EQ(item ? std::optional(item->name) : std::nullopt, c.name) << c.at.section << "." << c.at.row;
    }
    EXPECT_EQ(provider.numberOfSections(), 3);
    for (auto [section, count] : {std::pair{-1, 0}, {0, 2}, {1, 0}, {2, 1}, {3, 0}})
        EXPECT_EQ(provider.numberOfItems(section), count) << section;

    // Section 0 ends at row 1, there is no section 5 and section 1 is empty, so these three calls
    // must change nothing.
    provider.updateItem({0, 2}, {"Vino"});
    provider.updateItem({5, 0}, {"Vino"});
    provider.removeItem({1, 0});
    // The order matters: row 1 is renamed first, then the removal of row 0 moves it up to row 0.
    provider.updateItem({0, 1}, {"Té"});
    provider.removeItem({0, 0});
    ASSERT_EQ(provider.items.size(), 3u);
    ASSERT_EQ(provider.items[0].size(), 1u);
    EXPECT_EQ(provider.items[0][0].name, "Té");
    EXPECT_EQ(provider.items[2][0].name, "Café");
}

class TableDataSourceTest : public apptest::ShellTest {
protected:
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>();
    std::shared_ptr<Provider> provider = std::make_shared<Provider>(std::vector<std::vector<Drink>>{{{"Agua"}, {"Zumo"}}, {{"Café"}}});
};

TEST_F(TableDataSourceTest, FillsCellsByClassNameHandsTheRemoveHandlerAndReportsTaps)
{
    // The identifier must be the name of the cell class, as the data source looks cells up by it.
    table->registerCell<DrinkCell>("SelectableTableViewCell");
    TableDataSource<Provider, DrinkCell> source(table, provider);
    std::vector<ui::IndexPath> removed;
    source.tableItemRemoveHandler = [&](ui::IndexPath at) { removed.push_back(at); };
    table->reloadData();

    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 2);
    auto* cell = dynamic_cast<DrinkCell*>(table->cellForRow({1, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel().text(), "Café");
    ASSERT_TRUE(cell->remove);
    cell->remove({1, 0});
    EXPECT_EQ(removed, (std::vector<ui::IndexPath>{{1, 0}}));

    EXPECT_FALSE(table->userSelectRow({0, 1}));  // no handler: nothing happens
    std::vector<ui::IndexPath> tapped;
    source.tableItemSelectionHandler = [&](ui::IndexPath at) { tapped.push_back(at); };
    // The result is false with a handler too, so the recorded path and the selected row show that
    // the tap arrived.
    EXPECT_FALSE(table->userSelectRow({0, 1}));
    EXPECT_EQ(tapped, (std::vector<ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), ui::IndexPath({0, 1}));
}

TEST_F(TableDataSourceTest, ACellOfAnotherClassGivesAnEmptyPlainCell)
{
    // The identifier the data source asks for, but with a class that is no DrinkCell.
    table->registerCell<ui::TableViewCell>("SelectableTableViewCell");
    TableDataSource<Provider, DrinkCell> source(table, provider);
    table->reloadData();
    auto* cell = table->cellForRow({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(dynamic_cast<DrinkCell*>(cell), nullptr);
    EXPECT_FALSE(cell->hasTextLabel());
}

TEST_F(TableDataSourceTest, ATableOutlivingItsDataSourceNoLongerCallsIt)
{
    table->registerCell<DrinkCell>("SelectableTableViewCell");
    {
        // The inner scope destroys the source while the table lives on, which must leave the table
        // without pointers to it.
        TableDataSource<Provider, DrinkCell> source(table, provider);
        table->reloadData();
    }
    EXPECT_EQ(table->dataSource(), nullptr);
    EXPECT_EQ(table->delegate(), nullptr);
}

}
