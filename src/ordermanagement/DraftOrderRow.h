#pragma once
// One row of the all-orders screen's drafts table, and what is done with rows as values: loading
// them from the order files, pairing a stored draft with its counterpart kept in the server's
// cloud, the rule by which two rows stand for one pair, and their order (newest first).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "brochure/document/SaveBrochuresOrder.h"
#include "common/Enumerations.h"
#include "ordermanagement/HeapOptional.h"
#include "ordermanagement/OrderList.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderDiskManager.h"
#include "textile/document/SaveTextileOrder.h"

// A plain value: its documents are copies, and changing it changes neither a file nor the server.
// A row made from a file carries its stored document and its folder; a cloud row carries the
// server's record and no folder; a synchronised row carries both.
struct DraftOrderRow {
    HeapOptional<SaveBrochuresOrder> brochureOrder;
    HeapOptional<SaveTextileOrder> textileOrder;
    HeapOptional<OrderList::Order> brochureServerOrder;
    HeapOptional<OrderList::OrderTextile> textileServerOrder;
    // A stored file's name with its extension, as the folder listing gave it; a cloud draft's
    // "name_archive_tablet" (empty when the server gave none).
    std::string filename;
    // The folder of the row's own file; none for a row without a file on the device.
    std::optional<OrderDiskManager::DirectoryName> state;
    std::chrono::system_clock::time_point date;
    OrderSyncState syncState = OrderSyncState::savedLocally;
    SectionIdentifier sectionIdentifier = SectionIdentifier::Brochure{BrochureType::beer};
    // For a row made from a file: the device knows that the server holds the version saved in it.
    // Only a row that says so pairs (mayPairWithCloudDraft).
    bool serverHoldsStoredVersion = false;
    // For a row made from a file: its cloud draft went from elsewhere (replaced or deleted from
    // another device), and it is a draft of the device only; and the list holds a cloud draft of the
    // same kind under its name, which took its place.
    bool cloudDraftGone = false;
    bool replacedInCloud = false;
};

// The kind of draft the row is of; none for a row of a section no draft is of (never built).
std::optional<DraftKind> draftKindOf(const DraftOrderRow& row);

// The member of a row that holds its stored order of the document's kind.
template <class Document>
struct StoredOrderMember;
template <>
struct StoredOrderMember<SaveBrochuresOrder> {
    static constexpr HeapOptional<SaveBrochuresOrder> DraftOrderRow::*member = &DraftOrderRow::brochureOrder;
};
template <>
struct StoredOrderMember<SaveTextileOrder> {
    static constexpr HeapOptional<SaveTextileOrder> DraftOrderRow::*member = &DraftOrderRow::textileOrder;
};
template <class Document>
HeapOptional<Document>& storedOrderOf(DraftOrderRow& row)
{
    return row.*StoredOrderMember<Document>::member;
}
template <class Document>
const HeapOptional<Document>& storedOrderOf(const DraftOrderRow& row)
{
    return row.*StoredOrderMember<Document>::member;
}

// Whether the row's stored order may pair with a cloud draft: a draft of the drafts folder whose
// saved version the server holds. A draft saved since the server last took it pairs with none,
// whatever number it carries: the cloud draft holds another version, and shows as its own row. An
// outbox order is not a draft: it is a send waiting for the network, whatever number it carries.
// Nothing else pairs, so that a row built without saying pairs with nothing.
bool mayPairWithCloudDraft(const DraftOrderRow& row);

// The stored brochure and textile orders of both folders as rows, newest first: brochure drafts,
// brochure outbox, textile drafts, textile outbox, each in listing order where dates are equal. A
// row's date is the day its file was first written.
// A folder that cannot be listed, or a file that cannot be read as its kind, is left out and logged;
// the names of such files (without extension) go to `unreadable` when given.
std::vector<DraftOrderRow> loadStoredDraftRows(const DraftCloudLinks& links, std::vector<std::string>* unreadable = nullptr);

// Newest first; rows with equal dates keep their order.
void sortDraftRows(std::vector<DraftOrderRow>& rows);
// The rows at the places, moved out of `rows` newest first (equal dates in the places' order).
std::vector<DraftOrderRow> takeSortedDraftRows(std::vector<DraftOrderRow>& rows, std::vector<std::size_t> places);

// The rows as the order files gave them, out of rows that earlier merges completed: cloud rows
// go, and every stored row is again in its folder's state, without a server record nor what a list
// told of it.
std::vector<DraftOrderRow> storedDraftRows(std::vector<DraftOrderRow> rows);

// The lists one merge searches, built once before the first row is reconciled: the answer's cloud
// drafts of each kind, and the stored orders of the rows in `savedLocally` ("Guardado") whose
// version the server holds. Each is
// indexed by the number it is searched for; of several orders with one number the first in list
// order is found. It points into the answer and the rows, which must outlive it and stay in place.
class DraftLookupLists {
public:
    DraftLookupLists(const std::vector<OrderList::Order>& brochureOrders, const std::vector<OrderList::OrderTextile>& textileOrders,
        const std::vector<DraftOrderRow>& rows);

    const OrderList::Order* cloudBrochureOrder(std::int64_t id) const;
    const OrderList::OrderTextile* cloudTextileOrder(std::int64_t id) const;
    const SaveBrochuresOrder* storedBrochureOrder(std::int64_t orderIdentifier) const;
    const SaveTextileOrder* storedTextileOrder(std::int64_t orderIdentifier) const;

private:
    std::unordered_map<std::int64_t, const OrderList::Order*> cloudBrochureOrders_;
    std::unordered_map<std::int64_t, const OrderList::OrderTextile*> cloudTextileOrders_;
    std::unordered_map<std::int64_t, const SaveBrochuresOrder*> storedBrochureOrders_;
    std::unordered_map<std::int64_t, const SaveTextileOrder*> storedTextileOrders_;
};

// The row completed with its counterpart and marked `synced` when it pairs: a stored draft whose
// version the server holds with the cloud draft whose id is its `orderIdentifier`, a cloud row with
// the stored draft that carries its id. An order of the outbox never pairs. A row that does not
// pair only passes its state on to its order.
DraftOrderRow reconcileDraftRow(const DraftOrderRow& row, const DraftLookupLists& lists);
void reconcileDraftRowInPlace(DraftOrderRow& row, const DraftLookupLists& lists);

// Whether the candidate stands for the same stored and server pair as the kept row: both
// synchronised, of one section, with equal stored `orderIdentifier` and equal server id.
bool isSameDraftRow(const DraftOrderRow& candidate, const DraftOrderRow& kept);

// What isSameDraftRow compares, for a synchronised brochure or textile row; nothing otherwise.
struct DraftPairKey {
    int section = 0;        // 0 brochure, 1 textile
    int kind = 0;           // the brochure kind or the textile application type
    std::optional<std::int64_t> storedIdentifier;
    std::int64_t serverIdentifier = 0;

    friend auto operator<=>(const DraftPairKey&, const DraftPairKey&) = default;
};
std::optional<DraftPairKey> draftPairKey(const DraftOrderRow& row);
// The key a cloud row would have once reconciled, found without copying a stored order into it.
std::optional<DraftPairKey> pairedCloudRowKey(const DraftOrderRow& row, const DraftLookupLists& lists);
