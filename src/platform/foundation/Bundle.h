#pragma once
// The application bundle: its resource folder and its version and build numbers.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Fatal.h"

namespace foundation {

class Bundle {
public:
    static Bundle& main();

    std::filesystem::path resourceDirectory() const;  // `resources/` of the install or source tree
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& extension) const;
    std::string shortVersion() const;                 // "CFBundleShortVersionString"
    std::string buildNumber() const;                  // "CFBundleVersion"
    // Why the bundle cannot serve the application: its resource folder or its Info.plist cannot be
    // read, or the Info.plist gives no version or no build number. Nothing when it can.
    std::optional<Problem> problem() const;

    void setResourceDirectory(std::filesystem::path directory);   // for tests and --resources

private:
    std::filesystem::path resources_;
};

}
