#pragma once
// One poster order as the server takes it: the poster, its formats in one language, the values of
// its attributes, the bar, the display period and days, who gets the result by e-mail, the bar's
// logo and a comment. Only ever encoded; an absent optional is left out, never written as null.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/OrderContent.h"
#include "network/GenericOrder.h"
#include "platform/json/Json.h"

struct PromotionOrder : GenericOrder {
    struct Email {
        std::string email;
    };
    struct Support {
        std::int64_t id = 0;          // the format's support type
        std::int64_t languageId = 0;
    };
    struct Attribute {
        std::int64_t id = 0;
        std::string value;
    };
    struct Customer {
        std::optional<std::int64_t> id;
        std::optional<std::string> codPold;
        std::optional<std::string> name;
    };

    bool save = false;                      // true: print it; false: a preview
    std::int64_t promotionId = 0;
    std::optional<std::string> imageLogo;   // "data:image/png;base64,..." or ""
    std::vector<Email> emails;
    std::vector<Support> supports;
    std::vector<Attribute> attributes;
    Customer customer;
    std::optional<std::string> dateFrom;    // "yyyy-MM-dd", "" or the text as typed
    std::optional<std::string> dateTo;
    bool showMenu = false;
    bool showPromotionDay1 = false;
    bool showPromotionDay2 = false;
    bool showPromotionDay3 = false;
    bool showPromotionDay4 = false;
    bool showPromotionDay5 = false;
    bool showPromotionDay6 = false;
    bool showPromotionDay7 = false;
    std::optional<std::string> comment;
};

template <> struct json::Codable<PromotionOrder::Email> { static void describe(json::Table<PromotionOrder::Email>& table); };
template <> struct json::Codable<PromotionOrder::Support> { static void describe(json::Table<PromotionOrder::Support>& table); };
template <> struct json::Codable<PromotionOrder::Attribute> { static void describe(json::Table<PromotionOrder::Attribute>& table); };
template <> struct json::Codable<PromotionOrder::Customer> { static void describe(json::Table<PromotionOrder::Customer>& table); };
template <> struct json::Codable<PromotionOrder> { static void describe(json::Table<PromotionOrder>& table); };

// What a poster order holds (models/OrderContent.h); its table is beside the definition. Form 3:
// an e-mail address's domain read without case.
template <> struct OrderContent<PromotionOrder> {
    static constexpr OrderDigestForm digestForm{.current = 4, .sameSince = 3};
    static PromotionOrder canonical(PromotionOrder order);
};
