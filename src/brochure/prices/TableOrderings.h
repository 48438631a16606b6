#pragma once
// The column orderings of the price and profit tables: a stable sort by one key and no second
// key, so rows with equal keys keep their order. Texts compare by the Unicode scalar values of
// their composed form (no case or accent folding, no locale: "Z" before "a", "Á" after "z");
// integers as integers; amounts as numbers, and an amount that is absent, infinite or not a number
// (a margin over a retail price of 0) goes last in either direction, which keeps every comparison
// consistent.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/text/Text.h"

enum class SortDirection { ascending, descending };

// The images of the column buttons: the order just applied, or "the column does not give the
// present order".
inline constexpr const char* sortAscendantImage = "sort_ascendant";
inline constexpr const char* sortDescendantImage = "sort_descendant";
inline constexpr const char* sortBothImage = "sort_both";

namespace table_ordering_detail {

// UTF-8 bytes compare as unsigned values, which is the order of the scalars they encode.
inline std::string comparable(const std::string& text) { return text::normalizedNFC(text); }
inline std::int64_t comparable(std::int64_t value) { return value; }
inline std::optional<double> comparable(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}
inline std::optional<double> comparable(double value) { return comparable(std::optional<double>(value)); }

template <class T>
bool before(const T& a, const T& b, SortDirection direction)
{
    return direction == SortDirection::ascending ? a < b : b < a;
}

inline bool before(const std::optional<double>& a, const std::optional<double>& b, SortDirection direction)
{
    if (!a)
        return false;
    if (!b)
        return true;
    return direction == SortDirection::ascending ? *a < *b : *b < *a;
}

}

// Reorders `rows` in place by `key(row)`: a text, an integer, or an amount that may be absent.
template <class Row, class Key>
void orderRows(std::vector<Row>& rows, SortDirection direction, Key key)
{
    using namespace table_ordering_detail;
    using Comparable = decltype(comparable(key(std::declval<const Row&>())));
    std::vector<std::pair<Comparable, std::size_t>> keyed;
    keyed.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index)
        keyed.emplace_back(comparable(key(rows[index])), index);
    std::stable_sort(keyed.begin(), keyed.end(),
        [direction](const auto& a, const auto& b) { return before(a.first, b.first, direction); });
    std::vector<Row> ordered;
    ordered.reserve(rows.size());
    for (const auto& [value, index] : keyed)
        ordered.push_back(std::move(rows[index]));
    rows = std::move(ordered);
}

// One tap of a column button with three states: ascending by `first`, descending by `second`, then
// `third` in `thirdDirection`. Advances `status` and gives the image the button shows then.
template <class Row, class First, class Second, class Third>
const char* orderInThreeSteps(std::vector<Row>& rows, int& status, First first, Second second, Third third,
    SortDirection thirdDirection)
{
    const char* image = sortBothImage;
    switch (status) {
    case 0:
        orderRows(rows, SortDirection::ascending, first);
        image = sortAscendantImage;
        break;
    case 1:
        orderRows(rows, SortDirection::descending, second);
        image = sortDescendantImage;
        break;
    default:
        orderRows(rows, thirdDirection, third);
        break;
    }
    status = (status + 1) % 3;
    return image;
}

// One tap of an amount button: ascending, then descending.
template <class Row, class Key>
const char* orderInTwoSteps(std::vector<Row>& rows, int& status, Key key)
{
    const bool ascending = status == 0;
    orderRows(rows, ascending ? SortDirection::ascending : SortDirection::descending, key);
    status = ascending ? 1 : 0;
    return ascending ? sortAscendantImage : sortDescendantImage;
}
