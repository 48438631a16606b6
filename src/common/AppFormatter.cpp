/*
 * Reads numbers and typed amounts from text and words the refusals for the user. `doubleValue` and
 * `wholeNumberValue` go through the formatters of the shared instance. `typedAmount` and
 * `typedAmountText` bypass these and share one strict parser, `readTypedAmount`, so both accept
 * and refuse the same texts. A caller that receives an `AmountRefusal` passes it on with the typed
 * text to get the reason, or the reason plus the note that the earlier amount stays.
 */
#include "common/AppFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

using text::NumberFormatSettings;

// True for an empty text as well, which the amount parser relies on to accept ",50" and "2,".
bool isDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1.234" or "12.345.678": one to three digits, then groups of three after each point.
bool isGrouped(std::string_view text)
{
    const std::size_t first = text.find('.');
    if (first == std::string_view::npos || first == 0 || first > 3 || !isDigits(text.substr(0, first)))
        return false;
    // Steps from point to point: in "12.345.678" it stops at 2 and 6 and ends at 10, the length.
    // "1.23" fails because fewer than three digits follow the point, "1.2345" because index 5
    // holds a digit instead of a point.
    for (std::size_t at = first; at < text.size(); at += 4) {
        if (text[at] != '.' || text.size() - at < 4 || !isDigits(text.substr(at + 1, 3)))
            return false;
    }
    return true;
}

std::string withoutPoints(std::string_view text)
{
    std::string digits(text);
    std::erase(digits, '.');
    return digits;
}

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
    // Built on the first call and kept until the program ends, so references to it and its
    // formatters stay valid.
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
    // The range is checked before the cast, since converting a double that does not fit the
    // integer type is undefined. The limit holds on both sides of zero, and the truncation test
    // drops fractions such as 2.5.
    if (!number || std::trunc(*number) != *number || std::fabs(*number) >= exactLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

namespace {

// An amount as typed: its digits before and after the decimal separator, and its value.
struct TypedAmount {
    // Without thousands points, and "0" when nothing was typed before the separator.
    std::string whole;
    // Kept as typed, so "2,50" does not lose its final zero when it is written back.
    std::string fraction;
    double value = 0;
};

// The checks run in a fixed order and the first that fails names the refusal. For "1.234,50" the
// whole part becomes "1234", the fraction "50" and the value 1234.5.
std::variant<TypedAmount, AmountRefusal> readTypedAmount(std::string_view text, double maximum)
{
    if (text.empty())
        return AmountRefusal::empty;
    // Keeps signs, blanks and exponents away from `from_chars`, which would read some of them;
    // from here on the text holds only digits, commas and points.
    if (text.find_first_not_of("0123456789,.") != std::string_view::npos)
        return AmountRefusal::malformed;
    TypedAmount amount;
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        const std::string_view integer = text.substr(0, comma);
        amount.fraction = std::string(text.substr(comma + 1));
        // The split is at the first comma, so a second one, as in "1,2,3", lands in the fraction
        // and fails here. "12.34,5" fails too, as its group is short.
        if (!isDigits(amount.fraction) || (!isDigits(integer) && !isGrouped(integer)))
            return AmountRefusal::malformed;
        amount.whole = withoutPoints(integer);
    } else if (const std::size_t point = text.find('.'); point == std::string_view::npos) {
        // With neither comma nor point, the character check above leaves nothing but digits.
        amount.whole = std::string(text);
    } else {
        amount.fraction = std::string(text.substr(point + 1));
        // "2.5" and "2.50" pass. "2.500" and "1.234.567" do not, but are grouped and so ambiguous;
        // "2." and "2.5000" are malformed.
        const bool decimalPoint = isDigits(amount.fraction) && (amount.fraction.size() == 1 || amount.fraction.size() == 2);
        if (!decimalPoint)
            // Without a decimal comma after them, points in groups of three may be thousands or
            // decimals: the user says which.
            return isGrouped(text) ? AmountRefusal::ambiguous : AmountRefusal::malformed;
        amount.whole = std::string(text.substr(0, point));
    }
    // Catches a lone ",", whose two empty parts both count as digits.
    if (amount.whole.empty() && amount.fraction.empty())
        return AmountRefusal::malformed;
    // Only an amount with a comma can get here with more than two decimals: "2,500" is refused
    // even though its last digit is a zero.
    if (amount.fraction.size() > 2)
        return AmountRefusal::tooManyDecimals;
    if (amount.whole.empty())
        amount.whole = "0";
    // The added zero gives the point a digit to precede when there is no fraction, and never
    // changes the value: "2" becomes "2.0" and "2,5" becomes "2.50".
    const std::string plain = amount.whole + "." + amount.fraction + "0";
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), amount.value);
    // `from_chars` reports an error when the digits exceed the range of a double, which takes over
    // 300 of them; it expects a point whatever the locale.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(amount.value))
        return AmountRefusal::tooLong;
    // The maximum itself is accepted: with 9999.99 as the limit, "9999,99" passes and "10000" does
    // not.
    if (amount.value > maximum)
        return AmountRefusal::tooLarge;
    return amount;
}

}

std::variant<double, AmountRefusal> AppFormatter::typedAmount(std::string_view text, double maximum)
{
    const auto read = readTypedAmount(text, maximum);
    if (const auto* refusal = std::get_if<AmountRefusal>(&read))
        return *refusal;
    return std::get<TypedAmount>(read).value;
}

std::variant<std::string, AmountRefusal> AppFormatter::typedAmountText(std::string_view text, double maximum)
{
    const auto read = readTypedAmount(text, maximum);
    if (const auto* refusal = std::get_if<AmountRefusal>(&read))
        return *refusal;
    const TypedAmount& amount = std::get<TypedAmount>(read);
    // A comma with nothing after it is dropped, so "2," becomes "2", while ".5" becomes "0,5".
    return amount.fraction.empty() ? amount.whole : amount.whole + "," + amount.fraction;
}

std::string AppFormatter::amountRefusalReason(AmountRefusal refusal, std::string_view typed, std::string_view maximumText)
{
    // A long text is quoted by its start, cut between characters: the alert must stay readable.
    std::size_t shown = std::min<std::size_t>(typed.size(), 24);
    // In UTF-8 a byte of the form 10xxxxxx continues a character. If a three-byte "€" starts at
    // byte 23, the cut moves from 24 back to 23 and leaves the whole sign out.
    while (shown < typed.size() && shown > 0 && (static_cast<unsigned char>(typed[shown]) & 0xC0) == 0x80)
        --shown;
    const std::string quoted = "«" + std::string(typed.substr(0, shown)) + (shown < typed.size() ? "…»" : "»");
    std::string reason;
    // There is no default case, so a new kind of refusal gives an empty reason until it gets a
    // case here.
    switch (refusal) {
    case AmountRefusal::empty:
        reason = "No se ha escrito ningún importe.";
        break;
    case AmountRefusal::malformed:
        reason = quoted + " no es un importe. Escríbalo con coma decimal, por ejemplo 2,50.";
        break;
    case AmountRefusal::ambiguous:
        reason = quoted + " no deja claro si el punto separa los miles o los decimales. Escriba los decimales con coma, "
                          "por ejemplo 2,50.";
        break;
    case AmountRefusal::tooManyDecimals:
        reason = quoted + " tiene más de dos decimales.";
        break;
    case AmountRefusal::tooLong:
        reason = quoted + " es demasiado largo para ser un importe.";
        break;
    case AmountRefusal::tooLarge:
        // The only use of `maximumText`; it must state the same limit that the amount was checked
        // against.
        reason = quoted + " supera el máximo de " + std::string(maximumText) + ".";
        break;
    }
    return reason;
}

std::string AppFormatter::amountRefusalMessage(AmountRefusal refusal, std::string_view typed, std::string_view maximumText)
{
    // The second sentence is a promise the caller has to keep: nothing here restores the earlier
    // amount.
    return amountRefusalReason(refusal, typed, maximumText) + "\nSe mantiene el importe anterior.";
}
