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
    // What the user is told: "sin espacio en el dispositivo", "carpeta de solo lectura", ...
    std::string cause() const;
};

// The cause of a failed write as the user is told it, in Spanish. `folder` names where the file
// goes, for a file outside the device folder ("la carpeta /tmp/registros").
std::string writeFailureCause(const std::error_code& error, std::string_view folder = "la carpeta del dispositivo");

// A file operation's error described as the device describes it, in its language (Spanish), for the
// log lines that carry an error's description ("No existe el fichero o el directorio").
std::string describeFileError(const std::error_code& error);

// Writes to a temporary file in the same folder, flushes it and renames it over `path`, so a
// reader sees the old content or the new, never a part. On any failure the old file stays.
// The file is readable and writable by its owner alone, unless `ownerOnly` is false.
WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents, bool ownerOnly = true);
// The same for a file that must be new: when anything already stands at `path` nothing is
// replaced and the error is file_exists, even against another process writing the same name.
WriteResult writeNewFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Creates the folder and every missing folder above it, each readable by its owner alone; folders
// that exist already are left as they are.
std::error_code createOwnerOnlyDirectories(const std::filesystem::path& directory);
// The whole file, through symbolic links; nothing when it cannot be read or is no regular file (a
// folder, a device, a named pipe, which is never waited for).
std::optional<std::string> readFile(const std::filesystem::path& path);
// The same for a regular file only, opened without following a symbolic link: nothing for a
// link, a folder or a device, even when one stands under a name a caller expects a file at.
std::optional<std::string> readRegularFile(const std::filesystem::path& path);

// A whole read with why it failed: no_such_file_or_directory when nothing is there, the disk's or
// the permissions' error, or is_a_directory / invalid_argument for what is not a regular file.
struct ReadResult {
    std::optional<std::string> contents;
    std::error_code error;
};
ReadResult readRegularFileReporting(const std::filesystem::path& path);
// readFile with why it failed.
ReadResult readFileReporting(const std::filesystem::path& path);
// The cause of a failed read as the user is told it, in Spanish.
std::string readFailureCause(const std::error_code& error);
// Tests: while set, every read of a file that exists fails with `error` (an I/O error, no permission).
void simulateReadFailure(std::error_code error);

// Opens a new file in `directory` for a write that will replace a file there. Its name,
// ".<16 hex digits>.tmp", is short and of one length whatever the name of the file it replaces,
// and the file stays locked while it is open, so the sweep below never takes a file still being
// written. Returns the open descriptor, or -1 with errno set.
int createTemporaryFile(const std::filesystem::path& directory, bool ownerOnly, std::filesystem::path& temporaryPath);

// Moves a file that cannot be used out of the way, never over another: beside it, under the first
// of FILE.ilegible, FILE.ilegible-2, ... that nothing holds. Where it went, or why it could not go.
struct SetAsideResult {
    std::filesystem::path path;
    std::error_code error;
};
SetAsideResult setAsideUnreadable(const std::filesystem::path& file);
// Removes the temporary files that writes cut short by the end of their process left in the
// folder (names made by createTemporaryFile or, before it, ".<name>.<16 hex digits>.tmp"),
// leaving any that an open writer still holds.
void removeStaleTemporaryFiles(const std::filesystem::path& directory);

// Tests: while set, every write fails at its start with `error` (a read-only folder, a full disk):
// making a folder, and making a file in a folder that exists (in one that does not, the file
// fails as missing, as on a read-only disk).
void simulateWriteFailure(std::error_code error);

// Removes a file: a write of its folder, which a simulated failure (above) refuses too. No error
// when it was removed.
std::error_code removeFile(const std::filesystem::path& path);

// Makes a write past the process's file-size limit (ulimit -f) fail with EFBIG, reported like a
// full disk, instead of ending the process with SIGXFSZ. Called once at start-up.
void failWritesPastTheFileSizeLimit();

// A name from a document, the server or the user is safe as one path component when it is
// not empty, not "." or "..", at most `longestPathComponent` bytes long (the file systems' limit),
// and holds no separator and no control character.
constexpr std::size_t longestPathComponent = 255;
bool isSafePathComponent(std::string_view name);
// Why it is not: filename_too_long for a name too long and safe otherwise, else invalid_argument;
// nothing when it is.
std::optional<std::errc> pathComponentProblem(std::string_view name);

}
