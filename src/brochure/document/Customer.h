#pragma once
// The point of sale a drink menu is made for: the customer of every brochure order, of the draft,
// of a downloaded order and of each match of the customer lookup by code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

struct Customer {
    std::optional<std::int64_t> id;
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> telephone;
    std::optional<std::string> contact;
    std::optional<std::string> localPhone;
    std::optional<std::string> url;
    std::optional<std::string> facebook;
    std::optional<std::string> twitter;
    std::optional<std::string> instagram;
    std::optional<std::string> freeText1;
    std::optional<std::string> freeText2;
    std::optional<std::string> freeText3;
    std::optional<std::string> pold;
    std::optional<std::string> placePostalCode;
    std::optional<std::string> placeLocality;
    std::optional<std::int64_t> placeLocalityId;
    std::optional<std::int64_t> placeProvinceId;
    std::optional<std::string> placeProvinceName;
    // "data:image/png;base64," followed by the PNG's Base64 text, when the customer form picked one.
    std::optional<std::string> imageLogo;
    std::optional<std::string> commentImageLogo;
    std::optional<std::vector<std::int64_t>> priorityBrandIdentifiers;
};

template <> struct json::Codable<Customer> { static void describe(json::Table<Customer>& table); };
