/*
 * Holds a set of Unicode scalars as sorted ranges that neither overlap nor touch. The factories
 * and united build a set through add, which restores that order after each insertion, and contains
 * relies on it for a binary search.
 */
#include "platform/text/CharacterSet.h"

#include <algorithm>
#include <iterator>

#include <unicode/uniset.h>

#include "platform/text/Text.h"

namespace text {

CharacterSet CharacterSet::characters(std::string_view utf8)
{
    CharacterSet set;
    for (char32_t scalar : unicodeScalars(utf8))
        set.add(scalar, scalar);
    return set;
}

CharacterSet CharacterSet::range(char32_t first, char32_t last)
{
    CharacterSet set;
    if (first <= last)
        set.add(first, last);
    return set;
}

// Built once and returned as a copy. If ICU rejects the pattern, the set falls back to tab and
// space.
CharacterSet CharacterSet::whitespaces()
{
    static const CharacterSet whitespaceSet = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet unicodeSet(icu::UnicodeString(u"[\\p{Zs}\\u0009]"), status);
        CharacterSet set;
        if (U_FAILURE(status)) {
            set.add(U'\t', U'\t');
            set.add(U' ', U' ');
            return set;
        }
        for (int32_t index = 0; index < unicodeSet.getRangeCount(); ++index)
            set.add(static_cast<char32_t>(unicodeSet.getRangeStart(index)), static_cast<char32_t>(unicodeSet.getRangeEnd(index)));
        return set;
    }();
    return whitespaceSet;
}

CharacterSet CharacterSet::united(const CharacterSet& other) const
{
    CharacterSet set = *this;
    for (auto [first, last] : other.ranges_)
        set.add(first, last);
    return set;
}

// Finds the first range that starts after the scalar; only the one before it can hold the scalar.
// With a-f and x-z, 'h' leads to a-f, which ends too early, so the result is false.
bool CharacterSet::contains(char32_t scalar) const
{
    auto after = std::upper_bound(ranges_.begin(), ranges_.end(), scalar,
        [](char32_t value, const std::pair<char32_t, char32_t>& range) { return value < range.first; });
    return after != ranges_.begin() && scalar <= std::prev(after)->second;
}

// Needs first <= last. The + 1 also joins neighbours: a-c and d-f become a-f.
void CharacterSet::add(char32_t first, char32_t last)
{
    ranges_.emplace_back(first, last);
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<char32_t, char32_t>> merged;
    for (const auto& range : ranges_) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    ranges_ = std::move(merged);
}

}
