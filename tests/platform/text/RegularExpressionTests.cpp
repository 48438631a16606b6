/*
 * Tests that patterns compile or are refused, and that matches are reported as a location and a
 * length in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "platform/text/RegularExpression.h"

TEST(RegularExpression, MatchesAndSearches)
{
    const auto digits = text::RegularExpression::make("^[0-9]{5}$");
    ASSERT_TRUE(digits);
    EXPECT_TRUE(digits->matches("28001"));
    EXPECT_FALSE(digits->matches("2800"));
    EXPECT_EQ(digits->firstMatch("28001"), (text::Range{0, 5}));
    // The anchor ties the match to the start of the text, so five digits further on do not count.
    EXPECT_EQ(digits->firstMatch("cp 28001"), std::nullopt);

    // Ranges count UTF-16 units: "ñ" is one, the beer emoji two.
    const auto word = text::RegularExpression::make("cerveza", {.caseInsensitive = true});
    ASSERT_TRUE(word);
    // Two units for the emoji, one for "ñ" and one for the space put the match at 4.
    EXPECT_EQ(word->firstMatch("🍺ñ CERVEZA"), (text::Range{4, 7}));
}

TEST(RegularExpression, AnchorsMatchLinesOption)
{
    const auto plain = text::RegularExpression::make("^[0-9]+$");
    const auto lines = text::RegularExpression::make("^[0-9]+$", {.anchorsMatchLines = true});
    ASSERT_TRUE(plain && lines);
    EXPECT_FALSE(plain->firstMatch("abc\n123"));
    // "abc" and the line break take units 0 to 3, so the second line starts at 4.
    EXPECT_EQ(lines->firstMatch("abc\n123"), (text::Range{4, 3}));
}

TEST(RegularExpression, RefusesBadPatterns)
{
    EXPECT_FALSE(text::RegularExpression::make("[a-"));
    EXPECT_FALSE(text::RegularExpression::make("(abc"));
    EXPECT_EQ(text::RegularExpression::make("a+")->pattern(), "a+");
}
