/*
 * Hashes bytes one at a time, xor before multiply, and formats the result.
 */
#include "platform/foundation/StableHash.h"

#include <cstdio>

namespace foundation {

std::uint64_t stableHash(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Unsigned, since a negative char would sign-extend into the upper 56 bits.
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string stableHashText(std::string_view bytes)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(stableHash(bytes)));
    return text;
}

}
