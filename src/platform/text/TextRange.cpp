#include "platform/text/TextRange.h"

#include <unicode/utf8.h>

namespace text {

namespace {

// UTF-16 units of the scalar that starts at `offset`, advancing `offset` past it. An ill-formed
// sequence counts as one unit, as its replacement character would.
std::size_t nextScalarUnits(const std::string& utf8, std::size_t& offset)
{
    int32_t index = static_cast<int32_t>(offset);
    UChar32 scalar = 0;
    U8_NEXT(utf8.data(), index, static_cast<int32_t>(utf8.size()), scalar);
    offset = static_cast<std::size_t>(index);
    return scalar > 0xFFFF ? 2 : 1;
}

// Byte offset of the UTF-16 position, or nothing when it lies past the end or inside a pair.
std::optional<std::size_t> byteOffset(const std::string& utf8, std::size_t unitPosition)
{
    std::size_t offset = 0;
    std::size_t units = 0;
    while (units < unitPosition) {
        if (offset >= utf8.size())
            return std::nullopt;
        units += nextScalarUnits(utf8, offset);
    }
    if (units != unitPosition)
        return std::nullopt;
    return offset;
}

}

std::size_t utf16Length(const std::string& utf8)
{
    std::size_t offset = 0;
    std::size_t units = 0;
    while (offset < utf8.size())
        units += nextScalarUnits(utf8, offset);
    return units;
}

std::optional<std::string> replacingRange(const std::string& utf8, Range range, const std::string& replacement)
{
    if (range.length > SIZE_MAX - range.location)
        return std::nullopt;
    auto start = byteOffset(utf8, range.location);
    auto end = byteOffset(utf8, range.location + range.length);
    if (!start || !end)
        return std::nullopt;
    std::string result;
    result.reserve(utf8.size() - (*end - *start) + replacement.size());
    result.append(utf8, 0, *start);
    result.append(replacement);
    result.append(utf8, *end, std::string::npos);
    return result;
}

}
