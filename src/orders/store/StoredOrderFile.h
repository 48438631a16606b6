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
    // from it. The draft may have changed since, and another bar's order is another order: the
    // file stands for the draft only while it holds the same bar's order.
    bool keptUnsent = false;

    // The name without its extension, as the user reads it.
    std::string name() const
    {
        const std::string extension = "." + std::string(OrderDiskManager::fileExtension);
        return fileName.ends_with(extension) ? fileName.substr(0, fileName.size() - extension.size()) : fileName;
    }

    friend bool operator==(const StoredOrderFile&, const StoredOrderFile&) = default;
};

// The bar an order is for: its Norvato code and its establishment name.
struct OrderedBar {
    std::optional<std::string> pold;
    std::string name;
};
// One bar: the same code when both have one, else the same name (white space around aside).
bool isSameBar(const OrderedBar& a, const OrderedBar& b);

// A console line: the order was sent, but its outbox file stays.
void logUnremovedSentOrder(const StoredOrderFile& file);

// Whether `source` still holds the order the draft now makes (`order`): a file the order was opened
// from always does; one the draft kept itself without network does while the draft is still that
// bar's order (a newer version of it). A file that is gone holds nothing. Every stored kind gives
// its bar through `orderedBar`.
template <class Document>
bool holdsDraftOrder(const OrderDiskManager& store, const StoredOrderFile& source, const Document& order)
{
    if (!source.keptUnsent)
        return true;
    const std::optional<Document> kept = store.load<Document>(source.fileName, source.folder);
    return kept && isSameBar(orderedBar(*kept), orderedBar(order));
}

// Keeps an order that found no network in `folder`, over the file the draft stands for when that
// file lies there and still holds this order, else under the first free "Sin enviar" name, which
// the draft then remembers as `source`; the result names where, or why it could not be written.
template <class Document>
OrderDiskManager::NamedStoreResult keepUnsentOrder(const OrderDiskManager& store, const std::optional<Document>& order,
    OrderDiskManager::DirectoryName folder, std::optional<StoredOrderFile>& source)
{
    if (order && source && source->folder == folder && holdsDraftOrder(store, *source, *order))
        if (StoreResult replaced = store.overwrite(*order, source->fileName, folder))
            return {source->name(), replaced};
    OrderDiskManager::NamedStoreResult stored = store.saveNewUnsent(order, folder);
    if (stored.result)
        source = StoredOrderFile{folder, stored.name + "." + std::string(OrderDiskManager::fileExtension), true};
    return stored;
}

// The server has taken `sent`: an outbox file that holds it has done its work and goes, or the
// order would wait to be sent again. A file kept for another bar's order stays, and so does a file
// the user kept among the drafts.
template <class Document>
void removeSentOrderFile(const OrderDiskManager& store, std::optional<StoredOrderFile>& source, const Document& sent)
{
    if (!source || source->folder != OrderDiskManager::DirectoryName::outbox)
        return;
    if (holdsDraftOrder(store, *source, sent) && !store.deleteStoredOrderFile<Document>(source->fileName, source->folder))
        logUnremovedSentOrder(*source);
    source.reset();
}
