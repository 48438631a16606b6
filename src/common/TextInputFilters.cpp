/*
 * Judges a keystroke by the text it would leave behind, not by the typed characters alone. The
 * field filters all go through shouldChangeText, which builds that candidate and hands it to a
 * character-set, number or amount check. Search normalisation and colour parsing stand apart from
 * the filters and share only the text helpers. The character sets are built once, on first use,
 * and are read-only afterwards.
 */
#include "common/TextInputFilters.h"

#include <algorithm>

#include "platform/text/CharacterSet.h"
#include "platform/text/Text.h"

namespace {

using text::CharacterSet;

const CharacterSet& alphanumericCharacters()
{
    static const CharacterSet set = CharacterSet::range(U'a', U'z')
                                        .united(CharacterSet::range(U'A', U'Z'))
                                        .united(CharacterSet::range(U'0', U'9'))
                                        .united(CharacterSet::whitespaces());
    return set;
}

// Unlike alphanumericCharacters, which takes the whole white-space set, this one lists the plain
// space alone, so a tab is refused in a name.
const CharacterSet& nameCharacters()
{
    static const CharacterSet set = CharacterSet::range(U'a', U'z')
                                        .united(CharacterSet::range(U'A', U'Z'))
                                        .united(CharacterSet::characters("áéíóúàèìòùäëïöüâêîôû"))
                                        .united(CharacterSet::characters("ÁÉÍÓÚÀÈÌÒÙÄËÏÖÜÂÊÎÔÛ"))
                                        .united(CharacterSet::range(U'0', U'9'))
                                        .united(CharacterSet::characters("ñÑ"))
                                        .united(CharacterSet::characters("\u00B4`\u00A8^ "));
    return set;
}

// The set as written, upper-case run (with its doubled K) included; compared after lower-casing.
constexpr std::string_view searchCharacters = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLKMNOPQRSTUVWXYZ1234567890-.!_";

std::optional<unsigned> hexDigitValue(char character)
{
    if (character >= '0' && character <= '9')
        return static_cast<unsigned>(character - '0');
    if (character >= 'A' && character <= 'F')
        return static_cast<unsigned>(character - 'A' + 10);
    if (character >= 'a' && character <= 'f')
        return static_cast<unsigned>(character - 'a' + 10);
    return std::nullopt;
}

// The white-space set holds no line breaks, so line feed to carriage return, next line, and the
// line and paragraph separators are added here.
bool isScannerWhitespace(char32_t scalar)
{
    return CharacterSet::whitespaces().contains(scalar) || (scalar >= U'\n' && scalar <= U'\r') || scalar == U'\u0085'
        || scalar == U'\u2028' || scalar == U'\u2029';
}

// A scanner's hexadecimal read: white space skipped, an optional "0x", then as many hexadecimal
// digits as follow. Nothing when no digit is there.
std::optional<unsigned> scanHexadecimal(std::string_view text)
{
    const std::u32string scalars = text::unicodeScalars(text);
    std::size_t index = 0;
    while (index < scalars.size() && isScannerWhitespace(scalars[index]))
        ++index;
    bool sawDigit = false;
    if (index < scalars.size() && scalars[index] == U'0') {
        // The zero counts as a digit before the prefix is tested, so "0" reads as 0, and so does
        // "0x" with no digit after it.
        sawDigit = true;
        ++index;
        if (index < scalars.size() && (scalars[index] == U'x' || scalars[index] == U'X'))
            ++index;
    }
    unsigned value = 0;
    for (; index < scalars.size(); ++index) {
        const char32_t scalar = scalars[index];
        // The range test must come before the cast: U+0141 narrowed to eight bits is 0x41, which
        // would pass for the letter A.
        const auto digit = scalar < 0x80 ? hexDigitValue(static_cast<char>(scalar)) : std::nullopt;
        if (!digit)
            break;
        sawDigit = true;
        // Above 0x0FFFFFFF another shift would push bits out of 32-bit range, so the value sticks
        // at 0xFFFFFFFF. Below that, 0x1 followed by the digit 2 becomes 0x12.
        value = value > (0xFFFFFFFFu >> 4) ? 0xFFFFFFFFu : (value << 4) | *digit;
    }
    if (!sawDigit)
        return std::nullopt;
    return value;
}

}

text::KeyAnswer shouldChangeText(const std::string& currentText, text::Range range, const std::string& replacement,
    const std::function<text::KeyAnswer(const std::string& candidate)>& validator)
{
    const auto candidate = text::replacingRange(currentText, range, replacement);
    if (!candidate)
        return false;
    // Tested before the validator so that a field can be cleared even when its validator, such as
    // a number parser, does not accept an empty text.
    if (candidate->empty())
        return true;
    return validator(*candidate);
}

bool shouldChangeAlphanumericText(const std::string& currentText, text::Range range, const std::string& replacement)
{
    return shouldChangeText(currentText, range, replacement,
        [](const std::string& candidate) { return isOnlyAllowedCharacters(alphanumericCharacters(), candidate); }).taken();
}

bool shouldChangeNameText(const std::string& currentText, text::Range range, const std::string& replacement)
{
    return shouldChangeText(currentText, range, replacement,
        [](const std::string& candidate) { return isOnlyAllowedCharacters(nameCharacters(), candidate); }).taken();
}

bool shouldChangeNumericText(const std::string& currentText, text::Range range, const std::string& replacement,
    const std::function<std::optional<double>(std::string_view)>& parser)
{
    // Capturing the parser by reference is enough because shouldChangeText runs the validator
    // before it returns and does not keep it.
    return shouldChangeText(currentText, range, replacement,
        [&parser](const std::string& candidate) { return parser(candidate).has_value(); }).taken();
}

bool couldBecomeAmount(std::string_view text)
{
    return !amountRefusal(text);
}

std::optional<text::KeyRefusal> amountRefusal(std::string_view text)
{
    // Foreign characters are tested first, so "1,,x" is reported as a character refusal. "1,2,"
    // fails on the second comma, while "1.234.567,8" passes because points are not counted.
    if (text.find_first_not_of("0123456789,.") != std::string_view::npos)
        return text::KeyRefusal::character;
    if (std::count(text.begin(), text.end(), ',') > 1)
        return text::KeyRefusal::secondDecimalSeparator;
    return std::nullopt;
}

text::KeyAnswer shouldChangeAmountText(const std::string& currentText, text::Range range, const std::string& replacement)
{
    return shouldChangeText(currentText, range, replacement, [](const std::string& candidate) { return amountRefusal(candidate); });
}

bool isOnlyAllowedCharacters(const text::CharacterSet& allowed, std::string_view text)
{
    // Trimming works inwards from both ends and stops at the first character outside the set. With
    // letters allowed, "ab#cd" leaves "#" and fails; an empty text passes.
    return text::trimming(text, allowed).empty();
}

std::string normalizedSearchText(std::string_view text)
{
    std::string kept;
    for (const std::string& character : text::graphemeClusters(text::lowercased(text::foldingDiacritics(text)))) {
        // A cluster of one byte is plain ASCII; a longer one is dropped whole, so no part of a
        // multi-byte character is kept. "Café €5" becomes "cafe 5".
        if (character.size() == 1 && searchCharacters.find(character.front()) != std::string_view::npos)
            kept += character;
    }
    return kept;
}

std::optional<ui::Color> colorFromHexString(std::string_view text)
{
    const std::vector<std::string> characters = text::graphemeClusters(text);
    if (characters.empty() || characters.front() != "#")
        return std::nullopt;
    if (characters.size() - 1 != 6)
        return std::nullopt;
    std::string digits;
    for (std::size_t index = 1; index < characters.size(); ++index)
        digits += characters[index];
    const auto value = scanHexadecimal(text::uppercased(digits));
    if (!value)
        return std::nullopt;
    // Red is the high byte, blue the low one: "#FF8000" gives 1.0, 128/255 (about 0.5) and 0. A
    // short read fills from the low end, so "#12ZZZZ" gives only blue, 18/255.
    return ui::Color{
        static_cast<double>((*value >> 16) & 0xFF) / 255.0,
        static_cast<double>((*value >> 8) & 0xFF) / 255.0,
        static_cast<double>(*value & 0xFF) / 255.0,
        1.0,
    };
}
