#pragma once
// The order files on the device: Documents/"orders"/<folder>/<document type name>/<name>.vdo, one
// whole JSON document per file, written with the shared encoder through the atomic write and read
// back with the shared decoder. The store knows nothing of a document's content.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/Enumerations.h"
#include "common/JSONCoders.h"
#include "models/OrderKey.h"
#include "models/ServerAccount.h"
#include "orders/store/OrderKeyIndex.h"
#include "platform/foundation/FileIO.h"

// The folder of a document kind is its plain type name. Every stored document type specialises
// this with `static constexpr std::string_view typeName`, next to its own declaration or here; a
// kind the server numbers names that kind as `serverKind` (models/OrderKey.h).
template <class Document>
struct StoredOrderKind;

struct SaveBrochuresOrder;
template <>
struct StoredOrderKind<SaveBrochuresOrder> {
    static constexpr std::string_view typeName = "SaveBrochuresOrder";
    static constexpr std::string_view serverKind = brochureServerKind;
};

struct SaveTextileOrder;
template <>
struct StoredOrderKind<SaveTextileOrder> {
    static constexpr std::string_view typeName = "SaveTextileOrder";
    static constexpr std::string_view serverKind = textileServerKind;
};

// The outcome of a write of the store: true when written, else why not: the name is taken
// (file_exists), there is no file to replace (no_such_file_or_directory), the name or the document
// is refused (invalid_argument), or the disk's own error. It reads as a plain Boolean.
struct StoreResult {
    std::error_code error;

    operator bool() const { return !error; }
    // What the user is told, in Spanish ("sin espacio en el dispositivo", ...).
    std::string cause() const;
};

class OrderDiskManager {
public:
    enum class DirectoryName { draft, outbox };
    static constexpr std::array<DirectoryName, 2> allDirectoryNames { DirectoryName::draft, DirectoryName::outbox };
    // "draft_orders", "outbox_orders".
    static constexpr std::string_view rawValue(DirectoryName folder)
    {
        return folder == DirectoryName::outbox ? "outbox_orders" : "draft_orders";
    }
    static constexpr std::optional<DirectoryName> directoryNameFromRawValue(std::string_view raw)
    {
        for (const DirectoryName folder : allDirectoryNames) {
            if (rawValue(folder) == raw)
                return folder;
        }
        return std::nullopt;
    }

    // The kinds whose folders the tree holds, in the order they are created.
    static constexpr std::array<std::string_view, 3> documentKinds { "SellingSheetOrder", "SaveBrochuresOrder", "SaveTextileOrder" };
    static constexpr std::string_view fileExtension = "vdo";
    // The name of an order stored because its sending found no network.
    static constexpr std::string_view unsentOrderName = "Sin enviar";

    struct StoredOrderFileInfo {
        std::string fileName;        // with its extension, as listed
        DirectoryName directory;     // the folder that was listed
        // The file system's creation date, or its modification date where it keeps none: each write
        // replaces the file, so this is the last write's time. When the file was first written is
        // its record's `created` (loadWithIdentity); a listing reads no file.
        std::chrono::system_clock::time_point creationDate;
        std::chrono::system_clock::time_point modificationDate;   // of the last write

        friend bool operator==(const StoredOrderFileInfo&, const StoredOrderFileInfo&) = default;
    };

    // Created on first use, from any thread, exactly once.
    static OrderDiskManager& shared();

    // Makes sure the folder tree exists under the current device folder; existing files stay.
    OrderDiskManager();

    std::filesystem::path ordersDirectoryURL() const;
    // The folders that hold documents: each kind's folder in each of the two folders.
    std::vector<std::filesystem::path> documentFolders() const;

    // Whether `name` can be a stored order's name: refused with filename_too_long when <name>.vdo
    // would be longer than a file's name may be, with invalid_argument when it is empty, ".", "..",
    // or holds a separator or a control character.
    static StoreResult checkName(std::string_view name);

    // `name` without extension: true when <name>.vdo exists and is readable.
    template <class Document>
    bool fileExists(std::string_view name, DirectoryName folder) const
    {
        return fileExists(StoredOrderKind<Document>::typeName, name, folder);
    }

    // Writes <name>.vdo only when nothing exists at its path, even against another writer of the
    // same name at the same moment. A name checkName refuses is refused so. `cloudOwner`: the user
    // whose cloud draft the document's number names, which the file says beside it.
    template <class Document>
    StoreResult saveNew(std::string_view name, const Document& document, DirectoryName folder,
        const std::optional<ServerAccount>& cloudOwner = std::nullopt) const
    {
        return saveNew(StoredOrderKind<Document>::typeName, name, makeJSONEncoder().encode(document), folder, cloudOwner);
    }

    // `fileName` with its extension: replaces that file only when it already exists, as its next
    // version; `cloudOwner` as for saveNew, none leaving the one the file said.
    template <class Document>
    StoreResult overwrite(const Document& document, std::string_view fileName, DirectoryName folder,
        const std::optional<ServerAccount>& cloudOwner = std::nullopt) const
    {
        return replace(StoreKey { StoredOrderKind<Document>::typeName, fileName, folder }, makeJSONEncoder().encode(document),
            Rewrite { .newVersion = true, .cloud = CloudRecord { .serverRevision = std::nullopt, .owner = cloudOwner, .wentElsewhere = false } });
    }

    // Nothing when the file is missing, unreadable or is not a document of the kind. Only a regular
    // file is read, never through a symbolic link.
    template <class Document>
    std::optional<Document> load(std::string_view fileName, DirectoryName folder) const
    {
        std::optional<StoredDocument<Document>> stored = loadWithIdentity<Document>(fileName, folder);
        if (!stored)
            return std::nullopt;
        return std::move(stored->document);
    }

    // A document with the identity of its file: given when the file is first written under its
    // name, kept by every later write to that file, new for a file written afresh under the name
    // (another order, even with the same name). A file without one has none.
    using FileIdentity = std::optional<std::string>;
    // Which saved version of a file an upload was made from: the file, and the version of its
    // content, which every save of the file (saveNew, overwrite) counts one more. Files written
    // before versions were counted are version 0.
    struct FileVersion {
        FileIdentity identity;
        std::int64_t revision = 0;

        friend bool operator==(const FileVersion&, const FileVersion&) = default;
    };
    // What a file says of its cloud draft beside its document.
    struct CloudRecord {
        // The version the server holds, once a reply's number went in; a file that counts no
        // versions and carries a number is taken to be held as it is.
        std::optional<std::int64_t> serverRevision;
        // The user whose cloud draft the document's number names (whose upload made it, or whose
        // list held it): a request about it goes with that user's session only. None where the file
        // does not say.
        std::optional<ServerAccount> owner;
        // The cloud draft the server held this version as went from elsewhere: the draft is the
        // device's own (DraftSyncState::localOnly) until its next version.
        bool wentElsewhere = false;

        friend bool operator==(const CloudRecord&, const CloudRecord&) = default;
    };
    template <class Document>
    struct StoredDocument {
        Document document;
        FileIdentity fileIdentity;
        std::int64_t revision = 0;
        CloudRecord cloud;
        // When the file was first written under its identity; none for a file that does not say.
        std::optional<std::chrono::system_clock::time_point> created;

        FileVersion version() const { return { fileIdentity, revision }; }
    };
    template <class Document>
    std::optional<StoredDocument<Document>> loadWithIdentity(std::string_view fileName, DirectoryName folder) const
    {
        const StoreKey key { StoredOrderKind<Document>::typeName, fileName, folder };
        return storedDocumentIn<Document>(key, read(key));
    }

    // A folder of a kind as the store's index of order keys reads it (OrderKeyIndex.h): each file
    // for the key its document reads with here.
    template <class Document>
    order_key_index::Folder indexedFolder(DirectoryName folder) const
    {
        const std::string_view kind = StoredOrderKind<Document>::typeName;
        return { std::string(rawValue(folder)) + "/" + std::string(kind), [this, kind, folder](const std::string& fileName) {
                    const StoreKey key { kind, fileName, folder };
                    const foundation::ReadResult contents = readReporting(key);
                    if (!contents.contents)
                        return order_key_index::KeyRead { .read = false, .key = std::nullopt };
                    const std::optional<StoredDocument<Document>> stored = storedDocumentIn<Document>(key, contents.contents);
                    return order_key_index::KeyRead { .read = true, .key = stored ? orderKeyOf(stored->document) : std::nullopt };
                } };
    }

    // Changes a file's document, or what it says of its cloud draft, in place and writes both back
    // as the same version of the file. Read and written with no other write of the store in
    // between, which it would undo. `change` gets the file as it holds them now, changes them and
    // says whether to write it. A missing file is not brought back.
    struct Update {
        bool found = false;     // the file is there and reads as a document of the kind
        bool changed = false;   // `change` asked for the write
        StoreResult written;    // when changed
    };
    template <class Document>
    Update updateKeepingVersion(std::string_view fileName, DirectoryName folder,
        const std::function<bool(StoredDocument<Document>&)>& change) const
    {
        const StoreKey key { StoredOrderKind<Document>::typeName, fileName, folder };
        std::lock_guard lock(mutex_);
        std::optional<StoredDocument<Document>> current = loadWithIdentity<Document>(fileName, folder);
        Update update;
        update.found = current.has_value();
        if (!current || !change(*current))
            return update;
        update.changed = true;
        update.written = replace(key, makeJSONEncoder().encode(current->document), Rewrite { .newVersion = false, .cloud = current->cloud });
        return update;
    }

    // What the store tells whoever follows the drafts (the cloud links): a file written afresh, a
    // new version saved over one, a file deleted. Told after the change, outside the store's lock,
    // on the thread that made it.
    struct Change {
        enum class Kind { created, saved, deleted };
        Kind kind;
        std::string_view documentKind;
        std::string_view fileName;   // with its extension
        DirectoryName folder;
        FileIdentity identity;
        std::int64_t revision = 0;
    };
    // Returns what removeObserver takes.
    int addObserver(std::function<void(const Change&)> observer) const;
    void removeObserver(int observer) const;

    // The unanswered sends that files without an order key recorded in themselves, each with the key its
    // file reads with, for the start-up to hand to the send states.
    struct EarlierUnansweredSend {
        OrderKey key;
        json::Date time;
    };
    std::vector<EarlierUnansweredSend> earlierUnansweredSends() const;

    // Stores the document as `baseName`, else as `baseName` + "(" + the first free number from 1 +
    // ")"; a name another writer takes meanwhile is passed over for the next one.
    struct NamedStoreResult {
        std::string name;
        StoreResult result;
    };
    template <class Document>
    NamedStoreResult saveNewUnderFreeName(std::string_view baseName, const Document& document, DirectoryName folder) const
    {
        return saveNewUnderFreeName(StoredOrderKind<Document>::typeName, baseName, makeJSONEncoder().encode(document), folder);
    }
    // With the base name "Sin enviar": an order stored because its sending found no network. An
    // order that could not be built is refused (invalid_argument).
    template <class Document>
    NamedStoreResult saveNewUnsent(const std::optional<Document>& document, DirectoryName folder) const
    {
        if (!document)
            return { {}, { std::make_error_code(std::errc::invalid_argument) } };
        return saveNewUnderFreeName(unsentOrderName, *document, folder);
    }

    // Whether a name in a kind's folder is a stored order's: its extension is exactly "vdo".
    static bool isStoredOrderFileName(std::string_view fileName);

    // Calls `visit` with the folder's open descriptor and the name of each entry whose name is a
    // stored order's, in the file system's order, while it returns true. False when the folder
    // cannot be read whole or `visit` stopped the reading.
    static bool eachStoredOrderFileName(
        const std::filesystem::path& folder, const std::function<bool(int descriptor, const char* name)>& visit);

    // Every regular file of the kind's folder whose extension is exactly "vdo", in the file
    // system's order (no folder, link or device). Nothing when the folder cannot be read.
    template <class Document>
    std::optional<std::vector<StoredOrderFileInfo>> listFiles(DirectoryName folder) const
    {
        return listFiles(StoredOrderKind<Document>::typeName, folder);
    }

    // `fileName` with its extension. False when there is no regular file to delete there.
    template <class Document>
    bool deleteStoredOrderFile(std::string_view fileName, DirectoryName folder) const
    {
        return deleteStoredOrderFile(StoredOrderKind<Document>::typeName, fileName, folder);
    }

    // "Sin enviar" when no file of that name is there, else "Sin enviar(" + the first free number
    // from 1 + ")".
    template <class Document>
    std::string freeUnsentOrderName(DirectoryName folder) const
    {
        return freeOrderName<Document>(unsentOrderName, folder);
    }

    // `baseName` when nothing of that name is there, else `baseName` + "(" + the first free number
    // from 1 + ")".
    template <class Document>
    std::string freeOrderName(std::string_view baseName, DirectoryName folder) const
    {
        return freeOrderName(StoredOrderKind<Document>::typeName, baseName, folder);
    }

private:
    // One file of the store: its kind's folder inside `folder`, and its name with the extension.
    struct StoreKey {
        std::string_view kind;
        std::string_view fileName;
        DirectoryName folder;
    };

    // What the store keeps in a file beside the document, which documents never read and no request
    // carries: which file it is, which version of its content, and what it says of its cloud draft.
    struct FileRecord {
        FileIdentity identity;
        std::optional<std::int64_t> revision;   // none in a file that counts no versions
        CloudRecord cloud;
        std::optional<std::chrono::system_clock::time_point> created;
    };

    // The document a file's contents hold, with what the file says beside it.
    template <class Document>
    static std::optional<StoredDocument<Document>> storedDocumentIn(const StoreKey& key, const std::optional<std::string>& contents)
    {
        std::optional<Document> document = decode<Document>(contents);
        if (!document)
            return std::nullopt;
        const FileRecord record = fileRecordIn(*contents);
        StoredDocument<Document> stored { {}, record.identity, record.revision.value_or(0), record.cloud, record.created };
        if constexpr (requires(Document held) { held.orderIdentifier; }) {
            if (!record.revision && document->orderIdentifier)
                stored.cloud.serverRevision = 0;
        }
        // A file without an order key stands for one order all the same: every reader of it
        // gives it the same key. Reading writes nothing, the send states included.
        if constexpr (requires(Document held) { held.deviceOnly; })
            giveOrderKeyIfNone(*document, legacyOrderKey(key, record.identity));
        stored.document = std::move(*document);
        return stored;
    }

    template <class Document>
    static std::optional<Document> decode(const std::optional<std::string>& contents)
    {
        if (!contents)
            return std::nullopt;
        json::Result<Document> decoded = makeJSONDecoder().decode<Document>(*contents);
        if (!decoded)
            return std::nullopt;
        return std::move(decoded.value());
    }

    std::filesystem::path kindDirectory(std::string_view kind, DirectoryName folder) const;
    bool fileExists(std::string_view kind, std::string_view name, DirectoryName folder) const;
    StoreResult saveNew(std::string_view kind, std::string_view name, const std::optional<std::string>& encoded, DirectoryName folder,
        const std::optional<ServerAccount>& cloudOwner) const;
    // How a write replaces a file's content: a save is the file's next version, with the version the
    // server held, the owner of the cloud draft the saved document names (`cloud.owner`, else the
    // one the file said), and no cloud draft gone elsewhere; otherwise the same version, saying of
    // its cloud draft `cloud`.
    struct Rewrite {
        bool newVersion = true;
        CloudRecord cloud;
    };
    StoreResult replace(const StoreKey& key, const std::optional<std::string>& encoded, Rewrite rewrite) const;
    NamedStoreResult saveNewUnderFreeName(std::string_view kind, std::string_view baseName, const std::optional<std::string>& encoded,
        DirectoryName folder) const;
    void tell(const Change& change) const;
    std::optional<std::string> read(const StoreKey& key) const;
    foundation::ReadResult readReporting(const StoreKey& key) const;
    std::optional<std::vector<StoredOrderFileInfo>> listFiles(std::string_view kind, DirectoryName folder) const;
    bool deleteStoredOrderFile(std::string_view kind, std::string_view fileName, DirectoryName folder) const;
    std::string freeOrderName(std::string_view kind, std::string_view baseName, DirectoryName folder) const;
    static FileRecord fileRecordIn(std::string_view contents);
    static OrderKey legacyOrderKey(const StoreKey& key, const FileIdentity& identity);

    // One lock for every write of the store: a write that reads the file first (a number going in)
    // is never split by another write, which it would undo. Recursive, since such a write goes
    // through the plain ones.
    mutable std::recursive_mutex mutex_;
    mutable std::mutex observerMutex_;
    mutable std::map<int, std::function<void(const Change&)>> observers_;
    mutable int lastObserver_ = 0;
};

using StoredOrderFileInfo = OrderDiskManager::StoredOrderFileInfo;

// A stored file's name without its extension, as the user reads it.
std::string storedOrderName(std::string_view fileName);

// A write the user asked for that failed, told with its cause: `message` + ": " + the cause + ".".
// A document that could not be built, a name no file can have (invalid_argument) or a file to
// replace that is gone (no_such_file_or_directory) adds no cause; a name too long says so.
std::string notStoredMessage(std::string_view message, const StoreResult& why);
