#include "platform/foundation/DeviceFolders.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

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
    std::error_code ignored;  // a folder that cannot be made shows up as failed writes
    std::filesystem::create_directories(directory, ignored);
    return directory;
}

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

}
