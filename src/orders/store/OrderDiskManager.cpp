#include "orders/store/OrderDiskManager.h"

#include <cerrno>
#include <iostream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view ordersDirectoryName = "orders";

std::string withExtension(std::string_view name)
{
    std::string fileName(name);
    fileName += '.';
    fileName += OrderDiskManager::fileExtension;
    return fileName;
}

// The file name of an order's name, when both are one plain path component.
std::optional<std::string> fileNameOf(std::string_view name)
{
    std::string fileName = withExtension(name);
    if (!foundation::isSafePathComponent(name) || !foundation::isSafePathComponent(fileName))
        return std::nullopt;
    return fileName;
}

// The extension is what follows the last full stop of a name that does not start with it.
bool hasStoredOrderExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot != std::string_view::npos && dot > 0 && fileName.substr(dot + 1) == OrderDiskManager::fileExtension;
}

std::chrono::system_clock::time_point timePoint(const struct statx_timestamp& stamp)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

void createDirectory(const fs::path& path)
{
    std::error_code ignored;  // an existing folder is no failure; a missing one shows when writing
    fs::create_directories(path, ignored);
}

bool write(const fs::path& path, const std::optional<std::string>& encoded)
{
    std::string failure;
    if (!encoded) {
        failure = "the document could not be encoded";
    } else {
        createDirectory(path.parent_path());
        if (const foundation::WriteResult written = foundation::writeFileAtomically(path, *encoded); !written)
            failure = written.description();
    }
    if (failure.empty())
        return true;
    std::clog << "Error occurred when serializing file \"file://" << path.string() << "\": \"" << failure << "\"." << std::endl;
    return false;
}

bool existsAt(const fs::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

// Orders are regular files: a folder, a link or a device under an order's name is none.
bool isRegularFileAt(const fs::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}

std::string_view OrderDiskManager::rawValue(DirectoryName folder)
{
    switch (folder) {
    case DirectoryName::draft:
        return "draft_orders";
    case DirectoryName::outbox:
        return "outbox_orders";
    }
    return "draft_orders";
}

std::optional<OrderDiskManager::DirectoryName> OrderDiskManager::directoryNameFromRawValue(std::string_view raw)
{
    for (const DirectoryName folder : allDirectoryNames) {
        if (rawValue(folder) == raw)
            return folder;
    }
    return std::nullopt;
}

OrderDiskManager& OrderDiskManager::shared()
{
    // Never destroyed: background queues may still store orders while the process ends.
    static OrderDiskManager* instance = new OrderDiskManager;
    return *instance;
}

OrderDiskManager::OrderDiskManager()
{
    for (const DirectoryName folder : allDirectoryNames) {
        createDirectory(ordersDirectoryURL() / rawValue(folder));
        for (const std::string_view kind : documentKinds)
            createDirectory(kindDirectory(kind, folder));
    }
}

std::vector<std::filesystem::path> OrderDiskManager::documentFolders() const
{
    std::vector<fs::path> folders;
    for (const DirectoryName folder : allDirectoryNames) {
        for (const std::string_view kind : documentKinds)
            folders.push_back(kindDirectory(kind, folder));
    }
    return folders;
}

std::filesystem::path OrderDiskManager::ordersDirectoryURL() const
{
    return foundation::documentsDirectory() / ordersDirectoryName;
}

std::filesystem::path OrderDiskManager::kindDirectory(std::string_view kind, DirectoryName folder) const
{
    return ordersDirectoryURL() / rawValue(folder) / kind;
}

bool OrderDiskManager::fileExists(std::string_view kind, std::string_view name, DirectoryName folder) const
{
    const std::optional<std::string> fileName = fileNameOf(name);
    if (!fileName)
        return false;
    return ::access((kindDirectory(kind, folder) / *fileName).c_str(), R_OK) == 0;
}

bool OrderDiskManager::saveNew(std::string_view kind, std::string_view name, const std::optional<std::string>& encoded,
    DirectoryName folder) const
{
    const std::optional<std::string> fileName = fileNameOf(name);
    if (!fileName)
        return false;
    const fs::path path = kindDirectory(kind, folder) / *fileName;
    if (existsAt(path))
        return false;
    return write(path, encoded);
}

bool OrderDiskManager::overwrite(std::string_view kind, std::string_view fileName, const std::optional<std::string>& encoded,
    DirectoryName folder) const
{
    if (!foundation::isSafePathComponent(fileName))
        return false;
    const fs::path path = kindDirectory(kind, folder) / fileName;
    if (!existsAt(path))
        return false;
    return write(path, encoded);
}

std::optional<std::string> OrderDiskManager::read(std::string_view kind, std::string_view fileName, DirectoryName folder) const
{
    if (!foundation::isSafePathComponent(fileName))
        return std::nullopt;
    return foundation::readRegularFile(kindDirectory(kind, folder) / fileName);
}

std::optional<std::vector<StoredOrderFileInfo>> OrderDiskManager::listFiles(std::string_view kind, DirectoryName folder) const
{
    DIR* directory = ::opendir(kindDirectory(kind, folder).c_str());
    if (!directory)
        return std::nullopt;
    const int descriptor = ::dirfd(directory);

    std::vector<StoredOrderFileInfo> files;
    bool failed = false;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(directory);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (!hasStoredOrderExtension(name))
            continue;
        struct statx status { };
        if (::statx(descriptor, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME, &status) != 0) {
            if (errno == ENOENT)  // removed since the folder was read: no longer there to list
                continue;
            failed = true;
            break;
        }
        if (!S_ISREG(status.stx_mode))
            continue;
        const auto modification = timePoint(status.stx_mtime);
        const auto creation = (status.stx_mask & STATX_BTIME) ? timePoint(status.stx_btime) : modification;
        files.push_back(StoredOrderFileInfo { std::string(name), folder, creation, modification });
    }
    ::closedir(directory);
    if (failed)
        return std::nullopt;
    return files;
}

bool OrderDiskManager::deleteStoredOrderFile(std::string_view kind, std::string_view fileName, DirectoryName folder) const
{
    if (!foundation::isSafePathComponent(fileName))
        return false;
    const fs::path path = kindDirectory(kind, folder) / fileName;
    if (!isRegularFileAt(path) || ::access(path.parent_path().c_str(), W_OK | X_OK) != 0)
        return false;
    std::error_code error;
    return fs::remove(path, error) && !error;
}

std::string OrderDiskManager::freeOrderName(std::string_view kind, std::string_view baseName, DirectoryName folder) const
{
    const fs::path directory = kindDirectory(kind, folder);
    std::string name(baseName);
    for (unsigned number = 1; existsAt(directory / withExtension(name)); ++number)
        name = std::string(baseName) + "(" + std::to_string(number) + ")";
    return name;
}
