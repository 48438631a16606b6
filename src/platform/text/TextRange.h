#pragma once
// A range of a text counted in UTF-16 code units, the unit text fields report edits in.
#include <cstddef>
#include <optional>
#include <string>

namespace text {

struct Range {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// Length of a UTF-8 text in UTF-16 code units.
std::size_t utf16Length(const std::string& utf8);
// The text with the range replaced; nothing when the range lies outside the text or splits a
// surrogate pair.
std::optional<std::string> replacingRange(const std::string& utf8, Range range, const std::string& replacement);

}
