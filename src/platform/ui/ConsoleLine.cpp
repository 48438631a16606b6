/*
 * Reads typed command lines and shapes the text the console answers with. On the way in, a line is
 * cut into words, a number or the untouched remainder; on the way out, text is quoted with its
 * control characters escaped, token values are masked, and references are wrapped to a width by
 * one shared word wrapper. A mistyped name goes through the nearest-name search, whose result is
 * turned into the question that ends an error message. The functions keep nothing between calls,
 * so they can be called in any order.
 */
#include "platform/ui/ConsoleLine.h"

#include "platform/text/Text.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ui::console {

std::string inQuotes(const std::string& text)
{
    return "«" + withoutControls(text) + "»";
}

namespace {

// The query parameters whose values are credentials: the token of the login link and the `t` of
// the online menu's page.
constexpr std::string_view tokenNames[] = {"token=", "t="};

}

// Read as the application's URL parser reads it: the query is what follows the first "?", split
// at "&"; a "&" or "?" that starts a part is skipped, and a value runs to the next "&" or the end
// of the address, a fragment included.
std::string hideTokens(std::string_view address)
{
    std::size_t position = address.find('?');
    if (position == std::string_view::npos)
        return std::string(address);
    std::string shown(address.substr(0, position));
    // At the top of each turn `position` stands on the "?" or on the "&" that ended the last part,
    // so every turn moves forward. For "a?t=xy&b=1" the first turn writes "?t=" and the masked
    // "xy", the second "&b=1".
    while (position < address.size()) {
        // Both searches give npos when nothing is left; clamping to the size turns that into an
        // empty part, which ends the loop after a trailing "&".
        const std::size_t part = std::min(address.find_first_not_of("&?", position), address.size());
        shown += address.substr(position, part - position);
        const std::size_t end = std::min(address.find('&', part), address.size());
        std::string_view text = address.substr(part, end - part);
        for (const std::string_view name : tokenNames) {
            // The name must start the part, so "start=1" is not taken for `t=`. A part that is
            // just "t=" has no value to mask and is copied as it stands.
            if (text.size() > name.size() && text.starts_with(name)) {
                shown += name;
                shown += secureText(std::string(text.substr(name.size())));
                // Emptied so that the append after the loop does not write the plain value behind
                // the masked one.
                text = {};
                break;
            }
        }
        shown += text;
        position = end;
    }
    return shown;
}

std::string trim(const std::string& text)
{
    auto begin = text.find_first_not_of(" \t\r\n");
    // A text of nothing but white space ends here; past this point the second search is sure to
    // find a character.
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Steps over the words in place instead of using words(), so that the spacing inside the rest
// survives: after two words, `set  id  "a  b" ` gives `a  b` with both spaces.
std::string restAfter(const std::string& line, std::size_t count)
{
    std::size_t position = 0;
    for (std::size_t i = 0; i < count; ++i) {
        position = line.find_first_not_of(" \t", position);
        if (position == std::string::npos)
            return {};
        position = line.find_first_of(" \t", position);
        if (position == std::string::npos)
            return {};
    }
    auto begin = line.find_first_not_of(" \t", position);
    if (begin == std::string::npos)
        return {};
    std::string rest = line.substr(begin);
    // A rest of nothing but line ends gives npos here, and npos + 1 wraps to 0, which leaves an
    // empty text.
    auto end = rest.find_last_not_of(" \t\r\n");
    rest = rest.substr(0, end + 1);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

std::optional<int> number(const std::string& text)
{
    // Without this test an empty text would pass as 0, since strtol stops at once on the
    // terminator.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Any character left over refuses the text, as in "12a". A value too large for long comes back
    // from strtol as its limit, so the range test catches it too, and what passes fits an int.
    if (*end != '\0' || value < -1000000 || value > 1000000)
        return std::nullopt;
    return static_cast<int>(value);
}

namespace {

// The words from `used` columns on, in lines of `width` columns that start `indent` columns in.
void wrapWords(std::ostringstream& out, const std::string& text, std::size_t used, std::size_t indent, std::size_t width)
{
    std::istringstream words(text);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        const std::size_t columns = foundation::terminalColumns(word);
        // The 1 is the space before the word: with 8 columns used and a width of 10, a word of 2
        // makes 11 and moves to the next line. The first word is written untested, and a word
        // wider than the line is never split.
        if (!first && used + 1 + columns > width) {
            out << '\n' << std::string(indent, ' ');
            used = indent;
        } else if (!first) {
            out << ' ';
            ++used;
        }
        out << word;
        used += columns;
    }
    out << '\n';
}

}

void listEntry(std::ostringstream& out, const std::string& form, const std::string& meaning, std::size_t column, std::size_t width)
{
    // The meaning keeps at least half the line.
    column = std::min(column, std::max<std::size_t>(width / 2, 8));
    const std::size_t formColumns = 2 + foundation::terminalColumns(form);
    out << "  " << form;
    // At least one space must part the form from its meaning. With a column of 20, a form of 17
    // columns takes 19 with its margin and fits; one of 18 sends the meaning to the next line.
    if (formColumns + 1 > column) {
        out << '\n' << std::string(column, ' ');
    } else {
        out << std::string(column - formColumns, ' ');
    }
    wrapWords(out, meaning, column, column, width);
}

void paragraph(std::ostringstream& out, const std::string& text, std::size_t width)
{
    wrapWords(out, text, 0, 0, width);
}

std::vector<std::string> nearestNames(const std::string& word, const std::vector<std::string>& names)
{
    // Optimal string alignment distance between whole characters: each wrong, missing or added
    // character, or two swapped ones, costs one.
    const auto distance = [](const std::u32string& from, const std::u32string& to) {
        // Entry [i][j] is the lowest cost of turning the first i characters typed into the first j
        // of the name; row 0 and column 0 are pure additions and removals.
        std::vector<std::vector<std::size_t>> cost(from.size() + 1, std::vector<std::size_t>(to.size() + 1));
        for (std::size_t i = 0; i <= from.size(); ++i)
            cost[i][0] = i;
        for (std::size_t j = 0; j <= to.size(); ++j)
            cost[0][j] = j;
        for (std::size_t i = 1; i <= from.size(); ++i) {
            for (std::size_t j = 1; j <= to.size(); ++j) {
                const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
                cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + change});
                // Two neighbours swapped build on the entry two back in both directions, so "opne"
                // is 1 away from "open" instead of 2.
                if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                    cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
            }
        }
        return cost[from.size()][to.size()];
    };
    const std::u32string typed = text::unicodeScalars(word);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& name : names) {
        if (std::any_of(near.begin(), near.end(), [&](const auto& seen) { return seen.second == name; }))
            continue;
        const std::u32string candidate = text::unicodeScalars(name);
        // A name that starts with what was typed counts as distance 0 and so beats every
        // misspelling, however much of it is still missing.
        const std::size_t away = candidate.starts_with(typed) && typed.size() >= 2 ? 0 : distance(typed, candidate);
        // The distance must also stay below the name's length; otherwise "xy" would suggest the
        // unrelated "ab", with both characters replaced.
        if (away <= 2 && away < candidate.size())
            near.emplace_back(away, name);
    }
    // Stable, so that names equally near keep the order the caller gave them.
    std::stable_sort(near.begin(), near.end(), [](const auto& one, const auto& other) { return one.first < other.first; });
    std::vector<std::string> nearest;
    // Just the names tied with the nearest are kept: of distances 0, 0 and 1, the last is dropped.
    for (const auto& [away, name] : near)
        if (nearest.size() < 4 && away == near.front().first)
            nearest.push_back(name);
    return nearest;
}

std::string meantOneOf(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string said = "; ¿quería decir ";
    // The first name is tested before the last, so a single name gets no " o " in front.
    for (std::size_t i = 0; i < names.size(); ++i)
        said += (i == 0 ? "" : i + 1 == names.size() ? " o " : ", ") + withoutControls(names[i]);
    return said + "?";
}

}
