#pragma once
// Keystroke filters for text fields, the search normaliser and the catalogue's colour parser.
// A filter gets the field's current text, the edited range in UTF-16 units (as the field reports
// it) and the replacement, and answers whether the keystroke may go through.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/KeyAnswer.h"
#include "platform/text/TextRange.h"
#include "platform/ui/Color.h"

namespace text {
class CharacterSet;
}

// The candidate text (current text with the range replaced) passes when it is empty or the
// validator takes it; a validator that refuses may say why. A range the text does not have refuses
// the keystroke.
text::KeyAnswer shouldChangeText(const std::string& currentText, text::Range range, const std::string& replacement,
    const std::function<text::KeyAnswer(const std::string& candidate)>& validator);

// a-z, A-Z, 0-9 and the white-space set (tab and space separators).
bool shouldChangeAlphanumericText(const std::string& currentText, text::Range range, const std::string& replacement);
// Letters, the accented vowels (acute, grave, diaeresis, circumflex), ñ Ñ, digits, the four
// accent characters ´ ` ¨ ^ and space.
bool shouldChangeNameText(const std::string& currentText, text::Range range, const std::string& replacement);
// The candidate must read as a number through `parser` (the screens pass AppFormatter::doubleValue).
bool shouldChangeNumericText(const std::string& currentText, text::Range range, const std::string& replacement,
    const std::function<std::optional<double>(std::string_view)>& parser);

// Only digits, points and at most one comma: what can still become an amount once typed in full
// (AppFormatter::typedAmount says whether it is one).
bool couldBecomeAmount(std::string_view text);
// Why the text could not become an amount: a character other than a digit, a point or a comma, or
// a second comma; nothing when it could.
std::optional<text::KeyRefusal> amountRefusal(std::string_view text);
// The candidate could become an amount; a key refused says why.
text::KeyAnswer shouldChangeAmountText(const std::string& currentText, text::Range range, const std::string& replacement);

// Every Unicode scalar of the text is in the set.
bool isOnlyAllowedCharacters(const text::CharacterSet& allowed, std::string_view text);

// Accents folded, lower-cased, only letters a-z, digits, space and "-.!_" kept. Two names are the
// same when their normalised texts are equal.
std::string normalizedSearchText(std::string_view text);

// "#RRGGBB" (either case) to an opaque colour; nothing for any text without "#" and exactly six
// more characters. Only the leading hexadecimal digits count: "#12ZZZZ" is 0x12.
std::optional<ui::Color> colorFromHexString(std::string_view text);
