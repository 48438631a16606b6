/*
 * Checks that the activation detail loads its document a single time although another screen
 * covers it and goes again, and that it and ThemeView support portrait only.
 */
#include "app/AppTestSupport.h"
#include "ui/ActivationDetailViewController.h"
#include "ui/ThemeView.h"

namespace {

class ActivationDetailViewControllerTest : public apptest::NavigationShellTest {};

TEST_F(ActivationDetailViewControllerTest, ActivationDetailLoadsOnceAndStaysPortrait)
{
    auto window = show(navigation);
    auto detail = std::make_shared<ActivationDetailViewController>();
    detail->urlToView = foundation::URL::parse("https://example.com/activacion.pdf");
    navigation->pushViewController(detail, false);
    // Covering the detail and popping back brings it on screen a second time; a load repeated on
    // each appearance would make the count 2.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(detail->webView->loads().size(), 1u);
    EXPECT_FALSE(detail->shouldAutorotate());
    EXPECT_EQ(detail->supportedInterfaceOrientations(), ui::orientationMask::portrait);
    EXPECT_EQ(ThemeView().supportedInterfaceOrientations(), ui::orientationMask::portrait);
}

}
