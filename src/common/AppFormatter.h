#pragma once
// The shared number and date formatters, configured once for the Spanish way of writing amounts.
// Used from the main thread only: `genericDateFormatter` keeps the format its last user set.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "platform/text/DateFormatter.h"
#include "platform/text/NumberFormatter.h"

// Why an amount the user typed is not taken.
enum class AmountRefusal { empty, malformed, tooManyDecimals, tooLarge };

class AppFormatter {
public:
    static AppFormatter& shared();

    // The number `numberFormatter` reads from the text; nothing when it reads none.
    static std::optional<double> doubleValue(std::string_view text);
    // The whole number `integerFormatter` reads from the text, only while it reads it exactly:
    // nothing from 2^53 on, where a typed number would silently become a neighbouring one.
    static std::optional<std::int64_t> wholeNumberValue(std::string_view text);
    // An amount as a Spanish user types it: digits with a decimal comma, or a decimal point
    // followed by at most two digits ("2.5"); thousands points in groups of three ("1.234,5",
    // "1.234"); at most two decimals; no sign, exponent or blank; at most `maximum`.
    static std::variant<double, AmountRefusal> typedAmount(std::string_view text, double maximum);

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
