#pragma once
// The shared number and date formatters, configured once for the Spanish way of writing amounts.
// Used from the main thread only: `genericDateFormatter` keeps the format its last user set.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text/DateFormatter.h"
#include "platform/text/NumberFormatter.h"

class AppFormatter {
public:
    static AppFormatter& shared();

    // The number `numberFormatter` reads from the text; nothing when it reads none.
    static std::optional<double> doubleValue(std::string_view text);
    // The whole number `integerFormatter` reads from the text, only while it reads it exactly:
    // nothing from 2^53 on, where a typed number would silently become a neighbouring one.
    static std::optional<std::int64_t> wholeNumberValue(std::string_view text);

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
