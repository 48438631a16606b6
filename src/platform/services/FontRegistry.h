#pragma once
// Fonts downloaded at run time, made known to this process through fontconfig. fontconfig's
// process-wide configuration is released when the process exits; from then on nothing registers.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace services {

class FontRegistry {
public:
    static FontRegistry& shared();

    // Adds the faces of the file for this process. False when the file cannot be read or holds
    // no face fontconfig understands (the caller logs "Error registering font ...").
    // Registering a file again reads it anew in place of the earlier registration.
    bool registerFont(const std::filesystem::path& file);
    // False when the file was not registered here.
    bool unregisterFont(const std::filesystem::path& file);
    // Whether a font of that PostScript name is known, registered here or installed.
    bool isFontAvailable(const std::string& postScriptName) const;

private:
    FontRegistry() = default;
    // fontconfig, set up on first use; false once released or when it cannot start.
    bool ready() const;
    bool rebuildApplicationFonts();
    void releaseAtExit();

    mutable std::mutex mutex_;
    mutable bool initialized_ = false;
    bool released_ = false;
    std::vector<std::filesystem::path> registered_;
};

}
