/*
 * Checks the choice of cell by attribute type: 2 and 9 have cells of their own, while 1, 3 and 0
 * share the plain one.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "ui/AttributesTableViewCell.h"

namespace {

TEST(AttributesTableViewCell, AttributeTypeChoosesItsCell)
{
    for (auto [type, identifier] : {std::pair<std::int64_t, std::string_view>{2, "imageAttributeCell"},
             {9, "pickerAttributeCell"}, {1, "attributeCell"}, {3, "attributeCell"}, {0, "attributeCell"}})
        EXPECT_EQ(attributeCellReuseIdentifier(type), identifier) << type;
}

}
