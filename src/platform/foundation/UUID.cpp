/*
 * Fills sixteen bytes with random data, sets the bits that mark a version 4 UUID and prints them
 * as hex.
 */
#include "platform/foundation/UUID.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>

#include <sys/random.h>

namespace foundation {

std::string makeUUIDString()
{
    std::array<unsigned char, 16> bytes {};
    std::size_t filled = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest until all sixteen are there.
    while (filled < bytes.size()) {
        const ssize_t count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    // Without the kernel's generator, still never the same identifier twice in one process.
    if (filled < bytes.size()) {
        static thread_local std::mt19937_64 generator { std::random_device {}() };
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(generator());
    }
    // Keeps the low four bits and sets the high ones: 0xAB becomes 0x4B, so the third group starts
    // with 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
        bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
        bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}
