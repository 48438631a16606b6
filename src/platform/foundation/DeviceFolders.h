#pragma once
// The folder that stands for the device: Documents, Caches and preferences live inside it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// Chosen once at start: `--home DIR`, else $VELKO_HOME, else $XDG_DATA_HOME/velko
// (~/.local/share/velko). Tests set a temporary folder.
void setDeviceHome(const std::filesystem::path& home);
std::filesystem::path deviceHome();
// Created on first use, owner-only (0700) like every folder the application makes.
std::filesystem::path documentsDirectory();
std::filesystem::path cachesDirectory();
std::filesystem::path preferencesFile();
// The application's log, for its developers (the phone's console): Logs/velko.log.
std::filesystem::path logFile();
// A file of the device folder as the user is told of it: its place inside that folder (never the
// machine's full path); a file elsewhere by its name alone.
std::string nameInDeviceFolder(const std::filesystem::path& file);

// One application per device folder, as one per phone: the folder (made owner-only when it is
// missing) is locked for the life of the process, and the system lets go of the lock when the
// process ends, however it ends. Nothing when this process holds it; else why not, in Spanish.
std::optional<std::string> claimDeviceHome();

// What the user should hear about the device folder at start, in Spanish: what other users can do
// in it, for any permission of the group or others (it is left as the user made it), or that
// nothing can be written in it.
std::vector<std::string> deviceHomeWarnings();

}
