#include "common/AppFormatter.h"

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
