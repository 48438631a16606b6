#include "orders/store/OrderCopies.h"

#include <array>

namespace {

using Folder = OrderDiskManager::DirectoryName;

// Adds what a send to print of the stored file would hold when it is a copy of the order. The file
// is read as it is now: one changed since it was indexed is a copy only if it still is one.
using AddCopy = void (*)(const OrderDiskManager& store, const std::string& fileName, Folder folder, const OrderKey& key,
    std::vector<OrderDigest>& copies);

template <class Document>
void addCopy(const OrderDiskManager& store, const std::string& fileName, Folder folder, const OrderKey& key, std::vector<OrderDigest>& copies)
{
    if (const std::optional<Document> stored = store.load<Document>(fileName, folder))
        addStoredCopy(*stored, key, copies);
}

// The folders whose files may be copies of an order: drink menus and textile orders, drafts and
// outbox alike, each as the index reads it and as a copy is read from it.
struct CopyFolders {
    static constexpr std::size_t count = 4;
    std::array<order_key_index::Folder, count> indexed;
    std::array<Folder, count> folder;
    std::array<AddCopy, count> add;

    explicit CopyFolders(const OrderDiskManager& store)
        : indexed { store.indexedFolder<SaveBrochuresOrder>(Folder::draft), store.indexedFolder<SaveBrochuresOrder>(Folder::outbox),
            store.indexedFolder<SaveTextileOrder>(Folder::draft), store.indexedFolder<SaveTextileOrder>(Folder::outbox) }
        , folder { Folder::draft, Folder::outbox, Folder::draft, Folder::outbox }
        , add { addCopy<SaveBrochuresOrder>, addCopy<SaveBrochuresOrder>, addCopy<SaveTextileOrder>, addCopy<SaveTextileOrder> }
    {
    }
};

}

SaveBrochuresOrder documentToPrint(SaveBrochuresOrder stored)
{
    stored.save = NetworkManager::OrderRequestType::sendToPrint;
    if (!stored.menu.otherDrinks)
        return stored;
    const auto clear = [](std::optional<std::int64_t>& id) {
        if (id && *id < 0)
            id.reset();
    };
    for (auto& category : *stored.menu.otherDrinks) {
        clear(category.id);
        for (auto& drink : category.elements)
            clear(drink.id);
    }
    return stored;
}

SaveTextileOrder documentToPrint(SaveTextileOrder stored)
{
    stored.save = NetworkManager::OrderRequestType::sendToPrint;
    return stored;
}

std::vector<OrderDigest> storedCopiesOf(const OrderDiskManager& store, const OrderKey& key)
{
    const CopyFolders folders(store);
    std::vector<OrderDigest> copies;
    for (const order_key_index::FoundFile& file : order_key_index::filesOf(store.ordersDirectoryURL(), folders.indexed, key))
        folders.add[file.folder](store, file.fileName, folders.folder[file.folder], key, copies);
    return copies;
}

std::size_t indexStoredCopies(const OrderDiskManager& store)
{
    return order_key_index::refresh(store.ordersDirectoryURL(), CopyFolders(store).indexed);
}
