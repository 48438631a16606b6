/*
 * Checks the filter of the list data source against a real table. The text is compared when a list
 * is handed over, so the cases set the filter first and the items second, and then read back the
 * rows. The last part turns that order round and asks for items inside and outside the list.
 */
#include "brochure/products/TableArrayDataSource.h"

#include "app/AppTestSupport.h"

namespace {

using Beverage = BrochureIntermediateData::BeverageIdentifier;

class TableArrayDataSourceTest : public apptest::ShellTest {};

TEST_F(TableArrayDataSourceTest, TheListShowsTheNamesThatHoldTheFilterText)
{
    auto table = std::make_shared<ui::TableView>();
    CategoriesDataSource source(table, {{}});
    source.registerCellNib();
    const auto records = [](std::vector<std::string> names) {
        std::vector<BeverageItem> items;
        // Identifiers count up from 1 within each list; the filter looks at the names alone.
        std::int64_t id = 1;
        for (auto& name : names)
            items.push_back(std::make_shared<Beverage>(id++, true, name, 1, std::nullopt, std::nullopt, std::nullopt));
        return items;
    };
    const auto shown = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < table->numberOfRows(0); ++row)
            names.push_back(table->cellForRow({0, row})->textLabel().text());
        return names;
    };
    struct Case {
        std::string filter;
        std::vector<std::string> names;
        std::vector<std::string> shown;
    };
    // Matching ignores case and finds the text anywhere, so "ron" is in "Negroni", but "ó" is not
    // "o", so "Carrón" stays out. A blank is searched for like any letter and finds "Agua con gas"
    // but not "Agua".
    const Case cases[] = {
        {"", {"Cerveza", "Sidra"}, {"Cerveza", "Sidra"}},
        {"CER", {"Cerveza", "Cervezas sin alcohol", "Sidra"}, {"Cerveza", "Cervezas sin alcohol"}},
        {"ron", {"Ron", "Negroni", "Carrón"}, {"Ron", "Negroni"}},
        {"cafe", {"Café", "Cafetera"}, {"Cafetera"}},
        {" ", {"Agua", "Agua con gas"}, {"Agua con gas"}},
        {"zz", {"Agua"}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        source.filterText = c.filter;
        source.setItems(records(c.names));
        EXPECT_EQ(table->numberOfSections(), 1) << c.filter;
        EXPECT_EQ(shown(), c.shown) << "«" << c.filter << "»";
    }

    source.setItems(records({"Ron", "Vodka"}));
    source.filterText = "vod";
    EXPECT_EQ(shown(), (std::vector<std::string> {"Ron", "Vodka"})) << "a new text waits for the next list";
    // The two records sit in rows 0 and 1; row 2 is past the end and gives no item.
    EXPECT_FALSE(source.item({0, 2}));
    ASSERT_TRUE(source.item({0, 1}));
    EXPECT_EQ((*source.item({0, 1}))->name, "Vodka");
}

}
