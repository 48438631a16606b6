#pragma once
// Which stored files hold a document of which order, so that the copies of an order are found
// without reading every stored file (OrderDiskManager::filesOfOrder).
//
// The index holds, for each file of a folder, its order key and what the file system said of the
// file when it was read (inode, size, modification and change times). It is kept in memory for the
// store's folder tree and follows every change the system tells of the folders (FolderWatch): the
// store's own writes and deletes, and any other writer's; each file changed is read again at the
// next use. At its first use in a process, and whenever changes may have gone untold, every file is
// checked against what the index says of it, and read again when it differs or when it changed too
// close to the moment it was read for its times to tell a later change (FolderWatch unavailable,
// each use checks every file so). The index is kept in "Documents/orders/storedOrderKeys",
// owner-only and written whole, once a check found it wrong or enough files were read again; a
// missing, unreadable or earlier form of that file is rebuilt from the files. A file that could not
// be read is read again at the next use, never indexed as holding no order.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/OrderKey.h"

namespace order_key_index {

// What reading one file for its key gave: `read` false when it could not be read (to try again);
// else its key, none for a file that holds no document of its kind.
struct KeyRead {
    bool read = false;
    std::optional<OrderKey> key;
};
using ReadKey = std::function<KeyRead(const std::string& fileName)>;

// One folder of the store: its place in the tree ("draft_orders/SaveBrochuresOrder"), and how a
// file of it is read for its key.
struct Folder {
    std::string place;
    ReadKey readKey;
};

// The files of the folders (of the tree under `ordersDirectory`) whose key is `key`: each by its
// folder's place in `folders` and its name, in the order of the names. A folder that cannot be
// read gives none.
struct FoundFile {
    std::size_t folder;
    std::string fileName;

    friend bool operator==(const FoundFile&, const FoundFile&) = default;
};
std::vector<FoundFile> filesOf(const std::filesystem::path& ordersDirectory, std::span<const Folder> folders, const OrderKey& key);

// Brings the index of the folders up to date with their files, as each use does; how many files it
// read.
std::size_t refresh(const std::filesystem::path& ordersDirectory, std::span<const Folder> folders);

// The index's file in the tree.
std::filesystem::path indexFile(const std::filesystem::path& ordersDirectory);

// Tests: the index as the next process finds it, from its file; and how close to its reading a
// file's change makes its times unable to tell a later change (2 s, above the resolution of any
// file system's times), which returns the margin it replaces.
void forgetForTesting();
std::chrono::nanoseconds setRecentChangeMarginForTesting(std::chrono::nanoseconds margin);

}
