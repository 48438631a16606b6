/*
 * Checks that unset border and ring colours read as clear, and that roundCorners() turns both
 * inner views into circles.
 */
#include <gtest/gtest.h>

#include "platform/ui/ViewController.h"
#include "ui/SelectableCircleUIView.h"
#include "ui/SharedNibs.h"
#include "ui/ViewBorder.h"

namespace {

TEST(SelectableCircleUIView, BorderAndRingColoursReadClearWhenUnset)
{
    ui::View view;
    EXPECT_EQ(borderColor(view), ui::Color::clear());

    // The nib is found by its name, so it has to be registered before instantiate().
    registerSharedNibs();
    auto circle = ui::Nib::instantiate<SelectableCircleUIView>(SelectableCircleUIView::nibName);
    ASSERT_NE(circle, nullptr);
    circle->setRingColor(ui::Color::white());
    EXPECT_EQ(circle->ringColor(), ui::Color::white());
    circle->setRingColor(std::nullopt);
    EXPECT_EQ(circle->ringColor(), ui::Color::clear());
    // Half of each side: 30 / 2 = 15 and 24 / 2 = 12.
    circle->ringView->setFrame({0, 0, 30, 30});
    circle->backCircleView->setFrame({3, 3, 24, 24});
    circle->roundCorners();
    EXPECT_EQ(circle->ringView->cornerRadius(), 15);
    EXPECT_EQ(circle->backCircleView->cornerRadius(), 12);
}

}
