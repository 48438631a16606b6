#pragma once
// Unicode text operations on UTF-8 strings. Ill-formed UTF-8 reads as U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

class CharacterSet;

std::u32string unicodeScalars(std::string_view utf8);
std::string utf8(std::u32string_view scalars);

// User-perceived characters: "e" plus a combining accent counts once.
std::size_t graphemeCount(std::string_view utf8);
std::vector<std::string> graphemeClusters(std::string_view utf8);

std::string normalizedNFC(std::string_view utf8);
// Drops accents and other combining marks: á→a, ñ→n, ü→u.
std::string foldingDiacritics(std::string_view utf8);
std::string lowercased(std::string_view utf8);
std::string uppercased(std::string_view utf8);
std::string caseFolded(std::string_view utf8);
// Equal when both texts are canonically equivalent once case is ignored.
bool equalsIgnoringCase(std::string_view left, std::string_view right);

// The text without the scalars of `set` at either end.
std::string trimming(std::string_view utf8, const CharacterSet& set);

}
