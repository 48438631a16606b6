#include "platform/foundation/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

std::error_code writeAll(int descriptor, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Opens a new, unused file beside the target. The name is random so that two writers of the
// same document never share a temporary file.
int createTemporaryFile(const std::filesystem::path& directory, const std::string& baseName, bool ownerOnly,
    std::filesystem::path& temporaryPath)
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    const mode_t mode = ownerOnly ? 0600 : 0666;  // the process umask still applies
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
        temporaryPath = directory / ("." + baseName + "." + suffix + ".tmp");
        const int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

void syncDirectory(const std::filesystem::path& directory)
{
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);  // the rename is done; this only makes it durable sooner
    ::close(descriptor);
}

}

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents, bool ownerOnly)
{
    const std::string baseName = path.filename().string();
    if (baseName.empty() || baseName == "." || baseName == "..")
        return {std::make_error_code(std::errc::invalid_argument)};
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    std::filesystem::path temporaryPath;
    const int descriptor = createTemporaryFile(directory, baseName, ownerOnly, temporaryPath);
    if (descriptor < 0)
        return {lastError()};

    std::error_code error = writeAll(descriptor, contents);
    if (!error && ::fsync(descriptor) != 0)
        error = lastError();
    if (::close(descriptor) != 0 && !error)
        error = lastError();
    if (!error && ::rename(temporaryPath.c_str(), path.c_str()) != 0)
        error = lastError();
    if (error) {
        ::unlink(temporaryPath.c_str());
        return {error};
    }
    syncDirectory(directory);
    return {};
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::string contents;
    struct stat status { };
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0)
        contents.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ::close(descriptor);  // a folder, or a read error: no half contents
            return std::nullopt;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return contents;
}

bool isSafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '/' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

}
