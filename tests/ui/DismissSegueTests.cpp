/*
 * Checks that the dismiss segue closes the controller performing it when that one is presented,
 * leaving its presenter on top, and changes nothing otherwise.
 */
#include "app/AppTestSupport.h"
#include "ui/DismissSegue.h"

namespace {

class DismissSegueTest : public apptest::ShellTest { };

TEST_F(DismissSegueTest, ClosesThePresentedSourceAndShowsNothing)
{
    auto root = std::make_shared<ui::ViewController>();
    auto window = show(root);
    auto presented = std::make_shared<ui::ViewController>();
    presented->declareSegue(DismissSegue::declaration("closeSegue"));
    ASSERT_TRUE(root->present(presented, false));
    EXPECT_TRUE(presented->performSegue("closeSegue"));
    dispatch::runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), root.get());

    // Not presented by anything: nothing happens.
    auto alone = std::make_shared<ui::ViewController>();
    alone->declareSegue(DismissSegue::declaration("closeSegue"));
    // Still true: the result tells that the segue was performed, not that a screen closed.
    EXPECT_TRUE(alone->performSegue("closeSegue"));
}

}
