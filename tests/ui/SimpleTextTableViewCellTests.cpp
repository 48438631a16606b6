/*
 * Puts shared records through a provider, a data source and a table view, and reads back the label
 * of each row. A row's text must follow the record it was last given, and a null record or an
 * empty name must leave the label empty.
 */
#include "ui/SimpleTextTableViewCell.h"

#include "app/AppTestSupport.h"
#include "brochure/BrochureIntermediateData.h"
#include "ui/ArrayDataProvider.h"
#include "ui/SelectableTableViewCell.h"
#include "ui/TableDataSource.h"

namespace {

using Beverage = BrochureIntermediateData::BeverageIdentifier;
using BeverageItem = std::shared_ptr<Beverage>;
using Provider = ArrayDataProvider<BeverageItem>;
using TextCell = SimpleTextTableViewCell<BeverageItem>;

BeverageItem category(std::int64_t identifier, std::string name)
{
    return std::make_shared<Beverage>(identifier, true, std::move(name), 1, std::nullopt, std::nullopt, std::nullopt);
}

class SimpleTextTableViewCellTest : public apptest::ShellTest {};

TEST_F(SimpleTextTableViewCellTest, ShowsTheNameOfTheRecordItWasLastGiven)
{
    static_assert(ConfigurableCell<TextCell, BeverageItem>);
    EXPECT_EQ(reuseIdentifier<TextCell>(), "SimpleTextTableViewCell");

    auto table = std::make_shared<ui::TableView>();
    table->registerCell<TextCell>(reuseIdentifier<TextCell>());
    auto provider = std::make_shared<Provider>(std::vector<std::vector<BeverageItem>> {
        {category(1, "Refrescos"), category(-1, ""), nullptr}});
    TableDataSource<Provider, TextCell> source(table, provider);
    table->reloadData();
    // Asks the table for the cell at each call, so it reads what the latest reloadData() left
    // there.
    const auto shown = [&](int row) { return table->cellForRow({0, row})->textLabel().text(); };
    EXPECT_EQ(shown(0), "Refrescos");
    EXPECT_EQ(shown(1), "") << "a category without a name gives an empty row";
    EXPECT_EQ(shown(2), "");

    // The rows are reused in the next load: each shows only its new item's name.
    provider->items = {{category(2, "Cafés"), category(3, "Zumos")}};
    table->reloadData();
    EXPECT_EQ(shown(0), "Cafés");
    EXPECT_EQ(shown(1), "Zumos");
}

TEST_F(SimpleTextTableViewCellTest, TheProductCellReadsSharedRecordsToo)
{
    SelectableTableViewCell<BeverageItem> cell;
    // The cell gets a text first, so that the null record has something to clear: on a new cell an
    // empty label would prove nothing.
    cell.configure(category(4, "Agua"), {0, 0});
    EXPECT_EQ(cell.textLabel().text(), "Agua");
    cell.configure(nullptr, {0, 0});
    EXPECT_EQ(cell.textLabel().text(), "");
}

}
