#pragma once
// The shared number and date formatters, configured once for the Spanish way of writing amounts.
// Used from the main thread only: `genericDateFormatter` keeps the format its last user set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/text/DateFormatter.h"
#include "platform/text/NumberFormatter.h"

// Why an amount the user typed is not taken.
enum class AmountRefusal {
    empty,
    malformed,        // not digits with one decimal separator
    ambiguous,        // a point that may separate thousands or decimals ("2.500")
    tooManyDecimals,
    tooLong,          // more digits than a number can hold
    tooLarge,         // above the field's maximum
};

// The title of the alert that refuses a typed amount.
inline constexpr const char* invalidAmountTitle = "Importe no válido";

class AppFormatter {
public:
    static AppFormatter& shared();

    // The number `numberFormatter` reads from the text; nothing when it reads none.
    static std::optional<double> doubleValue(std::string_view text);
    // The whole number `integerFormatter` reads from the text, only while it reads it exactly:
    // nothing from 2^53 on, where a typed number would silently become a neighbouring one.
    static std::optional<std::int64_t> wholeNumberValue(std::string_view text);
    // The most a typed price takes.
    static constexpr double maximumPrice = 9999.99;

    // The one reading of an amount the user typed, for every field that takes money: digits with
    // a decimal comma and at most two decimals ("2,5"); a point followed by one or two digits is
    // a decimal point too ("2.5"); points separate thousands, in groups of three, only where a
    // decimal comma follows ("1.234,50"). Anything else with a point ("2.500") is ambiguous and
    // refused, as is a sign, an exponent, a blank, or an amount above `maximum`. A refusal
    // never yields a number, so no field ever stores one the user did not mean.
    static std::variant<double, AmountRefusal> typedAmount(std::string_view text, double maximum);
    // The same amount written as a field that keeps text sends it: a decimal comma, the decimals as
    // typed, no thousands points ("2.5" is "2,5", "1.234,50" is "1234,50").
    static std::variant<std::string, AmountRefusal> typedAmountText(std::string_view text, double maximum);
    // Why `typed` was refused, for the user. `maximumText` is the field's maximum as the user reads
    // it ("9999,99 €").
    static std::string amountRefusalReason(AmountRefusal refusal, std::string_view typed, std::string_view maximumText);
    // The reason, and that the earlier amount stays.
    static std::string amountRefusalMessage(AmountRefusal refusal, std::string_view typed, std::string_view maximumText);

    // Decimal comma, at most two fraction digits, at least one integer digit.
    text::NumberFormatter numberFormatter;
    // Whole numbers: a text with a fraction does not read.
    text::NumberFormatter integerFormatter;
    text::NumberFormatter unsignedIntegerFormatter;
    // Euros as written in "es_ES".
    text::NumberFormatter currencyFormatter;
    // No format until a caller sets one.
    text::DateFormatter genericDateFormatter;
    // Decimal comma and "-" before negatives.
    text::NumberFormatter negativeFormatter;

    AppFormatter(const AppFormatter&) = delete;
    AppFormatter& operator=(const AppFormatter&) = delete;

private:
    AppFormatter();
};
