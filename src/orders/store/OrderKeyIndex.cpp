#include "orders/store/OrderKeyIndex.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FolderWatch.h"
#include "platform/json/JsonCoding.h"

namespace {

namespace fs = std::filesystem;
using namespace order_key_index;

constexpr std::string_view indexFileName = "storedOrderKeys";
// Raised whenever the key a stored document reads as changes (orderKeyOf, the key of a file
// without one): an index of another form is rebuilt from the files.
constexpr std::int64_t indexForm = 1;
// Files read again since the index's file was written that make it worth writing again: fewer
// are read again by the next process's first check.
constexpr std::size_t changesBeforeWriting = 64;

std::atomic<std::int64_t> recentChangeMargin = std::chrono::nanoseconds(std::chrono::seconds(2)).count();

// What the file system says of a file, which any write of it changes.
struct Signature {
    std::int64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;   // nanoseconds since the epoch
    std::int64_t changed = 0;    // of the inode: no one sets it back

    friend bool operator==(const Signature&, const Signature&) = default;
};

struct Entry {
    Signature signature;
    std::int64_t checked = 0;   // when the file was read for its key, a moment before its signature
    std::optional<OrderKey> key;
};

// The entries of one folder, by file name (with the extension) and by key.
class FolderIndex {
public:
    const std::map<std::string, Entry>& files() const { return files_; }
    const Entry* find(const std::string& name) const
    {
        const auto found = files_.find(name);
        return found == files_.end() ? nullptr : &found->second;
    }
    const std::set<std::string>* namesOf(const OrderKey& key) const
    {
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? nullptr : &found->second;
    }
    void set(const std::string& name, Entry entry)
    {
        erase(name);
        if (entry.key)
            byKey_[*entry.key].insert(name);
        files_.insert_or_assign(name, std::move(entry));
    }
    bool erase(const std::string& name)
    {
        const auto found = files_.find(name);
        if (found == files_.end())
            return false;
        if (const std::optional<OrderKey>& key = found->second.key) {
            const auto named = byKey_.find(*key);
            named->second.erase(name);
            if (named->second.empty())
                byKey_.erase(named);
        }
        files_.erase(found);
        return true;
    }

    std::set<std::string> toRead;   // told changed, or unreadable when last tried
    bool checkAll = true;           // nothing tells of the folder's changes since its files were checked
    bool watched = false;

private:
    std::map<std::string, Entry> files_;
    std::map<OrderKey, std::set<std::string>> byKey_;
};

struct Index {
    explicit Index(fs::path directory)
        : ordersDirectory(std::move(directory))
    {
    }

    fs::path ordersDirectory;
    std::map<std::string, FolderIndex> folders;   // by place
    foundation::FolderWatch watch;
    std::size_t unwritten = 0;   // entries added, changed or dropped since the file was written
    bool fileWrong = false;      // the file is missing, unreadable, of another form, or found wrong
};

// The index's file as written.
struct IndexedFile {
    std::string name;
    std::int64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::int64_t checked = 0;
    std::optional<std::string> key;
};

struct IndexedFolder {
    std::string place;
    std::vector<IndexedFile> files;
};

struct IndexFile {
    std::int64_t form = 0;
    std::vector<IndexedFolder> folders;
};

}

template <>
struct json::Codable<IndexedFile> {
    static void describe(json::Table<IndexedFile>& t)
    {
        t.required("name", &IndexedFile::name);
        t.required("inode", &IndexedFile::inode);
        t.required("size", &IndexedFile::size);
        t.required("modified", &IndexedFile::modified);
        t.required("changed", &IndexedFile::changed);
        t.required("checked", &IndexedFile::checked);
        t.optional("key", &IndexedFile::key);
    }
};

template <>
struct json::Codable<IndexedFolder> {
    static void describe(json::Table<IndexedFolder>& t)
    {
        t.required("folder", &IndexedFolder::place);
        t.required("files", &IndexedFolder::files);
    }
};

template <>
struct json::Codable<IndexFile> {
    static void describe(json::Table<IndexFile>& t)
    {
        t.required("form", &IndexFile::form);
        t.required("folders", &IndexFile::folders);
    }
};

namespace {

std::mutex indexMutex;
// The index of the one folder tree in use; another tree takes its place.
std::unique_ptr<Index> current;

std::int64_t nanoseconds(const struct statx_timestamp& stamp)
{
    return static_cast<std::int64_t>(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
}

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

enum class Found { file, none, unknown };

// A regular file's signature; `none` when no regular file stands under the name.
Found signatureAt(int folder, const char* name, Signature& signature)
{
    struct statx status { };
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Found::none : Found::unknown;
    if (!S_ISREG(status.stx_mode))
        return Found::none;
    signature = { static_cast<std::int64_t>(status.stx_ino), static_cast<std::int64_t>(status.stx_size), nanoseconds(status.stx_mtime),
        nanoseconds(status.stx_ctime) };
    return Found::file;
}

Index& indexOf(const fs::path& ordersDirectory)
{
    if (current && current->ordersDirectory == ordersDirectory)
        return *current;
    current.reset();
    current = std::make_unique<Index>(ordersDirectory);
    Index& index = *current;
    std::optional<IndexFile> loaded;
    if (const std::optional<std::string> text = foundation::readRegularFile(indexFile(ordersDirectory))) {
        json::Result<IndexFile> decoded = json::decode<IndexFile>(*text);
        if (decoded && decoded.value().form == indexForm)
            loaded = std::move(decoded.value());
    }
    if (!loaded) {
        index.fileWrong = true;
        return index;
    }
    for (IndexedFolder& folder : loaded->folders) {
        FolderIndex& indexed = index.folders[folder.place];
        for (IndexedFile& file : folder.files)
            indexed.set(file.name, Entry { Signature { file.inode, file.size, file.modified, file.changed }, file.checked, std::move(file.key) });
    }
    return index;
}

void write(Index& index)
{
    IndexFile file { indexForm, {} };
    for (const auto& [place, folder] : index.folders) {
        IndexedFolder& written = file.folders.emplace_back(IndexedFolder { place, {} });
        written.files.reserve(folder.files().size());
        for (const auto& [name, entry] : folder.files()) {
            const Signature& signature = entry.signature;
            written.files.push_back(
                { name, signature.inode, signature.size, signature.modified, signature.changed, entry.checked, entry.key });
        }
    }
    // A file not written is only older: the next process checks every file against it all the same.
    if (const std::optional<std::string> encoded = json::encode(file)) {
        if (const foundation::WriteResult result = foundation::writeFileAtomically(indexFile(index.ordersDirectory), *encoded); !result)
            std::clog << "The index of the stored orders could not be written: " << result.description() << std::endl;
    }
    index.unwritten = 0;
    index.fileWrong = false;
}

// Reads one file for its key; a file that could not be read leaves the index and is tried again.
std::size_t readAgain(Index& index, FolderIndex& folder, const Folder& reading, const std::string& name, const Signature& signature,
    std::int64_t checked)
{
    const KeyRead read = reading.readKey(name);
    if (!read.read) {
        if (folder.erase(name))
            ++index.unwritten;
        folder.toRead.insert(name);
        return 1;
    }
    folder.set(name, Entry { signature, checked, read.key });
    ++index.unwritten;
    return 1;
}

// Every file against what the index says of it. False when the folder could not be read.
bool checkEveryFile(Index& index, FolderIndex& folder, const Folder& reading, std::size_t& read)
{
    const fs::path path = index.ordersDirectory / reading.place;
    // Taken before any file is looked at: a change after it is at least this late, give or take
    // the resolution of the file system's times, which the margin covers.
    const std::int64_t checked = now();
    const std::int64_t margin = recentChangeMargin.load();
    // The files told changed are read by this check, once the folder opens: until then they wait.
    bool begun = false;
    const auto begin = [&] {
        if (!std::exchange(begun, true))
            folder.toRead.clear();
    };
    std::set<std::string> present;
    const bool listed = OrderDiskManager::eachStoredOrderFileName(path, [&](int descriptor, const char* fileName) {
        begin();
        Signature signature;
        const Found found = signatureAt(descriptor, fileName, signature);
        if (found == Found::none)
            return true;
        const std::string name = fileName;
        present.insert(name);
        if (found == Found::unknown) {
            folder.toRead.insert(name);
            return true;
        }
        const Entry* indexed = folder.find(name);
        // A change within the margin of the reading may be one made after it, under the same times.
        const bool holds = indexed && indexed->signature == signature && signature.changed < indexed->checked - margin;
        if (!holds)
            read += readAgain(index, folder, reading, name, signature, checked);
        return true;
    });
    if (!listed)
        return false;
    begin();
    std::vector<std::string> gone;
    for (const auto& [name, entry] : folder.files()) {
        if (!present.contains(name) || folder.toRead.contains(name))
            gone.push_back(name);
    }
    for (const std::string& name : gone) {
        folder.erase(name);
        ++index.unwritten;
    }
    return true;
}

// The files told changed, whatever their signature says.
void readTold(Index& index, FolderIndex& folder, const Folder& reading, std::size_t& read)
{
    if (folder.toRead.empty())
        return;
    const fs::path path = index.ordersDirectory / reading.place;
    const std::int64_t checked = now();
    std::set<std::string> told = std::move(folder.toRead);
    folder.toRead.clear();
    for (const std::string& name : told) {
        Signature signature;
        switch (signatureAt(AT_FDCWD, (path / name).c_str(), signature)) {
        case Found::none:
            if (folder.erase(name))
                ++index.unwritten;
            break;
        case Found::unknown:
            if (folder.erase(name))
                ++index.unwritten;
            folder.toRead.insert(name);
            break;
        case Found::file:
            read += readAgain(index, folder, reading, name, signature, checked);
            break;
        }
    }
}

// Brings the folders up to date; which of them could be read.
std::vector<bool> refreshLocked(Index& index, std::span<const Folder> folders, std::size_t& read)
{
    for (const Folder& folder : folders) {
        FolderIndex& indexed = index.folders[folder.place];
        // Watched before its files are checked, so that no change between goes untold.
        if (!indexed.watched) {
            indexed.watched = index.watch.watch(index.ordersDirectory / folder.place);
            indexed.checkAll = true;
        }
    }
    for (auto& [path, changes] : index.watch.changes()) {
        FolderIndex& indexed = index.folders[path.lexically_relative(index.ordersDirectory).string()];
        if (changes.everything) {
            indexed.checkAll = true;
            indexed.watched = false;
        }
        for (const std::string& name : changes.names) {
            if (OrderDiskManager::isStoredOrderFileName(name))
                indexed.toRead.insert(name);
        }
    }
    std::vector<bool> readable;
    bool checkedAll = false;
    for (const Folder& folder : folders) {
        FolderIndex& indexed = index.folders[folder.place];
        if (!indexed.watched)
            indexed.watched = index.watch.watch(index.ordersDirectory / folder.place);
        if (indexed.checkAll) {
            const bool checked = checkEveryFile(index, indexed, folder, read);
            readable.push_back(checked);
            // Without a watch, every use checks every file.
            indexed.checkAll = !checked || !indexed.watched;
            checkedAll = checkedAll || checked;
        } else {
            readTold(index, indexed, folder, read);
            readable.push_back(true);
        }
    }
    if (index.fileWrong || index.unwritten >= changesBeforeWriting || (checkedAll && index.unwritten > 0))
        write(index);
    return readable;
}

}

namespace order_key_index {

std::filesystem::path indexFile(const std::filesystem::path& ordersDirectory)
{
    return ordersDirectory / indexFileName;
}

std::vector<FoundFile> filesOf(const std::filesystem::path& ordersDirectory, std::span<const Folder> folders, const OrderKey& key)
{
    std::lock_guard lock(indexMutex);
    Index& index = indexOf(ordersDirectory);
    std::size_t read = 0;
    const std::vector<bool> readable = refreshLocked(index, folders, read);
    std::vector<FoundFile> found;
    for (std::size_t place = 0; place < folders.size(); ++place) {
        if (!readable[place])
            continue;
        if (const std::set<std::string>* names = index.folders[folders[place].place].namesOf(key)) {
            for (const std::string& name : *names)
                found.push_back({ place, name });
        }
    }
    return found;
}

std::size_t refresh(const std::filesystem::path& ordersDirectory, std::span<const Folder> folders)
{
    std::lock_guard lock(indexMutex);
    std::size_t read = 0;
    refreshLocked(indexOf(ordersDirectory), folders, read);
    return read;
}

void forgetForTesting()
{
    std::lock_guard lock(indexMutex);
    current.reset();
}

std::chrono::nanoseconds setRecentChangeMarginForTesting(std::chrono::nanoseconds margin)
{
    return std::chrono::nanoseconds(recentChangeMargin.exchange(margin.count()));
}

}
