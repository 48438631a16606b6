/*
 * Opens the other-drinks screen and turns its tables into plain strings that a test can compare.
 * openList has to run first, since the helpers for the chosen table read the screen it stores.
 * record looks in the shared draft instead, so a test can compare what is shown with what is kept.
 */
#pragma once
// The other-drinks section as the editor shows it, with helpers to read its three lists.
#include "brochure/products/BrochureDrinkListViewController.h"
#include "brochure/products/ScreenFixture.h"

namespace products_fixture {

using DrinkListScreen = BrochureDrinkListViewController;

class DrinkListTest : public ScreenTest {
protected:
    DrinkListScreen& openList()
    {
        screen = open<DrinkListScreen>(DrinkListScreen::storyboardIdentifier);
        return *screen;
    }

    static std::vector<std::string> rows(ui::TableView& table)
    {
        std::vector<std::string> names;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                auto* cell = table.cellForRow({section, row});
                // A missing cell leaves a placeholder, so the names after it keep their positions
                // in the result.
                names.push_back(cell ? cell->textLabel().text() : "(sin celda)");
            }
        }
        return names;
    }

    // The chosen-drinks table as "Category: product, product".
    std::vector<std::string> chosen()
    {
        std::vector<std::string> lines;
        BeveragesTableView& table = *screen->selectedProductsTable;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            auto* header = dynamic_cast<BeveragesTableViewCellHeader*>(table.headerView(section));
            std::string line = (header ? header->titleLabel->text() : "?") + ":";
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                auto* cell = dynamic_cast<BeveragesTableViewCell*>(table.cellForRow({section, row}));
                // A single space joins the products: Cola and Limón under Refrescos read
                // "Refrescos: Cola Limón".
                line += " " + (cell ? cell->nameLabel->text() : "?");
            }
            lines.push_back(line);
        }
        return lines;
    }

    BeveragesTableViewCell& chosenRow(int section, int row)
    {
        auto* cell = dynamic_cast<BeveragesTableViewCell*>(screen->selectedProductsTable->cellForRow({section, row}));
        EXPECT_NE(cell, nullptr);
        return *cell;
    }

    std::shared_ptr<BrochureIntermediateData::BeverageIdentifier> record(std::int64_t identifier)
    {
        for (const auto& entry : draft()->beverageProductInformation) {
            if (entry->identifier == identifier)
                return entry;
        }
        // Null means that the draft holds no record for the product, for example after it was
        // removed.
        return nullptr;
    }

    void chooseRefrescosCola()
    {
        // Row 1 is Refrescos, because Cafés has the lower position; row 0 of its products is then
        // Cola.
        run("select availableCategoriesTableView 0 1");
        run("select availableProductsTableView 0 0");
    }

    std::shared_ptr<DrinkListScreen> screen;
};

}
