/*
 * Converts bytes to Base64 text and back through two tables: the 64-character alphabet and its
 * inverse, computed from it at compile time so that the two cannot disagree. Both directions work
 * on 24-bit blocks, three bytes on one side and four 6-bit characters on the other, and keep no
 * state between calls. Decoding gives up at the first flaw and returns no partial result.
 */
#include "platform/foundation/Base64.h"

#include <array>

namespace foundation {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeDecodeTable()
{
    std::array<int, 256> table {};
    // Unlisted characters need -1, since 0 is already the value of 'A'.
    table.fill(-1);
    for (int index = 0; index < 64; ++index)
        table[static_cast<unsigned char>(alphabet[index])] = index;
    return table;
}

constexpr std::array<int, 256> decodeTable = makeDecodeTable();

}

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        const std::uint32_t block = static_cast<unsigned char>(bytes[index]) << 16
            | static_cast<unsigned char>(bytes[index + 1]) << 8 | static_cast<unsigned char>(bytes[index + 2]);
        out += alphabet[block >> 18 & 0x3f];
        out += alphabet[block >> 12 & 0x3f];
        out += alphabet[block >> 6 & 0x3f];
        out += alphabet[block & 0x3f];
    }
    const std::size_t remaining = bytes.size() - index;
    // The missing low bytes stay zero: the single byte "M" (0x4d) makes the block 0x4d0000, whose
    // first two indices are 19 and 16, giving "TQ==".
    if (remaining > 0) {
        std::uint32_t block = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << 16;
        if (remaining == 2)
            block |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8;
        out += alphabet[block >> 18 & 0x3f];
        out += alphabet[block >> 12 & 0x3f];
        out += remaining == 2 ? alphabet[block >> 6 & 0x3f] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    // Empty text passes and decodes to an empty string, not to nullopt.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (text.ends_with("=="))
        padding = 2;
    else if (text.ends_with('='))
        padding = 1;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        std::uint32_t block = 0;
        for (std::size_t offset = 0; offset < 4; ++offset) {
            const char character = text[index + offset];
            int value = 0;
            if (last && offset >= 4 - padding) {
                value = 0;  // one of the trailing '='
            } else {
                value = decodeTable[static_cast<unsigned char>(character)];
                if (value < 0)
                    return std::nullopt;  // '=' anywhere else, or outside the alphabet
            }
            block = block << 6 | static_cast<std::uint32_t>(value);
        }
        // Strict: the bits the padding leaves over must be zero, so each text has one meaning.
        if (last && ((padding == 2 && (block & 0xffff) != 0) || (padding == 1 && (block & 0xff) != 0)))
            return std::nullopt;
        // The last group yields 3 - padding bytes: "TQ==" gives back only 0x4d.
        out += static_cast<char>(block >> 16 & 0xff);
        if (!last || padding < 2)
            out += static_cast<char>(block >> 8 & 0xff);
        if (!last || padding < 1)
            out += static_cast<char>(block & 0xff);
    }
    return out;
}

}
