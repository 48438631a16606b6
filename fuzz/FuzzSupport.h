#pragma once
// What the fuzz targets share: the input as text, and a failure that libFuzzer reports with the
// input that caused it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

[[noreturn]] inline void failure(const char* what);

// The input, placed to end where readable memory ends: a read past it faults, inside the libraries
// (which the sanitizers do not watch) as much as in the project's own code.
inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::size_t room = 16u << 20;
    static char* const area = [] {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED || mprotect(static_cast<char*>(mapped) + room, page, PROT_NONE) != 0)
            failure("no guarded memory for the input");
        return static_cast<char*>(mapped);
    }();
    if (size > room)
        return std::string_view(reinterpret_cast<const char*>(data), size);
    char* start = area + room - size;
    if (size)
        std::memcpy(start, data, size);
    return std::string_view(start, size);
}

[[noreturn]] inline void failure(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

inline void require(bool condition, const char* what)
{
    if (!condition)
        failure(what);
}

}
