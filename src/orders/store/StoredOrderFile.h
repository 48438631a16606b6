#pragma once
// The stored file an order was opened from. An editor keeps it with its draft so that the order
// stays one file and reaches the server once: kept again without network, it goes over that file;
// sent, it leaves the outbox.
#include <optional>
#include <string>
#include <string_view>

#include "orders/store/OrderDiskManager.h"

struct StoredOrderFile {
    OrderDiskManager::DirectoryName folder = OrderDiskManager::DirectoryName::draft;
    std::string fileName;   // with its extension

    // The name without its extension, as the user reads it.
    std::string name() const
    {
        const std::string extension = "." + std::string(OrderDiskManager::fileExtension);
        return fileName.ends_with(extension) ? fileName.substr(0, fileName.size() - extension.size()) : fileName;
    }

    friend bool operator==(const StoredOrderFile&, const StoredOrderFile&) = default;
};

// A console line: the order was sent, but its outbox file stays.
void logUnremovedSentOrder(const StoredOrderFile& file);

// Keeps an order that found no network in `folder` and gives the name it is kept under: over the
// file it was opened from when that file lies there, else under the first free "Sin enviar" name.
// Nothing when it could not be written.
template <class Document>
std::optional<std::string> keepUnsentOrder(const OrderDiskManager& store, const Document& order, OrderDiskManager::DirectoryName folder,
    const std::optional<StoredOrderFile>& source)
{
    if (source && source->folder == folder && store.overwrite(order, source->fileName, folder))
        return source->name();
    std::string name = store.freeUnsentOrderName<Document>(folder);
    if (!store.saveNew(name, order, folder))
        return std::nullopt;
    return name;
}

// The server has taken the order: an outbox file it was opened from has done its work and goes,
// or the order would wait to be sent again. A file the user kept among the drafts stays.
template <class Document>
void removeSentOrderFile(const OrderDiskManager& store, std::optional<StoredOrderFile>& source)
{
    if (!source || source->folder != OrderDiskManager::DirectoryName::outbox)
        return;
    if (!store.deleteStoredOrderFile<Document>(source->fileName, source->folder))
        logUnremovedSentOrder(*source);
    source.reset();
}
