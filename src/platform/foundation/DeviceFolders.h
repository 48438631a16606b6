#pragma once
// The folder that stands for the device: Documents, Caches and preferences live inside it.
#include <filesystem>
#include <string>

namespace foundation {

// Chosen once at start: `--home DIR`, else $VELKO_HOME, else $XDG_DATA_HOME/velko
// (~/.local/share/velko). Tests set a temporary folder.
void setDeviceHome(const std::filesystem::path& home);
std::filesystem::path deviceHome();
std::filesystem::path documentsDirectory();  // created on first use
std::filesystem::path cachesDirectory();     // created on first use
std::filesystem::path preferencesFile();

}
