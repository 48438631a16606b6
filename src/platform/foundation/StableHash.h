#pragma once
// A hash of bytes that stays the same across runs, builds and machines (FNV-1a, 64 bits), for names
// and digests kept on the disk. Not for secrets: two texts may share one, however seldom.
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

std::uint64_t stableHash(std::string_view bytes);
// The hash in 16 lower-case hexadecimal digits.
std::string stableHashText(std::string_view bytes);

}
