// The editor's pager and its first page, the style choice.
#include "sellingsheet/SheetScreenFixture.h"

#include "sellingsheet/DataViewController.h"
#include "sellingsheet/ModulesManagementController.h"
#include "sellingsheet/StyleSelectorOrderSheet.h"
#include "ui/ThemeView.h"

namespace {

using sheettest::validSheet;

// Each test opens the editor on a sheet, drives it with console commands and reads two results:
// the widgets of the style page and the sheet held in StyleSingleton. Tests check the held style
// after moving to another page, because that is when the choice reaches the sheet.
class SheetEditorTest : public sheettest::SheetScreenTest {
protected:
    // Looks the page up in the open editor on every call, so openEditor must have run first.
    StyleSelectorOrderSheet& styles() { return page<StyleSelectorOrderSheet>(); }

    // What the page shows: the counter and which buttons are there.
    std::string controls()
    {
        // With three styles and the second shown, this gives "2/3 anterior siguiente"; a hidden
        // button leaves its word out.
        StyleSelectorOrderSheet& screen = styles();
        return screen.imagenCount->text() + (screen.leftButton->isHidden() ? "" : " anterior")
            + (screen.rightButton->isHidden() ? "" : " siguiente");
    }

    void setStyles(std::vector<SellingSheet::Style> list)
    {
        // Needs the catalogue that SetUp installs, since it writes through its optional section.
        // SetUp installs a new one for each test, so nothing has to be restored.
        AppSingleton::shared().applicationInformation->sellingSheet->styles = std::move(list);
    }
};

TEST_F(SheetEditorTest, OpensOnTheStylePageAndGoesNoFurtherThanItsThreePages)
{
    OrderSheetFatherController& pager = openEditor(validSheet("Bar Sol"));
    const auto pages = pager.orderedViewControllers();
    // Fatal on a mismatch, because the lines below index the pages up to 2.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pager.currentPage(), pages[0].get());
    EXPECT_TRUE(dynamic_cast<StyleSelectorOrderSheet*>(pages[0].get()));
    EXPECT_TRUE(dynamic_cast<DataViewController*>(pages[1].get()));
    EXPECT_TRUE(dynamic_cast<ModulesManagementController*>(pages[2].get()));

    // Both ends refuse the move: back from the first page here, forward from the third below.
    EXPECT_FALSE(pager.userGoBack());
    EXPECT_TRUE(pager.userGoForward());
    EXPECT_TRUE(pager.userGoForward());
    EXPECT_EQ(pager.currentPage(), pages[2].get());
    EXPECT_FALSE(pager.userGoForward());
    run("carousel orderSheetFatherController 0");
    EXPECT_EQ(pager.currentPage(), pages[0].get());
    // The same pages all along: each keeps what the user did on it.
    EXPECT_EQ(pager.orderedViewControllers(), pages);

    // The indicator shows three places over pages that fill the screen.
    ASSERT_TRUE(pager.pageControl());
    EXPECT_EQ(pager.pageControl()->numberOfPages(), 3);
    // Lays the views out first, so that the frames compared below are current.
    pager.view().layoutIfNeeded();
    EXPECT_EQ(pager.view().subviews().back().get(), pager.pageControl());
    for (const auto& subview : pager.view().subviews()) {
        if (dynamic_cast<ui::ScrollView*>(subview.get())) {
            EXPECT_EQ(subview->frame(), pager.view().bounds());
        }
    }
}

TEST_F(SheetEditorTest, StylesComeInPositionOrderAndTheSheetsStyleIsShown)
{
    SellingSheetOrder sheet = validSheet("Bar Sol");
    // Positions are 1 for 402 and 2 for both 401 and 403, so 403 comes last and the counter opens
    // at 3/3.
    sheet.styleIdentifier = 403;
    openEditor(sheet);
    std::vector<std::int64_t> order;
    for (const auto& style : styles().sortedStyles())
        order.push_back(style.id);
    // 401 and 403 share a position and keep the catalogue's order.
    EXPECT_EQ(order, (std::vector<std::int64_t>{402, 401, 403}));
    EXPECT_EQ(controls(), "3/3 anterior");

    run("tap leftButton");
    EXPECT_EQ(controls(), "2/3 anterior siguiente");
    run("carousel orderSheetFatherController 1");
    EXPECT_EQ(held().styleIdentifier, 401);
}

TEST_F(SheetEditorTest, ASheetWithoutAKnownStyleTakesTheFirstOneWhenThePageIsLeft)
{
    openEditor(SellingSheetOrder::emptySheet());
    EXPECT_EQ(controls(), "1/3 siguiente");
    // Jumps past the data page; leaving the style page is enough to store 402, first by position
    // though second in the catalogue.
    run("carousel orderSheetFatherController 2");
    EXPECT_EQ(held().styleIdentifier, 402);

    run("carousel orderSheetFatherController 0");
    run("tap rightButton");
    run("tap rightButton");
    EXPECT_EQ(controls(), "3/3 anterior");
    run("carousel orderSheetFatherController 1");
    EXPECT_EQ(held().styleIdentifier, 403);
}

TEST_F(SheetEditorTest, OneStyleOrNoneShowNoButtons)
{
    setStyles({sheettest::style(405, 7)});
    SellingSheetOrder sheet = validSheet("Bar Sol");
    // No style has this identifier, so the page falls back to the only one, 405.
    sheet.styleIdentifier = 999;
    openEditor(sheet);
    EXPECT_EQ(controls(), "1/1");
    run("carousel orderSheetFatherController 1");
    EXPECT_EQ(held().styleIdentifier, 405);

    run("carousel orderSheetFatherController 0");
    run("tap dismissButtonOrderList");
    setStyles({});
    // The local sheet still carries 999, as openEditor took a copy and the earlier choice of 405
    // went to the held one.
    openEditor(sheet);
    EXPECT_EQ(controls(), "0/0");
    run("carousel orderSheetFatherController 1");
    // With no style to fall back on, leaving the page keeps the identifier as it was.
    EXPECT_EQ(held().styleIdentifier, 999);
}

TEST_F(SheetEditorTest, TappingAStyleShowsItFullScreen)
{
    openEditor(validSheet("Bar Sol"));
    run("tap imageView@0.1");
    auto* theme = dynamic_cast<ThemeView*>(window->topViewController());
    ASSERT_TRUE(theme);
    ASSERT_TRUE(theme->imageToShow);
    // The sheet's style is 401, so its image is the one previewed.
    EXPECT_EQ(theme->imageToShow->cacheKey, "hoja-401");
    EXPECT_EQ(styles().imageToPreview, theme->imageToShow);
}

TEST_F(SheetEditorTest, ClosingForgetsTheSheetButNotItsFile)
{
    openEditor(validSheet("Bar Sol"), "2024-05-01-10-00-00.vdo");
    run("tap dismissButtonOrderList");
    EXPECT_FALSE(editorIsOpen());
    EXPECT_FALSE(StyleSingleton::shared().editingOrder.has_value());
    EXPECT_EQ(StyleSingleton::shared().orderFilename, "2024-05-01-10-00-00.vdo");
    // Closing writes no draft either.
    EXPECT_TRUE(draftFiles().empty());
}

}
