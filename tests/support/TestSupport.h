#pragma once
#include <filesystem>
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

// Path of a file under tests/fixtures.
std::filesystem::path fixturePath(const std::string& relative);
std::string readFile(const std::filesystem::path& path);

}
