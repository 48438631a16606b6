/*
 * Reads whole files, writes them atomically, makes folders, removes files or sets them aside, and
 * words the errors for the user and the logs. Both public writers share one path: a locked
 * temporary file beside the target is filled, synced and closed, then moved into place, or deleted
 * on failure. The readers share readOpenFile and differ in how they open the path. Temporary files
 * left by a process that ended midway are found again by the form of their name and by their lock
 * being free. Two atomic errno values let tests make writes and reads fail on demand.
 */
#include "platform/foundation/FileIO.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// Call it straight after the failed call: any other system call in between, even a close, may
// change errno.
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
        // A write may take only part of the data: of 10 bytes with 4 taken, the next turn offers
        // the remaining 6.
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// createTemporaryFile spells this suffix and the 16 digits again in its format string. Change them
// together, or the sweep no longer knows the new names.
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t randomDigits = 16;

// Lower case only, as the %llx of createTemporaryFile prints them.
bool isHexDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ".<16 hex digits>.tmp", and the ".<name>.<16 hex digits>.tmp" of earlier versions.
bool isTemporaryFileName(std::string_view name)
{
    // 1 + 16 + 4 = 21 characters. A name of exactly 21 has its dot at index 0; ".a" followed by
    // such a tail has 23, and the dot is at index 2.
    const std::size_t tail = 1 + randomDigits + temporarySuffix.size();
    if (name.size() < tail || name.front() != '.' || !name.ends_with(temporarySuffix))
        return false;
    const std::size_t dot = name.size() - tail;
    return name[dot] == '.' && isHexDigits(name.substr(dot + 1, randomDigits));
}

std::atomic<int> simulatedReadFailure = 0;

// Only a regular file is read: a folder is is_a_directory, anything else invalid_argument. Opened
// without blocking, a named pipe is turned away here, never waited for.
ReadResult readOpenFile(int descriptor)
{
    // Callers pass the result of open() directly, so errno still tells why it failed. A valid
    // descriptor belongs to this function from here on, and each return below closes it first.
    if (descriptor < 0)
        return {std::nullopt, std::error_code(errno, std::generic_category())};
    std::string contents;
    struct stat status { };
    const bool known = ::fstat(descriptor, &status) == 0;
    if (!(known && S_ISREG(status.st_mode))) {
        ::close(descriptor);
        return {std::nullopt, std::make_error_code(known && S_ISDIR(status.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument)};
    }
    // The size is only a hint that saves reallocations. The loop reads until the end of the file,
    // so one that grows meanwhile or reports size 0 is still read to its end.
    if (status.st_size > 0)
        contents.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Kept before close(), which may overwrite errno.
            const int failure = errno;
            ::close(descriptor);  // a folder, or a read error: no half contents
            return {std::nullopt, std::error_code(failure, std::generic_category())};
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return {std::move(contents), {}};
}

void syncDirectory(const std::filesystem::path& directory);

// A test's simulated failure, as an errno; 0 when writes are left alone.
std::atomic<int> simulatedFailure = 0;

// Moves the finished temporary file to `path`; a new file never takes the place of another.
int moveIntoPlace(const std::filesystem::path& temporaryPath, const std::filesystem::path& path, bool replace)
{
    if (replace)
        return ::rename(temporaryPath.c_str(), path.c_str());
    if (::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Other errors, such as EEXIST for a name already taken, go back to the caller; only a missing
    // renameat2 or an unsupported flag leads to the link.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link refuses an existing name just the same.
    if (::link(temporaryPath.c_str(), path.c_str()) != 0)
        return -1;
    ::unlink(temporaryPath.c_str());
    // Success even if the unlink failed: the file already stands at its final name, and the
    // temporary name is only a second link to it.
    return 0;
}

WriteResult writeThroughTemporaryFile(const std::filesystem::path& path, std::string_view contents, bool ownerOnly, bool replace)
{
    const std::string baseName = path.filename().string();
    // A path ending in a slash, such as "docs/", has an empty file name and is refused here,
    // before anything is created.
    if (baseName.empty() || baseName == "." || baseName == "..")
        return {std::make_error_code(std::errc::invalid_argument)};
    // A bare name such as "note.txt" has no parent, so the current folder is used. The temporary
    // file must be in the target's own folder because a rename cannot cross file systems.
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    std::filesystem::path temporaryPath;
    const int descriptor = createTemporaryFile(directory, ownerOnly, temporaryPath);
    if (descriptor < 0)
        return {lastError()};

    std::error_code error = writeAll(descriptor, contents);
    // Synced before the move; otherwise a power cut could leave the final name on a file whose
    // contents never reached the disk.
    if (!error && ::fsync(descriptor) != 0)
        error = lastError();
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier error is already held.
    if (::close(descriptor) != 0 && !error)
        error = lastError();
    if (!error && moveIntoPlace(temporaryPath, path, replace) != 0)
        error = lastError();
    if (error) {
        ::unlink(temporaryPath.c_str());
        return {error};
    }
    syncDirectory(directory);
    return {};
}

void syncDirectory(const std::filesystem::path& directory)
{
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Passed over in silence: the file is already in place, so the write still counts as done.
    if (descriptor < 0)
        return;
    ::fsync(descriptor);  // the rename is done; this only makes it durable sooner
    ::close(descriptor);
}

}

int createTemporaryFile(const std::filesystem::path& directory, bool ownerOnly, std::filesystem::path& temporaryPath)
{
    // As on a read-only disk: a missing folder is missing first.
    if (const int failure = simulatedFailure.load()) {
        struct stat status { };
        errno = ::stat(directory.c_str(), &status) == 0 ? failure : ENOENT;
        return -1;
    }
    // One generator per thread, seeded at its first use, so threads need no lock to draw names.
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    // With a umask of 022, 0666 gives a file of mode 0644, while 0600 stays 0600.
    const mode_t mode = ownerOnly ? 0600 : 0666;  // the process umask still applies
    for (int attempt = 0; attempt < 100; ++attempt) {
        // 1 + 16 + 4 characters and the terminator make 22 bytes. Sixteen hex digits hold any
        // 64-bit value, so the name is never cut.
        char name[1 + randomDigits + temporarySuffix.size() + 1];
        std::snprintf(name, sizeof name, ".%016llx.tmp", static_cast<unsigned long long>(generator()));
        temporaryPath = directory / name;
        // O_EXCL makes the open fail if anything, even a symbolic link, has that name. Only that
        // case draws another name; other errors would come back on each attempt.
        const int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            // Held until the descriptor closes; a file system without locks only loses the sweep's care.
            ::flock(descriptor, LOCK_EX | LOCK_NB);
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void removeStaleTemporaryFiles(const std::filesystem::path& directory)
{
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return;
    // The calls below work relative to this descriptor, so they stay in the folder being listed
    // even if its path is renamed. closedir() closes it.
    const int folderDescriptor = ::dirfd(folder);
    while (const struct dirent* entry = ::readdir(folder)) {
        if (!isTemporaryFileName(entry->d_name))
            continue;
        // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a named pipe from
        // holding up the sweep.
        const int descriptor = ::openat(folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Only a regular file that no writer holds, and still the one under that name.
        struct stat opened { };
        // The lock belongs to the opened file, not to its name. The name is therefore looked up
        // again after locking, and device and inode must both match before it is removed.
        struct stat named { };
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderDescriptor, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            ::unlinkat(folderDescriptor, entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(folder);
}

void failWritesPastTheFileSizeLimit()
{
    // With the signal ignored, write() returns EFBIG, which writeAll passes up and
    // writeFailureCause words as lack of space. The setting covers the whole process and is
    // inherited by programs it executes.
    std::signal(SIGXFSZ, SIG_IGN);
}

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents, bool ownerOnly)
{
    return writeThroughTemporaryFile(path, contents, ownerOnly, true);
}

WriteResult writeNewFileAtomically(const std::filesystem::path& path, std::string_view contents)
{
    // The name is tested only by the final move, after the contents are written and synced, so a
    // file that appears there meanwhile is not overwritten.
    return writeThroughTemporaryFile(path, contents, true, false);
}

std::error_code createOwnerOnlyDirectories(const std::filesystem::path& directory)
{
    if (directory.empty())
        return {};
    struct stat status { };
    // stat() follows links, so a link to a folder counts as a folder. For "file/x", the recursion
    // below reaches "file" and returns not_a_directory.
    if (::stat(directory.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
    // Parents first: with only "a" there, "a/b/c" goes up to "a", then makes "b" and then "c". The
    // root is its own parent, and without the second test it would recurse without end.
    if (directory.has_parent_path() && directory.parent_path() != directory) {
        if (std::error_code error = createOwnerOnlyDirectories(directory.parent_path()))
            return error;
    }
    // Reached only for a missing folder, so one that exists still succeeds while a failure is
    // simulated.
    if (const int failure = simulatedFailure.load())
        return std::error_code(failure, std::generic_category());
    // Another thread or process may have made it meanwhile: that is no failure.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return lastError();
    return {};
}

std::string writeFailureCause(const std::error_code& error, std::string_view folder)
{
    // std::errc has no name for an exceeded quota, hence the comparison by number.
    if (error == std::errc::no_space_on_device || error == std::errc::file_too_large || error.value() == EDQUOT)
        return "sin espacio en el dispositivo";
    if (error == std::errc::read_only_file_system)
        return "carpeta de solo lectura";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return std::string(folder) + " no permite escribir (permisos)";
    if (error == std::errc::file_exists)
        return "ya existe un fichero con ese nombre";
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return "falta la carpeta donde guardarlo";
    if (error == std::errc::filename_too_long)
        return "el nombre es demasiado largo para un nombre de fichero";
    return "error de escritura en el dispositivo (" + error.message() + ")";
}

std::string describeFileError(const std::error_code& error)
{
    // Error numbers are errno values only in these two categories; in another one the same number
    // may mean something else.
    if (error.category() != std::generic_category() && error.category() != std::system_category())
        return error.message();
    switch (error.value()) {
    case ENOENT:
        return "No existe el fichero o el directorio";
    case EACCES:
        return "Permiso denegado";
    case EPERM:
        return "Operación no permitida";
    case EEXIST:
        return "El fichero ya existe";
    case EISDIR:
        return "Es un directorio";
    case ENOTDIR:
        return "No es un directorio";
    case ENOTEMPTY:
        return "El directorio no está vacío";
    case ENOSPC:
        return "No queda espacio en el dispositivo";
    case EDQUOT:
        return "Se ha excedido la cuota de disco";
    case EFBIG:
        return "Fichero demasiado grande";
    case EROFS:
        return "Sistema de ficheros de solo lectura";
    case EBUSY:
        return "Dispositivo o recurso ocupado";
    case EIO:
        return "Error de entrada/salida";
    case EINVAL:
        return "Argumento no válido";
    case ENAMETOOLONG:
        return "Nombre de fichero demasiado largo";
    case ELOOP:
        return "Demasiados niveles de enlaces simbólicos";
    default:
        return "Error del sistema " + std::to_string(error.value()) + " (" + error.message() + ")";
    }
}

std::string WriteResult::cause() const
{
    return writeFailureCause(error);
}

void simulateWriteFailure(std::error_code error)
{
    // Only the number is kept, and it is later read as an errno. A default error_code has the
    // value 0 and ends the simulation.
    simulatedFailure = error.value();
}

std::error_code removeFile(const std::filesystem::path& path)
{
    if (const int failure = simulatedFailure.load())
        return std::error_code(failure, std::generic_category());
    std::error_code error;
    // remove() returns false without an error when nothing was there; callers get that as
    // no_such_file_or_directory.
    if (!std::filesystem::remove(path, error) && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    return error;
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    return readFileReporting(path).contents;
}

ReadResult readFileReporting(const std::filesystem::path& path)
{
    return readOpenFile(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path)
{
    return readRegularFileReporting(path).contents;
}

ReadResult readRegularFileReporting(const std::filesystem::path& path)
{
    // A missing file skips the simulated error and gets its real one from open() below.
    if (const int failure = simulatedReadFailure.load(); failure && ::access(path.c_str(), F_OK) == 0)
        return {std::nullopt, std::error_code(failure, std::generic_category())};
    // O_NOFOLLOW concerns only the last component: a link there gives ELOOP, while links among the
    // folders above are still followed.
    return readOpenFile(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

std::string readFailureCause(const std::error_code& error)
{
    if (error == std::errc::no_such_file_or_directory)
        return "no existe";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "sin permiso de lectura";
    // The three forms in which something other than a regular file shows up: a folder, a device or
    // pipe, and a link that was refused.
    if (error == std::errc::is_a_directory || error == std::errc::invalid_argument || error == std::errc::too_many_symbolic_link_levels)
        return "no es un fichero normal";
    return "error de lectura en el dispositivo (" + error.message() + ")";
}

void simulateReadFailure(std::error_code error)
{
    simulatedReadFailure = error.value();
}

bool isSafePathComponent(std::string_view name)
{
    return !pathComponentProblem(name);
}

std::optional<std::errc> pathComponentProblem(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return std::errc::invalid_argument;
    for (const char character : name) {
        // Where char is signed, the bytes of "ñ" (0xC3 0xB1) are negative and would pass for
        // control characters without this cast.
        const auto byte = static_cast<unsigned char>(character);
        if (character == '/' || byte < 0x20 || byte == 0x7f)
            return std::errc::invalid_argument;
    }
    // Tested last, so filename_too_long means the name is otherwise acceptable. Bytes are counted,
    // not letters: 128 "ñ" take 256 bytes and are refused.
    if (name.size() > longestPathComponent)
        return std::errc::filename_too_long;
    return std::nullopt;
}


SetAsideResult setAsideUnreadable(const std::filesystem::path& file)
{
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path candidate = file;
        candidate += attempt == 1 ? ".ilegible" : ".ilegible-" + std::to_string(attempt);
        struct stat status { };
        // lstat() also sees a dangling link as holding the name. A candidate that cannot be
        // examined is skipped as if taken.
        if (::lstat(candidate.c_str(), &status) == 0 || errno != ENOENT)
            continue;
        std::error_code error;
        std::filesystem::rename(file, candidate, error);
        if (error)
            return { {}, error };
        return { candidate, {} };
    }
    // All 999 candidates, up to ".ilegible-999", were passed over; the file stays where it was.
    return { {}, std::make_error_code(std::errc::file_exists) };
}

}
