/*
 * Loads the stored drafts of each document kind, brochures before textiles, and collects the
 * server number and key of those that have both.
 */
#include "orders/store/StoredDraftNumbers.h"

#include "brochure/document/SaveBrochuresOrder.h"
#include "textile/document/SaveTextileOrder.h"

namespace {

template <class Document>
void addNumbersOf(const OrderDiskManager& store, std::vector<OrderSendStates::StoredDraftNumber>& found)
{
    using Folder = OrderDiskManager::DirectoryName;
    // A listing without a value counts as an empty folder, so the caller cannot tell it from
    // having no drafts.
    for (const auto& file : store.listFiles<Document>(Folder::draft).value_or(std::vector<OrderDiskManager::StoredOrderFileInfo>{})) {
        const std::optional<Document> document = store.load<Document>(file.fileName, Folder::draft);
        const std::optional<OrderKey> key = document ? orderKeyOf(*document) : std::nullopt;
        // A draft that did not load has no key, so testing key first also guards the dereference
        // of document.
        if (key && document->orderIdentifier)
            found.push_back({StoredOrderKind<Document>::serverKind, *document->orderIdentifier, *key});
    }
}

}

std::vector<OrderSendStates::StoredDraftNumber> storedDraftNumbers(const OrderDiskManager& store)
{
    std::vector<OrderSendStates::StoredDraftNumber> found;
    addNumbersOf<SaveBrochuresOrder>(store, found);
    addNumbersOf<SaveTextileOrder>(store, found);
    return found;
}
