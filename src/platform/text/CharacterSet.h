#pragma once
// A set of Unicode scalars, for membership tests and trimming.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace text {

class CharacterSet {
public:
    CharacterSet() = default;

    // Every scalar of the UTF-8 text.
    static CharacterSet characters(std::string_view utf8);
    static CharacterSet range(char32_t first, char32_t last);
    // Tab and the space separators (general category Zs).
    static CharacterSet whitespaces();

    CharacterSet united(const CharacterSet& other) const;
    bool contains(char32_t scalar) const;

private:
    void add(char32_t first, char32_t last);
    std::vector<std::pair<char32_t, char32_t>> ranges_;  // sorted, disjoint, inclusive
};

}
