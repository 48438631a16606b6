#pragma once
// The stored file an order was opened from, or that its draft wrote when a send found no network.
// An editor keeps it with its draft so that the order stays one file and reaches the server once:
// kept again without network, an opened order goes over that file; sent, it leaves the outbox.
#include <optional>
#include <string>
#include <string_view>

#include "orders/store/OrderDiskManager.h"

struct StoredOrderFile {
    OrderDiskManager::DirectoryName folder = OrderDiskManager::DirectoryName::draft;
    std::string fileName;   // with its extension
    // The draft wrote this file itself when its send found no network, rather than being opened
    // from it. The draft may have changed since (another bar is another order), so the file
    // stands for the draft's order only while it holds exactly that order.
    bool keptUnsent = false;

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

// Keeps an order that found no network in `folder`, over the file it was opened from when that
// file lies there, else under the first free "Sin enviar" name, which the draft then remembers as
// `source`; the result names where, or why it could not be written.
template <class Document>
OrderDiskManager::NamedStoreResult keepUnsentOrder(const OrderDiskManager& store, const std::optional<Document>& order,
    OrderDiskManager::DirectoryName folder, std::optional<StoredOrderFile>& source)
{
    if (order && source && !source->keptUnsent && source->folder == folder)
        if (StoreResult replaced = store.overwrite(*order, source->fileName, folder))
            return {source->name(), replaced};
    OrderDiskManager::NamedStoreResult stored = store.saveNewUnsent(order, folder);
    if (stored.result)
        source = StoredOrderFile{folder, stored.name + "." + std::string(OrderDiskManager::fileExtension), true};
    return stored;
}

// The server has taken `sent`: an outbox file the draft stands for has done its work and goes, or
// the order would wait to be sent again. A file the draft kept itself goes only while it holds
// `sent`; one that holds an earlier, other order stays. A file the user kept among the drafts stays.
template <class Document>
void removeSentOrderFile(const OrderDiskManager& store, std::optional<StoredOrderFile>& source, const Document& sent)
{
    if (!source || source->folder != OrderDiskManager::DirectoryName::outbox)
        return;
    const bool sameOrder = !source->keptUnsent || store.load<Document>(source->fileName, source->folder) == sent;
    if (sameOrder && !store.deleteStoredOrderFile<Document>(source->fileName, source->folder))
        logUnremovedSentOrder(*source);
    source.reset();
}
