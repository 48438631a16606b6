#pragma once
// Text bound for a terminal: what may reach it as it is, and how many columns it takes there.
#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The text as a terminal may be given it: a control character other than the line break (a tab, a
// carriage return, an escape that would colour the terminal, move its cursor or retitle its
// window, the C1 controls) becomes a visible escape (\t, \r, \e, \x07, \u009B), so that no text
// from the server or typed into a field acts on the terminal. Its result holds no control
// character but line breaks, so escaping it again changes nothing.
std::string withoutControls(std::string_view text);
// The same, with `position` (a place in the text, in bytes) moved to the same place in the result;
// a place inside an escaped character goes to the start of its escape.
std::string withoutControls(std::string_view text, std::size_t& position);
// Whether withoutControls would change the text.
bool hasControls(std::string_view text);

// Where the character that starts at `at` ends: after its whole UTF-8 sequence, or after the one
// byte when none starts there.
std::size_t characterEnd(std::string_view text, std::size_t at);
// Where the character that ends at `at` starts, read the same way: a byte that belongs to no
// whole sequence (a lone continuation byte) is a character of its own.
std::size_t characterStart(std::string_view text, std::size_t at);
// The bytes at the text's end that start a character still short of its sequence's end (none
// when the text ends with a whole character).
std::size_t unfinishedCharacter(std::string_view text);

// The columns a terminal gives the UTF-8 text, written from a line's start: two for a wide
// character (an ideograph, an emoji), none for a combining mark, one for anything else, a byte
// that is no UTF-8 included. A character joined to the one before it by a zero-width joiner (an
// emoji sequence such as a woman and a laptop) shares that one's columns, as terminals draw them;
// a plain ASCII character, which no terminal joins, keeps its own.
std::size_t terminalColumns(std::string_view text);

// Where a terminal that writes the text from a row's start, in rows of `width` columns, puts the
// character that starts at byte `at` (or the cursor, at the text's end): its row, from 0, and its
// column. A character that does not fit in what is left of a row (a wide one in its last column)
// starts the next row and leaves that column empty; a row filled to its last column keeps the
// cursor past it (column == width) until the next character comes.
struct TerminalPlace {
    std::size_t row = 0;
    std::size_t column = 0;
};
TerminalPlace terminalPlace(std::string_view text, std::size_t width, std::size_t at);
// The byte where the row `row` of the text starts, laid out so; the text's size past its last row.
std::size_t terminalRowStart(std::string_view text, std::size_t width, std::size_t row);

// The columns of the terminal on the descriptor; 80 when it tells none.
std::size_t terminalWidth(int descriptor);
// Its rows; 0 when it tells none.
std::size_t terminalHeight(int descriptor);

}
