#pragma once
// The catalogue: one document that says what the user may order and how each order form behaves.
// Downloaded whole, kept in memory and stored whole on the device.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/ActivationsInformation.h"
#include "models/Brochures.h"
#include "models/HashedResource.h"
#include "models/Posters.h"
#include "models/Product.h"
#include "models/SellingSheet.h"
#include "models/Textile.h"
#include "models/Validations.h"
#include "platform/json/Json.h"

struct ApplicationInformation {
    struct AttributeType {
        std::int64_t id = 0;
        std::string name;
        std::optional<std::string> description;
        std::optional<std::string> regex;
        std::optional<std::string> format;
    };

    Validations validations;
    std::vector<Pairing> pairings;
    std::vector<Product> products;
    std::optional<Brochures> brochures;
    std::vector<AttributeType> attributesTypes;
    std::optional<Posters> promotion;
    std::optional<SellingSheet> sellingSheet;
    std::optional<ActivationsInformation> activations;
    std::optional<Textile> textile;
    std::vector<HashedResource> images;
};

template <> struct json::Codable<ApplicationInformation::AttributeType> { static void describe(json::Table<ApplicationInformation::AttributeType>& table); };
template <> struct json::Codable<ApplicationInformation> { static void describe(json::Table<ApplicationInformation>& table); };
