#pragma once
// The server's answer to the profile request; decoded only, never stored or sent.
#include <optional>
#include <string>

#include "platform/json/Json.h"

struct UserProfile {
    struct Customer {
        std::optional<std::string> name;
        std::optional<std::string> delegation;
        std::optional<std::string> profile;
        std::optional<std::string> type;
        std::optional<std::string> zone;
        std::optional<std::string> email;
        std::optional<std::string> phoneNumber;
        std::optional<std::string> firstDirection;
        std::optional<std::string> secondDirection;
        std::optional<std::string> postalCode;
        std::optional<std::string> municipality;
        std::optional<std::string> province;
        // Budgets and counts come formatted by the server and are shown as received.
        std::string brochuresInitialBudget;
        std::string brochuresAvailableBudget;
        std::string brochureOrdersDone;
        std::string textileInitialBudget;
        std::string textileAvailableBudget;
        std::string textileOrdersDone;
        std::optional<std::string> editUrl;
    };

    Customer user;
};

template <> struct json::Codable<UserProfile::Customer> { static void describe(json::Table<UserProfile::Customer>& table); };
template <> struct json::Codable<UserProfile> { static void describe(json::Table<UserProfile>& table); };
