/*
 * Checks that an attribute's values are sorted by ascending position and that values with equal
 * positions keep their list order.
 */
#include <gtest/gtest.h>

#include "models/Attribute.h"

TEST(Attribute, ChoiceValuesSortByPositionKeepingTies) {
    Attribute attribute;
    attribute.values = {{10, "c", 3}, {11, "a", 1}, {12, "b1", 2}, {13, "b2", 2}};
    std::vector<std::int64_t> order;
    for (const auto& value : attribute.sortedValues())
        order.push_back(value.identifier);
    EXPECT_EQ(order, (std::vector<std::int64_t>{11, 12, 13, 10}));
}
