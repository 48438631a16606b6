/*
 * Tests that a set joined from listed characters and a range decides by single code point:
 * precomposed á belongs, the combining acute alone does not.
 */
#include <gtest/gtest.h>

#include "platform/text/CharacterSet.h"

TEST(CharacterSet, MembershipIsPerScalar)
{
    const auto set = text::CharacterSet::characters("áñ ").united(text::CharacterSet::range(U'0', U'9'));
    EXPECT_TRUE(set.contains(U'á'));
    EXPECT_TRUE(set.contains(U'ñ'));
    EXPECT_TRUE(set.contains(U' '));
    EXPECT_TRUE(set.contains(U'5'));
    EXPECT_FALSE(set.contains(U'a'));
    EXPECT_FALSE(set.contains(U'\u0301'));
    EXPECT_FALSE(text::CharacterSet().contains(U'a'));
}
