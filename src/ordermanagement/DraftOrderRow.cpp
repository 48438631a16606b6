/*
 * Turns stored order files into rows and matches them with cloud drafts by order number.
 * loadStoredDraftRows gives the first rows, and storedDraftRows takes rows that were already
 * merged back to that form. DraftLookupLists then indexes those rows and the server's answer, and
 * reconcileDraftRowInPlace uses it to copy the counterpart into a row. The pair keys tell when a
 * stored row and a cloud row ended up as one pair. The order matters: the index takes only rows
 * still in `savedLocally` and keeps pointers into them, so rows are reset before it is built and
 * must not move while it is in use.
 */
#include "ordermanagement/DraftOrderRow.h"

#include <algorithm>
#include <iostream>
#include <numeric>
#include <utility>

namespace {

using Folder = OrderDiskManager::DirectoryName;

OrderSyncState folderState(Folder folder)
{
    return folder == Folder::outbox ? OrderSyncState::pendingToSend : OrderSyncState::savedLocally;
}

// Appends without clearing, so one vector can collect several folders and kinds. A file that fails
// costs only its own row, and the loop goes on.
template <class Document>
void appendStoredRows(const DraftCloudLinks& links, Folder folder, std::vector<DraftOrderRow>& rows, std::vector<std::string>* unreadable)
{
    const OrderDiskManager& store = links.store();
    const auto files = store.listFiles<Document>(folder);
    // A failed listing adds nothing to `unreadable`, which names single files only; the log line
    // is its one trace.
    if (!files) {
        std::clog << "The folder " << OrderDiskManager::rawValue(folder) << "/" << StoredOrderKind<Document>::typeName
                  << " could not be listed" << std::endl;
        return;
    }
    for (const StoredOrderFileInfo& file : *files) {
        // A draft as the device knows it, with a number the disk refused; an outbox order without
        // the number of a cloud draft another order's send may have used up.
        std::optional<OrderDiskManager::StoredDocument<Document>> stored;
        // Only the drafts branch replaces this value. An outbox row keeps `pending`, so its
        // `cloudDraftGone` stays false.
        DraftSyncState held = DraftSyncState::pending;
        switch (folder) {
        case Folder::draft:
            if (auto linked = links.load<Document>(file.fileName)) {
                stored = std::move(linked->stored);
                held = linked->state;
            }
            break;
        case Folder::outbox:
            stored = links.loadOutboxOrder<Document>(file.fileName);
            break;
        }
        if (!stored) {
            std::clog << "The order file " << file.fileName << " could not be read" << std::endl;
            if (unreadable)
                unreadable->push_back(storedOrderName(file.fileName));
            continue;
        }
        // Only the document is moved out; `created` is still read from `stored` below.
        std::optional<Document> document = std::move(stored->document);
        DraftOrderRow row;
        row.filename = file.fileName;
        row.state = folder;
        // A cloud draft holds a stored draft's version only once a reply said so.
        row.serverHoldsStoredVersion = serverHoldsSavedVersion(held);
        row.cloudDraftGone = held == DraftSyncState::localOnly;
        // The day the draft was made: every write replaces the file, and with it the file's own date.
        row.date = stored->created.value_or(file.creationDate);
        row.syncState = folderState(folder);
        document->syncState = row.syncState;
        // The section is read from the document, so this has to come before the document moves
        // into the row.
        row.sectionIdentifier = cloudSectionOf(*document);
        storedOrderOf<Document>(row) = std::move(*document);
        rows.push_back(std::move(row));
    }
}

// Index by number, the first element with a number winning.
template <class Element, class Number>
void indexFirst(std::unordered_map<std::int64_t, const Element*>& map, const Element& element, Number number)
{
    // `emplace` leaves an existing entry alone: with two orders numbered 7, the map keeps pointing
    // at the first. An order without a number is not indexed.
    if (number)
        map.emplace(*number, &element);
}

}

std::optional<DraftKind> draftKindOf(const DraftOrderRow& row)
{
    return draftKindOf(row.sectionIdentifier);
}

bool mayPairWithCloudDraft(const DraftOrderRow& row)
{
    return row.state == Folder::draft && row.serverHoldsStoredVersion;
}

std::vector<DraftOrderRow> loadStoredDraftRows(const DraftCloudLinks& links, std::vector<std::string>* unreadable)
{
    std::vector<DraftOrderRow> rows;
    // The sort below is stable, so the sequence of these four calls decides which of two rows with
    // equal dates comes first.
    appendStoredRows<SaveBrochuresOrder>(links, Folder::draft, rows, unreadable);
    appendStoredRows<SaveBrochuresOrder>(links, Folder::outbox, rows, unreadable);
    appendStoredRows<SaveTextileOrder>(links, Folder::draft, rows, unreadable);
    appendStoredRows<SaveTextileOrder>(links, Folder::outbox, rows, unreadable);
    sortDraftRows(rows);
    return rows;
}

void sortDraftRows(std::vector<DraftOrderRow>& rows)
{
    std::vector<std::size_t> places(rows.size());
    std::iota(places.begin(), places.end(), std::size_t {0});
    rows = takeSortedDraftRows(rows, std::move(places));
}

// Each place must be a valid index and appear once, since a repeated one would take a row that has
// already been moved from. Rows not named in `places` stay in `rows`. With dates 3, 9, 9 at places
// 0, 1, 2 the result is places 1, 2, 0.
std::vector<DraftOrderRow> takeSortedDraftRows(std::vector<DraftOrderRow>& rows, std::vector<std::size_t> places)
{
    // Rows are large: their places are sorted, and each row then moves once.
    std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) { return rows[a].date > rows[b].date; });
    std::vector<DraftOrderRow> sorted;
    sorted.reserve(places.size());
    for (const std::size_t place : places)
        sorted.push_back(std::move(rows[place]));
    return sorted;
}

std::vector<DraftOrderRow> storedDraftRows(std::vector<DraftOrderRow> rows)
{
    // The folder is tested as well as the orders because a paired cloud row holds a copied stored
    // order but still has no folder. Without that test it would pass for a row made from a file.
    std::erase_if(rows, [](const DraftOrderRow& row) { return !row.state || (!row.brochureOrder && !row.textileOrder); });
    for (DraftOrderRow& row : rows) {
        row.syncState = folderState(*row.state);
        // Reconciling does not clear a server record when it finds no counterpart, so one left
        // from an earlier merge would stay in the row.
        row.brochureServerOrder.reset();
        row.textileServerOrder.reset();
        // Only a list says a cloud draft took its place.
        row.replacedInCloud = false;
        if (row.brochureOrder)
            row.brochureOrder->syncState = row.syncState;
        if (row.textileOrder)
            row.textileOrder->syncState = row.syncState;
    }
    return rows;
}

DraftLookupLists::DraftLookupLists(const std::vector<OrderList::Order>& brochureOrders,
    const std::vector<OrderList::OrderTextile>& textileOrders, const std::vector<DraftOrderRow>& rows)
{
    for (const OrderList::Order& order : brochureOrders) {
        // The state is tested before indexing, so an order in another state cannot take the number
        // from a cloud draft later in the list.
        if (order.stateId == OrderState::cloud)
            indexFirst(cloudBrochureOrders_, order, std::optional(order.id));
    }
    for (const OrderList::OrderTextile& order : textileOrders) {
        if (order.stateId == OrderState::cloud)
            indexFirst(cloudTextileOrders_, order, std::optional(order.id));
    }
    for (const DraftOrderRow& row : rows) {
        // A row already marked `synced` is skipped too, so rows from an earlier merge have to go
        // through storedDraftRows first to be found here.
        if (row.syncState != OrderSyncState::savedLocally || !mayPairWithCloudDraft(row))
            continue;
        if (row.brochureOrder)
            indexFirst(storedBrochureOrders_, *row.brochureOrder, row.brochureOrder->orderIdentifier);
        if (row.textileOrder)
            indexFirst(storedTextileOrders_, *row.textileOrder, row.textileOrder->orderIdentifier);
    }
}

namespace {

template <class Element>
const Element* find(const std::unordered_map<std::int64_t, const Element*>& map, std::int64_t number)
{
    const auto found = map.find(number);
    return found == map.end() ? nullptr : found->second;
}

// A stored order looks for its cloud draft; `found` is null when there is none.
template <class Stored, class Server>
void pairStored(DraftOrderRow& row, Stored& stored, HeapOptional<Server>& server, const Server* found)
{
    // Without a counterpart the row keeps its state and whatever server record it had; only the
    // stored order's state is brought in line.
    if (!found) {
        stored.syncState = row.syncState;
        return;
    }
    // The row gets its own copy, so the state set next does not touch the list's order.
    server = *found;
    server->syncState = OrderSyncState::synced;
    stored.syncState = OrderSyncState::synced;
    row.syncState = OrderSyncState::synced;
}

// A cloud row looks for its stored order.
template <class Server, class Stored>
void pairCloud(DraftOrderRow& row, Server& server, HeapOptional<Stored>& stored, const Stored* found)
{
    if (!found) {
        server.syncState = row.syncState;
        return;
    }
    // The row's folder stays empty: the copied order does not make it a row with a file of its
    // own.
    stored = *found;
    stored->syncState = OrderSyncState::synced;
    server.syncState = OrderSyncState::synced;
    row.syncState = OrderSyncState::synced;
}

}

const OrderList::Order* DraftLookupLists::cloudBrochureOrder(std::int64_t id) const
{
    return find(cloudBrochureOrders_, id);
}

const OrderList::OrderTextile* DraftLookupLists::cloudTextileOrder(std::int64_t id) const
{
    return find(cloudTextileOrders_, id);
}

const SaveBrochuresOrder* DraftLookupLists::storedBrochureOrder(std::int64_t orderIdentifier) const
{
    return find(storedBrochureOrders_, orderIdentifier);
}

const SaveTextileOrder* DraftLookupLists::storedTextileOrder(std::int64_t orderIdentifier) const
{
    return find(storedTextileOrders_, orderIdentifier);
}

// A stored order is looked at before a server record, so a row holding both is matched from its
// stored side. A failed lookup does not undo an earlier pairing: a row that comes in `synced`
// stays so.
void reconcileDraftRowInPlace(DraftOrderRow& row, const DraftLookupLists& lists)
{
    const bool mayPair = mayPairWithCloudDraft(row);
    if (row.brochureOrder) {
        const auto& number = row.brochureOrder->orderIdentifier;
        // The number is tested here because the lookup below dereferences it. A held draft with
        // `orderIdentifier` 42 looks for cloud draft 42; the same number on an outbox order looks
        // for nothing.
        const bool pairs = number && mayPair;
        pairStored(row, *row.brochureOrder, row.brochureServerOrder, pairs ? lists.cloudBrochureOrder(*number) : nullptr);
    } else if (row.textileOrder) {
        const auto& number = row.textileOrder->orderIdentifier;
        const bool pairs = number && mayPair;
        pairStored(row, *row.textileOrder, row.textileServerOrder, pairs ? lists.cloudTextileOrder(*number) : nullptr);
    } else if (row.brochureServerOrder) {
        pairCloud(row, *row.brochureServerOrder, row.brochureOrder, lists.storedBrochureOrder(row.brochureServerOrder->id));
    } else if (row.textileServerOrder) {
        pairCloud(row, *row.textileServerOrder, row.textileOrder, lists.storedTextileOrder(row.textileServerOrder->id));
    }
    // A row without any order is never built; it stays as it is.
}

// Copies the whole row with its documents; the in-place form avoids that.
DraftOrderRow reconcileDraftRow(const DraftOrderRow& row, const DraftLookupLists& lists)
{
    DraftOrderRow result = row;
    reconcileDraftRowInPlace(result, lists);
    return result;
}

namespace {

// The leading 0 or 1 keeps the two kinds apart, as a brochure type and a textile type may share a
// raw value.
std::optional<DraftPairKey> pairKey(const SectionIdentifier& section, std::optional<std::int64_t> storedIdentifier, std::int64_t serverIdentifier)
{
    if (const auto* brochure = section.as<SectionIdentifier::Brochure>())
        return DraftPairKey{0, rawValue(brochure->type), storedIdentifier, serverIdentifier};
    if (const auto* textile = section.as<SectionIdentifier::Textile>())
        return DraftPairKey{1, rawValue(textile->type), storedIdentifier, serverIdentifier};
    return std::nullopt;
}

}

std::optional<DraftPairKey> draftPairKey(const DraftOrderRow& row)
{
    // The state alone is not enough for a key: both orders of one kind must be present as well,
    // and the section must be of that kind.
    if (row.syncState != OrderSyncState::synced)
        return std::nullopt;
    if (row.brochureOrder && row.brochureServerOrder && row.sectionIdentifier.is<SectionIdentifier::Brochure>())
        return pairKey(row.sectionIdentifier, row.brochureOrder->orderIdentifier, row.brochureServerOrder->id);
    if (row.textileOrder && row.textileServerOrder && row.sectionIdentifier.is<SectionIdentifier::Textile>())
        return pairKey(row.sectionIdentifier, row.textileOrder->orderIdentifier, row.textileServerOrder->id);
    return std::nullopt;
}

// Repeats the lookup and section test that reconciling followed by draftPairKey would make, so a
// change to the pairing rule has to be made here too. A row that already holds a stored order
// gives no key, even if it is a paired cloud row.
std::optional<DraftPairKey> pairedCloudRowKey(const DraftOrderRow& row, const DraftLookupLists& lists)
{
    if (row.brochureOrder || row.textileOrder)
        return std::nullopt;
    if (row.brochureServerOrder) {
        const SaveBrochuresOrder* stored = lists.storedBrochureOrder(row.brochureServerOrder->id);
        if (stored && row.sectionIdentifier.is<SectionIdentifier::Brochure>())
            return pairKey(row.sectionIdentifier, stored->orderIdentifier, row.brochureServerOrder->id);
    } else if (row.textileServerOrder) {
        const SaveTextileOrder* stored = lists.storedTextileOrder(row.textileServerOrder->id);
        if (stored && row.sectionIdentifier.is<SectionIdentifier::Textile>())
            return pairKey(row.sectionIdentifier, stored->orderIdentifier, row.textileServerOrder->id);
    }
    return std::nullopt;
}

bool isSameDraftRow(const DraftOrderRow& candidate, const DraftOrderRow& kept)
{
    const std::optional<DraftPairKey> keptKey = draftPairKey(kept);
    // Two empty optionals compare equal, so without the first test any two unpaired rows would
    // count as the same pair.
    return keptKey && keptKey == draftPairKey(candidate);
}
