/*
 * Checks that a number becomes a price type only for 1, 2, 3 and 5, and that the gap at 4 gives
 * none.
 */
#include <gtest/gtest.h>

#include <optional>

#include "brochure/document/PriceType.h"

namespace {

TEST(DocumentPriceType, NamesOnlyOneTwoThreeAndFive)
{
    const struct {
        std::int64_t raw;
        std::optional<PriceType> expected;
    } cases[] = {
        {0, std::nullopt}, {1, PriceType::main}, {2, PriceType::terrace}, {3, PriceType::table},
        {4, std::nullopt}, {5, PriceType::night}, {6, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& item : cases)
        EXPECT_EQ(priceTypeFromRawValue(item.raw), item.expected) << item.raw;
    // The way back has to skip 4 too.
    EXPECT_EQ(rawValue(PriceType::night), 5);
}

}
