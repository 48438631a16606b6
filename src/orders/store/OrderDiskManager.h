#pragma once
// The order files on the device: Documents/"orders"/<folder>/<document type name>/<name>.vdo, one
// whole JSON document per file, written with the shared encoder through the atomic write and read
// back with the shared decoder. The store knows nothing of a document's content.
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/JSONCoders.h"

// The folder of a document kind is its plain type name. Every stored document type specialises
// this with `static constexpr std::string_view typeName`, next to its own declaration or here.
template <class Document>
struct StoredOrderKind;

struct SaveBrochuresOrder;
template <>
struct StoredOrderKind<SaveBrochuresOrder> {
    static constexpr std::string_view typeName = "SaveBrochuresOrder";
};

struct SaveTextileOrder;
template <>
struct StoredOrderKind<SaveTextileOrder> {
    static constexpr std::string_view typeName = "SaveTextileOrder";
};

class OrderDiskManager {
public:
    enum class DirectoryName { draft, outbox };
    static constexpr std::array<DirectoryName, 2> allDirectoryNames { DirectoryName::draft, DirectoryName::outbox };
    // "draft_orders", "outbox_orders".
    static std::string_view rawValue(DirectoryName folder);
    static std::optional<DirectoryName> directoryNameFromRawValue(std::string_view raw);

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

    // Writes <name>.vdo only when nothing exists at its path. A name that is empty, ".", "..",
    // holds a separator or a control character, or makes a file name above 255 bytes is refused.
    template <class Document>
    bool saveNew(std::string_view name, const Document& document, DirectoryName folder) const
    {
        return saveNew(StoredOrderKind<Document>::typeName, name, makeJSONEncoder().encode(document), folder);
    }

    // `fileName` with its extension: replaces that file only when it already exists.
    template <class Document>
    bool overwrite(const Document& document, std::string_view fileName, DirectoryName folder) const
    {
        return overwrite(StoredOrderKind<Document>::typeName, fileName, makeJSONEncoder().encode(document), folder);
    }

    // Nothing when the file is missing, unreadable or is not a document of the kind. Only a regular
    // file is read, never through a symbolic link.
    template <class Document>
    std::optional<Document> load(std::string_view fileName, DirectoryName folder) const
    {
        std::optional<std::string> contents = read(StoredOrderKind<Document>::typeName, fileName, folder);
        if (!contents)
            return std::nullopt;
        json::Result<Document> decoded = makeJSONDecoder().decode<Document>(*contents);
        if (!decoded)
            return std::nullopt;
        return std::move(decoded.value());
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
    std::filesystem::path kindDirectory(std::string_view kind, DirectoryName folder) const;
    bool fileExists(std::string_view kind, std::string_view name, DirectoryName folder) const;
    bool saveNew(std::string_view kind, std::string_view name, const std::optional<std::string>& encoded, DirectoryName folder) const;
    bool overwrite(std::string_view kind, std::string_view fileName, const std::optional<std::string>& encoded,
        DirectoryName folder) const;
    std::optional<std::string> read(std::string_view kind, std::string_view fileName, DirectoryName folder) const;
    std::optional<std::vector<StoredOrderFileInfo>> listFiles(std::string_view kind, DirectoryName folder) const;
    bool deleteStoredOrderFile(std::string_view kind, std::string_view fileName, DirectoryName folder) const;
    std::string freeOrderName(std::string_view kind, std::string_view baseName, DirectoryName folder) const;
};

using StoredOrderFileInfo = OrderDiskManager::StoredOrderFileInfo;
