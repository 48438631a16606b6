#include "orders/store/OrderDiskManager.h"

#include <cerrno>
#include <iostream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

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
    // An existing folder is no failure; a missing one shows when writing, with its cause.
    foundation::createOwnerOnlyDirectories(path);
}

StoreResult refused(std::errc error)
{
    return { std::make_error_code(error) };
}

// `replace` false writes a new file, which never takes the place of one that appeared meanwhile.
StoreResult write(const fs::path& path, const std::optional<std::string>& encoded, bool replace)
{
    std::string failure;
    StoreResult result;
    if (!encoded) {
        failure = "the document could not be encoded";
        result = refused(std::errc::invalid_argument);
    } else if (const std::error_code folderMade = foundation::createOwnerOnlyDirectories(path.parent_path())) {
        // Why the folder cannot be made (permissions, a read-only disk) is why the file cannot.
        failure = folderMade.message();
        result.error = folderMade;
    } else {
        const foundation::WriteResult written
            = replace ? foundation::writeFileAtomically(path, *encoded) : foundation::writeNewFileAtomically(path, *encoded);
        result.error = written.error;
        // A name taken by another writer is the caller's to handle, as a taken name always is.
        if (!written && written.error != std::errc::file_exists)
            failure = written.description();
    }
    if (!failure.empty())
        std::clog << "Error occurred when serializing file \"file://" << path.string() << "\": \"" << failure << "\"." << std::endl;
    return result;
}

// The store's own keys in every file it writes: which file this is, whatever it holds (see
// OrderDiskManager::FileIdentity), which version of its content, and which version the server
// holds. Documents never read them, and no request carries them.
constexpr std::string_view identityKey = "file_identity";
constexpr std::string_view revisionKey = "file_revision";
constexpr std::string_view serverRevisionKey = "server_revision";

// The encoded document with the store's keys in front; an identity is a UUID, which needs no
// escaping.
std::optional<std::string> withRecord(const std::optional<std::string>& encoded, const OrderDiskManager::FileIdentity& identity,
    std::int64_t revision, std::optional<std::int64_t> serverRevision)
{
    if (!encoded || encoded->size() < 2 || encoded->front() != '{')
        return encoded;
    std::string text = "{";
    if (identity)
        text += "\"" + std::string(identityKey) + "\":\"" + *identity + "\",";
    text += "\"" + std::string(revisionKey) + "\":" + std::to_string(revision);
    if (serverRevision)
        text += ",\"" + std::string(serverRevisionKey) + "\":" + std::to_string(*serverRevision);
    if (encoded->size() > 2)
        text += ',';
    text.append(*encoded, 1);
    return text;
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

std::string StoreResult::cause() const
{
    return foundation::writeFailureCause(error);
}

std::string notStoredMessage(std::string_view message, const StoreResult& why)
{
    std::string text(message);
    // Nothing to add for a document that could not be built or a file removed meanwhile.
    if (why || why.error == std::errc::invalid_argument || why.error == std::errc::no_such_file_or_directory)
        return text;
    if (text.ends_with('.'))
        text.pop_back();
    return text + ": " + why.cause() + ".";
}

std::string orderSavedMessage(const StoreResult& numberRecorded)
{
    // A draft deleted meanwhile is not brought back; the server has the order all the same.
    if (numberRecorded || numberRecorded.error == std::errc::no_such_file_or_directory)
        return "El pedido se encuentra guardado en local y sincronizado";
    return "El pedido " + numberNotRecordedText(numberRecorded);
}

std::string numberNotRecordedText(const StoreResult& numberRecorded)
{
    return "ha llegado al servidor, pero el dispositivo no ha podido anotar su número (" + numberRecorded.cause()
        + "); lo anotará en cuanto pueda.";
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

StoreResult OrderDiskManager::saveNew(std::string_view kind, std::string_view name, const std::optional<std::string>& encoded,
    DirectoryName folder) const
{
    const std::optional<std::string> fileName = fileNameOf(name);
    if (!fileName)
        return refused(std::errc::invalid_argument);
    const fs::path path = kindDirectory(kind, folder) / *fileName;
    std::lock_guard lock(mutex_);
    if (existsAt(path))
        return refused(std::errc::file_exists);
    StoreResult written = write(path, withRecord(encoded, foundation::makeUUIDString(), 1, std::nullopt), false);
    if (written)   // a new file is a new order: no number of an older one under its name
        forgetUnrecordedOrderNumber(StoreKey { kind, *fileName, folder });
    return written;
}

StoreResult OrderDiskManager::replace(const StoreKey& key, const std::optional<std::string>& encoded,
    std::optional<std::int64_t> serverRevision) const
{
    if (!foundation::isSafePathComponent(key.fileName))
        return refused(std::errc::invalid_argument);
    const fs::path path = kindDirectory(key.kind, key.folder) / key.fileName;
    std::lock_guard lock(mutex_);
    if (!existsAt(path))
        return refused(std::errc::no_such_file_or_directory);
    // The file stays the file it was: what replaces its content keeps its identity. A save is its
    // next version; a number going in leaves the version as it is.
    const std::optional<std::string> current = read(key);
    const FileRecord record = current ? fileRecordIn(*current) : FileRecord {};
    const std::int64_t revision = record.revision.value_or(0) + (serverRevision ? 0 : 1);
    const std::optional<std::int64_t> held = serverRevision ? serverRevision : record.serverRevision;
    StoreResult written = write(path, withRecord(encoded, record.identity, revision, held), true);
    if (written)   // the document as the caller gave it, number included
        forgetUnrecordedOrderNumber(key);
    return written;
}

OrderDiskManager::NamedStoreResult OrderDiskManager::saveNewUnderFreeName(std::string_view kind, std::string_view baseName,
    const std::optional<std::string>& encoded, DirectoryName folder) const
{
    for (;;) {
        std::string name = freeOrderName(kind, baseName, folder);
        StoreResult written = saveNew(kind, name, encoded, folder);
        if (written.error != std::errc::file_exists)
            return { std::move(name), written };
    }
}

void OrderDiskManager::recordKeptOrderNumbers() const
{
    std::lock_guard lock(mutex_);
    // A copy: each write forgets its number, or keeps it again.
    const auto kept = unrecordedOrderNumbers_;
    for (const auto& [file, entry] : kept) {
        const auto& [kind, folder, fileName] = file;
        entry.write(*this, StoreKey { kind, fileName, folder }, entry);
    }
}

bool OrderDiskManager::hasKeptOrderNumbers() const
{
    std::lock_guard lock(mutex_);
    return !unrecordedOrderNumbers_.empty();
}

void OrderDiskManager::keepOrderNumber(const StoreKey& key, KeptOrderNumber kept) const
{
    std::lock_guard lock(mutex_);
    unrecordedOrderNumbers_.insert_or_assign({ std::string(key.kind), key.folder, std::string(key.fileName) }, kept);
}

std::optional<OrderDiskManager::KeptOrderNumber> OrderDiskManager::unrecordedOrderNumber(const StoreKey& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = unrecordedOrderNumbers_.find({ std::string(key.kind), key.folder, std::string(key.fileName) });
    if (found == unrecordedOrderNumbers_.end())
        return std::nullopt;
    return found->second;
}

void OrderDiskManager::forgetUnrecordedOrderNumber(const StoreKey& key) const
{
    std::lock_guard lock(mutex_);
    unrecordedOrderNumbers_.erase({ std::string(key.kind), key.folder, std::string(key.fileName) });
}

OrderDiskManager::FileRecord OrderDiskManager::fileRecordIn(std::string_view contents)
{
    FileRecord record;
    json::Result<json::Document> parsed = json::parseObject(contents);
    if (!parsed)
        return record;
    const json::Value root = parsed->root();
    if (const std::optional<json::Value> identity = root.member(identityKey)) {
        if (const std::optional<std::string_view> text = identity->asString())
            record.identity = std::string(*text);
    }
    if (const std::optional<json::Value> revision = root.member(revisionKey))
        record.revision = revision->asInt64();
    if (const std::optional<json::Value> serverRevision = root.member(serverRevisionKey))
        record.serverRevision = serverRevision->asInt64();
    return record;
}

std::vector<OrderDiskManager::EarlierUnansweredSend> OrderDiskManager::earlierUnansweredSends() const
{
    std::vector<EarlierUnansweredSend> found;
    for (const DirectoryName folder : allDirectoryNames) {
        for (const std::string_view kind : documentKinds) {
            for (const StoredOrderFileInfo& file : listFiles(kind, folder).value_or(std::vector<StoredOrderFileInfo>{})) {
                const StoreKey key { kind, file.fileName, folder };
                const std::optional<std::string> contents = read(key);
                if (const std::optional<json::Date> time = contents ? earlierUnansweredSendIn(*contents) : std::nullopt)
                    found.push_back({ legacyOrderKey(key, fileRecordIn(*contents).identity), *time });
            }
        }
    }
    return found;
}

OrderKey OrderDiskManager::legacyOrderKey(const StoreKey& key, const FileIdentity& identity)
{
    if (identity)
        return "file:" + *identity;
    return "file:" + std::string(rawValue(key.folder)) + "/" + std::string(key.kind) + "/" + std::string(key.fileName);
}

std::optional<std::string> OrderDiskManager::read(const StoreKey& key) const
{
    if (!foundation::isSafePathComponent(key.fileName))
        return std::nullopt;
    return foundation::readRegularFile(kindDirectory(key.kind, key.folder) / key.fileName);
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
    std::lock_guard lock(mutex_);
    if (!isRegularFileAt(path) || ::access(path.parent_path().c_str(), W_OK | X_OK) != 0)
        return false;
    std::error_code error;
    if (!fs::remove(path, error) || error)
        return false;
    forgetUnrecordedOrderNumber(StoreKey { kind, fileName, folder });
    return true;
}

std::string OrderDiskManager::freeOrderName(std::string_view kind, std::string_view baseName, DirectoryName folder) const
{
    const fs::path directory = kindDirectory(kind, folder);
    std::string name(baseName);
    for (unsigned number = 1; existsAt(directory / withExtension(name)); ++number)
        name = std::string(baseName) + "(" + std::to_string(number) + ")";
    return name;
}

std::string storedOrderName(std::string_view fileName)
{
    const std::string extension = "." + std::string(OrderDiskManager::fileExtension);
    if (fileName.ends_with(extension))
        fileName.remove_suffix(extension.size());
    return std::string(fileName);
}
