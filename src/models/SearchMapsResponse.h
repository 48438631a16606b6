/*
 * Carries the found addresses as a list of plain values, each with a complete text and whatever
 * separate parts the server supplied. An empty list is a valid value.
 */
#pragma once
// The server's answer to the address search; decoded only.
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

struct SearchMapsResponse {
    struct Address {
        // Present in each decoded address, so it can be shown when the parts below are empty.
        std::string fullAddress;
        std::optional<std::string> number;
        std::optional<std::string> address;
        std::optional<std::string> city;
        std::optional<std::string> province;
        std::optional<std::string> region;
        std::optional<std::string> countryCode;
        std::optional<std::string> country;
        std::optional<std::string> zip;
        std::string latitude;    // held as the text received
        std::string longitude;
    };

    // Kept in a vector, which preserves the order of the entries.
    std::vector<Address> addresses;
};

template <> struct json::Codable<SearchMapsResponse::Address> { static void describe(json::Table<SearchMapsResponse::Address>& table); };
template <> struct json::Codable<SearchMapsResponse> { static void describe(json::Table<SearchMapsResponse>& table); };
