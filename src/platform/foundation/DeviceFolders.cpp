#include "platform/foundation/DeviceFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileIO.h"

namespace foundation {

namespace {

std::mutex homeMutex;
std::optional<std::filesystem::path> chosenHome;

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::filesystem::path userHome()
{
    if (auto home = environment("HOME"))
        return *home;
    struct passwd entry { };
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::filesystem::temp_directory_path();
}

std::filesystem::path defaultHome()
{
    if (auto home = environment("VELKO_HOME"))
        return *home;
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (auto data = environment("XDG_DATA_HOME"); data && std::filesystem::path(*data).is_absolute())
        return std::filesystem::path(*data) / "velko";
    return userHome() / ".local" / "share" / "velko";
}

std::filesystem::path createdDirectory(const std::filesystem::path& directory)
{
    // A folder that cannot be made shows up as failed writes, with their cause.
    createOwnerOnlyDirectories(directory);
    return directory;
}

// What the group's and the other users' bits of a folder let them do in it, as a clause of the
// warning in Spanish; empty when nothing. Each class is read apart (a user is of the group or of
// the others, not both): adding or removing a name takes writing and entering together, and the
// sticky bit keeps them from removing or replacing files that are not theirs.
std::string whatOthersCanDo(mode_t mode)
{
    bool list = false;
    bool enter = false;
    bool change = false;
    bool writeOnly = false;
    for (const auto& [read, write, execute] : {std::tuple{S_IRGRP, S_IWGRP, S_IXGRP}, std::tuple{S_IROTH, S_IWOTH, S_IXOTH}}) {
        list = list || (mode & read);
        enter = enter || (mode & execute);
        change = change || ((mode & write) && (mode & execute));
        writeOnly = writeOnly || ((mode & write) && !(mode & execute));
    }
    std::string actions;
    auto add = [&actions](const char* action) { actions += (actions.empty() ? "" : "; ") + std::string(action); };
    if (list)
        add("ver qué ficheros hay en ella");
    if (change)
        add((mode & S_ISVTX) ? "añadir ficheros en ella (no borrar ni sustituir los de usted: lo impide el bit t)"
                             : "añadir, borrar o sustituir ficheros en ella");
    if (enter)
        add("entrar en ella y leer los ficheros cuyos permisos lo permitan");
    if (!actions.empty())
        return "otros usuarios pueden " + actions;
    if (writeOnly)
        return "otros usuarios tienen permiso de escritura en ella, aunque sin el de entrar (x) aún no pueden añadir, borrar ni "
               "sustituir ficheros";
    return {};
}

// Why the device folder cannot be made where a link on its way (the folder, or one above it) leads
// nowhere (to nothing, or round a loop), as a clause in Spanish; nothing when no such link stands
// there. The nearest of them that stands there ends the search: the folders above it are there.
std::optional<std::string> danglingLinkOn(const std::filesystem::path& home)
{
    for (std::filesystem::path folder = home; !folder.empty(); folder = folder.parent_path()) {
        struct stat status { };
        if (::lstat(folder.c_str(), &status) == 0) {
            if (!S_ISLNK(status.st_mode) || ::stat(folder.c_str(), &status) == 0)
                return std::nullopt;
            std::error_code ignored;
            const std::string leads = "es un enlace a " + std::filesystem::read_symlink(folder, ignored).string() + ", que no existe";
            return folder == home ? leads : "una de las carpetas de su ruta, " + folder.string() + ", " + leads;
        }
        if (folder == folder.parent_path())
            break;
    }
    return std::nullopt;
}

// The locks this process holds, by folder; open for the life of the process.
std::mutex lockMutex;
std::map<std::filesystem::path, int> heldLocks;

}

void setDeviceHome(const std::filesystem::path& home)
{
    std::lock_guard lock(homeMutex);
    chosenHome = home;
}

std::filesystem::path deviceHome()
{
    std::lock_guard lock(homeMutex);
    if (!chosenHome)
        chosenHome = defaultHome();
    return *chosenHome;
}

std::filesystem::path documentsDirectory()
{
    return createdDirectory(deviceHome() / "Documents");
}

std::filesystem::path cachesDirectory()
{
    return createdDirectory(deviceHome() / "Caches");
}

std::filesystem::path preferencesFile()
{
    return deviceHome() / "preferences";
}

std::filesystem::path logFile()
{
    return deviceHome() / "Logs" / "velko.log";
}

std::string nameInDeviceFolder(const std::filesystem::path& file)
{
    const std::filesystem::path inside = file.lexically_relative(deviceHome());
    if (inside.empty() || *inside.begin() == "..")
        return file.filename().string();
    return inside.generic_string();
}

std::optional<std::string> claimDeviceHome()
{
    const std::filesystem::path home = deviceHome();
    std::lock_guard lock(lockMutex);
    if (heldLocks.contains(home))
        return std::nullopt;
    // mkdir answers such a link as a folder made already (EEXIST), and nothing could be opened.
    if (const std::optional<std::string> dangling = danglingLinkOn(home))
        return "no se puede usar la carpeta del dispositivo " + home.string() + ": " + *dangling;
    if (const std::error_code error = createOwnerOnlyDirectories(home)) {
        // A file where the folder, or a folder above it, should be: nothing is missing.
        if (error == std::errc::not_a_directory) {
            std::error_code ignored;
            return "no se puede usar la carpeta del dispositivo " + home.string() + ": "
                + (std::filesystem::exists(home, ignored) ? "es un fichero, no una carpeta" : "una de las carpetas de su ruta es un fichero");
        }
        return "no se puede crear la carpeta del dispositivo " + home.string() + ": " + writeFailureCause(error);
    }
    const int descriptor = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return "no se puede abrir la carpeta del dispositivo " + home.string() + " (" + describeFileError(std::error_code(errno, std::generic_category())) + ")";
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        ::close(descriptor);
        if (failure == EWOULDBLOCK)
            return "otra copia de la aplicación ya usa la carpeta del dispositivo " + home.string()
                + "; ciérrela antes, o use otra carpeta (--home)";
        // A file system without locks cannot tell; the application runs as before.
        return std::nullopt;
    }
    heldLocks.emplace(home, descriptor);
    return std::nullopt;
}

std::vector<std::string> deviceHomeWarnings()
{
    const std::filesystem::path home = deviceHome();
    std::vector<std::string> warnings;
    struct stat status { };
    if (::stat(home.c_str(), &status) != 0)
        return warnings;
    if (const std::string allowed = whatOthersCanDo(status.st_mode); !allowed.empty()) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        warnings.push_back("la carpeta del dispositivo " + home.string() + " (permisos " + mode
            + "), donde están los pedidos guardados, no es solo suya: " + allowed
            + ". Para que sea solo suya: chmod 700 " + home.string());
    }
    // A real write: permission bits say nothing of a read-only mount, and an empty file is made
    // even on a full disk, so a byte goes in and to the disk.
    std::filesystem::path probe;
    const int descriptor = createTemporaryFile(home, true, probe);
    int failure = descriptor < 0 ? errno : 0;
    if (descriptor >= 0) {
        if (::write(descriptor, "", 1) != 1 || ::fsync(descriptor) != 0)
            failure = errno;
        ::close(descriptor);
        ::unlink(probe.c_str());
    }
    if (failure)
        warnings.push_back("no se puede escribir en la carpeta del dispositivo " + home.string() + " ("
            + writeFailureCause(std::error_code(failure, std::generic_category())) + "): no se guardará ningún pedido ni borrador");
    return warnings;
}

}
