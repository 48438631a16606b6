/*
 * Tests text helpers that work on characters as a reader sees them: counting, normalising,
 * changing case, comparing and trimming.
 */
#include <gtest/gtest.h>

#include "platform/text/CharacterSet.h"
#include "platform/text/Text.h"

TEST(Text, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(text::graphemeCount(""), 0u);
    EXPECT_EQ(text::graphemeCount("Café"), 4u);
    EXPECT_EQ(text::graphemeCount("Cafe\u0301"), 4u);  // e plus combining acute
    // The skin tone joins the thumb before it, so three code points make two characters.
    EXPECT_EQ(text::graphemeCount("👍🏽🍺"), 2u);
    // A carriage return with its line feed is one cluster.
    EXPECT_EQ(text::graphemeClusters("ae\u0301\r\n"), (std::vector<std::string>{"a", "e\u0301", "\r\n"}));
}

TEST(Text, NormalisesAndFolds)
{
    EXPECT_EQ(text::normalizedNFC("Cafe\u0301"), "Café");
    struct Case {
        std::string input;
        std::string folded;
    };
    // Folding drops the marks and keeps the case, for precomposed letters and combining marks
    // alike.
    const Case cases[] = {
        {"Ron Añejo", "Ron Anejo"},
        {"Vermú PINGÜINO", "Vermu PINGUINO"},
        {"àéîõü ÀÉÎÕÜ", "aeiou AEIOU"},
        {"Cafe\u0301", "Cafe"},
        {"ç ß ø", "c ß ø"},  // no decomposition: kept as they are
        {"Cerveza, 33cl", "Cerveza, 33cl"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(text::foldingDiacritics(testCase.input), testCase.folded) << testCase.input;
}

TEST(Text, ChangesCase)
{
    EXPECT_EQ(text::lowercased("ÁRBOL Ñandú"), "árbol ñandú");
    EXPECT_EQ(text::uppercased("ff4a4a"), "FF4A4A");
    EXPECT_EQ(text::caseFolded("Straße"), "strasse");
    // Case and the way the accent is encoded do not matter here, but the accent itself does, as
    // the next check shows.
    EXPECT_TRUE(text::equalsIgnoringCase("CAFÉ", "cafe\u0301"));
    EXPECT_FALSE(text::equalsIgnoringCase("cafe", "café"));
}

TEST(Text, TrimsByCharacterSet)
{
    const auto letters = text::CharacterSet::range(U'a', U'z');
    EXPECT_EQ(text::trimming("abc", letters), "");
    // Trimming works from both ends and stops at the first character outside the set: "ab" and "c"
    // go, the comma stays.
    EXPECT_EQ(text::trimming("ab,c", letters), ",");
    EXPECT_EQ(text::trimming("é a", letters), "é ");
    const auto spaces = text::CharacterSet::whitespaces();
    EXPECT_EQ(text::trimming("\t \u00A0 hola mundo \u3000", spaces), "hola mundo");
    EXPECT_EQ(text::trimming("\nhola\n", spaces), "\nhola\n");  // new lines are not white space here
}
