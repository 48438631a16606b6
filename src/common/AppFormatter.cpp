#include "common/AppFormatter.h"

#include <cmath>

namespace {

using text::NumberFormatSettings;

NumberFormatSettings numberSettings()
{
    NumberFormatSettings settings;
    settings.decimalSeparator = ",";
    settings.currencyDecimalSeparator = ",";
    settings.maximumFractionDigits = 2;
    settings.minimumIntegerDigits = 1;
    return settings;
}

NumberFormatSettings wholeNumberSettings()
{
    NumberFormatSettings settings;
    settings.allowsFloats = false;
    return settings;
}

NumberFormatSettings currencySettings()
{
    NumberFormatSettings settings;
    settings.style = NumberFormatSettings::Style::currency;
    settings.locale = "es_ES";
    return settings;
}

NumberFormatSettings negativeSettings()
{
    NumberFormatSettings settings;
    settings.decimalSeparator = ",";
    settings.negativePrefix = "-";
    return settings;
}

}

AppFormatter::AppFormatter()
    : numberFormatter(numberSettings())
    , integerFormatter(wholeNumberSettings())
    , unsignedIntegerFormatter(wholeNumberSettings())
    , currencyFormatter(currencySettings())
    , negativeFormatter(negativeSettings())
{
}

AppFormatter& AppFormatter::shared()
{
    static AppFormatter instance;
    return instance;
}

std::optional<double> AppFormatter::doubleValue(std::string_view text)
{
    return shared().numberFormatter.number(text);
}

std::optional<std::int64_t> AppFormatter::wholeNumberValue(std::string_view text)
{
    // Every whole number below 2^53 has a double of its own; from 2^53 on, neighbours share one
    // (2^53 + 1 reads as 2^53).
    constexpr double exactLimit = 9007199254740992.0;
    const std::optional<double> number = shared().integerFormatter.number(text);
    if (!number || std::trunc(*number) != *number || std::fabs(*number) >= exactLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}
