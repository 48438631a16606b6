#include "orders/store/OrderCopies.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

template <class Document>
void addStoredCopies(const OrderDiskManager& store, Folder folder, const OrderKey& key, std::vector<OrderDigest>& copies)
{
    for (const OrderDiskManager::StoredOrderFileInfo& file : store.listFiles<Document>(folder).value_or(std::vector<OrderDiskManager::StoredOrderFileInfo>{})) {
        if (const std::optional<Document> stored = store.load<Document>(file.fileName, folder))
            addStoredCopy(*stored, key, copies);
    }
}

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
    std::vector<OrderDigest> copies;
    for (const Folder folder : {Folder::draft, Folder::outbox}) {
        addStoredCopies<SaveBrochuresOrder>(store, folder, key, copies);
        addStoredCopies<SaveTextileOrder>(store, folder, key, copies);
    }
    return copies;
}
