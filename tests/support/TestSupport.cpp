/*
 * Changes the machine around a test: a scratch folder, a port that refuses, a full or read-only
 * disk, a fixed set of fonts. The classes work by lifetime: the constructor makes the change and
 * the destructor takes it back, so a value must outlive the code that relies on it. The disk
 * failures and the font setting act on the whole process, not on one thread. The free functions at
 * the end find fixtures and read whole files.
 */
#include "support/TestSupport.h"

#include "platform/foundation/FileIO.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velko-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer, and the path is
    // read from it only afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // With an error code given, a folder that cannot be removed does not throw out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

Gate::~Gate()
{
    std::unique_lock lock(mutex_);
    open_ = true;
    changed_.notify_all();
    // Waiting releases the mutex, so the woken threads can count themselves out. Without this wait
    // the mutex could be destroyed under a thread still inside waitUntilOpen.
    changed_.wait(lock, [this] { return waiting_ == 0; });
}

void Gate::open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

bool Gate::waitUntilOpen(dispatch::Duration timeout)
{
    std::unique_lock lock(mutex_);
    ++waiting_;
    // A gate already open returns at once. At the time-out the result is the last look at open_,
    // so an opening just at the deadline still counts.
    const bool opened = changed_.wait_for(lock, timeout, [this] { return open_; });
    --waiting_;
    // Under the lock: the end of the gate may be waiting to hear that this thread has left.
    changed_.notify_all();
    return opened;
}

RefusingPort::RefusingPort()
{
    descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at zero, so bind picks a free one and getsockname, which must come after
    // it, tells which.
    if (descriptor_ < 0 || ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback port to refuse connections on");
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    ::close(descriptor_);
}

WriteFailure::WriteFailure(std::errc error)
{
    foundation::simulateWriteFailure(std::make_error_code(error));
}

WriteFailure::~WriteFailure()
{
    foundation::simulateWriteFailure({});
}

FileSizeLimit::FileSizeLimit(std::uintmax_t bytes)
{
    // What the test program has printed so far goes out while there is room for it.
    std::cout.flush();
    std::fflush(nullptr);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit { };
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("getrlimit failed");
    previousSoft_ = limit.rlim_cur;
    // Only the soft limit moves. Lowering the hard one could not be undone without privileges.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit { };
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The limit goes back before the signal's handler does: in the other order, a write in between
    // could end the process.
    limit.rlim_cur = previousSoft_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

void useFontConfigurationWithoutFontFolders()
{
    // Static, because fontconfig uses the file and its cache folder long after this call returns.
    static TemporaryFolder folder;
    const auto configuration = folder.path() / "fonts.conf";
    std::ofstream(configuration) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << (folder.path() / "cache").string()
                                 << "</cachedir></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", configuration.c_str(), 1);
}

std::optional<std::string> installedDejaVuFont(const std::string& fileName)
{
    const std::filesystem::path file = std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return readFile(file);
}

std::filesystem::path fixturePath(const std::string& relative)
{
    const char* root = std::getenv("VELKO_FIXTURES");
    return std::filesystem::path(root ? root : "tests/fixtures") / relative;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}
