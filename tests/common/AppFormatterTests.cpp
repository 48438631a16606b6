#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/AppFormatter.h"

TEST(AppFormatter, DoubleValueReadsDecimalComma)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"3,5", 3.5},
        {"12", 12},
        {"0,99", 0.99},
        {"-1,25", -1.25},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"€", std::nullopt},
        {"3.5", std::nullopt},  // a point is no decimal separator here
    };
    for (auto [input, expected] : cases)
        EXPECT_EQ(AppFormatter::doubleValue(input), expected) << input;
}

TEST(AppFormatter, WholeNumberValueReadsOnlyWhatItReadsExactly)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12345", 12345},
        {"-7", -7},
        {"9007199254740991", 9007199254740991},
        // From 2^53 on a number may be read as its neighbour: no number rather than another one.
        {"9007199254740992", std::nullopt},
        {"9007199254740993", std::nullopt},
        {"999999999999999999", std::nullopt},
        {"4,2", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
    };
    for (auto [input, expected] : cases)
        EXPECT_EQ(AppFormatter::wholeNumberValue(input), expected) << input;
}

TEST(AppFormatter, FormattersAsConfigured)
{
    AppFormatter& formatter = AppFormatter::shared();
    EXPECT_EQ(formatter.numberFormatter.string(1.5), "1,5");
    EXPECT_EQ(formatter.numberFormatter.string(0.5), "0,5");
    EXPECT_EQ(formatter.numberFormatter.string(2.0), "2");
    EXPECT_EQ(formatter.numberFormatter.string(1234.567), "1234,57");

    EXPECT_EQ(formatter.integerFormatter.string(std::int64_t{12345}), "12345");
    EXPECT_EQ(formatter.integerFormatter.string(std::int64_t{-7}), "-7");
    EXPECT_EQ(formatter.integerFormatter.number("42"), 42);
    EXPECT_EQ(formatter.integerFormatter.number("4,2"), std::nullopt);
    EXPECT_EQ(formatter.unsignedIntegerFormatter.number("3"), 3);
    EXPECT_EQ(formatter.unsignedIntegerFormatter.number("3,5"), std::nullopt);

    EXPECT_EQ(formatter.currencyFormatter.string(3.5), "3,50\u00A0€");
    EXPECT_EQ(formatter.currencyFormatter.number("1,50\u00A0€"), 1.5);

    EXPECT_EQ(formatter.negativeFormatter.number("-4"), -4);
    EXPECT_EQ(formatter.negativeFormatter.number("4,9"), 4.9);
    EXPECT_EQ(formatter.negativeFormatter.string(std::int64_t{-4}), "-4");

    EXPECT_TRUE(formatter.genericDateFormatter.dateFormat().empty());
}

TEST(AppFormatter, SharedInstanceIsMadeOnce)
{
    std::vector<AppFormatter*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = &AppFormatter::shared(); });
    for (auto& thread : threads)
        thread.join();
    for (AppFormatter* instance : seen)
        EXPECT_EQ(instance, &AppFormatter::shared());
}

TEST(AppFormatter, TypedAmountsFollowTheSpanishRulesAndRefuseWhatTheyCannotRead)
{
    using Reading = std::variant<double, AmountRefusal>;
    const std::pair<const char*, Reading> cases[] = {
        {"2,5", 2.5},
        {"2,50", 2.5},
        {"2,", 2.0},
        {",5", 0.5},
        {"0,05", 0.05},
        {"2.5", 2.5},  // a point that cannot separate thousands is the decimal separator
        {"2.50", 2.5},
        {"2.", 2.0},
        {"1.234", 1234.0},  // three digits after a point: thousands
        {"1.234,5", 1234.5},
        {"9999,99", 9999.99},
        {"", AmountRefusal::empty},
        {",", AmountRefusal::malformed},
        {"-2", AmountRefusal::malformed},
        {"1e5", AmountRefusal::malformed},
        {"2,5,", AmountRefusal::malformed},
        {"2 5", AmountRefusal::malformed},
        {"1.234.5", AmountRefusal::malformed},
        {"12.34,5", AmountRefusal::malformed},
        {"2,555", AmountRefusal::tooManyDecimals},
        {"1.2345", AmountRefusal::tooManyDecimals},
        {"10000", AmountRefusal::tooLarge},
        {"99999999999999999999", AmountRefusal::tooLarge},
        {"12.345,67", AmountRefusal::tooLarge},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AppFormatter::typedAmount(text, 9999.99), expected) << text;
    EXPECT_EQ(AppFormatter::typedAmount("100", 99.99), Reading(AmountRefusal::tooLarge));
}
