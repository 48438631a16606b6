#include "ordermanagement/OrderListMerge.h"

#include <algorithm>
#include <set>

#include "ordermanagement/OrdersPresentation.h"

namespace {

template <class Record>
const std::vector<Record>& listOrEmpty(const std::optional<std::vector<Record>>& list)
{
    static const std::vector<Record> empty;
    return list ? *list : empty;
}

// The sent records, highest number first, and a row for each cloud draft, in the answer's order.
template <class Record>
std::vector<Record> splitSent(const std::vector<Record>& records, std::vector<DraftOrderRow>& rows)
{
    std::vector<Record> sent;
    for (const Record& record : records) {
        if (record.stateId == OrderState::cloud)
            rows.push_back(cloudDraftRow(record));
        else
            sent.push_back(record);
    }
    std::stable_sort(sent.begin(), sent.end(), [](const Record& a, const Record& b) { return a.id > b.id; });
    return sent;
}

template <class Record>
DraftOrderRow cloudRow(const Record& record, HeapOptional<Record> DraftOrderRow::*member, SectionIdentifier section)
{
    DraftOrderRow row;
    row.*member = record;
    (row.*member)->syncState = OrderSyncState::cloud;
    row.filename = record.filename.value_or("");
    row.date = orderTime(record.date);
    row.syncState = OrderSyncState::cloud;
    row.sectionIdentifier = section;
    return row;
}

}

DraftOrderRow cloudDraftRow(const OrderList::Order& order)
{
    return cloudRow(order, &DraftOrderRow::brochureServerOrder, SectionIdentifier::Brochure{order.typeId});
}

DraftOrderRow cloudDraftRow(const OrderList::OrderTextile& order)
{
    return cloudRow(order, &DraftOrderRow::textileServerOrder, SectionIdentifier::Textile{order.applicationType});
}

MergedOrderList mergeOrderList(std::vector<DraftOrderRow> rows, const OrderList& answer)
{
    const auto& brochureOrders = listOrEmpty(answer.orders);
    const auto& textileOrders = listOrEmpty(answer.textileOrders);
    MergedOrderList merged;
    // Appending must not move the rows already there.
    rows.reserve(rows.size() + brochureOrders.size() + textileOrders.size());
    // The brochure cloud rows come before the textile ones.
    const std::size_t storedRows = rows.size();
    merged.sentBrochureOrders = splitSent(brochureOrders, rows);
    merged.sentTextileOrders = splitSent(textileOrders, rows);
    // A draft of the device whose cloud draft went from elsewhere says so when the list holds the one
    // that took its place: a cloud draft of its kind under its name.
    for (std::size_t stored = 0; stored < storedRows; ++stored) {
        DraftOrderRow& row = rows[stored];
        if (!row.cloudDraftGone || !row.state)
            continue;
        const std::string name = storedOrderName(row.filename);
        row.replacedInCloud = std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(storedRows), rows.end(), [&](const DraftOrderRow& cloud) {
            return cloud.sectionIdentifier == row.sectionIdentifier && cloud.filename == name;
        });
    }

    // The rows stay in place while the lists point into them; only the kept ones move out after.
    const DraftLookupLists lists(brochureOrders, textileOrders, rows);
    // Only synchronised rows can repeat one another; the first of a pair stays. A cloud row that
    // would repeat a kept pair is left out before its stored order is copied into it.
    std::set<DraftPairKey> kept;
    std::vector<std::size_t> places;
    places.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        DraftOrderRow& row = rows[index];
        if (const std::optional<DraftPairKey> key = pairedCloudRowKey(row, lists); key && kept.count(*key))
            continue;
        reconcileDraftRowInPlace(row, lists);
        if (const std::optional<DraftPairKey> key = draftPairKey(row); key && !kept.insert(*key).second)
            continue;
        places.push_back(index);
    }
    merged.draftsOrderList = takeSortedDraftRows(rows, std::move(places));
    return merged;
}
