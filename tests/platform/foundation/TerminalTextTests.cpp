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

// Escaped once, a text has nothing left to escape.
TEST(TerminalText, EscapingTwiceChangesNothing)
{
    for (const char* text : {"Bar \x1b[31mRojo\x1b[0m", "a\tb\rc\a\x7f", "CSI \xc2\x9b" "2J y ñ", "dos\nlíneas"}) {
        const std::string once = foundation::withoutControls(text);
        EXPECT_EQ(foundation::withoutControls(once), once) << text;
        EXPECT_FALSE(foundation::hasControls(once)) << text;
        EXPECT_EQ(foundation::hasControls(text), once != text) << text;
    }
}

}
