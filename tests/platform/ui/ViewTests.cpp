#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewConstraintTest, ARemovedConstraintLeavesOnlyThatView)
{
    ui::View first;
    ui::View second;
    auto kept = std::make_shared<ui::LayoutConstraint>("kept", 1);
    auto shared = std::make_shared<ui::LayoutConstraint>("height", 10, 2);
    first.addConstraint(kept);
    first.addConstraint(shared);
    second.addConstraint(shared);
    first.removeConstraint(*shared);
    first.removeConstraint(ui::LayoutConstraint("height", 10, 2));   // not held: nothing changes
    ASSERT_EQ(first.constraints().size(), 1u);
    EXPECT_EQ(first.constraints().front(), kept);
    EXPECT_EQ(second.constraints().size(), 1u);
}

}
