#pragma once
// The server's list of the user's orders: the brochure orders and the textile orders it holds,
// sent ones and drafts kept in its cloud (state `cloud`), with three counters. Decoded only, strictly:
// one broken order fails the whole list, so that no partial list ever reaches the screen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

struct OrderList {
    // The counters travel as texts and are shown as they come.
    struct Summary {
        std::optional<std::string> total;        // "total"
        std::optional<std::string> noConfirm;    // "sin_confirmar"
        std::optional<std::string> noComplete;   // "sin_completar"
    };

    // One brochure order.
    struct Order {
        std::int64_t id = 0;
        json::Date date;                          // "fecha"
        bool canDemandQr = false;                 // "can_demand_qr"
        std::optional<std::int64_t> brandQrId;    // "brand_qr_id"
        std::optional<std::int64_t> brandQrType;  // "brand_qr_type": 1 vinyls, anything else wooden pieces
        std::string type;                         // "tipo": the kind's name
        BrochureType typeId = BrochureType::beer; // "tipoId"
        std::optional<std::string> pdv;           // the establishment's name
        std::string state;                        // "estado"
        OrderState stateId = OrderState::withoutConfirm; // "estadoId"
        std::optional<std::string> note;          // "nota"
        std::optional<foundation::URL> url;       // the order's PDF
        std::optional<bool> pending;              // "pendiente"
        std::optional<std::string> filename;      // "name_archive_tablet"
        std::string token;
        std::optional<OrderSyncState> syncState;  // memory only
    };

    // One textile order.
    struct OrderTextile {
        std::int64_t id = 0;
        ApplicationType applicationType = ApplicationType::textil; // "application_type_id"
        json::Date date;                          // "fecha"
        std::string token;
        std::optional<std::int64_t> sourceIdentifier; // "order_copy_id"
        std::optional<std::string> pdv;
        std::optional<std::string> pold;
        std::string state;                        // "estado"
        OrderState stateId = OrderState::withoutConfirm; // "estadoId"
        std::optional<std::string> note;          // "nota"
        std::optional<foundation::URL> url;
        std::optional<bool> pending;              // "pendiente"
        std::optional<std::string> filename;      // "name_archive_tablet"
        std::int64_t typographyIdentifier = 0;    // "typography_id"
        std::optional<OrderSyncState> syncState;  // memory only
    };

    Summary summary;                                   // "resumen"
    std::optional<std::vector<Order>> orders;          // "pedidos"
    std::optional<std::vector<OrderTextile>> textileOrders; // "pedidos_textil"
};

template <> struct json::Codable<OrderList> { static void describe(json::Table<OrderList>& table); };
template <> struct json::Codable<OrderList::Summary> { static void describe(json::Table<OrderList::Summary>& table); };
template <> struct json::Codable<OrderList::Order> { static void describe(json::Table<OrderList::Order>& table); };
template <> struct json::Codable<OrderList::OrderTextile> { static void describe(json::Table<OrderList::OrderTextile>& table); };
