#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <utility>

#include <locale.h>
#include <sys/ioctl.h>

namespace foundation {

namespace {


bool isControl(unsigned char byte)
{
    return (byte < 0x20 && byte != '\n') || byte == 0x7F;
}

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The bytes of the UTF-8 sequence the byte starts; none for a byte that starts none.
std::size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
}

// The code point that starts at `at` and the bytes it takes; none for a byte that starts no valid
// UTF-8 sequence (an overlong form, a surrogate or a code past U+10FFFF is none either).
std::size_t decode(std::string_view text, std::size_t at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequenceLength(lead);
    if (length == 0 || at + length > text.size())
        return 0;
    code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// A C1 control (U+0080 to U+009F) as the UTF-8 character of two bytes that starts at `at`.
bool isC1Control(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80
        && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

// A byte 0x80 to 0x9F that is no part of a valid UTF-8 character: a terminal that reads bytes
// (not UTF-8) obeys it as a C1 control, 0x9B as ESC [.
bool isLoneC1Byte(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80 || byte > 0x9F)
        return false;
    // A continuation byte belongs to the valid character that starts at most three bytes before it.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        if (!isContinuation(text[at - back])) {
            char32_t code = 0;
            return decode(text, at - back, code) <= back;
        }
    }
    return true;
}

// The widths of the C library's UTF-8 locale, which every glibc has built in; none elsewhere.
locale_t utf8Locale()
{
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}

namespace {

// withoutControls, and with `position` when given.
std::string escaped(std::string_view text, std::size_t* position)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    std::size_t movedTo = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (position && movedTo == std::string::npos && *position <= i + (isC1Control(text, i) ? 1 : 0))
            movedTo = shown.size();
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == 0x1B) {
            shown += "\\e";
        } else if (isControl(byte) || isLoneC1Byte(text, i)) {
            shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
        } else if (isC1Control(text, i)) {
            // The C1 controls (U+0080 to U+009F), which some terminals obey as escape sequences.
            const auto code = static_cast<unsigned char>(text[++i]);
            shown += std::string("\\u00") + hex[code >> 4] + hex[code & 0xF];
        } else {
            shown += static_cast<char>(byte);
        }
    }
    if (position)
        *position = movedTo == std::string::npos ? shown.size() : movedTo;
    return shown;
}

}

std::string withoutControls(std::string_view text)
{
    return escaped(text, nullptr);
}

std::string withoutControls(std::string_view text, std::size_t& position)
{
    return escaped(text, &position);
}

bool hasControls(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isControl(static_cast<unsigned char>(text[i])) || isC1Control(text, i) || isLoneC1Byte(text, i))
            return true;
    return false;
}

std::size_t characterEnd(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    char32_t code = 0;
    return at + std::max<std::size_t>(decode(text, at, code), 1);
}

std::size_t characterStart(std::string_view text, std::size_t at)
{
    if (at == 0)
        return 0;
    // The lead byte of the sequence the continuation bytes before `at` would end, if any.
    for (std::size_t back = 1; back <= 4 && back <= at; ++back) {
        if (!isContinuation(text[at - back])) {
            char32_t code = 0;
            if (decode(text, at - back, code) == back)
                return at - back;
            break;
        }
    }
    return at - 1;
}

std::size_t unfinishedCharacter(std::string_view text)
{
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        if (!isContinuation(text[text.size() - back]))
            return back < sequenceLength(static_cast<unsigned char>(text[text.size() - back])) ? back : 0;
    }
    return 0;
}

namespace {

// Calls `cell(at, columns)` for each character of the text, in order: where it starts (in bytes)
// and the columns a terminal gives it (see terminalColumns); false from it ends the walk.
template <typename Cell>
void forEachCharacter(std::string_view text, Cell&& cell)
{
    const locale_t utf8 = utf8Locale();
    // The calling thread's own locale, for this count only: the process's stays as it is.
    const locale_t previous = utf8 ? ::uselocale(utf8) : static_cast<locale_t>(nullptr);
    constexpr char32_t zeroWidthJoiner = 0x200D;
    bool joined = false;   // the last character was a joiner after another one
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = decode(text, at, code);
        bool going = true;
        if (length == 0) {
            going = cell(at, std::size_t(1));
            ++at;
            joined = false;
        } else {
            const std::size_t start = at;
            at += length;
            if (std::exchange(joined, code == zeroWidthJoiner && start != 0) && code >= 0x80) {
                going = cell(start, std::size_t(0));
            } else {
                const int width = utf8 ? ::wcwidth(static_cast<wchar_t>(code)) : 1;
                going = cell(start, width < 0 ? std::size_t(1) : static_cast<std::size_t>(width));
            }
        }
        if (!going)
            break;
    }
    if (utf8)
        ::uselocale(previous);
}

}

std::size_t terminalColumns(std::string_view text)
{
    std::size_t columns = 0;
    forEachCharacter(text, [&](std::size_t, std::size_t width) {
        columns += width;
        return true;
    });
    return columns;
}

TerminalPlace terminalPlace(std::string_view text, std::size_t width, std::size_t at)
{
    width = std::max<std::size_t>(width, 1);
    TerminalPlace place;
    forEachCharacter(text, [&](std::size_t start, std::size_t columns) {
        // A character that does not fit in what is left of the row starts the next one.
        if (columns > 0 && place.column > 0 && place.column + columns > width) {
            ++place.row;
            place.column = 0;
        }
        if (start >= at)
            return false;
        place.column += columns;
        return true;
    });
    return place;
}

std::size_t terminalRowStart(std::string_view text, std::size_t width, std::size_t row)
{
    width = std::max<std::size_t>(width, 1);
    TerminalPlace place;
    std::size_t rowStart = row == 0 ? 0 : text.size();
    forEachCharacter(text, [&](std::size_t start, std::size_t columns) {
        if (columns > 0 && place.column > 0 && place.column + columns > width) {
            ++place.row;
            place.column = 0;
            if (place.row == row) {
                rowStart = start;
                return false;
            }
        }
        place.column += columns;
        return true;
    });
    return rowStart;
}

std::size_t terminalWidth(int descriptor)
{
    winsize size {};
    return ::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

std::size_t terminalHeight(int descriptor)
{
    winsize size {};
    return ::ioctl(descriptor, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

}
