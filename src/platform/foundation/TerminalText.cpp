#include "platform/foundation/TerminalText.h"

#include <clocale>
#include <cwchar>

#include <locale.h>
#include <sys/ioctl.h>

namespace foundation {

namespace {

bool isC1Control(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80
        && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

bool isControl(unsigned char byte)
{
    return (byte < 0x20 && byte != '\n') || byte == 0x7F;
}

// The code point that starts at `at` and the bytes it takes; none for a byte that starts no valid
// UTF-8 sequence.
std::size_t decode(std::string_view text, std::size_t at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

// The widths of the C library's UTF-8 locale, which every glibc has built in; none elsewhere.
locale_t utf8Locale()
{
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}

std::string withoutControls(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == 0x1B) {
            shown += "\\e";
        } else if (isControl(byte)) {
            shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
        } else if (isC1Control(text, i)) {
            // The C1 controls (U+0080 to U+009F), which some terminals obey as escape sequences.
            const auto code = static_cast<unsigned char>(text[++i]);
            shown += std::string("\\u00") + hex[code >> 4] + hex[code & 0xF];
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

bool hasControls(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isControl(static_cast<unsigned char>(text[i])) || isC1Control(text, i))
            return true;
    return false;
}

std::size_t terminalColumns(std::string_view text)
{
    const locale_t utf8 = utf8Locale();
    // The calling thread's own locale, for this count only: the process's stays as it is.
    const locale_t previous = utf8 ? ::uselocale(utf8) : static_cast<locale_t>(nullptr);
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = decode(text, at, code);
        if (length == 0) {
            ++columns;
            ++at;
            continue;
        }
        at += length;
        const int width = utf8 ? ::wcwidth(static_cast<wchar_t>(code)) : 1;
        columns += width < 0 ? 1 : static_cast<std::size_t>(width);
    }
    if (utf8)
        ::uselocale(previous);
    return columns;
}

std::size_t terminalWidth(int descriptor)
{
    winsize size {};
    return ::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

}
