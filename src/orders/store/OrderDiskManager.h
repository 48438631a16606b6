#pragma once
// The order files on the device: Documents/"orders"/<folder>/<document type name>/<name>.vdo, one
// whole JSON document per file, written with the shared encoder through the atomic write and read
// back with the shared decoder. The store knows nothing of a document's content.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "common/JSONCoders.h"
#include "models/OrderKey.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftSync.h"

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
        std::chrono::system_clock::time_point creationDate;      // the modification date where the file system keeps none
        std::chrono::system_clock::time_point modificationDate;

        friend bool operator==(const StoredOrderFileInfo&, const StoredOrderFileInfo&) = default;
    };

    // Created on first use, from any thread, exactly once.
    static OrderDiskManager& shared();

    // Makes sure the folder tree exists under the current device folder; existing files stay.
    OrderDiskManager();

    std::filesystem::path ordersDirectoryURL() const;
    // The folders that hold documents: each kind's folder in each of the two folders.
    std::vector<std::filesystem::path> documentFolders() const;

    // `name` without extension: true when <name>.vdo exists and is readable.
    template <class Document>
    bool fileExists(std::string_view name, DirectoryName folder) const
    {
        return fileExists(StoredOrderKind<Document>::typeName, name, folder);
    }

    // Writes <name>.vdo only when nothing exists at its path, even against another writer of the
    // same name at the same moment. A name that is empty, ".", "..", holds a separator or a
    // control character, or makes a file name above 255 bytes is refused.
    template <class Document>
    StoreResult saveNew(std::string_view name, const Document& document, DirectoryName folder) const
    {
        return saveNew(StoredOrderKind<Document>::typeName, name, makeJSONEncoder().encode(document), folder);
    }

    // `fileName` with its extension: replaces that file only when it already exists.
    template <class Document>
    StoreResult overwrite(const Document& document, std::string_view fileName, DirectoryName folder) const
    {
        return replace(StoreKey { StoredOrderKind<Document>::typeName, fileName, folder }, makeJSONEncoder().encode(document), std::nullopt);
    }

    // Nothing when the file is missing, unreadable or is not a document of the kind. Only a regular
    // file is read, never through a symbolic link. A server number the disk refused earlier
    // (recordOrderNumber) comes with the document; recordKeptOrderNumbers writes it.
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
    // (another order, even with the same name). Files written before identities have none.
    using FileIdentity = std::optional<std::string>;
    // Which saved version of a file an upload was made from: the file, and the version of its
    // content, which every save of the file (saveNew, overwrite) counts one more. Files written
    // before versions were counted are version 0.
    struct FileVersion {
        FileIdentity identity;
        std::int64_t revision = 0;

        friend bool operator==(const FileVersion&, const FileVersion&) = default;
    };
    template <class Document>
    struct StoredDocument {
        Document document;
        FileIdentity fileIdentity;
        std::int64_t revision = 0;
        // The version the server holds, once a reply's number went in; a file written before
        // versions were counted that carries a number is taken to be held as it is.
        std::optional<std::int64_t> serverRevision;
        bool numberInMemory = false;   // its number is one the disk refused (recordOrderNumber)

        FileVersion version() const { return { fileIdentity, revision }; }
        DraftSyncState syncState() const
        {
            return storedDraftSyncState(document.orderIdentifier.has_value(), revision, serverRevision, numberInMemory);
        }
    };
    template <class Document>
    std::optional<StoredDocument<Document>> loadWithIdentity(std::string_view fileName, DirectoryName folder) const
    {
        const StoreKey key { StoredOrderKind<Document>::typeName, fileName, folder };
        const std::optional<std::string> contents = read(key);
        std::optional<Document> document = decode<Document>(contents);
        if (!document)
            return std::nullopt;
        const FileRecord record = fileRecordIn(*contents);
        StoredDocument<Document> stored { {}, record.identity, record.revision.value_or(0), record.serverRevision, false };
        if constexpr (requires(Document held) { held.orderIdentifier; }) {
            if (!record.revision && document->orderIdentifier)
                stored.serverRevision = 0;
            const std::optional<KeptOrderNumber> kept = unrecordedOrderNumber(key);
            if (kept && (!document->orderIdentifier || document->orderIdentifier == kept->number)) {
                document->orderIdentifier = kept->number;
                stored.serverRevision = kept->serverRevision;
                stored.numberInMemory = true;
            }
        }
        // A file written before order keys stands for one order all the same: every reader of it
        // gives it the same key. Reading writes nothing, the send states included.
        if constexpr (requires(Document held) { held.deviceOnly; })
            giveOrderKeyIfNone(*document, legacyOrderKey(key, record.identity));
        stored.document = std::move(*document);
        return stored;
    }

    // A reply's number for an upload of a stored file, and where it leaves that file.
    struct ReplyRecorded {
        StoreResult written;   // no_such_file_or_directory when the upload's file is gone
        DraftSyncState state;
    };
    // The server's number into the stored file as it is now: whatever the file holds stays, only
    // its number changes, and the version the server holds becomes the one uploaded. Only while it
    // is the file the upload was made from (`uploadedFrom`, read when the order was taken) and still
    // carries `sentWith`, the number the upload went with (none for a new order): a file written
    // afresh under the name since belongs to another order (the upload's draft is deleted), and a
    // save since that dropped the number unlinked the file from that cloud draft. A missing file is
    // not brought back. When the disk refuses the write the store keeps the number for the life of
    // the process (see load and recordKeptOrderNumbers). Whatever the file keeps, the server's order
    // the upload made is the draft's order from then on (OrderSendStates::linkServerOrder).
    template <class Document>
    ReplyRecorded recordOrderNumber(std::string_view fileName, std::int64_t number, std::optional<std::int64_t> sentWith,
        const FileVersion& uploadedFrom, DirectoryName folder) const
    {
        using Event = DraftSyncEvent;
        const StoreKey key { StoredOrderKind<Document>::typeName, fileName, folder };
        // Read and written with no other write of the store in between, which would be lost.
        std::lock_guard lock(mutex_);
        std::optional<StoredDocument<Document>> current = loadWithIdentity<Document>(fileName, folder);
        if (!current || current->fileIdentity != uploadedFrom.identity)
            return { { std::make_error_code(std::errc::no_such_file_or_directory) },
                nextDraftSyncState(DraftSyncState::deletedWhileSending, Event::replyWithNumber) };
        if constexpr (requires { StoredOrderKind<Document>::serverKind; })
            OrderSendStates::shared().linkServerOrder(StoredOrderKind<Document>::serverKind, number, *orderKeyOf(current->document));
        const DraftSyncState uploading
            = current->revision == uploadedFrom.revision ? DraftSyncState::sending : DraftSyncState::sendingOutdated;
        DraftSyncState next = nextDraftSyncState(uploading, Event::replyWithNumber);
        if (current->document.orderIdentifier != sentWith)
            return { {}, next };
        current->document.orderIdentifier = number;
        StoreResult written = writeOrderNumber(key, current->document, number, uploadedFrom.revision);
        if (!written)
            next = nextDraftSyncState(next, Event::numberNotWritten);
        return { written, next };
    }

    // Writes the numbers the disk refused earlier, of every document kind, into their files as
    // they are now, where the disk takes them now. Any thread.
    void recordKeptOrderNumbers() const;
    // Whether the store still keeps numbers the disk refused.
    bool hasKeptOrderNumbers() const;

    // The unanswered sends that files written before order keys recorded, each with the key its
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
    // carries: which file it is, which version of its content, and which version the server holds.
    struct FileRecord {
        FileIdentity identity;
        std::optional<std::int64_t> revision;   // none in a file written before versions were counted
        std::optional<std::int64_t> serverRevision;
    };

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

    // A server number the disk refused, with the version the server holds and how to write it into
    // its file once it can: as the document kind it was kept for.
    struct KeptOrderNumber {
        std::int64_t number;
        std::int64_t serverRevision;
        StoreResult (*write)(const OrderDiskManager& store, const StoreKey& key, const KeptOrderNumber& kept);
    };

    // The document, numbered, over its file, which stays the version it is; a number the disk
    // refuses is kept.
    template <class Document>
    StoreResult writeOrderNumber(const StoreKey& key, const Document& numbered, std::int64_t number, std::int64_t serverRevision) const
    {
        StoreResult written = replace(key, makeJSONEncoder().encode(numbered), serverRevision);
        if (!written && written.error != std::errc::no_such_file_or_directory)
            keepOrderNumber(key, KeptOrderNumber { number, serverRevision, &writeKeptOrderNumber<Document> });
        return written;
    }

    // A kept number into its file as it is now, unless the file took a number of its own since.
    template <class Document>
    static StoreResult writeKeptOrderNumber(const OrderDiskManager& store, const StoreKey& key, const KeptOrderNumber& kept)
    {
        std::optional<Document> current = decode<Document>(store.read(key));
        if (!current || (current->orderIdentifier && *current->orderIdentifier != kept.number)) {
            store.forgetUnrecordedOrderNumber(key);
            return {};
        }
        current->orderIdentifier = kept.number;
        return store.writeOrderNumber(key, *current, kept.number, kept.serverRevision);
    }

    std::filesystem::path kindDirectory(std::string_view kind, DirectoryName folder) const;
    bool fileExists(std::string_view kind, std::string_view name, DirectoryName folder) const;
    StoreResult saveNew(std::string_view kind, std::string_view name, const std::optional<std::string>& encoded, DirectoryName folder) const;
    // Replaces an existing file's content. Without `serverRevision`, a save: the file's next version,
    // still with what the server held; with it, a number going in: the same version, which the
    // server holds as `serverRevision`.
    StoreResult replace(const StoreKey& key, const std::optional<std::string>& encoded, std::optional<std::int64_t> serverRevision) const;
    NamedStoreResult saveNewUnderFreeName(std::string_view kind, std::string_view baseName, const std::optional<std::string>& encoded,
        DirectoryName folder) const;
    void keepOrderNumber(const StoreKey& key, KeptOrderNumber kept) const;
    std::optional<KeptOrderNumber> unrecordedOrderNumber(const StoreKey& key) const;
    void forgetUnrecordedOrderNumber(const StoreKey& key) const;
    std::optional<std::string> read(const StoreKey& key) const;
    std::optional<std::vector<StoredOrderFileInfo>> listFiles(std::string_view kind, DirectoryName folder) const;
    bool deleteStoredOrderFile(std::string_view kind, std::string_view fileName, DirectoryName folder) const;
    std::string freeOrderName(std::string_view kind, std::string_view baseName, DirectoryName folder) const;
    static FileRecord fileRecordIn(std::string_view contents);
    static OrderKey legacyOrderKey(const StoreKey& key, const FileIdentity& identity);

    // One lock for every write of the store and for the numbers it keeps: a write that reads the
    // file first (a number going in) is never split by another write, which it would undo.
    // Recursive, since such a write goes through the plain ones.
    mutable std::recursive_mutex mutex_;
    // Server numbers that the disk refused, by kind, folder and file name, until a write succeeds.
    mutable std::map<std::tuple<std::string, DirectoryName, std::string>, KeptOrderNumber> unrecordedOrderNumbers_;
};

using StoredOrderFileInfo = OrderDiskManager::StoredOrderFileInfo;

// A stored file's name without its extension, as the user reads it.
std::string storedOrderName(std::string_view fileName);

// A write the user asked for that failed, told with its cause: `message` + ": " + the cause + ".".
// A document that could not be built, a refused name (invalid_argument) or a file to replace that
// is gone (no_such_file_or_directory) adds no cause.
std::string notStoredMessage(std::string_view message, const StoreResult& why);

// What a send screen says once a save-and-sync reached the server, given how its number went into
// the stored file: synchronised; or, when the disk refused it, that the device could not record it.
std::string orderSavedMessage(const StoreResult& numberRecorded);
// How an order the server took is told when the disk refused its number, after "El pedido " or
// "Su pedido NAME ": what happened, why, and that the number goes in as soon as it can.
std::string numberNotRecordedText(const StoreResult& numberRecorded);
