#pragma once
// The stored files that hold one copy of an order: an editor's order has at most one outbox file
// for each bar as written, however often it is kept without network, and once placed it leaves the
// outbox. A file kept for another bar as written stays, even one the questions take for the same
// bar (a bar typed by its name alone), and so does one of another kind of document (the same draft
// made into another kind of menu): what the user kept is never overwritten by another order.
#include <optional>
#include <string>
#include <vector>

#include "network/NetworkError.h"
#include "models/OrderKey.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"

// The files of the kind in `folder` that hold the same copy of the same order as `order`, of the
// same kind of document and for the same bar as written (see models/OrderKey.h), in listing order.
template <class Document>
std::vector<std::string> filesHoldingCopy(const OrderDiskManager& store, OrderDiskManager::DirectoryName folder, const Document& order)
{
    std::vector<std::string> found;
    for (const OrderDiskManager::StoredOrderFileInfo& file : store.listFiles<Document>(folder).value_or(std::vector<OrderDiskManager::StoredOrderFileInfo>{})) {
        const std::optional<Document> stored = store.load<Document>(file.fileName, folder);
        if (stored && isSameCopy(*stored, order) && writesSameBar(orderedBarOf(*stored), orderedBarOf(order)))
            found.push_back(file.fileName);
    }
    return found;
}

// Keeps an order that found no network in `folder`: over the file there that holds the same copy
// of it, else under the first free "Sin enviar" name. The result names where, or why it could not
// be written.
template <class Document>
OrderDiskManager::NamedStoreResult keepUnsentOrder(const OrderDiskManager& store, const std::optional<Document>& order,
    OrderDiskManager::DirectoryName folder)
{
    if (order) {
        const std::vector<std::string> kept = filesHoldingCopy(store, folder, *order);
        if (!kept.empty()) {
            const std::string& fileName = kept.front();
            if (StoreResult replaced = store.overwrite(*order, fileName, folder); replaced || replaced.error != std::errc::no_such_file_or_directory)
                return {storedOrderName(fileName), replaced};
        }
    }
    return store.saveNewUnsent(order, folder);
}

// A console line: an order kept without network whose record of sends could not settle it.
void logUnsettledUnsentOrder(const std::string& cause);

// Keeps a draft's send to print that found no network, as the order it would have been sent as: the
// record of sends settles the draft's order first, as it does before a send leaves (another kind of
// document is another order; a success the user saw ended the order, and a changed draft is a new
// one), without a question: the send of the file kept asks. `order` is the draft's document, which
// takes the identity settled. A record that cannot serve now leaves the draft the order it was: the
// file is kept all the same, and its send, which the record settles, asks or is refused.
template <class Document>
OrderDiskManager::NamedStoreResult keepUnsentDraft(const OrderDiskManager& store, OrderIdentity& identity, std::optional<Document> order,
    OrderDiskManager::DirectoryName folder)
{
    if (order) {
        if (const std::optional<OrderKind> kind = orderKindOf(*order))
            identity.setKind(*kind);
        const OrderSendStates::Reading settled
            = OrderSendStates::shared().settleOrder(identity, digestedOrderOf(*order));
        if (settled.problem)
            logUnsettledUnsentOrder(settled.problem->cause());
        setOrderIdentity(*order, identity);
    }
    return keepUnsentOrder(store, order, folder);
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

// The server has placed `order`: the outbox files of its copy have done their work and go, or they
// would wait to be sent again. Other copies of the order (another editor's, holding what the user
// typed there) stay, and ask before they go; the drafts the user kept stay too.
template <class Document>
void removeSentOrderFiles(const OrderDiskManager& store, const Document& order)
{
    for (const std::string& fileName : filesHoldingCopy(store, OrderDiskManager::DirectoryName::outbox, order)) {
        if (!store.deleteStoredOrderFile<Document>(fileName, OrderDiskManager::DirectoryName::outbox))
            logUnremovedSentOrder(fileName);
    }
}
