/*
 * Drives the drinks screen of a brochure the way a user does, with short text commands for taps,
 * typing and alerts. Each test opens the screen through the fixture, runs commands, then compares
 * three things: the tables on screen, the shared draft and the history of alerts. Choosing a
 * category only offers its products; choosing a product writes it into the draft and moves it from
 * the offer to the menu. An alert has to be answered before the next command can reach the screen.
 */
#include "brochure/products/BrochureDrinkListViewController.h"

#include "brochure/products/DrinkListFixture.h"

namespace {

using namespace products_fixture;
using Screen = BrochureDrinkListViewController;

TEST_F(DrinkListTest, ListsTheCategoriesOnOfferAndOnePriceColumn)
{
    Screen& list = openList();
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés", "Refrescos"}));
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());
    EXPECT_EQ(list.availableProductsTableView->numberOfSections(), 1);
    EXPECT_EQ(list.firstPriceLabel->text(), "PVP Recomendado Estándar");
    EXPECT_TRUE(list.secondPriceLabel->isHidden());
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(list.availableCategoriesTableView->tableFooterView());
}

TEST_F(DrinkListTest, ChoosingACategoryOffersItsProductsAndChoosingAProductMovesItToTheMenu)
{
    Screen& list = openList();
    // The numbers are section and row, so this picks the second category, Refrescos.
    run("select availableCategoriesTableView 0 1");
    EXPECT_EQ(list.categorySearchBar->text(), "Refrescos");
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés", "Refrescos"}))
        << "the categories filter does not change";
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola", "Limón"}));
    EXPECT_TRUE(draft()->selectedBeverages.empty()) << "a category enters the draft with its first product";

    run("select availableProductsTableView 0 0");
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Limón"}));
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Cola"}));
    EXPECT_EQ(draft()->selectedBeverages, (std::map<std::int64_t, std::set<std::int64_t>> {{1, {101}}}));
    // A product enters the menu at zero. The text has a no-break space before the euro sign, so an
    // ordinary blank would not compare equal.
    EXPECT_EQ(chosenRow(0, 0).firstPriceCurrencyTextField->text(), "0,00\u00a0€") << "the catalogue's prices are not taken over";
    EXPECT_FALSE(chosenRow(0, 0).secondaryPriceCurrencyTextField) << "one price column";
    EXPECT_EQ(chosenRow(0, 0).firstPriceCurrencyTextField->tag(), 100);

    // Chosen behind the screen's back: the draft refuses the second time.
    draft()->setBeverageSelected(true, 1, 102, false);
    // The table was not reloaded after the direct change to the draft, so its first row is still
    // Limón, which the draft already holds.
    run("select availableProductsTableView 0 0");
    EXPECT_EQ(ui::AlertController::history().back(), "Error | El producto no ha podido ser seleccionado. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Limón"})) << "not refreshed";
}

TEST_F(DrinkListTest, TheSearchBarsFilterTheirListsAndAnEmptyCategorySearchDropsTheCategory)
{
    Screen& list = openList();
    run("type categorySearchBar CAF");
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés"}));
    // Has to come before the next selection: while "CAF" filters the list there is one row, and
    // row 1 does not exist.
    run("clear categorySearchBar");
    run("select availableCategoriesTableView 0 1");
    run("type productSearchBar lim");
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Limón"}));
    run("clear productSearchBar");
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola", "Limón"}));
    // Unlike clearing the product search, which only brings all products back, this also deselects
    // the category and so empties the product list.
    run("clear categorySearchBar");
    EXPECT_FALSE(list.selectedCategory);
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());
}

TEST_F(DrinkListTest, OwnCategoriesAndProductsAreMadeByName)
{
    Screen& list = openList();
    // A product belongs to a category, so without a selected one the button warns and opens no
    // name prompt.
    run("tap addNewProductButton");
    EXPECT_EQ(ui::AlertController::history().back(), "Atención | Seleccione primero una categoría. | Aceptar");
    run("alert Aceptar");

    run("tap addNewCategoryButton");
    EXPECT_TRUE(shows("Alerta «Nueva categoría»"));
    run("alert-type Licores?");   // the name takes letters, digits, accents and blanks only
    run("alert Crear");
    EXPECT_EQ(rows(*list.availableCategoriesTableView), (std::vector<std::string> {"Cafés", "Refrescos", "Licores"}));
    EXPECT_EQ(list.categorySearchBar->text(), "Licores");
    ASSERT_TRUE(list.selectedCategory);
    // Own categories take negative identifiers, which keeps them apart from the positive ones of
    // the catalogue, such as 2 for Cafés.
    EXPECT_LT(list.selectedCategory->identifier, 0);
    EXPECT_TRUE(draft()->selectedBeverages.empty()) << "a new category is recorded, not chosen";
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());

    run("tap addNewProductButton");
    run("alert-type Orujo de hierbas");
    run("alert Crear");
    // An own product goes straight to the menu, so it never appears among the products on offer.
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Licores: Orujo de hierbas"}));
    EXPECT_TRUE(rows(*list.availableProductsTableView).empty());

    // A category named like the catalogue's, case and accents aside, is the catalogue's.
    run("tap addNewCategoryButton");
    run("alert-type cafes");
    run("alert Crear");
    EXPECT_EQ(list.selectedCategory->identifier, 2);
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Solo"}));
    // Only Licores is recorded as an own category; "cafes" was resolved to the existing category 2
    // and added nothing.
    EXPECT_EQ(draft()->beverageCategoryInformation.size(), 1u);
    run("tap addNewProductButton");
    run("alert-type SOLO");
    run("alert Crear");
    // "SOLO" selects the catalogue's product and keeps its spelling. Cafés is listed first
    // although Licores was chosen earlier, so the menu does not follow the order of choosing.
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
    // Sets the text directly on the field, so the name reaches the check for blanks without
    // passing through simulated typing.
    alert->textFields().front()->setText("   ");
    run("alert Crear");
    run("alert Aceptar");
    EXPECT_TRUE(draft()->beverageCategoryInformation.empty());
    EXPECT_FALSE(list.selectedCategory);

    // A category has to be selected here, otherwise the button would ask for one and the empty
    // product name would not be tested.
    run("select availableCategoriesTableView 0 0");
    run("tap addNewProductButton");
    run("alert Crear");
    run("alert Aceptar");
    // The refused product leaves no trace, not even its category, since a category enters the
    // draft only together with a product.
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
    // Cola has left the offer, so Limón has moved up to row 0.
    run("select availableProductsTableView 0 0");   // Limón
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Cola Limón"}));

    run("tap deleteButton@0.0");
    EXPECT_TRUE(shows("mensaje «¿Desea quitar el producto 'Cola'?»"));
    run("alert No");
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Cola Limón"}));
    run("tap deleteButton@0.0");
    run("alert Sí");
    EXPECT_EQ(chosen(), (std::vector<std::string> {"Refrescos: Limón"}));
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola"}));
    // Removing a product also drops the record the draft kept for it, not just its place in the
    // selection.
    EXPECT_FALSE(record(101));

    run("tap deleteCategoryButton");
    EXPECT_TRUE(shows("mensaje «¿Desea quitar la categoría 'Refrescos'?»"));
    run("alert Sí");
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(draft()->selectedBeverages.empty());
    // Removing the category from the menu returns all its products at once, and it stays selected
    // on the left, so they are visible straight away.
    EXPECT_EQ(rows(*list.availableProductsTableView), (std::vector<std::string> {"Cola", "Limón"}));
}

}
