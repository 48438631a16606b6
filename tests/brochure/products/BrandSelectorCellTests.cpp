/*
 * Checks what a brand's row in the product list shows: its name, priority badge, bitterness marks,
 * pairings and a tile for each format offered. The tests set up the priorities or the catalogue
 * before opening the list, then read the views and layout constraints of the cells. Few formats
 * fit in one stack of tiles, while many are split over two, which switches the active height
 * constraints. Cells are reused, so filling one must also undo what the previous brand left in it.
 */
#include "brochure/products/BrandSelectorCell.h"

#include "brochure/products/ProductListFixture.h"

namespace {

using namespace products_fixture;

TEST_F(ProductListTest, ABrandRowShowsItsNameBitternessPairingsAndFormats)
{
    // Brand 10 is made a priority, so its row has the badge and the row above it does not.
    chooseCustomerPriorities({10});
    openList();
    BrandSelectorCell& alamo = row(1);
    EXPECT_EQ(alamo.brandLabel->text(), "Álamo Especial");
    EXPECT_FALSE(alamo.priorityProductBadgeImageView->isHidden());
    EXPECT_TRUE(row(0).priorityProductBadgeImageView->isHidden());
    EXPECT_FALSE(alamo.extraInfoStackProductList->isHidden());
    const ui::ImageView* marks[] = {alamo.amargor1ImageView.get(), alamo.amargor2ImageView.get(),
        alamo.amargor3ImageView.get(), alamo.amargor4ImageView.get()};
    // Four images are present whatever the bitterness. Its level is the number that are on, here
    // two.
    const char* expected[] = {"amargor_on", "amargor_on", "amargor_off", "amargor_off"};
    for (int mark = 0; mark < 4; ++mark)
        EXPECT_EQ(marks[mark]->image(), std::optional(ui::Image::named(expected[mark]))) << mark;
    EXPECT_EQ(alamo.extraInfoMaridajeLabel->text(), "Carnes rojas");
    EXPECT_TRUE(row(2).extraInfoStackProductList->isHidden());
    EXPECT_EQ(alamo.productsStackHeightConstraint->multiplier(), 1.0 / 1.2);

    const auto shown = tiles(*alamo.firstStackProductList);
    ASSERT_EQ(shown.size(), 2u) << "a format not shown on menus has no tile";
    EXPECT_EQ(shown[0]->elementLabel->text(), "Caña");
    EXPECT_EQ(shown[1]->elementLabel->text(), "Botella");
    EXPECT_EQ(shown[1]->identifiers->productIdentifier, 102);
    EXPECT_EQ(shown[1]->identifiers->brandIdentifier, 10);
    // Image heights are relative to the tallest format of the brand: Botella is 1.2 / 1.2 = 1 and
    // Caña 1 / 1.2.
    EXPECT_DOUBLE_EQ(shown[1]->imageHeightConstraint->multiplier(), 1.0);
    EXPECT_DOUBLE_EQ(shown[0]->imageHeightConstraint->multiplier(), 1.0 / 1.2);
    EXPECT_TRUE(alamo.secondStackProductList->isHidden());
    // One stack in use means the single-row height applies and the equal heights are off. The next
    // test expects the opposite, as both together would conflict.
    EXPECT_TRUE(alamo.firstStackHeightConstrait->isActive());
    EXPECT_FALSE(alamo.equalHeightsConstraint->isActive());
}

TEST_F(ProductListTest, ManyFormatsGoToASecondRowAndAReusedRowShowsOnlyItsOwn)
{
    // A reference to the catalogue itself, so the brand added below is there when the list opens.
    auto& products = AppSingleton::shared().applicationInformation->products;
    std::vector<Product::ProductFormat> formats;
    // Thirteen formats split as 6 and 7. F9, twice as tall as the others, is the third tile of the
    // second stack.
    for (std::int64_t id = 1; id <= 13; ++id)
        formats.push_back(format(900 + id, "F" + std::to_string(id), id == 9 ? 2.0 : 1.0));
    auto many = brand(90, "Muchos Formatos", "muchos formatos", 0, ApplicationFather::orderBeer, formats);
    many.withLogo = true;   // without an image the name shows
    products.push_back(many);
    openList();
    BrandSelectorCell& cell = row(0);
    EXPECT_EQ(cell.brandLabel->text(), "Muchos Formatos");
    EXPECT_EQ(tiles(*cell.firstStackProductList).size(), 6u);
    EXPECT_EQ(tiles(*cell.secondStackProductList).size(), 7u);
    EXPECT_FALSE(cell.secondStackProductList->isHidden());
    EXPECT_TRUE(cell.equalHeightsConstraint->isActive());
    EXPECT_TRUE(cell.firstStackSecondHeightConstraint->isActive());
    EXPECT_FALSE(cell.firstStackHeightConstrait->isActive());
    // The tallest format of each stack, 1 in the first and 2 in the second, gives the proportion
    // between their heights.
    EXPECT_EQ(screen->brandRowHeightsProportions[0], (std::pair {1.0, 2.0}));
    EXPECT_DOUBLE_EQ(tiles(*cell.secondStackProductList)[2]->imageHeightConstraint->multiplier(), 1.0);
    // F7 has height 1 against F9's 2, hence half.
    EXPECT_DOUBLE_EQ(tiles(*cell.secondStackProductList)[0]->imageHeightConstraint->multiplier(), 0.5);
    const auto widths = tiles(*cell.secondStackProductList)[6]->constraints();
    EXPECT_DOUBLE_EQ(widths.back()->multiplier(), 1.0 / 6);
    EXPECT_EQ(cell.mainStackProductList->constraints().size(), 1u) << "the replaced height constraint is gone";

    // The same cells, reused for fewer formats after a search, show only the new brand's tiles.
    run("type searchBrandTextField cumbre");
    BrandSelectorCell& reused = row(0);
    EXPECT_EQ(tiles(*reused.firstStackProductList).size(), 2u);
    EXPECT_TRUE(tiles(*reused.secondStackProductList).empty());
    EXPECT_TRUE(reused.secondStackProductList->isHidden());
}

}
