#pragma once
// Whole-file reads and the one atomic write every document goes through.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace foundation {

// The outcome of a write: true when it worked, else the error that stopped it, whose message
// is the description the logs carry ("No space left on device").
struct WriteResult {
    std::error_code error;

    explicit operator bool() const { return !error; }
    std::string description() const { return error.message(); }
};

// Writes to a temporary file in the same folder, flushes it and renames it over `path`, so a
// reader sees the old content or the new, never a part. On any failure the old file stays.
// `ownerOnly` creates the file readable and writable by its owner alone.
WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents, bool ownerOnly = false);
std::optional<std::string> readFile(const std::filesystem::path& path);

// A name from a document, the server or the user is safe as one path component when it is
// not empty, not "." or "..", and holds no separator and no control character.
bool isSafePathComponent(std::string_view name);

}
