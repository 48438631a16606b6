/*
 * Tests number formatting and parsing under different settings: plain digits, a decimal comma,
 * integers alone, a negative prefix and Spanish currency. Settings are filled in first and handed
 * to the formatter, which the tests then use as a constant object for both directions. Parsing
 * gives an empty optional for text it cannot read as a whole, so a refusal is never confused with
 * zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/text/NumberFormatter.h"

using text::NumberFormatSettings;
using text::NumberFormatter;

namespace {

// At most two fraction digits and at least one integer digit: 0.256 is rounded to "0,26" with its
// leading zero, while 3.5 stays "3,5" without padding.
NumberFormatter decimalComma()
{
    NumberFormatSettings settings;
    settings.decimalSeparator = ",";
    settings.maximumFractionDigits = 2;
    settings.minimumIntegerDigits = 1;
    return NumberFormatter(settings);
}

}

TEST(NumberFormatter, PlainStyleWritesDigitsOnly)
{
    const NumberFormatter plain;
    EXPECT_EQ(plain.string(std::int64_t{0}), "0");
    EXPECT_EQ(plain.string(std::int64_t{1234567}), "1234567");
    EXPECT_EQ(plain.string(std::int64_t{-42}), "-42");
    EXPECT_EQ(plain.string(3.5), "4");  // no fraction digits by default; half to even

    const NumberFormatter comma = decimalComma();
    EXPECT_EQ(comma.string(3.5), "3,5");
    EXPECT_EQ(comma.string(0.256), "0,26");
    EXPECT_EQ(comma.string(1234.0), "1234");
}

TEST(NumberFormatter, ParsesWholeTextOnly)
{
    const NumberFormatter comma = decimalComma();
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    // A side of the comma may be left empty, so ",5" is 0.5 and "3," is 3. A dot, a second comma,
    // a leading space or a trailing letter refuses the whole text; the readable part before it is
    // not returned.
    const Case cases[] = {
        {"3,5", 3.5},
        {"3", 3},
        {"0,75", 0.75},
        {",5", 0.5},
        {"-2,25", -2.25},
        {"3,", 3},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"3.5", std::nullopt},
        {"3,5x", std::nullopt},
        {"3,5,1", std::nullopt},
        {" 3", std::nullopt},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(comma.number(testCase.text), testCase.expected) << testCase.text;
}

TEST(NumberFormatter, IntegerOnlyRefusesFractions)
{
    NumberFormatSettings settings;
    settings.allowsFloats = false;
    const NumberFormatter integer(settings);
    EXPECT_EQ(integer.number("12"), 12);
    EXPECT_EQ(integer.number("-7"), -7);
    // Both separators are tried, so a fraction is refused rather than cut down to 1.
    EXPECT_EQ(integer.number("1,5"), std::nullopt);
    EXPECT_EQ(integer.number("1.5"), std::nullopt);
    EXPECT_EQ(integer.number("x1"), std::nullopt);
}

TEST(NumberFormatter, NegativePrefix)
{
    NumberFormatSettings settings;
    settings.decimalSeparator = ",";
    settings.negativePrefix = "-";
    const NumberFormatter negative(settings);
    EXPECT_EQ(negative.string(std::int64_t{-3}), "-3");
    EXPECT_EQ(negative.number("-3"), -3);
    // The prefix applies to negative numbers; a positive one is still read without it.
    EXPECT_EQ(negative.number("4,5"), 4.5);
}

TEST(NumberFormatter, SpanishCurrency)
{
    NumberFormatSettings settings;
    settings.style = NumberFormatSettings::Style::currency;
    settings.locale = "es_ES";
    const NumberFormatter currency(settings);
    // es_ES writes the symbol after a no-break space and groups only from five digits.
    EXPECT_EQ(currency.string(3.5), "3,50\u00A0€");
    EXPECT_EQ(currency.string(0.0), "0,00\u00A0€");
    EXPECT_EQ(currency.string(1234.5), "1234,50\u00A0€");
    EXPECT_EQ(currency.string(12345.678), "12.345,68\u00A0€");
    EXPECT_EQ(currency.number("3,50\u00A0€"), 3.5);
    // The value has two decimals, so writing loses nothing and reading must undo the grouping dot,
    // the comma and the symbol.
    EXPECT_EQ(currency.number(currency.string(12345.67)), 12345.67);
    EXPECT_EQ(currency.number("hola"), std::nullopt);
    EXPECT_EQ(currency.number(""), std::nullopt);
}

TEST(NumberFormatter, OneFormatterServesSeveralThreads)
{
    const NumberFormatter comma = decimalComma();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&comma, &wrong, thread] {
            for (int step = 0; step < 200; ++step) {
                // The fraction .25 is exact in binary and fits in two decimals, so the exact
                // comparison holds. Values run from 0.25 to 3199.25 and differ between threads, so
                // a mixed-up result would be noticed.
                const double value = thread * 1000 + step + 0.25;
                if (comma.number(comma.string(value)) != value)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
