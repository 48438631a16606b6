#include "platform/foundation/TerminalText.h"

#include <gtest/gtest.h>

namespace {

// The columns a terminal gives a text: wide characters two, combining marks none, a byte that is
// no UTF-8 one.
TEST(TerminalText, ColumnsCountWideCharactersTwiceAndMarksNever)
{
    const struct {
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"", 0},
        {"velko> show", 11},
        {"Año ñandú", 9},
        {"日本", 4},
        {"😀 ok", 5},
        {"e\xcc\x81", 1},          // e and a combining acute accent
        {"a\xff" "b", 3},          // not UTF-8
        {"\xe6\x97", 2},           // a character cut short
        // Joined by zero-width joiners: one emoji of two columns (a woman and a laptop; a family)
        {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb", 2},
        {"> \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7!", 5},
        {"a\xe2\x80\x8d" "b", 2},     // ASCII is never joined
        {"\xe2\x80\x8d\xe6\x97\xa5", 2},   // a joiner with nothing before it joins nothing
    };
    for (const auto& test : cases)
        EXPECT_EQ(foundation::terminalColumns(test.text), test.columns) << test.text;
}

// A byte 0x80 to 0x9F that is no part of a valid UTF-8 character is a C1 control to a terminal
// that reads bytes (0x9B is ESC [): escaped as a byte; the same byte inside a character is kept.
TEST(TerminalText, LoneC1BytesAreEscaped)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a\x9b" "2J", "a\\x9B2J"},
        {"\x90\x9d\x9f", "\\x90\\x9D\\x9F"},
        {"日本 \xc3\xa9", "日本 \xc3\xa9"},                 // 0x97 and 0x9C inside characters
        {"\xc2\x9b" "2J", "\\u009B2J"},
        {"\xe6\x97" "x", "\xe6\\x97x"},                       // a character cut short
        {"\xc0\x9b", "\xc0\\x9B"},                           // an overlong form is no character
        {"\xa0\xff", "\xa0\xff"},                             // no C1 byte: as it is
    };
    for (const auto& test : cases) {
        EXPECT_EQ(foundation::withoutControls(test.text), test.shown) << test.text;
        EXPECT_EQ(foundation::hasControls(test.text), std::string(test.text) != test.shown) << test.text;
    }
}

// Where a terminal puts a character of a line written from a row's start: a wide character that
// does not fit in what is left of a row starts the next, leaving the last column empty.
TEST(TerminalText, PlacesFollowTheTerminalsRows)
{
    const std::string wide = "velko> 日日ab";   // at 10 columns: «velko> 日» and one empty column, then «日ab»
    const struct {
        std::string text;
        std::size_t at;
        std::size_t row;
        std::size_t column;
    } cases[] = {
        {wide, 0, 0, 0},
        {wide, 7, 0, 7},
        {wide, 10, 1, 0},           // the second 日
        {wide, 14, 1, 3},           // «b»
        {wide, wide.size(), 1, 4},
        {"abcdefghij", 10, 0, 10},  // a full row keeps the cursor past its last column
        {"abcdefghijk", 11, 1, 1},
        {"abcdefghijk", 10, 1, 0},
        {"abcdefghij\xcc\x81", 12, 0, 10},   // a combining mark stays with its letter
    };
    for (const auto& test : cases) {
        const foundation::TerminalPlace place = foundation::terminalPlace(test.text, 10, test.at);
        EXPECT_EQ(place.row, test.row) << test.text << " @" << test.at;
        EXPECT_EQ(place.column, test.column) << test.text << " @" << test.at;
    }
    EXPECT_EQ(foundation::terminalRowStart(wide, 10, 0), 0u);
    EXPECT_EQ(foundation::terminalRowStart(wide, 10, 1), 10u);
    EXPECT_EQ(foundation::terminalRowStart(wide, 10, 2), wide.size());
}

// Escaped once, a text has nothing left to escape.
TEST(TerminalText, EscapingTwiceChangesNothing)
{
    for (const char* text : {"Bar \x1b[31mRojo\x1b[0m", "a\tb\rc\a\x7f", "CSI \xc2\x9b" "2J y ñ", "dos\nlíneas", "CSI \x9b" "2J"}) {
        const std::string once = foundation::withoutControls(text);
        EXPECT_EQ(foundation::withoutControls(once), once) << text;
        EXPECT_FALSE(foundation::hasControls(once)) << text;
        EXPECT_EQ(foundation::hasControls(text), once != text) << text;
    }
}

}
