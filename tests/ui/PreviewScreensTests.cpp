/*
 * Puts the preview and date screens through real pushes, pops and segues, and checks what they do
 * on appearing and on closing. The previews sit on a shared navigation controller; covering one
 * with an empty screen and popping back makes it appear a second time. The date selector is opened
 * by DatesScreen, which fills it in while the segue is prepared and records what comes back
 * through the unwind. Closing it finishes on the main loop, so that has to run before the result
 * is read.
 */
#include "app/AppTestSupport.h"
#include "ui/ActivationDetailViewController.h"
#include "ui/DateSelectorViewController.h"
#include "ui/PromotionImagePreviewViewController.h"
#include "ui/ThemeView.h"
#include "ui/WebPreviewViewController.h"

namespace {

class PreviewScreensTest : public apptest::ShellTest {
protected:
    std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
};

TEST_F(PreviewScreensTest, WebPreviewLoadsItsAddressOnEveryAppearance)
{
    auto window = show(navigation);
    auto preview = std::make_shared<WebPreviewViewController>();
    preview->previewUrl = foundation::URL::parse("file:///home/user/Caches/PDFCache/abc.pdf");
    navigation->pushViewController(preview, false);
    ASSERT_EQ(preview->webView->loads().size(), 1u);
    EXPECT_EQ(preview->webView->url(), "file:///home/user/Caches/PDFCache/abc.pdf");

    // Covers the preview and uncovers it again. The second appearance takes the count of loads
    // from 1 to 2.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(preview->webView->loads().size(), 2u);

    // Without an address the screen still appears, but asks the web view for nothing.
    auto empty = std::make_shared<WebPreviewViewController>();
    navigation->pushViewController(empty, false);
    EXPECT_TRUE(empty->webView->loads().empty());
}

TEST_F(PreviewScreensTest, ActivationDetailLoadsOnceAndStaysPortrait)
{
    auto window = show(navigation);
    auto detail = std::make_shared<ActivationDetailViewController>();
    detail->urlToView = foundation::URL::parse("https://example.com/activacion.pdf");
    navigation->pushViewController(detail, false);
    // The same cover and return as for the web preview, but here the count must stay at 1.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(detail->webView->loads().size(), 1u);
    EXPECT_FALSE(detail->shouldAutorotate());
    EXPECT_EQ(detail->supportedInterfaceOrientations(), ui::orientationMask::portrait);
    EXPECT_EQ(ThemeView().supportedInterfaceOrientations(), ui::orientationMask::portrait);
}

TEST_F(PreviewScreensTest, ImagePreviewWithoutAPictureKeepsItsOwnImage)
{
    auto window = show(navigation);
    auto preview = std::make_shared<PromotionImagePreviewViewController>();
    // Loads the view ahead of the push, so the placeholder is in place before the screen appears.
    // With no picture set, the appearance must leave it alone.
    preview->loadViewIfNeeded();
    preview->imageButton->setImage(ui::Image::named("placeholder"));
    navigation->pushViewController(preview, false);
    ASSERT_TRUE(preview->imageButton->image());
    EXPECT_EQ(preview->imageButton->image()->assetName(), "placeholder");
}

// The opening screen of the date selector: keeps what the unwind hands back.
class DatesScreen : public ui::ViewController {
public:
    DatesScreen()
    {
        ui::SegueDeclaration editDate;
        editDate.identifier = "editDate";
        editDate.kind = ui::SegueKind::present;
        // Makes a new selector for each opening, so a date chosen in one doesn't leak into the
        // next.
        editDate.destination = [] { return std::make_shared<DateSelectorViewController>(); };
        declareSegue(editDate);
        declareUnwindAction("unwindToDataView", [this](ui::StoryboardSegue& segue) {
            // A cast to a reference throws std::bad_cast if the source is another kind of screen,
            // so a wrong source can't pass unnoticed.
            auto& selector = dynamic_cast<DateSelectorViewController&>(segue.source());
            returned.push_back({selector.identifier, selector.newDate});
        });
    }
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any&) override
    {
        if (auto* selector = segue.destinationAs<DateSelectorViewController>()) {
            // The selector carries this number back unchanged, which lets an opener with several
            // dates know which one was edited.
            selector->identifier = 2;
            selector->dateToEdit = dateToEdit;
        }
    }
    std::optional<ui::Date> dateToEdit;
    // One entry for each unwind: the identifier, then the date, which is empty when it was
    // cleared.
    std::vector<std::pair<std::optional<std::int64_t>, std::optional<ui::Date>>> returned;
};

TEST_F(PreviewScreensTest, DateSelectorHandsBackTheChosenOrClearedDate)
{
    auto opener = std::make_shared<DatesScreen>();
    auto window = show(opener);
    // A fixed instant keeps the test independent of the clock.
    const ui::Date given = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    opener->dateToEdit = given;

    ASSERT_TRUE(opener->performSegue("editDate"));
    auto* selector = dynamic_cast<DateSelectorViewController*>(opener->presentedViewController());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->mainDatePicker->date(), given);
    selector->selectDateAction();
    // Completes the unwind and the dismissal. The next segue needs the first selector gone from
    // the screen.
    dispatch::runUntilIdle();
    EXPECT_EQ(opener->presentedViewController(), nullptr);

    ASSERT_TRUE(opener->performSegue("editDate"));
    // This selector was given the same date, so an empty result shows that the action clears it
    // and doesn't just return what was there.
    dynamic_cast<DateSelectorViewController*>(opener->presentedViewController())->dismissDateAction();
    dispatch::runUntilIdle();

    ASSERT_EQ(opener->returned.size(), 2u);
    EXPECT_EQ(opener->returned[0].first, 2);
    EXPECT_EQ(opener->returned[0].second, given);
    EXPECT_EQ(opener->returned[1].first, 2);
    EXPECT_FALSE(opener->returned[1].second);  // cleared, although a date was given
}

}
