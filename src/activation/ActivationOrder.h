#pragma once
// The request for one staffed brand activation: the bar with its contact and the event with its
// date, times, texts, chosen elements and filled attributes. The request form builds it, keeps it
// while the user edits and sends it; it is only ever encoded, never stored. Each request is an
// order of its own (`orderIdentity`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/OrderContent.h"
#include "models/OrderKey.h"
#include "platform/json/Json.h"

struct ActivationOrder {
    struct CustomerActivation {
        std::string name;
        std::optional<std::int64_t> norvatoCode;
        std::optional<std::string> email;
        std::optional<std::string> telephone;
        std::optional<std::string> contact;
        std::string fullAddress;
        std::optional<std::string> postalCode;
        std::optional<std::string> city;

        friend bool operator==(const CustomerActivation&, const CustomerActivation&) = default;
    };

    struct ActivationInfo {
        struct Item {
            std::int64_t id = 0;
            friend bool operator==(const Item&, const Item&) = default;
        };

        struct Attributes {
            std::int64_t id = 0;
            std::string value;
            friend bool operator==(const Attributes&, const Attributes&) = default;
        };

        std::int64_t activationId = 0;
        std::string dateEvent;  // "dd-MM-yyyy"
        std::string hourFrom;   // "HH:mm"
        std::string hourTo;     // "HH:mm"
        std::optional<std::string> comment;
        std::optional<std::string> favoriteSteward;
        std::optional<std::string> localInformation;
        // The order number of the request this one is related to.
        std::optional<std::int64_t> otherActivationRelationIdentifier;
        std::optional<std::vector<Item>> itemList;
        std::optional<std::vector<Attributes>> attributesList;

        friend bool operator==(const ActivationInfo&, const ActivationInfo&) = default;
    };

    CustomerActivation customer;
    ActivationInfo activationInfo;
    // The request's identity on the device, never sent: the form keeps it as the request goes back
    // and forth between the screens, with the keys it had for the other bars it was for.
    OrderIdentity orderIdentity;

    friend bool operator==(const ActivationOrder&, const ActivationOrder&) = default;
};

template <> struct json::Codable<ActivationOrder::CustomerActivation> { static void describe(json::Table<ActivationOrder::CustomerActivation>& table); };
template <> struct json::Codable<ActivationOrder::ActivationInfo::Item> { static void describe(json::Table<ActivationOrder::ActivationInfo::Item>& table); };
template <> struct json::Codable<ActivationOrder::ActivationInfo::Attributes> { static void describe(json::Table<ActivationOrder::ActivationInfo::Attributes>& table); };
template <> struct json::Codable<ActivationOrder::ActivationInfo> { static void describe(json::Table<ActivationOrder::ActivationInfo>& table); };
template <> struct json::Codable<ActivationOrder> { static void describe(json::Table<ActivationOrder>& table); };

// What an activation request holds (models/OrderContent.h); its table is beside the definition.
// Read the same since digests first named their form.
template <> struct OrderContent<ActivationOrder> {
    static constexpr OrderDigestForm digestForm{.current = 4, .sameSince = 2};
    static ActivationOrder canonical(ActivationOrder order);
};
