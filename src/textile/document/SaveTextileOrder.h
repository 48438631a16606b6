#pragma once
// The one document form of a staff-textile order: the body posted to the server and the order file
// of the drafts and outbox folders. Reading is strict, except that "save" may also be a Boolean
// (true: print, false: preview). Absent optional fields are left out when writing; `syncState`
// lives only in memory: it is never written, and a read document has none.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "network/NetworkManager.h"
#include "models/OrderContent.h"
#include "models/OrderKey.h"
#include "platform/json/Json.h"

struct SaveTextileOrder {
    struct Order {
        struct OrderLine {
            std::int64_t textileId = 0;   // "textil_id": one catalogue article in one size
            std::uint64_t quantity = 0;

            friend bool operator==(const OrderLine&, const OrderLine&) = default;
        };

        std::string message;   // the text printed on the garments
        ApplicationType applicationType = ApplicationType::textil;
        std::optional<std::int64_t> typographyId;
        std::optional<std::string> orderComment;
        std::vector<OrderLine> orderLines;   // "lines"

        friend bool operator==(const Order&, const Order&) = default;
    };

    // The bar the textiles are for; every field optional.
    struct Customer {
        std::optional<std::int64_t> id;
        std::optional<std::string> name;          // the establishment
        std::optional<std::string> contactName;   // "contact"
        std::optional<std::string> email;
        std::optional<std::string> telephone;
        std::optional<std::string> pold;          // the Norvato code
        std::optional<std::string> placePostalCode;
        std::optional<std::string> placeLocality;
        std::optional<std::int64_t> placeLocalityId;
        std::optional<std::int64_t> placeProvinceId;
        std::optional<std::string> placeProvinceName;

        friend bool operator==(const Customer&, const Customer&) = default;
    };

    NetworkManager::OrderRequestType save = NetworkManager::OrderRequestType::sendToPrint;
    Order orderInformation;                     // "order"
    std::optional<Customer> customer;
    std::optional<std::string> filename;        // "name_archive_tablet": the order file's name without extension
    std::optional<std::int64_t> orderIdentifier; // "id": the server's number once it gave one
    std::optional<OrderDeviceRecord> deviceOnly; // "device": on the device only, never sent
    std::optional<OrderSyncState> syncState;     // memory only

    friend bool operator==(const SaveTextileOrder&, const SaveTextileOrder&) = default;
};

// The bar an order is for, as its customer names it.
OrderedBar orderedBarOf(const SaveTextileOrder::Customer& customer);
OrderedBar orderedBarOf(const SaveTextileOrder& order);
// The textile orders of each section are a kind of order of their own.
std::optional<OrderKind> orderKindOf(const SaveTextileOrder& order);

// What a textile order holds (models/OrderContent.h); its table is beside the definition. Read the
// same since digests first named their form.
template <> struct OrderContent<SaveTextileOrder> {
    static constexpr OrderDigestForm digestForm{.current = 4, .sameSince = 2};
    static SaveTextileOrder canonical(SaveTextileOrder order);
};

template <> struct json::Codable<SaveTextileOrder> { static void describe(json::Table<SaveTextileOrder>& table); };
template <> struct json::Codable<SaveTextileOrder::Order> { static void describe(json::Table<SaveTextileOrder::Order>& table); };
template <> struct json::Codable<SaveTextileOrder::Order::OrderLine> { static void describe(json::Table<SaveTextileOrder::Order::OrderLine>& table); };
template <> struct json::Codable<SaveTextileOrder::Customer> { static void describe(json::Table<SaveTextileOrder::Customer>& table); };
