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
    if (!OrderDiskManager::checkName(name))
        return std::nullopt;
    return withExtension(name);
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
// OrderDiskManager::FileIdentity), when it was first written, which version of its content, and
// what it says of its cloud draft (OrderDiskManager::CloudRecord). Documents never read them, and no
// request carries them.
constexpr std::string_view identityKey = "file_identity";
constexpr std::string_view createdKey = "file_created";
constexpr std::string_view revisionKey = "file_revision";
constexpr std::string_view serverRevisionKey = "server_revision";
// The owner of the cloud draft the document's number names: the e-mail of the account, and the
// server's identifier of it where the device knew one. Files of earlier versions wrote the e-mail
// alone, as typed, and only with a reply's number.
constexpr std::string_view ownerKey = "server_account";
constexpr std::string_view ownerIdentifierKey = "server_account_id";
constexpr std::string_view wentElsewhereKey = "cloud_draft_gone_elsewhere";

using Clock = std::chrono::system_clock;

// Nanoseconds since the epoch, as the file system keeps its dates.
std::int64_t nanoseconds(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

Clock::time_point fromNanoseconds(std::int64_t count)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(count)));
}

struct Record {
    OrderDiskManager::FileIdentity identity;
    std::optional<Clock::time_point> created;
    std::int64_t revision = 1;
    OrderDiskManager::CloudRecord cloud;
};

// The encoded document with the store's keys in front; an identity is a UUID, which needs no
// escaping.
std::optional<std::string> withRecord(const std::optional<std::string>& encoded, const Record& record)
{
    if (!encoded || encoded->size() < 2 || encoded->front() != '{')
        return encoded;
    std::string text = "{";
    if (record.identity)
        text += "\"" + std::string(identityKey) + "\":\"" + *record.identity + "\",";
    if (record.created)
        text += "\"" + std::string(createdKey) + "\":" + std::to_string(nanoseconds(*record.created)) + ",";
    text += "\"" + std::string(revisionKey) + "\":" + std::to_string(record.revision);
    if (record.cloud.serverRevision)
        text += ",\"" + std::string(serverRevisionKey) + "\":" + std::to_string(*record.cloud.serverRevision);
    if (const std::optional<std::string> owner = record.cloud.owner ? json::encode(record.cloud.owner->email) : std::nullopt)
        text += ",\"" + std::string(ownerKey) + "\":" + *owner;
    if (record.cloud.owner && record.cloud.owner->identifier)
        text += ",\"" + std::string(ownerIdentifierKey) + "\":" + std::to_string(*record.cloud.owner->identifier);
    if (record.cloud.wentElsewhere)
        text += ",\"" + std::string(wentElsewhereKey) + "\":true";
    if (encoded->size() > 2)
        text += ',';
    text.append(*encoded, 1);
    return text;
}

// When the file system says the file was made, or last changed where it keeps no creation date.
std::optional<Clock::time_point> fileCreationDate(const fs::path& path)
{
    struct statx status { };
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MTIME | STATX_BTIME, &status) != 0)
        return std::nullopt;
    return timePoint((status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime);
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
    if (error == std::errc::filename_too_long)
        return "el nombre es demasiado largo para un nombre de fichero (caben "
            + std::to_string(foundation::longestPathComponent - withExtension("").size())
            + " caracteres; una letra con tilde o una ñ ocupa dos)";
    return foundation::writeFailureCause(error);
}

StoreResult OrderDiskManager::checkName(std::string_view name)
{
    std::optional<std::errc> problem = foundation::pathComponentProblem(name);
    if (!problem)
        problem = foundation::pathComponentProblem(withExtension(name));
    return problem ? refused(*problem) : StoreResult {};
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
    DirectoryName folder, const std::optional<ServerAccount>& cloudOwner) const
{
    const std::optional<std::string> fileName = fileNameOf(name);
    if (!fileName)
        return checkName(name);
    const fs::path path = kindDirectory(kind, folder) / *fileName;
    std::unique_lock lock(mutex_);
    if (existsAt(path))
        return refused(std::errc::file_exists);
    const Record record { foundation::makeUUIDString(), Clock::now(), 1, CloudRecord { .serverRevision = std::nullopt, .owner = cloudOwner } };
    StoreResult written = write(path, withRecord(encoded, record), false);
    lock.unlock();
    if (written)
        tell(Change { Change::Kind::created, kind, *fileName, folder, record.identity, record.revision });
    return written;
}

StoreResult OrderDiskManager::replace(const StoreKey& key, const std::optional<std::string>& encoded, Rewrite rewrite) const
{
    if (!foundation::isSafePathComponent(key.fileName))
        return refused(std::errc::invalid_argument);
    const fs::path path = kindDirectory(key.kind, key.folder) / key.fileName;
    std::unique_lock lock(mutex_);
    if (!existsAt(path))
        return refused(std::errc::no_such_file_or_directory);
    // The file stays the file it was: what replaces its content keeps its identity and the time it
    // was first written (a file from before that time was kept keeps the date it has until now). A
    // save is its next version, which the server holds no more than the last; a number going in
    // leaves the version as it is.
    const std::optional<std::string> current = read(key);
    const FileRecord kept = current ? fileRecordIn(*current) : FileRecord {};
    Record record { kept.identity, kept.created ? kept.created : fileCreationDate(path), kept.revision.value_or(0), rewrite.cloud };
    if (rewrite.newVersion) {
        ++record.revision;
        record.cloud.serverRevision = kept.cloud.serverRevision;
        if (!record.cloud.owner)
            record.cloud.owner = kept.cloud.owner;
        record.cloud.wentElsewhere = false;
    }
    StoreResult written = write(path, withRecord(encoded, record), true);
    lock.unlock();
    if (written && rewrite.newVersion)
        tell(Change { Change::Kind::saved, key.kind, key.fileName, key.folder, record.identity, record.revision });
    return written;
}

OrderDiskManager::NamedStoreResult OrderDiskManager::saveNewUnderFreeName(std::string_view kind, std::string_view baseName,
    const std::optional<std::string>& encoded, DirectoryName folder) const
{
    for (;;) {
        std::string name = freeOrderName(kind, baseName, folder);
        StoreResult written = saveNew(kind, name, encoded, folder, std::nullopt);
        if (written.error != std::errc::file_exists)
            return { std::move(name), written };
    }
}

int OrderDiskManager::addObserver(std::function<void(const Change&)> observer) const
{
    std::lock_guard lock(observerMutex_);
    observers_.emplace(++lastObserver_, std::move(observer));
    return lastObserver_;
}

void OrderDiskManager::removeObserver(int observer) const
{
    std::lock_guard lock(observerMutex_);
    observers_.erase(observer);
}

void OrderDiskManager::tell(const Change& change) const
{
    std::vector<std::function<void(const Change&)>> observers;
    {
        std::lock_guard lock(observerMutex_);
        for (const auto& [id, observer] : observers_)
            observers.push_back(observer);
    }
    for (const auto& observer : observers)
        observer(change);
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
    if (const std::optional<json::Value> created = root.member(createdKey)) {
        if (const std::optional<std::int64_t> count = created->asInt64())
            record.created = fromNanoseconds(*count);
    }
    if (const std::optional<json::Value> revision = root.member(revisionKey))
        record.revision = revision->asInt64();
    if (const std::optional<json::Value> serverRevision = root.member(serverRevisionKey))
        record.cloud.serverRevision = serverRevision->asInt64();
    if (const std::optional<json::Value> owner = root.member(ownerKey)) {
        if (const std::optional<std::string_view> text = owner->asString()) {
            const std::optional<json::Value> identifier = root.member(ownerIdentifierKey);
            record.cloud.owner = ServerAccount(*text, identifier ? identifier->asInt64() : std::nullopt);
        }
    }
    if (const std::optional<json::Value> elsewhere = root.member(wentElsewhereKey))
        record.cloud.wentElsewhere = elsewhere->asBool().value_or(false);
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
        return storedFileOrderKey(*identity);
    return storedFileOrderKey(std::string(rawValue(key.folder)) + "/" + std::string(key.kind) + "/" + std::string(key.fileName));
}

std::optional<std::string> OrderDiskManager::read(const StoreKey& key) const
{
    if (!foundation::isSafePathComponent(key.fileName))
        return std::nullopt;
    return foundation::readRegularFile(kindDirectory(key.kind, key.folder) / key.fileName);
}

foundation::ReadResult OrderDiskManager::readReporting(const StoreKey& key) const
{
    if (!foundation::isSafePathComponent(key.fileName))
        return { std::nullopt, std::make_error_code(std::errc::invalid_argument) };
    return foundation::readRegularFileReporting(kindDirectory(key.kind, key.folder) / key.fileName);
}

bool OrderDiskManager::eachStoredOrderFileName(
    const std::filesystem::path& folder, const std::function<bool(int descriptor, const char* name)>& visit)
{
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return false;
    const int descriptor = ::dirfd(directory);
    bool whole = true;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(directory);
        if (!entry) {
            whole = errno == 0;
            break;
        }
        if (isStoredOrderFileName(entry->d_name) && !visit(descriptor, entry->d_name)) {
            whole = false;
            break;
        }
    }
    ::closedir(directory);
    return whole;
}

std::optional<std::vector<StoredOrderFileInfo>> OrderDiskManager::listFiles(std::string_view kind, DirectoryName folder) const
{
    std::vector<StoredOrderFileInfo> files;
    const bool listed = eachStoredOrderFileName(kindDirectory(kind, folder), [&](int descriptor, const char* name) {
        struct statx status { };
        if (::statx(descriptor, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME, &status) != 0)
            return errno == ENOENT;   // removed since the folder was read: no longer there to list
        if (!S_ISREG(status.stx_mode))
            return true;
        const auto modification = timePoint(status.stx_mtime);
        const auto creation = (status.stx_mask & STATX_BTIME) ? timePoint(status.stx_btime) : modification;
        files.push_back(StoredOrderFileInfo { name, folder, creation, modification });
        return true;
    });
    if (!listed)
        return std::nullopt;
    return files;
}

bool OrderDiskManager::deleteStoredOrderFile(std::string_view kind, std::string_view fileName, DirectoryName folder) const
{
    if (!foundation::isSafePathComponent(fileName))
        return false;
    const fs::path path = kindDirectory(kind, folder) / fileName;
    std::unique_lock lock(mutex_);
    if (!isRegularFileAt(path) || ::access(path.parent_path().c_str(), W_OK | X_OK) != 0)
        return false;
    const std::optional<std::string> contents = read(StoreKey { kind, fileName, folder });
    const FileIdentity identity = contents ? fileRecordIn(*contents).identity : std::nullopt;
    if (foundation::removeFile(path))
        return false;
    lock.unlock();
    tell(Change { Change::Kind::deleted, kind, fileName, folder, identity, 0 });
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

bool OrderDiskManager::isStoredOrderFileName(std::string_view fileName)
{
    // The extension is what follows the last full stop of a name that does not start with it.
    const std::size_t dot = fileName.rfind('.');
    return dot != std::string_view::npos && dot > 0 && fileName.substr(dot + 1) == fileExtension;
}

std::string storedOrderName(std::string_view fileName)
{
    const std::string extension = "." + std::string(OrderDiskManager::fileExtension);
    if (fileName.ends_with(extension))
        fileName.remove_suffix(extension.size());
    return std::string(fileName);
}
