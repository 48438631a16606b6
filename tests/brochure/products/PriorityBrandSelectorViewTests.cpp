/*
 * Checks when the brand filters of the products screen appear and what they leave in the list.
 * Customer priorities and the menu kind are set before the screen is opened, and the list is
 * opened again after a change to them. The second test then combines search text, priority brands
 * and property on one open screen, comparing brand identifiers in the order shown.
 */
#include "brochure/products/PriorityBrandSelectorView.h"

#include "brochure/products/ProductListFixture.h"

namespace {

using namespace products_fixture;

TEST_F(ProductListTest, PriorityAndPropertyFiltersShowOnlyWhenTheyCanNarrowTheList)
{
    openList();
    EXPECT_TRUE(screen->priorityBrandsStack1->isHidden()) << "no customer, no priority brands";
    EXPECT_TRUE(screen->priorityBrandsStack2->isHidden());
    EXPECT_FALSE(screen->propertyStack->isHidden()) << "two properties in the beer family";
    EXPECT_EQ(screen->priorityBrandsFilter->propertyPicker->numberOfRows(0), 3);
    EXPECT_EQ(screen->priorityBrandsFilter->propertyPicker->rowTitle(0, 0), "Todos");
    EXPECT_EQ(screen->priorityBrandsFilter->propertyPicker->rowTitle(2, 0), "Importada");

    chooseCustomerPriorities({99});
    openList();
    EXPECT_TRUE(screen->priorityBrandsStack1->isHidden()) << "a priority brand the list does not hold";
    chooseCustomerPriorities({99, 30});
    openList();
    EXPECT_FALSE(screen->priorityBrandsStack1->isHidden());
    EXPECT_FALSE(screen->priorityBrandsStack2->isHidden());

    openMenu(BrochureType::wineA4);
    openList();
    EXPECT_TRUE(screen->propertyStack->isHidden()) << "one property in the wine family";
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {40}));
}

TEST_F(ProductListTest, TheFilterBarNarrowsTheBrandsAndTheSelectionStays)
{
    chooseCustomerPriorities({10, 30});
    openList();
    // The list shows 20, 10, 30, so section 1 is Álamo, and the button tapped is that of its
    // second format.
    run("tap selectFormat2@1.0");   // Álamo, Botella
    run("type searchBrandTextField BOSQUE");
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {20}));
    EXPECT_EQ(screen->brandRowHeightsProportions.size(), 1u);
    run("clear searchBrandTextField");
    // Case is ignored but accents are not: the typed "ó" does not match the "o" of "bosque
    // tostada".
    run("type searchBrandTextField bósque");
    EXPECT_TRUE(shownBrands().empty()) << "the stored names have no accents";
    EXPECT_EQ(screen->brandsTableView->numberOfSections(), 0);
    run("clear searchBrandTextField");
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {20, 10, 30}));

    run("tap priorityBrandsButton");
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {10, 30}));
    EXPECT_TRUE(shows("Button priorityBrandsButton «Marcas prioritarias» [seleccionado]"));
    EXPECT_FALSE(screen->priorityBrandsFilter->allButtonViews[0]->isSelected());
    EXPECT_FALSE(screen->priorityBrandsFilter->allButtonViews[1]->isSelected());
    // The filters add up: of the priority brands 10 and 30 only 10 has property 1, as 30 has no
    // category.
    run("pick propertyPicker 1");   // Propia
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {10}));
    EXPECT_FALSE(tiles(*row(0).firstStackProductList)[1]->selectedFrameView->isHidden())
        << "the filtered brand shows its selection";
    EXPECT_EQ(screen->currentProductsSelectedLabel->text(), "1");
    run("tap allBrandsMarkButton");
    run("pick propertyPicker 0");
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {20, 10, 30}));

    // The choice in force again changes nothing, not even the list.
    screen->brandsList->clear();
    run("tap allBrandsButton");
    EXPECT_TRUE(screen->brandsList->empty());
    run("tap searchBrandButton");
    EXPECT_EQ(shownBrands().size(), 3u);
}

}
