/*
 * Builds both sides that the drafts list merges: stored documents wrapped into rows by
 * `storedRow`, and order records as the server lists them. Both take their dates from the same
 * small day numbers, so a row and a record given the same number tie on date and a higher number
 * is later. A document and a record can pair when the document's order identifier equals the
 * record's id.
 */
#pragma once
// Small documents and server records for the drafts rows' tests.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "ordermanagement/DraftOrderRow.h"

namespace rowstest {

using Folder = OrderDiskManager::DirectoryName;
using Clock = std::chrono::system_clock;

// Counts whole days from the clock's epoch: `day(3)` is 19003 days after it. With no fraction of a
// second, the value survives the trip through `json::Date` and can be compared exactly.
inline Clock::time_point day(int number)
{
    return Clock::time_point(std::chrono::hours(24 * (19000 + number)));
}

inline json::Date serverDay(int number)
{
    return json::Date::fromTimePoint(day(number));
}

inline SaveBrochuresOrder brochureDocument(const std::string& customer, std::optional<std::int64_t> orderIdentifier = std::nullopt,
    BrochureType kind = BrochureType::beer)
{
    SaveBrochuresOrder order;
    order.save = NetworkManager::OrderRequestType::saveCloud;
    order.menu.orderType = kind;
    order.menu.customer.name = customer;
    order.orderIdentifier = orderIdentifier;
    return order;
}

// Without a customer the document's `customer` stays unset, which differs from a customer with an
// empty name.
inline SaveTextileOrder textileDocument(std::optional<std::string> customer, std::optional<std::int64_t> orderIdentifier = std::nullopt,
    ApplicationType type = ApplicationType::textil)
{
    SaveTextileOrder order;
    order.orderInformation.applicationType = type;
    order.orderInformation.message = "Feria";
    if (customer) {
        order.customer.emplace();
        order.customer->name = customer;
    }
    order.orderIdentifier = orderIdentifier;
    return order;
}

// `filename` is unset by default, and the merged row then shows an empty name; pass one where a
// test has to tell rows apart.
inline OrderList::Order serverBrochure(std::int64_t id, OrderState state, int date = 1, BrochureType kind = BrochureType::beer,
    std::optional<std::string> filename = std::nullopt)
{
    OrderList::Order order;
    order.id = id;
    order.date = serverDay(date);
    order.type = "Carta de cervezas";
    order.typeId = kind;
    order.pdv = "Bar " + std::to_string(id);
    // Only the cloud state gets its own text: a sent or cancelled order also reads "Sin
    // confirmar", so tests should go by `stateId`.
    order.state = state == OrderState::cloud ? "Nube" : "Sin confirmar";
    order.stateId = state;
    order.filename = filename;
    order.token = "t" + std::to_string(id);
    return order;
}

inline OrderList::OrderTextile serverTextile(std::int64_t id, OrderState state, int date = 1, ApplicationType type = ApplicationType::textil)
{
    OrderList::OrderTextile order;
    order.id = id;
    order.applicationType = type;
    order.date = serverDay(date);
    order.token = "t" + std::to_string(id);
    order.state = state == OrderState::cloud ? "Nube" : "Enviado";
    order.stateId = state;
    // Unlike a brochure record, this one always carries a name made from its id, such as "Textil
    // 41".
    order.filename = "Textil " + std::to_string(id);
    order.typographyIdentifier = 641;
    return order;
}

// The row of a file of the folder, as the listing gives it, with the server holding its version.
// Said of an outbox order too, which pairs with nothing all the same.
template <class Document>
DraftOrderRow storedRow(Document order, const std::string& filename, Folder folder, int date = 1)
{
    DraftOrderRow row;
    row.serverHoldsStoredVersion = true;
    row.syncState = folder == Folder::outbox ? OrderSyncState::pendingToSend : OrderSyncState::savedLocally;
    // The document carries the same state as its row, and has to get it before being moved into
    // the row below.
    order.syncState = row.syncState;
    // Each branch names members that only its own document type has, so the choice must be made at
    // compile time. The section is read first, because the move that follows empties `order`.
    if constexpr (std::is_same_v<Document, SaveBrochuresOrder>) {
        row.sectionIdentifier = SectionIdentifier::Brochure{order.menu.orderType};
        row.brochureOrder = std::move(order);
    } else {
        row.sectionIdentifier = SectionIdentifier::Textile{order.orderInformation.applicationType};
        row.textileOrder = std::move(order);
    }
    row.filename = filename;
    row.state = folder;
    row.date = day(date);
    return row;
}

}
