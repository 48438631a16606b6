/*
 * Drives the brand selection screen of a brochure through its views: limits and counter, format
 * tiles, section headers, the form for new brands and its life inside a container. Taps on tiles
 * change the shared draft, and the counter and the bar's colour follow from the brands held there.
 * The form adds to the catalogue in the application singleton and leaves the draft alone until a
 * format is tapped. The menu kind and the draft's format have to be set before the screen opens,
 * because limits and warnings are worked out then.
 */
#include "brochure/products/BrochureProductListViewController.h"

#include "brochure/SelectableHighlightableElement.h"
#include "brochure/products/BrandSelectorCell.h"
#include "brochure/products/ProductListFixture.h"

namespace {

using namespace products_fixture;
using Screen = BrochureProductListViewController;

TEST_F(ProductListTest, ShowsTheKindsLimitsCounterAndHelp)
{
    Screen& list = openList();
    EXPECT_EQ(list.minimumProductsSelectedLabel->text(), "2");
    EXPECT_EQ(list.maximumBrandsSelectedLabel->text(), "5");
    EXPECT_EQ(list.currentProductsSelectedLabel->text(), "0");
    EXPECT_EQ(list.progressBar->progress(), 0.0f);
    // Nothing is chosen yet and the minimum is 2, so the count is not allowed and the bar is red.
    EXPECT_EQ(list.progressBar->progressTintColor(), systemRedColor);
    // The general sentence is followed by the featured product's help: one place taken out of 5
    // leaves at most 4 brands.
    EXPECT_EQ(list.informationLabel->text(),
        "Elige las marcas y los formatos que llevará la carta."
        " En la pantalla Precios Recomendados podrás destacar una de las referencias que selecciones."
        " El destacado ocupa 1 marcas, por lo que si quieres añadir un destacado podrás seleccionar como máximo 4 marcas.");
    EXPECT_TRUE(list.setOfBrandsChoicesLabel->isHidden());
    EXPECT_FALSE(list.newBrandStack->isHidden());
    for (const auto& shown : list.elementsToHideOnChalkboard)
        EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {20, 10, 30}));
    // Each brand is a section of its own with a single row, which lets the section header carry
    // the brand's category.
    EXPECT_EQ(list.brandsTableView->numberOfSections(), 3);
    EXPECT_EQ(list.brandsTableView->numberOfRows(1), 1);
    EXPECT_EQ(list.brandRowHeightsProportions.size(), 3u);
    EXPECT_TRUE(ui::AlertController::history().empty());
}

TEST_F(ProductListTest, AKindWithoutLimitsOrFeaturedProductShowsTheDefaults)
{
    openMenu(BrochureType::flyer);
    Screen& list = openList();
    // A kind that sets no limits falls back to 0 and 1000, which makes an empty selection allowed.
    EXPECT_EQ(list.minimumProductsSelectedLabel->text(), "0");
    EXPECT_EQ(list.maximumBrandsSelectedLabel->text(), "1000");
    EXPECT_EQ(list.informationLabel->text(), "Elige las marcas y los formatos que llevará la carta.");
    EXPECT_TRUE(list.newBrandStack->isHidden());
    EXPECT_EQ(list.progressBar->progressTintColor(), allowedSelectionColor) << "0 is within 0 to 1000";
}

TEST_F(ProductListTest, TappingFormatsCountsBrandsOnceAndColoursTheBar)
{
    openList();
    // The address after @ is section and row. Section 1 is brand 10, because the list order is 20,
    // 10, 30.
    run("tap selectFormat1@1.0");   // Álamo, Caña
    EXPECT_EQ(screen->currentProductsSelectedLabel->text(), "1");
    // One brand of at most 5 fills 20 % of the bar, and the bar is red because the minimum is 2.
    EXPECT_TRUE(shows("ProgressView progressBar «20 %» [color #FF3B30]"));
    run("tap selectFormat2@1.0");   // Álamo, Botella: still one brand
    EXPECT_EQ(screen->currentProductsSelectedLabel->text(), "1");
    run("tap selectFormat1@0.0");   // Bosque
    EXPECT_EQ(screen->currentProductsSelectedLabel->text(), "2");
    EXPECT_TRUE(shows("ProgressView progressBar «40 %» [color #4DFF87]"));
    // The draft keeps a set of formats for each brand, and the counter is the number of brands:
    // three formats, two brands.
    EXPECT_EQ(draft()->selectedBrands, (BrochureIntermediateData::BrandFormats {{10, {101, 102}}, {20, {201}}}));
    EXPECT_EQ(draft()->price(PriceType::main, 101, 10), 2.5) << "a selected format takes its catalogue price";
    EXPECT_FALSE(tiles(*row(1).firstStackProductList)[0]->selectedFrameView->isHidden());

    run("tap selectFormat1@1.0");   // deselects Álamo's Caña; Botella keeps the brand chosen
    EXPECT_EQ(screen->currentProductsSelectedLabel->text(), "2");
    EXPECT_TRUE(tiles(*row(1).firstStackProductList)[0]->selectedFrameView->isHidden());
    // With its last format gone the brand's entry is removed as well. An empty set left behind
    // would still count as a chosen brand.
    run("tap selectFormat2@1.0");
    EXPECT_EQ(screen->currentProductsSelectedLabel->text(), "1");
    EXPECT_EQ(screen->progressBar->progressTintColor(), systemRedColor);
    EXPECT_EQ(draft()->selectedBrands, (BrochureIntermediateData::BrandFormats {{20, {201}}}));
}

TEST_F(ProductListTest, AChalkboardCountsAgainstItsFormatsNumbersOfBrands)
{
    openMenu(BrochureType::chalkboard);
    // Set before opening, because the screen looks the format up as it opens and warns if it
    // cannot find it.
    draft()->selectedFormatIdentifier = 60;
    Screen& list = openList();
    EXPECT_TRUE(ui::AlertController::history().empty());
    for (const auto& hidden : list.elementsToHideOnChalkboard)
        EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(list.setOfBrandsChoicesLabel->isHidden());
    EXPECT_EQ(list.setOfBrandsChoicesLabel->text(), "Debes elegir entre 1, 3 marcas.");
    EXPECT_EQ(list.progressBar->progressTintColor(), systemRedColor);
    // The next taps take the count through 1, 2 and 3 with choices of 1 and 3, so the colour goes
    // from allowed to red and back.
    run("tap selectFormat1@0.0");
    EXPECT_EQ(list.progressBar->progressTintColor(), allowedSelectionColor);
    run("tap selectFormat1@1.0");
    EXPECT_EQ(list.progressBar->progressTintColor(), systemRedColor) << "2 is not one of 1 and 3";
    run("tap selectFormat1@2.0");
    EXPECT_EQ(list.progressBar->progressTintColor(), allowedSelectionColor);
}

TEST_F(ProductListTest, AChalkboardWithoutItsFormatAsksForItAndStaysUsable)
{
    openMenu(BrochureType::chalkboard);
    draft()->selectedFormatIdentifier = 61;   // not in the catalogue
    Screen& list = openList();
    ASSERT_EQ(ui::AlertController::history(),
        (std::vector<std::string> {"Atención | Debes elegir un formato para la pizarra en configuración. | Aceptar"}));
    EXPECT_EQ(list.setOfBrandsChoicesLabel->text(), "Debes elegir entre  marcas.");
    run("alert Aceptar");
    run("tap selectFormat1@0.0");
    EXPECT_EQ(list.currentProductsSelectedLabel->text(), "1");
    // The tap is counted, but without a format there are no allowed numbers, so no count can turn
    // the bar green.
    EXPECT_EQ(list.progressBar->progressTintColor(), systemRedColor);
}

TEST_F(ProductListTest, HeadersShowTheCategoryInTheTastesColours)
{
    openList();
    EXPECT_EQ(headerText(0), "Premium · Lager · Intensa");
    // The header is a table cell, and the cast is needed to reach the colours of its label.
    auto* malformed = dynamic_cast<ui::TableViewCell*>(screen->brandsTableView->headerView(0));
    EXPECT_FALSE(malformed->textLabel().textColor()) << "a malformed colour sets nothing";
    EXPECT_FALSE(malformed->textLabel().backgroundColor());
    EXPECT_EQ(headerText(1), "Premium · Lager · Suave");
    auto* coloured = dynamic_cast<ui::TableViewCell*>(screen->brandsTableView->headerView(1));
    EXPECT_EQ(coloured->textLabel().textColor(), ui::Color::white());
    // The colour's three hexadecimal pairs are scaled from 0 to 255 down to 0 to 1, with full
    // opacity.
    EXPECT_EQ(coloured->textLabel().backgroundColor(), (ui::Color {0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0, 1}));
    // A brand without a category gets a dash, so its section still has a header.
    EXPECT_EQ(headerText(2), "-");
    // The largest factor in this brand's only row of pictures is 1.2: 192 for pictures, 40 fixed
    // and 60 for extra information, 292 in all.
    EXPECT_DOUBLE_EQ(screen->brandsTableView->heightOfRow({1, 0}), 160 * 1.2 + 40 + 60);
    EXPECT_EQ(screen->brandRowHeightsProportions[1], (std::pair {1.2, 1.0}));
}

TEST_F(ProductListTest, TheNewBrandFormAddsABrandToTheCatalogueAndScrollsToIt)
{
    openList();
    EXPECT_TRUE(screen->formAddNewBrandView->isHidden());
    EXPECT_TRUE(screen->veloView->isHidden());
    EXPECT_FALSE(screen->veloActivityIndicator->isAnimating());
    run("tap addNewBrandButton");
    EXPECT_FALSE(screen->formAddNewBrandView->isHidden());
    EXPECT_FALSE(screen->veloView->isHidden());
    EXPECT_EQ(screen->brandSegmentPicker->rowTitle(0, 0), "Premium");
    EXPECT_EQ(screen->brandTastePicker->rowTitle(0, 0), "Intensa");
    EXPECT_EQ(screen->brandTypologyPicker->numberOfRows(0), 2);
    EXPECT_EQ(screen->brandSubTipologyPicker->numberOfRows(0), 2);
    // Optional properties start with a row for no choice, so their real entries begin at row 1.
    // Segment and taste have no such row.
    EXPECT_EQ(screen->brandSubTipologyPicker->rowTitle(0, 0), "Sin selección");
    EXPECT_EQ(screen->brandAgePicker->rowTitle(1, 0), "Joven");
    // The doubled backslash passes the two characters \n on to the command, which presses Return.
    run("type brandNameTextField Mi Lager\\n");
    EXPECT_TRUE(screen->brandDescriptionTextView->isFirstResponder()) << "Return goes on to the description";
    run("type brandDescriptionTextView Rubia de la casa");

    screen->brandTastePicker->userSelect(1, 0);   // Suave
    // Row 1 is the first real entry, since row 0 means none. The age picker is left at row 0, so
    // the new brand has no age.
    screen->brandSubTipologyPicker->userSelect(1, 0);
    run("tap createNewBrandButton");
    auto& products = AppSingleton::shared().applicationInformation->products;
    ASSERT_EQ(products.size(), 6u);
    // A reference into the product list, valid only until the list grows. No other brand is added
    // in this test.
    const Product& added = products.back();
    EXPECT_EQ(added.id, -1);
    EXPECT_EQ(added.name, "Mi Lager");
    EXPECT_EQ(added.description, std::optional<std::string>("Rubia de la casa"));
    EXPECT_EQ(added.position, 4);
    EXPECT_EQ(added.category->categoryLabelAll, std::optional<std::string>("Premium - Lager - Suave"));
    EXPECT_EQ(added.category->subTypologyId, 21);
    EXPECT_FALSE(added.category->ageId);
    ASSERT_EQ(added.productList.size(), 2u);
    EXPECT_EQ(added.productList[0].id, -1);
    EXPECT_EQ(added.productList[1].id, -2);
    EXPECT_TRUE(screen->formAddNewBrandView->isHidden());
    EXPECT_TRUE(screen->veloView->isHidden());
    // Position 4 puts the new brand last, which makes it section 3 for the scroll check and the
    // tap below.
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {20, 10, 30, -1}));
    EXPECT_EQ(headerText(3), "Premium - Lager - Suave");
    EXPECT_EQ(screen->brandsTableView->lastScrolledToRow(), ui::IndexPath({3, 0}));
    EXPECT_TRUE(draft()->selectedBrands.empty()) << "the form writes nothing into the draft";

    // Its formats are chosen like any other's.
    run("tap selectFormat2@3.0");
    // Both identifiers are negative: brand -1 and its second format, -2.
    EXPECT_EQ(draft()->selectedBrands, (BrochureIntermediateData::BrandFormats {{-1, {-2}}}));

    // Opening the form again empties the texts and keeps the picker rows.
    run("tap addNewBrandButton");
    EXPECT_EQ(screen->brandNameTextField->text(), "");
    EXPECT_EQ(screen->brandDescriptionTextView->text(), "");
    EXPECT_EQ(screen->brandTastePicker->selectedRow(0), 1);
    run("tap closeFormNewBrandButton");
    EXPECT_TRUE(screen->formAddNewBrandView->isHidden());
}

TEST_F(ProductListTest, TheNewBrandFormRefusesMissingBlankAndRepeatedBrands)
{
    openList();
    fillNewBrand("", 0, 0, 0);
    run("tap createNewBrandButton");
    run("alert Aceptar");
    // The veil under the form covers the screen: the form is closed before it is opened again.
    run("tap closeFormNewBrandButton");
    fillNewBrand("   ", 0, 0, 0);
    run("tap createNewBrandButton");
    const std::string missing = "Atención | Se han de informar todos los campos obligatorios * | Aceptar";
    // An empty name and one of blanks only give the same warning, one for each attempt.
    EXPECT_EQ(ui::AlertController::history(), (std::vector<std::string> {missing, missing}));
    EXPECT_FALSE(screen->formAddNewBrandView->isHidden()) << "the form stays open with its input";
    EXPECT_EQ(screen->brandNameTextField->text(), "   ");
    run("alert Aceptar");

    // "Álamo Especial" is Premium, Lager, Suave: the same name hidden by the search is still there.
    run("tap closeFormNewBrandButton");
    run("type searchBrandTextField bosque");
    // The last number is the taste row, 1 for Suave. With the blanks trimmed this repeats brand
    // 10, which the search for "bosque" is hiding, so the check has to cover more than the visible
    // rows.
    fillNewBrand(" Álamo Especial ", 0, 0, 1);
    run("tap createNewBrandButton");
    EXPECT_EQ(ui::AlertController::history().back(), "Atención | Este producto ya está añadido a la Carta | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(AppSingleton::shared().applicationInformation->products.size(), 5u);

    // Another taste, or another spelling, is another brand; the filter may hide it.
    run("clear brandNameTextField");
    run("type brandNameTextField Alamo Especial");
    // The form stayed open after the refusal with its pickers unchanged, so only the missing
    // accent makes this a different brand.
    run("tap createNewBrandButton");
    EXPECT_EQ(AppSingleton::shared().applicationInformation->products.size(), 6u);
    EXPECT_EQ(shownBrands(), (std::vector<std::int64_t> {20})) << "the search hides the new brand";
    EXPECT_FALSE(screen->brandsTableView->lastScrolledToRow()) << "nothing to scroll to";
    // The same name as brand 10 but with taste row 0, Intensa, so it is accepted.
    fillNewBrand("Álamo Especial", 0, 0, 0);
    run("tap createNewBrandButton");
    EXPECT_EQ(AppSingleton::shared().applicationInformation->products.size(), 7u);
    EXPECT_EQ(AppSingleton::shared().applicationInformation->products.back().id, -2);
    // The brand added just before took formats -1 and -2, so this one starts at -3.
    EXPECT_EQ(AppSingleton::shared().applicationInformation->products.back().productList.front().id, -3);
    run("clear searchBrandTextField");
    // The three brands of the catalogue's list plus the two added here.
    EXPECT_EQ(shownBrands().size(), 5u);
}

// The container embeds the screen as a child, makes a new one on every visit and calls
// saveToDraft before it leaves; the screen takes whatever draft is current when it appears.
TEST_F(ProductListTest, EmbeddedInTheEditorItFollowsTheSharedDraftAndLeavesNothingBehind)
{
    auto container = std::make_shared<ui::ViewController>();
    window = show(container);
    // Follows the order of view controller containment: the child is added to its parent, its view
    // is sized and inserted, and only then is it told that it has moved.
    const auto embed = [&] {
        auto child = ui::Storyboard::named("Brochures").instantiate<Screen>(Screen::storyboardIdentifier);
        editor_test::openAsTheEditorDoes(*child);
        container->addChild(child);
        child->view().setFrame(container->view().bounds());
        container->view().addSubview(child->viewPointer());
        child->didMoveToParent(container.get());
        return child;
    };
    // Saves first, while the screen is still in place, then undoes the containment in reverse:
    // announce the move, take the view out, drop the child.
    const auto remove = [&](const std::shared_ptr<Screen>& child) {
        child->saveToDraft();
        child->willMoveToParent(nullptr);
        child->view().removeFromSuperview();
        child->removeFromParent();
    };

    auto first = embed();
    // Runs the work the screen has queued, so the rows exist before the tap.
    dispatch::runUntilIdle();
    run("tap selectFormat1@0.0");
    const auto before = draft()->selectedBrands;
    remove(first);
    EXPECT_EQ(draft()->selectedBrands, before) << "nothing was pending";
    // The weak pointer does not keep the screen alive. After the reset below it expires only if no
    // view, closure or parent still owns the screen.
    std::weak_ptr<Screen> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired()) << "the screen, its rows and its tiles are freed";

    // Swaps in a fresh shared draft between visits; a screen holding on to the old one would show
    // 1 instead of 0.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    auto second = embed();
    dispatch::runUntilIdle();
    EXPECT_EQ(second->actualOrder, draft());
    EXPECT_EQ(second->currentProductsSelectedLabel->text(), "0");
    EXPECT_TRUE(shows("Label currentProductsSelectedLabel «0»"));
}

}
