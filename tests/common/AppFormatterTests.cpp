/*
 * Pins how AppFormatter turns Spanish-style text into numbers and numbers back into text.
 * doubleValue takes only a comma as the decimal mark, while typedAmount also takes a point where
 * it cannot be mistaken for a thousands separator, and names the reason when it refuses.
 * typedAmountText applies that rule but returns text, and amountRefusalMessage words the refusal.
 * The configured formatters are reached through shared(), which has to yield one instance even
 * when several threads ask at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/AppFormatter.h"

TEST(AppFormatter, DoubleValueReadsDecimalComma)
{
    // Unreadable text gives nullopt and not 0, so a caller can tell it from a typed zero.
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
    // 9007199254740991 is 2^53 - 1. One past 2^53, 9007199254740993 has no double of its own and
    // rounds to 9007199254740992, so that reading could come from either text. This is why 2^53
    // itself is refused although a double holds it exactly.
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
    // Shows two rules at once: 1234.567 is rounded to two decimals, and no point is written
    // between the thousands.
    EXPECT_EQ(formatter.numberFormatter.string(1234.567), "1234,57");

    EXPECT_EQ(formatter.integerFormatter.string(std::int64_t{12345}), "12345");
    EXPECT_EQ(formatter.integerFormatter.string(std::int64_t{-7}), "-7");
    EXPECT_EQ(formatter.integerFormatter.number("42"), 42);
    // A fraction makes the whole text unreadable; it is not cut down to 4.
    EXPECT_EQ(formatter.integerFormatter.number("4,2"), std::nullopt);
    EXPECT_EQ(formatter.unsignedIntegerFormatter.number("3"), 3);
    EXPECT_EQ(formatter.unsignedIntegerFormatter.number("3,5"), std::nullopt);

    // A no-break space stands between amount and sign, and decimals are padded to two, so 3.5
    // becomes 3,50. The formatter reads the same form back.
    EXPECT_EQ(formatter.currencyFormatter.string(3.5), "3,50\u00A0€");
    EXPECT_EQ(formatter.currencyFormatter.number("1,50\u00A0€"), 1.5);

    EXPECT_EQ(formatter.negativeFormatter.number("-4"), -4);
    // Despite its name this formatter is not limited to negative or whole numbers.
    EXPECT_EQ(formatter.negativeFormatter.number("4,9"), 4.9);
    EXPECT_EQ(formatter.negativeFormatter.string(std::int64_t{-4}), "-4");

    EXPECT_TRUE(formatter.genericDateFormatter.dateFormat().empty());
}

TEST(AppFormatter, SharedInstanceIsMadeOnce)
{
    // Sized before any thread starts, so the vector never reallocates under them. Each thread
    // writes only its own element, which is why no lock is needed.
    std::vector<AppFormatter*> seen(8);
    std::vector<std::thread> threads;
    // The lambda copies index because the loop changes it while earlier threads may still be
    // running.
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = &AppFormatter::shared(); });
    // Joining first makes the writes to seen visible to the checks below; a std::thread destroyed
    // while still joinable would end the program.
    for (auto& thread : threads)
        thread.join();
    for (AppFormatter* instance : seen)
        EXPECT_EQ(instance, &AppFormatter::shared());
}

TEST(AppFormatter, TypedAmountsFollowOneRuleAndRefuseWhatTheyCannotRead)
{
    using Reading = std::variant<double, AmountRefusal>;
    // 400 digits lie far beyond the largest double, about 1.8e308, so a plain conversion would
    // overflow.
    const std::string fourHundredNines(400, '9');
    // Even longer than the nines, yet worth just 5: the length of the text alone must not decide
    // that an amount is too long.
    const std::string manyZerosThenFive = std::string(400, '0') + "5";
    // The digits after a point decide the outcome. "1.234" could mean 1234 or a decimal, so it is
    // ambiguous; "1.2345" fits neither a group of three nor two decimals, so it is malformed; in
    // "1.234,50" the comma settles it as 1234.5.
    const std::pair<std::string, Reading> cases[] = {
        // A decimal comma with at most two decimals.
        {"2,5", 2.5},
        {"2,50", 2.5},
        {"2,", 2.0},
        {",5", 0.5},
        {"0,05", 0.05},
        {"9999,99", 9999.99},
        // A point followed by one or two digits is a decimal point too.
        {"2.5", 2.5},
        {"2.50", 2.5},
        {".5", 0.5},
        // Points separate thousands only where a decimal comma follows.
        {"1.234,50", 1234.5},
        {"1.234,", 1234.0},
        // Otherwise a point is ambiguous: refused, never read as thousands.
        {"2.500", AmountRefusal::ambiguous},
        {"0.500", AmountRefusal::ambiguous},
        {"1.234", AmountRefusal::ambiguous},
        {"1.234.567", AmountRefusal::ambiguous},
        {"", AmountRefusal::empty},
        {",", AmountRefusal::malformed},
        {".", AmountRefusal::malformed},
        {"2.", AmountRefusal::malformed},
        {"-2", AmountRefusal::malformed},
        {"1e5", AmountRefusal::malformed},
        {"2,5,", AmountRefusal::malformed},
        {"2 5", AmountRefusal::malformed},
        {"1.234.5", AmountRefusal::malformed},
        {"1.2345", AmountRefusal::malformed},
        {"12.34,5", AmountRefusal::malformed},
        {"2,5.0", AmountRefusal::malformed},
        {"2,555", AmountRefusal::tooManyDecimals},
        // Too long for a number: never infinity, never 0.
        {fourHundredNines, AmountRefusal::tooLong},
        {fourHundredNines + ",5", AmountRefusal::tooLong},
        {manyZerosThenFive, 5.0},
        {"10000", AmountRefusal::tooLarge},
        {"9999999", AmountRefusal::tooLarge},
        {"99999999999999999999", AmountRefusal::tooLarge},
        {"12.345,67", AmountRefusal::tooLarge},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AppFormatter::typedAmount(text, AppFormatter::maximumPrice), expected) << text;
    // The limit comes from the caller: 100 is far below maximumPrice but above 99.99.
    EXPECT_EQ(AppFormatter::typedAmount("100", 99.99), Reading(AmountRefusal::tooLarge));

    // A field that keeps the text keeps the same amount with a decimal comma and its decimals.
    using Text = std::variant<std::string, AmountRefusal>;
    // The text is tidied, not rebuilt from the number: "2,50" keeps its final zero, which a round
    // trip through 2.5 would lose. Thousands points go, a bare ",5" gains its 0 and a trailing
    // comma is dropped.
    const std::pair<std::string, Text> texts[] = {
        {"2.5", "2,5"},
        {"2,50", "2,50"},
        {"1.234,50", "1234,50"},
        {",5", "0,5"},
        {"2,", "2"},
        {"2.500", AmountRefusal::ambiguous},
    };
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(AppFormatter::typedAmountText(text, AppFormatter::maximumPrice), expected) << text;
}

TEST(AppFormatter, AmountRefusalsSayWhyAndThatTheEarlierAmountStays)
{
    // The limit is passed as finished text for each refusal, but the message for an ambiguous
    // amount does not mention it.
    const std::string refusal = AppFormatter::amountRefusalMessage(AmountRefusal::ambiguous, "2.500", "9999,99 €");
    EXPECT_EQ(refusal, "«2.500» no deja claro si el punto separa los miles o los decimales. Escriba los decimales con coma, "
                       "por ejemplo 2,50.\nSe mantiene el importe anterior.");
    EXPECT_EQ(AppFormatter::amountRefusalMessage(AmountRefusal::tooLarge, "9999999", "9999,99 €"),
        "«9999999» supera el máximo de 9999,99 €.\nSe mantiene el importe anterior.");
    // A long text is quoted by its start.
    EXPECT_EQ(AppFormatter::amountRefusalMessage(AmountRefusal::tooLong, std::string(400, '9'), ""),
        "«" + std::string(24, '9') + "…» es demasiado largo para ser un importe.\nSe mantiene el importe anterior.");
}
