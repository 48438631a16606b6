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
// Whether withoutControls would change the text.
bool hasControls(std::string_view text);

// The columns a terminal gives the UTF-8 text, written from a line's start: two for a wide
// character (an ideograph, an emoji), none for a combining mark, one for anything else, a byte
// that is no UTF-8 included.
std::size_t terminalColumns(std::string_view text);

// The columns of the terminal on the descriptor; 80 when it tells none.
std::size_t terminalWidth(int descriptor);

}
