#pragma once
// The application bundle: its resource folder and its version and build numbers.
#include <filesystem>
#include <optional>
#include <string>

namespace foundation {

class Bundle {
public:
    static Bundle& main();

    std::filesystem::path resourceDirectory() const;  // `resources/` of the install or source tree
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& extension) const;
    std::string shortVersion() const;                 // "CFBundleShortVersionString"
    std::string buildNumber() const;                  // "CFBundleVersion"

    void setResourceDirectory(std::filesystem::path directory);   // for tests and --resources

private:
    std::filesystem::path resources_;
};

}
