#pragma once
// The stored files that hold one order, found by the order's key: an editor's order has at most one
// outbox file, however often it is kept without network, and a placed order leaves the outbox.
#include <optional>
#include <string>
#include <vector>

#include "network/NetworkError.h"
#include "models/OrderKey.h"
#include "orders/store/OrderDiskManager.h"

// The files of the kind in `folder` that hold the order `key`, in listing order.
template <class Document>
std::vector<std::string> filesHoldingOrder(const OrderDiskManager& store, OrderDiskManager::DirectoryName folder, const OrderKey& key)
{
    std::vector<std::string> found;
    for (const OrderDiskManager::StoredOrderFileInfo& file : store.listFiles<Document>(folder).value_or(std::vector<OrderDiskManager::StoredOrderFileInfo>{})) {
        const std::optional<Document> stored = store.load<Document>(file.fileName, folder);
        if (stored && orderKeyOf(*stored) == key)
            found.push_back(file.fileName);
    }
    return found;
}

// Keeps an order that found no network in `folder`: over the file there that holds the same order,
// else under the first free "Sin enviar" name. The result names where, or why it could not be
// written.
template <class Document>
OrderDiskManager::NamedStoreResult keepUnsentOrder(const OrderDiskManager& store, const std::optional<Document>& order,
    OrderDiskManager::DirectoryName folder)
{
    if (const std::optional<OrderKey> key = order ? orderKeyOf(*order) : std::nullopt) {
        const std::vector<std::string> kept = filesHoldingOrder<Document>(store, folder, *key);
        if (!kept.empty()) {
            const std::string& fileName = kept.front();
            if (StoreResult replaced = store.overwrite(*order, fileName, folder); replaced || replaced.error != std::errc::no_such_file_or_directory)
                return {storedOrderName(fileName), replaced};
        }
    }
    return store.saveNewUnsent(order, folder);
}

// A send to print whose request found no way to the server waits in the outbox, as one made
// without network does: where it was kept, or nothing for any other failure.
template <class Document>
std::optional<OrderDiskManager::NamedStoreResult> keepWhenNoWayToTheServer(const OrderDiskManager& store,
    const NetworkError& error, const Document& order)
{
    if (!foundNoWayToTheServer(error))
        return std::nullopt;
    return keepUnsentOrder(store, std::optional(order), OrderDiskManager::DirectoryName::outbox);
}

// A console line: the order was placed, but one of its outbox files stays.
void logUnremovedSentOrder(const std::string& fileName);

// The server has placed the order `key`: its outbox files have done their work and go, or it would
// wait to be sent again. The drafts the user kept stay.
template <class Document>
void removeSentOrderFiles(const OrderDiskManager& store, const OrderKey& key)
{
    for (const std::string& fileName : filesHoldingOrder<Document>(store, OrderDiskManager::DirectoryName::outbox, key)) {
        if (!store.deleteStoredOrderFile<Document>(fileName, OrderDiskManager::DirectoryName::outbox))
            logUnremovedSentOrder(fileName);
    }
}
