/*
 * Tests text lengths and replacements counted in UTF-16 units, where a range that does not fit the
 * text gives no result.
 */
#include <gtest/gtest.h>

#include "platform/text/TextRange.h"

using text::Range;

TEST(TextRange, CountsUtf16Units)
{
    EXPECT_EQ(text::utf16Length(""), 0u);
    EXPECT_EQ(text::utf16Length("abc"), 3u);
    EXPECT_EQ(text::utf16Length("añejo"), 5u);
    EXPECT_EQ(text::utf16Length("a🍺b"), 4u);  // the emoji takes a surrogate pair
}

TEST(TextRange, ReplacesRangeCountedInUtf16Units)
{
    struct Case {
        std::string text;
        Range range;
        std::string replacement;
        std::optional<std::string> expected;
    };
    // In "a🍺b" the emoji holds units 1 and 2 and "b" is unit 3. An empty range at the very end
    // inserts, but one unit further is refused. SIZE_MAX plus 2 wraps round to 1, so a bounds
    // check that simply adds location and length would accept that case.
    const Case cases[] = {
        {"", {0, 0}, "a", "a"},
        {"abc", {3, 0}, "d", "abcd"},
        {"abc", {0, 3}, "", ""},
        {"añejo", {1, 1}, "n", "anejo"},
        {"a🍺b", {1, 2}, "c", "acb"},
        {"a🍺b", {3, 1}, "", "a🍺"},
        {"a🍺b", {2, 1}, "x", std::nullopt},  // splits the pair
        {"abc", {2, 2}, "x", std::nullopt},   // runs past the end
        {"abc", {4, 0}, "x", std::nullopt},
        {"abc", {SIZE_MAX, 2}, "x", std::nullopt},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(text::replacingRange(testCase.text, testCase.range, testCase.replacement), testCase.expected)
            << testCase.text << " " << testCase.range.location << "+" << testCase.range.length;
}
