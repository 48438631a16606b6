#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A temporary folder that stands for the device; removed with its contents when the value dies.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Limits the size of the files this process writes while the value lives, as a full disk would
// stop them; SIGXFSZ is ignored meanwhile, so a write past the limit fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uintmax_t previousSoft_;
    void (*previousHandler_)(int);
};

// Points fontconfig at a configuration that lists no font folder, so that the process knows only
// the fonts it registers. Call before fontconfig is first used.
void useFontConfigurationWithoutFontFolders();
// The bytes of an installed DejaVu font ("DejaVuSans.ttf"), when the machine has it.
std::optional<std::string> installedDejaVuFont(const std::string& fileName);

// Path of a file under tests/fixtures.
std::filesystem::path fixturePath(const std::string& relative);
std::string readFile(const std::filesystem::path& path);

}
