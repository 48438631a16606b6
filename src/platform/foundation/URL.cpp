/*
 * Checks an absolute URL once, keeps it as the text it was given, and cuts its parts out of that
 * text again at each call. URL::parse is the gate: it demands a scheme, refuses blanks and control
 * characters, and tests the port with the same helpers that the accessors use later. The accessors
 * go through split, which relies on a scheme being there, then hostAndPort and parsePort where
 * they need the authority. Percent-encoding stands apart in free functions, on which
 * lastPathComponent and formEncode build.
 */
#include "platform/foundation/URL.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace foundation {

namespace {

// Compares ranges, so the locale has no say and a negative char, such as a byte of a UTF-8
// sequence, is simply no letter.
bool isAsciiAlpha(char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

bool isAsciiDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool isUnreserved(char character)
{
    return isAsciiAlpha(character) || isAsciiDigit(character) || character == '-' || character == '.'
        || character == '_' || character == '~';
}

// Either case is read, and -1 marks a malformed escape for percentDecode: 'b' gives 98 - 97 + 10 =
// 11.
int hexValue(char character)
{
    if (isAsciiDigit(character))
        return character - '0';
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    return -1;
}

// Where the scheme's ':' is, or npos when the text does not start with a scheme.
std::size_t schemeEnd(std::string_view text)
{
    if (text.empty() || !isAsciiAlpha(text[0]))
        return std::string_view::npos;
    // Stops at the first character a scheme cannot hold, so a later colon is not mistaken for its
    // end: "a/b:c" has no scheme.
    for (std::size_t index = 1; index < text.size(); ++index) {
        const char character = text[index];
        if (character == ':')
            return index;
        if (!isAsciiAlpha(character) && !isAsciiDigit(character) && character != '+' && character != '-'
            && character != '.')
            return std::string_view::npos;
    }
    return std::string_view::npos;
}

// Decoding reads an address for every picture of a catalogue: the bytes are checked eight at a time.
bool holdsControlOrSpace(std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes wherever they lie; reading through a cast pointer would
        // need them aligned.
        std::memcpy(&word, text.data() + at, sizeof word);
        // Each 0x7f byte becomes zero, and subtracting 1 from a zero byte borrows and sets its
        // high bit. Subtracting 0x21 does the same for a smaller byte, such as a space: 0x20 -
        // 0x21 wraps to 0xff. The masks with ~word and ~deletes leave out bytes whose high bit was
        // set before, so UTF-8 bytes pass. A borrow can spill into the next byte, but only out of
        // one that already matches.
        const std::uint64_t deletes = word ^ (ones * 0x7f);
        // A byte below 0x21, or a byte that the exclusive or with 0x7f turned to zero.
        if ((((word - ones * 0x21) & ~word) | ((deletes - ones) & ~deletes)) & highs)
            return true;
    }
    // Takes the zero to seven bytes left over.
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte <= 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

// The authority of what follows the scheme's colon: after "//", up to the path, the query or the
// fragment.
std::optional<std::string_view> authorityOf(std::string_view rest)
{
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    // A plain loop: find_first_of looks each character up in the set with a call of its own.
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '?' && rest[end] != '#')
        ++end;
    return rest.substr(0, end);
}

struct Parts {
    std::string_view scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
};

Parts split(std::string_view text)
{
    Parts parts;
    const std::size_t colon = schemeEnd(text);
    parts.scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    // The fragment must go first, since a '?' after the '#' belongs to it: "x:a#b?c" has no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    parts.authority = authorityOf(rest);
    // The 2 is the "//" that authorityOf leaves out of its view.
    if (parts.authority)
        rest.remove_prefix(2 + parts.authority->size());
    parts.path = rest;
    return parts;
}

// Host and port text of an authority: user information dropped, IPv6 brackets kept.
std::pair<std::string_view, std::optional<std::string_view>> hostAndPort(std::string_view authority)
{
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::size_t searchFrom = 0;
    // Passes over the colons inside an IPv6 address: in "[::1]:80" the search starts at the ']'
    // and finds the one before 80. Without a closing bracket the whole text is the host.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        searchFrom = close == std::string_view::npos ? authority.size() : close;
    }
    const auto colon = authority.find(':', searchFrom);
    if (colon == std::string_view::npos)
        return { authority, std::nullopt };
    return { authority.substr(0, colon), authority.substr(colon + 1) };
}

// An empty port counts as none; anything else must be a number a port can have.
// False when the port text is not a number from 0 to 65535; an absent or empty port leaves `port` empty.
bool parsePort(std::optional<std::string_view> text, std::optional<int>& port)
{
    port.reset();
    if (!text || text->empty())
        return true;
    // At most five digits keep value at or below 99999, so it cannot overflow an int.
    if (text->size() > 5)
        return false;
    int value = 0;
    for (const char character : *text) {
        if (!isAsciiDigit(character))
            return false;
        value = value * 10 + (character - '0');
    }
    if (value > 65535)
        return false;
    port = value;
    return true;
}

}

std::optional<URL> URL::parse(std::string_view text)
{
    const std::size_t colon = schemeEnd(text);
    if (colon == std::string_view::npos || colon + 1 == text.size())
        return std::nullopt;
    if (holdsControlOrSpace(text))
        return std::nullopt;
    std::optional<int> port;
    const auto authority = authorityOf(text.substr(colon + 1));
    if (authority && !parsePort(hostAndPort(*authority).second, port))
        return std::nullopt;
    return URL(std::string(text));
}

std::string URL::scheme() const
{
    std::string scheme(split(text_).scheme);
    for (char& character : scheme)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return scheme;
}

std::string URL::host() const
{
    const Parts parts = split(text_);
    if (!parts.authority)
        return {};
    return std::string(hostAndPort(*parts.authority).first);
}

std::optional<int> URL::port() const
{
    const Parts parts = split(text_);
    if (!parts.authority)
        return std::nullopt;
    std::optional<int> port;
    if (!parsePort(hostAndPort(*parts.authority).second, port))
        return std::nullopt;
    return port;
}

std::string URL::path() const
{
    return std::string(split(text_).path);
}

std::string URL::lastPathComponent() const
{
    std::string_view path = split(text_).path;
    // Leaves one '/' standing, so a path of slashes alone comes back as "/".
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    if (path.empty() || path == "/")
        return std::string(path);
    const auto slash = path.rfind('/');
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Decoded, as a file name taken from it would be; malformed escapes stay as written.
    return percentDecode(component).value_or(std::string(component));
}

std::optional<std::string> URL::query() const
{
    const auto query = split(text_).query;
    if (!query)
        return std::nullopt;
    return std::string(*query);
}

URL URL::appendingPath(std::string_view path) const
{
    if (path.empty())
        return *this;
    std::string_view base = text_;
    while (base.ends_with('/'))
        base.remove_suffix(1);
    while (path.starts_with('/'))
        path.remove_prefix(1);
    return URL(std::string(base) + "/" + std::string(path));
}

std::string percentEncodeComponent(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char character : text) {
        if (isUnreserved(character)) {
            out += character;
        } else {
            // Unsigned, as a negative char would index before the table: 0xC3 splits into 12 and 3
            // and gives "%C3".
            const auto byte = static_cast<unsigned char>(character);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0f];
        }
    }
    return out;
}

// One bad escape refuses the whole text. A '+' stays a plus, matching percentEncodeComponent,
// which writes a space as "%20".
std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            out += text[index];
            continue;
        }
        // Both digits must be there: for "%4", index + 2 equals the size.
        if (index + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return out;
}

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        // The result is empty only before the first field, as even an empty name and value leave a
        // '='.
        if (!out.empty())
            out += '&';
        out += percentEncodeComponent(name);
        out += '=';
        out += percentEncodeComponent(value);
    }
    return out;
}

}
