#pragma once
// The text of console lines: reading a command line into words and numbers, quoting what it
// names, hiding credentials, and laying out a reference in columns.
#include "platform/foundation/TerminalText.h"

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ui::console {

// The text as the console may print it: its control characters escaped, as every line the process
// writes has them.
using foundation::withoutControls;
// The text between « and », with its control characters escaped.
std::string inQuotes(const std::string& text);
// The address with the values of its token parameters (`token=`, `t=`) shown as a secure field
// shows its text, so that what the console prints of an address (an opened one, the argument of
// open-url, a loaded page) never carries a credential. Each value is what the application's URL
// parser reads, up to the next "&" or the end of the address, whatever it holds.
std::string hideTokens(std::string_view address);
std::string trim(const std::string& text);
// The words of a line, split at white space.
std::vector<std::string> words(const std::string& line);
// What follows the first `count` words, trimmed; one pair of enclosing double quotes is removed.
std::string restAfter(const std::string& line, std::size_t count);
// The names nearest a word that is none of them, as a person mistypes one: those that start with it
// (two characters typed at least), then those one or two characters away (one wrong, missing,
// added, or two swapped), the nearest first, four at most. Nothing when none is that near.
std::vector<std::string> nearestNames(const std::string& word, const std::vector<std::string>& names);
// "; ¿quería decir a, b o c?" for the names; empty without any.
std::string meantOneOf(const std::vector<std::string>& names);
// A whole number between -1,000,000 and 1,000,000, or nothing.
std::optional<int> number(const std::string& text);
// One entry of a reference: the form in a column, its meaning beside it, in lines of at most
// `width` columns; a form too wide for its column stands on a line of its own.
void listEntry(std::ostringstream& out, const std::string& form, const std::string& meaning, std::size_t column, std::size_t width);
// The text in lines of at most `width` columns, broken between words.
void paragraph(std::ostringstream& out, const std::string& text, std::size_t width);

}
