/*
 * Follows three rows through a vertical stack view to show that being a subview and being arranged
 * are separate states, and that layout places the rows that are arranged and visible.
 */
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"

namespace {

TEST(StackViewTest, ARemovedSubviewIsNoLongerArrangedAndHiddenOnesTakeNoRoom)
{
    auto stack = std::make_shared<ui::StackView>();
    stack->setAxis(ui::LayoutAxis::vertical);
    stack->setSpacing(5);
    std::vector<std::shared_ptr<ui::View>> rows;
    for (int index = 0; index < 3; ++index) {
        auto row = std::make_shared<ui::View>("row" + std::to_string(index));
        row->setFrame({0, 0, 100, 40});
        stack->addArrangedSubview(row);
        rows.push_back(row);
    }
    rows[1]->removeFromSuperview();
    ASSERT_EQ(stack->arrangedSubviews().size(), 2u);
    // The removed row leaves no gap: index 1 now holds what was third.
    EXPECT_EQ(stack->arrangedSubviews()[1], rows[2]);
    EXPECT_EQ(stack->subviews().size(), 2u);

    // Only arranging stops: the view stays a subview.
    stack->removeArrangedSubview(*rows[0]);
    EXPECT_EQ(stack->arrangedSubviews().size(), 1u);
    EXPECT_EQ(rows[0]->superview(), stack.get());

    // Index 0 puts row1 ahead of row2. With row2 hidden and row0 no longer arranged, row1 is the
    // one left to lay out, at the top.
    stack->insertArrangedSubview(rows[1], 0);
    rows[2]->setHidden(true);
    stack->layoutSubviews();
    EXPECT_EQ(stack->visibleArrangedSubviews(), std::vector<ui::View*>{rows[1].get()});
    EXPECT_EQ(rows[1]->frame().origin.y, 0);
}

}
