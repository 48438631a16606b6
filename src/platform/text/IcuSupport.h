#pragma once
// Conversions between UTF-8 and ICU strings, for the .cpp files of this folder only: public
// headers stay free of ICU.
#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace text {

inline icu::UnicodeString unicode(std::string_view utf8)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

inline std::string utf8String(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

}
