/*
 * Turns the settings into one ICU DecimalFormat in the constructor and then writes and reads
 * numbers with it. If ICU cannot build the format the pointer stays null, and writing gives the
 * empty text and reading gives nothing. The settings are kept because reading needs the style
 * again: currency texts go through a different ICU parser. Calls into the shared format run under
 * the mutex.
 */
#include "platform/text/NumberFormatter.h"

#include "platform/text/IcuSupport.h"

#include <mutex>

#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

namespace text {

namespace {

// The default locale is looked up when the formatter is built, so a later change of it does not
// reach formatters already made.
icu::Locale localeNamed(const std::string& identifier)
{
    return identifier.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(identifier.c_str());
}

std::unique_ptr<icu::DecimalFormat> makeFormat(const NumberFormatSettings& settings)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = localeNamed(settings.locale);
    std::unique_ptr<icu::NumberFormat> made;
    switch (settings.style) {
    // DecimalFormat adopts the symbols object, so the bare new has an owner.
    case NumberFormatSettings::Style::none:
        // Plain digits: no grouping, no fraction digits unless asked for.
        made = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"0"), new icu::DecimalFormatSymbols(locale, status), status);
        break;
    case NumberFormatSettings::Style::decimal:
        made.reset(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
        break;
    case NumberFormatSettings::Style::currency:
        made.reset(icu::NumberFormat::createInstance(locale, UNUM_CURRENCY, status));
        break;
    }
    if (U_FAILURE(status) || !made)
        return nullptr;
    // The factories promise only a NumberFormat, but the symbols, prefix and grouping settings
    // below need the DecimalFormat interface.
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(made.get());
    if (!decimal)
        return nullptr;
    // Two pointers own the same object until the release below; without it the object would be
    // deleted twice.
    std::unique_ptr<icu::DecimalFormat> format(decimal);
    made.release();

    if (settings.decimalSeparator || settings.currencyDecimalSeparator) {
        // The format exposes its symbols read-only, so a copy is changed and set back. Symbols
        // that are not overridden stay the locale's.
        icu::DecimalFormatSymbols symbols = *format->getDecimalFormatSymbols();
        if (settings.decimalSeparator)
            symbols.setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, unicode(*settings.decimalSeparator));
        if (settings.currencyDecimalSeparator)
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, unicode(*settings.currencyDecimalSeparator));
        format->setDecimalFormatSymbols(symbols);
    }
    // With fraction digits allowed and a point as separator, 0.5 is written ".5" in this style. An
    // explicit minimumIntegerDigits must be applied later, as it is below, to win: with 1 the
    // result is "0.5".
    if (settings.style == NumberFormatSettings::Style::none)
        format->setMinimumIntegerDigits(0);
    else
        format->setMinimumGroupingDigits(UNUM_MINIMUM_GROUPING_DIGITS_AUTO);  // the locale's rule (es: from 10 000)
    if (settings.negativePrefix)
        format->setNegativePrefix(unicode(*settings.negativePrefix));
    if (settings.maximumFractionDigits)
        format->setMaximumFractionDigits(*settings.maximumFractionDigits);
    if (settings.minimumIntegerDigits)
        format->setMinimumIntegerDigits(*settings.minimumIntegerDigits);
    // Integer-only parsing leaves the separator unread, and number() refuses unread input: "2.5"
    // stops at 1 of 3.
    format->setParseIntegerOnly(!settings.allowsFloats);
    format->setLenient(false);
    return format;
}

}

// ICU formatters are not synchronised; the lock makes a shared formatter safe on any thread.
struct NumberFormatter::Implementation {
    std::unique_ptr<icu::DecimalFormat> format;
    std::mutex lock;
};

NumberFormatter::NumberFormatter(NumberFormatSettings settings)
    : settings_(std::move(settings))
    , implementation_(std::make_unique<Implementation>())
{
    // Uses the member, since the parameter has already been moved from.
    implementation_->format = makeFormat(settings_);
}

NumberFormatter::~NumberFormatter() = default;
NumberFormatter::NumberFormatter(NumberFormatter&&) noexcept = default;
NumberFormatter& NumberFormatter::operator=(NumberFormatter&&) noexcept = default;

std::string NumberFormatter::string(double number) const
{
    // Tested without the lock: after construction only a move changes this pointer.
    if (!implementation_->format)
        return {};
    icu::UnicodeString written;
    {
        std::lock_guard guard(implementation_->lock);
        implementation_->format->format(number, written);
    }
    return utf8String(written);
}

std::string NumberFormatter::string(std::int64_t number) const
{
    if (!implementation_->format)
        return {};
    icu::UnicodeString written;
    {
        std::lock_guard guard(implementation_->lock);
        // Picks ICU's 64-bit integer overload, so values above 2^53, such as 9007199254740993,
        // keep every digit that a double would round.
        implementation_->format->format(static_cast<int64_t>(number), written);
    }
    return utf8String(written);
}

std::optional<double> NumberFormatter::number(std::string_view text) const
{
    if (!implementation_->format || text.empty())
        return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    icu::Formattable parsed;
    icu::ParsePosition position(0);
    std::lock_guard guard(implementation_->lock);
    if (settings_.style == NumberFormatSettings::Style::currency) {
        // The caller owns the returned amount, and null means the text did not parse. Only its
        // number is used; the currency that was read is dropped.
        std::unique_ptr<icu::CurrencyAmount> amount(implementation_->format->parseCurrency(input, position));
        if (!amount || position.getIndex() != input.length())
            return std::nullopt;
        parsed = amount->getNumber();
    } else {
        implementation_->format->parse(input, parsed, position);
        // A failed parse leaves the position at 0 and a partial one short of the end: "12x" stops
        // at 2 of 3.
        if (position.getIndex() == 0 || position.getIndex() != input.length())
            return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The parsed value may be held as an integer or as a double; getDouble converts either,
    // rounding integers too large for a double.
    const double value = parsed.getDouble(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return value;
}

}
