#pragma once
#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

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

// Holds a test server's handler threads until the test opens it, so that an answer never
// arrives before the test is ready for it, however loaded the machine. The wait is bounded so
// that a failing test ends; once open, it stays open. Its end opens it and waits until every
// thread that waited has left it.
class Gate {
public:
    Gate() = default;
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void open();
    // False when the timeout ran out first.
    bool waitUntilOpen(dispatch::Duration timeout = dispatch::defaultWait());

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

// A loopback port that refuses every connection while the value lives: its socket is bound and
// never listens, so no other program can take the port meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int descriptor_ = -1;
    int port_ = 0;
};

// Limits the size of the files this process writes while the value lives, as a full disk would
// stop them; SIGXFSZ is ignored meanwhile, so a write past the limit fails with EFBIG. The limit
// holds for the process's own output too, when it goes to a file: what was printed before goes out
// first, and a log line refused meanwhile is lost alone (the log writer keeps the later ones).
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

// Every write of this process fails at its start with `error` while the value lives: a read-only
// disk, which permissions cannot make for a test run as root.
class WriteFailure {
public:
    explicit WriteFailure(std::errc error);
    ~WriteFailure();
    WriteFailure(const WriteFailure&) = delete;
    WriteFailure& operator=(const WriteFailure&) = delete;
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
