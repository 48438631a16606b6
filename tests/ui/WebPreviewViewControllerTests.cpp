/*
 * Checks that the preview loads previewUrl each time it appears, by counting the loads its web
 * view received.
 */
#include "app/AppTestSupport.h"
#include "ui/WebPreviewViewController.h"

namespace {

class WebPreviewViewControllerTest : public apptest::NavigationShellTest {};

TEST_F(WebPreviewViewControllerTest, WebPreviewLoadsItsAddressOnEveryAppearance)
{
    auto window = show(navigation);
    auto preview = std::make_shared<WebPreviewViewController>();
    // Set before the push, as appearing starts the load.
    preview->previewUrl = foundation::URL::parse("file:///home/user/Caches/PDFCache/abc.pdf");
    navigation->pushViewController(preview, false);
    ASSERT_EQ(preview->webView->loads().size(), 1u);
    EXPECT_EQ(preview->webView->url(), "file:///home/user/Caches/PDFCache/abc.pdf");

    // The new controller covers the preview, and popping it makes the preview appear a second
    // time.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(preview->webView->loads().size(), 2u);

    // Without an address, appearing loads nothing.
    auto empty = std::make_shared<WebPreviewViewController>();
    navigation->pushViewController(empty, false);
    EXPECT_TRUE(empty->webView->loads().empty());
}

}
