/*
 * Checks the filters that decide whether an edit to a text may go ahead, plus the helpers for
 * search text and hex colours. A filter gets the current text, the range to replace and the
 * replacement, and judges the text that would result, not just the typed characters. Ranges count
 * UTF-16 units, and an edit that leaves the text empty is let through.
 */
#include <gtest/gtest.h>

#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/text/CharacterSet.h"

using text::Range;

namespace {

// Typing `replacement` at the end of `current`.
Range atEnd(const std::string& current)
{
    // A range of length 0 inserts without replacing. The position has to be the UTF-16 length, not
    // size(): "Rosé" has 4 units but 5 bytes in UTF-8.
    return {text::utf16Length(current), 0};
}

}

TEST(TextInputFilters, DeletingEverythingIsAlwaysAllowed)
{
    EXPECT_TRUE(shouldChangeAlphanumericText("é", {0, 1}, ""));  // even when the current text is refused
    EXPECT_TRUE(shouldChangeNameText("a", {0, 1}, ""));
    EXPECT_TRUE(shouldChangeNumericText("3", {0, 1}, "", AppFormatter::doubleValue));
    // The predicate refuses everything, which shows that an empty result passes without its
    // consent.
    EXPECT_TRUE(shouldChangeText("abc", {0, 3}, "", [](const std::string&) { return false; }));
}

TEST(TextInputFilters, AlphanumericAndNameFilters)
{
    struct Case {
        std::string current;
        std::string typed;
        bool alphanumeric;
        bool name;
    };
    // Neither filter contains the other: the alphanumeric one takes tabs and no-break spaces but
    // no accented letters, the name one the reverse. Since the whole result is judged, "Rosé"
    // refuses even a plain "s" in the alphanumeric filter.
    const Case cases[] = {
        {"Bar", "a", true, true},
        {"Bar ", "9", true, true},
        {"Bar", "\t", true, false},
        {"Bar", "\u00A0", true, false},  // no-break space is a space separator
        {"Caf", "é", false, true},
        {"", "Ñ", false, true},
        {"", "Ö", false, true},
        {"", "ÿ", false, false},
        {"", "ç", false, false},
        {"", "\u00B4`\u00A8^", false, true},
        {"", "Cerveza, 33cl", false, false},  // refused as a whole because of the comma
        {"Cerveza 33cl", "", true, true},
        {"O", "'", false, false},
        {"Rosé", "s", false, true},
        {"", "Cafe\u0301", false, false},  // a combining accent is a scalar of its own
        {"", "\n", false, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(shouldChangeAlphanumericText(testCase.current, atEnd(testCase.current), testCase.typed), testCase.alphanumeric)
            << testCase.current << " + " << testCase.typed;
        EXPECT_EQ(shouldChangeNameText(testCase.current, atEnd(testCase.current), testCase.typed), testCase.name)
            << testCase.current << " + " << testCase.typed;
    }
}

TEST(TextInputFilters, EditsInsideTheText)
{
    // Replacing the comma makes the whole text acceptable again.
    EXPECT_TRUE(shouldChangeNameText("Cerveza, 33cl", {7, 1}, ""));
    // The range counts UTF-16 units: ñ is one.
    EXPECT_TRUE(shouldChangeNameText("Año", {1, 1}, "n"));
    // Replacing the o leaves the ñ in place, so "Añx" is still refused; replacing the ñ gives
    // "Ano", which passes.
    EXPECT_FALSE(shouldChangeAlphanumericText("Año", {2, 1}, "x"));
    EXPECT_TRUE(shouldChangeAlphanumericText("Año", {1, 1}, "n"));
    // A range the text does not have is refused.
    EXPECT_FALSE(shouldChangeNameText("abc", {2, 5}, "d"));
}

TEST(TextInputFilters, NumericFilterUsesTheSharedNumberReader)
{
    struct Case {
        std::string current;
        std::string typed;
        bool allowed;
    };
    // The result must be readable by the function passed in. "3," has to pass or "3,5" could never
    // be typed. A lone "-" is refused while "-2" passes, so a minus sign cannot be typed first
    // into an empty field but can arrive together with its digits.
    const Case cases[] = {
        {"3", ",", true},
        {"3,", "5", true},
        {"3,5", "0", true},
        {"", "a", false},
        {"3", "a", false},
        {"3", ".", false},
        {"", "-", false},
        {"", "-2", true},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(shouldChangeNumericText(testCase.current, atEnd(testCase.current), testCase.typed, AppFormatter::doubleValue), testCase.allowed)
            << testCase.current << " + " << testCase.typed;
}

TEST(TextInputFilters, OnlyAllowedCharacters)
{
    const auto set = text::CharacterSet::characters("ab");
    // An empty text holds no refused character, so it passes.
    EXPECT_TRUE(isOnlyAllowedCharacters(set, ""));
    EXPECT_TRUE(isOnlyAllowedCharacters(set, "abba"));
    EXPECT_FALSE(isOnlyAllowedCharacters(set, "abca"));  // a refused character in the middle
}

TEST(TextInputFilters, NormalizedSearchText)
{
    // Letters are lowered and lose their accents, and then characters outside the kept set are
    // dropped. The spaces around a dropped character stay and are neither joined nor trimmed: "Bar
    // & Grill" keeps two in a row, and "Sake 日本酒 🍶" ends in two.
    const std::pair<const char*, const char*> cases[] = {
        {"Ron Añejo Reserva", "ron anejo reserva"},
        {"Vermú rojo!", "vermu rojo!"},
        {"PINGÜINO", "pinguino"},
        {"Jack's Bar & Grill", "jacks bar  grill"},
        {"Gin-Tonic_2.0", "gin-tonic_2.0"},
        {"1/2, café", "12 cafe"},
        {"Cafe\u0301 ñ", "cafe n"},
        {"Sake 日本酒 🍶", "sake  "},
        {"Ca\u20DDfé", "cfe"},  // a letter with an enclosing mark is one character, dropped whole
        {"", ""},
    };
    for (auto [input, expected] : cases)
        EXPECT_EQ(normalizedSearchText(input), expected) << input;
    // A match regardless of case and accents needs both the query and the searched text to go
    // through this function.
    EXPECT_EQ(normalizedSearchText("Añejo"), normalizedSearchText("ANEJO"));
}

TEST(TextInputFilters, ColorFromHexString)
{
    struct Case {
        std::string text;
        std::optional<ui::Color> expected;
    };
    // The text must be "#" plus six characters, which are read as one hexadecimal number up to the
    // first character that does not fit. "#12ZZZZ" thus gives 0x12, or 18, which lands in the
    // lowest byte, blue. "#0x12AB" has its prefix skipped and gives green 18 and blue 171. With no
    // digit at all, as in "#ZZZZZZ", there is no colour.
    const Case cases[] = {
        {"#FF4A4A", ui::Color{1.0, 74 / 255.0, 74 / 255.0, 1.0}},
        {"#ff4a4a", ui::Color{1.0, 74 / 255.0, 74 / 255.0, 1.0}},
        {"#FFB600", ui::Color{1.0, 182 / 255.0, 0.0, 1.0}},
        {"#000000", ui::Color{0, 0, 0, 1}},
        {"#12ZZZZ", ui::Color{0, 0, 18 / 255.0, 1}},     // leading digits only
        {"# FF4A4", ui::Color{15 / 255.0, 244 / 255.0, 164 / 255.0, 1}},  // white space skipped: 0x0FF4A4
        {"#0x12AB", ui::Color{0, 18 / 255.0, 171 / 255.0, 1}},
        {"FF4A4A", std::nullopt},
        {"#FFF", std::nullopt},
        {"#FF4A4A0", std::nullopt},
        {"#ZZZZZZ", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {" #FF4A4A", std::nullopt},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(colorFromHexString(testCase.text), testCase.expected) << testCase.text;
}

TEST(TextInputFilters, AmountFilterTakesDigitsPointsAndOneComma)
{
    using text::KeyRefusal;
    // An empty optional means the key is accepted. The filter is looser than
    // AppFormatter::typedAmount: "2." passes here although it is malformed as a finished amount,
    // because the next digit may turn it into "2.5".
    const std::tuple<std::string, std::string, std::optional<KeyRefusal>> cases[] = {
        {"2", ",", std::nullopt},
        {"2", ".", std::nullopt},
        {"1.234", ",", std::nullopt},
        {"2,5", ",", KeyRefusal::secondDecimalSeparator},
        {"2,5", "a", KeyRefusal::character},
        {"", "-", KeyRefusal::character},
        {"2", " ", KeyRefusal::character},
        {"2", "e", KeyRefusal::character},
        {"2,55", "5", std::nullopt},  // too many decimals is refused with a reason when the field is left
    };
    for (const auto& [current, typed, refusal] : cases)
        EXPECT_EQ(shouldChangeAmountText(current, atEnd(current), typed).refusal(), refusal) << current << " + " << typed;
    EXPECT_TRUE(shouldChangeAmountText("2,5", {0, 3}, ""));
}
