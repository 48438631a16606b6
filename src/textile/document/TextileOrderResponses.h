#pragma once
// The server's answers about textile orders (decoded only): the answer to an upload, and one
// stored order as the server returns it on request.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"
#include "textile/document/SaveTextileOrder.h"

// An address that is present but not a valid absolute address fails the decoding.
struct SaveTextileOrderResponse {
    std::optional<foundation::URL> urlPDF;   // "url_pdf": the preview
    std::optional<foundation::URL> urlOrder; // "url_order": where the placed order can be viewed
    std::optional<std::int64_t> orderId;
};

struct RetrieveTextileOrderResponse {
    struct Order {
        std::int64_t id = 0;
        ApplicationType applicationType = ApplicationType::textil;
        std::string token;
        std::optional<std::int64_t> sourceIdentifier; // "order_copy_id"
        json::Date date;                              // "fecha"
        std::optional<std::string> pdv;
        std::int64_t stateIdentifier = 0;             // "estadoId"
        std::string state;                            // "estado"
        std::optional<std::string> orderComment;      // "nota"
        std::optional<std::string> url;
        bool pending = false;                         // "pendiente"
        std::optional<std::string> filename;          // "name_archive_tablet"
        std::optional<std::int64_t> typographyId;
        std::optional<std::string> message;
        std::vector<SaveTextileOrder::Order::OrderLine> orderLineList; // "lines"
    };

    std::int64_t code = 0;
    std::string errorMessage; // "msg"
    std::optional<SaveTextileOrder::Customer> customerInformation;
    Order orderInformation;

    // The stored-order form of this order, to be edited: printing requested, the server's number
    // as `orderIdentifier`, and the order's own application type (not the module opened last).
    SaveTextileOrder makeSaveTextileOrder() const;
};

template <> struct json::Codable<SaveTextileOrderResponse> { static void describe(json::Table<SaveTextileOrderResponse>& table); };
template <> struct json::Codable<RetrieveTextileOrderResponse> { static void describe(json::Table<RetrieveTextileOrderResponse>& table); };
template <> struct json::Codable<RetrieveTextileOrderResponse::Order> { static void describe(json::Table<RetrieveTextileOrderResponse::Order>& table); };
