/*
 * Drives the other-drinks screen through console commands and checks three things after them: the
 * lists on screen, the alerts and the shared draft. The local test class opens the screen and
 * flattens its tables into strings, so one comparison covers a whole list. Rows are addressed by
 * their place at that moment, so the order of the commands matters: a chosen product leaves the
 * offer and the rows below it move up. The expected names and identifiers come from the fixture
 * catalogue, where Refrescos is 1 with products 101 and 102, and Cafés is 2 with product 201.
 */
#include "brochure/products/BrochureDrinkListViewController.h"

#include "brochure/products/ScreenFixture.h"

namespace {

using namespace products_fixture;
using Screen = BrochureDrinkListViewController;

class DrinkListTest : public ScreenTest {
protected:
    Screen& openList()
    {
        // The fixture keeps the shared pointer, so the returned reference stays valid while the
        // test runs.
        screen = open<Screen>(Screen::storyboardIdentifier);
        return *screen;
    }

    // Sections are flattened into one list, so a test that cares about the section count has to
    // check it separately.
    static std::vector<std::string> rows(ui::TableView& table)
    {
        std::vector<std::string> names;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                auto* cell = table.cellForRow({section, row});
                names.push_back(cell ? cell->textLabel().text() : "(sin celda)");
            }
        }
        return names;
    }

    // The chosen-drinks table as "Category: product, product".
    std::vector<std::string> chosen()
    {
        // One line per section in table order. A header or cell of another type shows as "?",
        // which makes the comparison fail visibly instead of dropping the entry.
        std::vector<std::string> lines;
        BeveragesTableView& table = *screen->selectedProductsTable;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            auto* header = dynamic_cast<BeveragesTableViewCellHeader*>(table.headerView(section));
            std::string line = (header ? header->titleLabel->text() : "?") + ":";
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                auto* cell = dynamic_cast<BeveragesTableViewCell*>(table.cellForRow({section, row}));
                line += " " + (cell ? cell->nameLabel->text() : "?");
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The row must exist in the chosen table; section is the category's place there, not its
    // identifier.
    BeveragesTableViewCell& chosenRow(int section, int row)
    {
        auto* cell = dynamic_cast<BeveragesTableViewCell*>(screen->selectedProductsTable->cellForRow({section, row}));
        EXPECT_NE(cell, nullptr);
        return *cell;
    }

    // Searches the draft's product records by identifier, whatever their category, and gives null
    // when none matches.
    std::shared_ptr<BrochureIntermediateData::BeverageIdentifier> record(std::int64_t identifier)
    {
        for (const auto& entry : draft()->beverageProductInformation) {
            if (entry->identifier == identifier)
                return entry;
        }
        return nullptr;
    }

    void chooseRefrescosCola()
    {
        // Goes through the console so that the screen's own selection handling runs. The category
        // has to come first, because the product list is empty until one is chosen.
        run("select availableCategoriesTableView 0 1");
        run("select availableProductsTableView 0 0");
    }

    std::shared_ptr<Screen> screen;
};

TEST_F(DrinkListTest, ListsTheCategoriesOnOfferAndOnePriceColumn)
{
    Screen& list = openList();
    // The catalogue lists Refrescos first, but with position 2; Cafés has position 1 and leads.
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés", "Refrescos"}));
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());
    // An empty product list still has its one section, just without rows.
    EXPECT_EQ(list.availableProductsTableView->numberOfSections(), 1);
    EXPECT_EQ(list.firstPriceLabel->text(), "PVP Recomendado Estándar");
    EXPECT_TRUE(list.secondPriceLabel->isHidden());
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(list.availableCategoriesTableView->tableFooterView());
}

TEST_F(DrinkListTest, ChoosingACategoryOffersItsProductsAndChoosingAProductMovesItToTheMenu)
{
    Screen& list = openList();
    run("select availableCategoriesTableView 0 1");
    EXPECT_EQ(list.categorySearchBar->text(), "Refrescos");
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés", "Refrescos"}))
        << "the categories filter does not change";
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola", "Limón"}));
    EXPECT_TRUE(draft()->selectedBeverages.empty()) << "a category enters the draft with its first product";

    run("select availableProductsTableView 0 0");
    // Cola left the offer, so Limón moved up to row 0, and the next selection of row 0 means
    // Limón.
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Limón"}));
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Cola"}));
    // The draft maps a category identifier to the set of its chosen products: Refrescos 1 holds
    // Cola 101.
    EXPECT_EQ(draft()->selectedBeverages, (std::map<std::int64_t, std::set<std::int64_t>> {{1, {101}}}));
    EXPECT_EQ(chosenRow(0, 0).firstPriceCurrencyTextField->text(), "0,00\u00a0€") << "the catalogue's prices are not taken over";
    EXPECT_FALSE(chosenRow(0, 0).secondaryPriceCurrencyTextField) << "one price column";
    EXPECT_EQ(chosenRow(0, 0).firstPriceCurrencyTextField->tag(), 100);

    // Chosen behind the screen's back: the draft refuses the second time.
    draft()->setBeverageSelected(true, 1, 102, false);
    run("select availableProductsTableView 0 0");
    EXPECT_EQ(ui::AlertController::history().back(), "Error | El producto no ha podido ser seleccionado. | Aceptar");
    run("alert Aceptar");
    // The refused choice does not reload the offer, so Limón still stands there although the draft
    // already holds it.
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Limón"})) << "not refreshed";
}

TEST_F(DrinkListTest, TheSearchBarsFilterTheirListsAndAnEmptyCategorySearchDropsTheCategory)
{
    Screen& list = openList();
    // Upper case finds "Cafés", so case is ignored. The three letters stop before the accent, as
    // "lim" does for "Limón" below.
    run("type categorySearchBar CAF");
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés"}));
    // The full list has to be back before the next step, because row 1 does not exist while the
    // filter leaves one category.
    run("clear categorySearchBar");
    run("select availableCategoriesTableView 0 1");
    run("type productSearchBar lim");
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Limón"}));
    run("clear productSearchBar");
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola", "Limón"}));
    // Clearing the product search only widened the list again; clearing the category search also
    // drops the chosen category, and with it the products on offer.
    run("clear categorySearchBar");
    EXPECT_FALSE(list.selectedCategory);
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());
}

TEST_F(DrinkListTest, OwnCategoriesAndProductsAreMadeByName)
{
    Screen& list = openList();
    run("tap addNewProductButton");
    EXPECT_EQ(ui::AlertController::history().back(), "Atención | Seleccione primero una categoría. | Aceptar");
    run("alert Aceptar");

    run("tap addNewCategoryButton");
    EXPECT_TRUE(shows("Alerta «Nueva categoría»"));
    // The question mark is refused, so the category is created as "Licores".
    run("alert-type Licores?");   // the name takes letters, digits, accents and blanks only
    run("alert Crear");
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés", "Refrescos", "Licores"}));
    EXPECT_EQ(list.categorySearchBar->text(), "Licores");
    ASSERT_TRUE(list.selectedCategory);
    // Own categories get negative identifiers, which keeps them apart from the catalogue's 1 and
    // 2.
    EXPECT_LT(list.selectedCategory->identifier, 0);
    EXPECT_TRUE(draft()->selectedBeverages.empty()) << "a new category is recorded, not chosen";
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());

    run("tap addNewProductButton");
    run("alert-type Orujo de hierbas");
    run("alert Crear");
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Licores: Orujo de hierbas"}));
    // An own product goes straight to the menu, so it does not appear among the products on offer.
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());

    // A category named like the catalogue's, case and accents aside, is the catalogue's.
    run("tap addNewCategoryButton");
    run("alert-type cafes");
    run("alert Crear");
    // "cafes" resolves to the catalogue's Cafés, so its product Solo is offered and no record is
    // added: the one counted below is still Licores.
    EXPECT_EQ(list.selectedCategory->identifier, 2);
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Solo"}));
    EXPECT_EQ(draft()->beverageCategoryInformation.size(), 1u);
    run("tap addNewProductButton");
    run("alert-type SOLO");
    run("alert Crear");
    // "SOLO" likewise becomes the catalogue's Solo, shown with the catalogue's spelling. Cafés
    // comes before Licores although it was chosen later.
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Cafés: Solo", "Licores: Orujo de hierbas"}));
}

TEST_F(DrinkListTest, ABlankNameMakesNothing)
{
    Screen& list = openList();
    run("tap addNewCategoryButton");
    run("alert Crear");
    EXPECT_EQ(ui::AlertController::history().back(), "Atención | El nombre no puede estar vacío. | Aceptar");
    run("alert Aceptar");
    run("tap addNewCategoryButton");
    ASSERT_TRUE(shows("Alerta «Nueva categoría»"));
    auto* alert = dynamic_cast<ui::AlertController*>(window->topViewController());
    ASSERT_NE(alert, nullptr);
    // The blanks are set on the field directly, because the console trims what it types.
    alert->textFields().front()->setText("   ");
    run("alert Crear");
    // This command needs the warning on screen, so it also shows that a name of blanks is refused
    // like an empty one.
    run("alert Aceptar");
    EXPECT_TRUE(draft()->beverageCategoryInformation.empty());
    EXPECT_FALSE(list.selectedCategory);

    // A product needs a category, so Cafés is chosen first; otherwise the tap would bring the
    // alert that asks for one.
    run("select availableCategoriesTableView 0 0");
    run("tap addNewProductButton");
    run("alert Crear");
    run("alert Aceptar");
    EXPECT_TRUE(draft()->selectedBeverages.empty());
    EXPECT_TRUE(draft()->beverageProductInformation.empty());

    // Blanks around a name are not part of it.
    run("tap addNewProductButton");
    alert = dynamic_cast<ui::AlertController*>(window->topViewController());
    alert->textFields().front()->setText("  Carajillo ");
    run("alert Crear");
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Cafés: Carajillo"}));
}

TEST_F(DrinkListTest, RemovingAsksFirstAndPutsCatalogueProductsBackOnOffer)
{
    Screen& list = openList();
    chooseRefrescosCola();
    run("select availableProductsTableView 0 0");   // Limón
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Cola Limón"}));

    // The part after @ is section and row, so 0.0 is the delete button of Cola.
    run("tap deleteButton@0.0");
    EXPECT_TRUE(shows("mensaje «¿Desea quitar el producto 'Cola'?»"));
    run("alert No");
    // Answering No must leave both products in place, which is why the same button is tapped again
    // before Sí.
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Cola Limón"}));
    run("tap deleteButton@0.0");
    run("alert Sí");
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Limón"}));
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola"}));
    // Removing the product also drops its record from the draft.
    EXPECT_FALSE(record(101));

    run("tap deleteCategoryButton");
    EXPECT_TRUE(shows("mensaje «¿Desea quitar la categoría 'Refrescos'?»"));
    run("alert Sí");
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(draft()->selectedBeverages.empty());
    // Refrescos is still the category chosen on the left, so both its products are back on offer
    // once the whole category is removed.
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola", "Limón"}));
}

TEST_F(DrinkListTest, PricesAndDescriptionsGoToTheDraftsRecords)
{
    // The second price type has to be in the draft before the screen opens, for the second column
    // to be shown.
    draft()->setSelectedSecondPriceType(PriceType::terrace);
    Screen& list = openList();
    EXPECT_EQ(list.firstPriceLabel->text(), "PVP Recomendado Estándar");
    EXPECT_FALSE(list.secondPriceLabel->isHidden());
    EXPECT_EQ(list.secondPriceLabel->text(), "PVP Recomendado Terraza");
    chooseRefrescosCola();
    run("select availableProductsTableView 0 0");   // Limón
    run("select availableCategoriesTableView 0 0");
    run("select availableProductsTableView 0 0");   // Solo
    // Tags start at 100 and run on through the price fields from row to row. Solo in section 0
    // takes 100 and 101, so Cola in section 1 takes 102 and 103.
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->tag(), 102);
    EXPECT_EQ(chosenRow(1, 0).secondaryPriceCurrencyTextField->tag(), 103);
    EXPECT_EQ(chosenRow(0, 0).secondaryPriceCurrencyTextField->tag(), 101);

    // A new price starts as "0,00 €", so the field is emptied before typing. From "3,5€x" the keys
    // "3,5" remain, stored as 3.5 and shown with two decimals.
    run("clear firstPriceCurrencyTextField@1.0");
    run("type firstPriceCurrencyTextField@1.0 3,5€x\\n");   // keys that make no number are refused
    EXPECT_EQ(record(101)->price1, std::optional<double>(3.5));
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "3,50\u00a0€");
    EXPECT_TRUE(chosenRow(1, 0).secondaryPriceCurrencyTextField->isFirstResponder()) << "Return walks to the next price";
    run("type secondaryPriceCurrencyTextField@1.0 4\\n");
    // From the last price of Cola, Return goes on to the first price of Limón, the next row of the
    // same section.
    EXPECT_TRUE(chosenRow(1, 1).firstPriceCurrencyTextField->isFirstResponder());
    EXPECT_EQ(record(101)->price2, std::optional<double>(4));
    run("type descriptionTextField@1.0 Bien fría\\n");
    EXPECT_EQ(record(101)->description, std::optional<std::string>("Bien fría"));

    // An emptied price keeps the stored one, and the field stays empty when edited again.
    run("clear firstPriceCurrencyTextField@1.0");
    run("type descriptionTextField@1.0 \\n");
    EXPECT_EQ(record(101)->price1, std::optional<double>(3.5));
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "");
    run("tap firstPriceCurrencyTextField@1.0");
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "");

    auto* header = dynamic_cast<BeveragesTableViewCellHeader*>(list.selectedProductsTable->headerView(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->descriptionTextField->text(), "");
    EXPECT_FALSE(ui::userType(*header->descriptionTextField, "Con y sin gas\n"));
    // Ends the edit before the draft is read; the description goes to the category's record, not
    // to a product's.
    header->descriptionTextField->resignFirstResponder();
    EXPECT_EQ(header->category->identifier, 1);
    EXPECT_EQ(draft()->beverageCategoryInformation.front()->identifier, 1);
    EXPECT_EQ(draft()->beverageCategoryInformation.front()->description, std::optional<std::string>("Con y sin gas"));
    // A reload fills the rows from the draft again, so the field left empty shows the stored 3.5
    // once more.
    list.selectedProductsTable->reloadData();
    EXPECT_EQ(chosenRow(1, 0).firstPriceCurrencyTextField->text(), "3,50\u00a0€");
}

}
