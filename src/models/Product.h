/*
 * Models a product as plain values that own their data, so copying a Product copies its category
 * and formats too. Numbers, flags and the enumeration carry initialisers, which gives a
 * default-constructed object defined contents before the JSON tables fill it. Optional members
 * record whether a value was given at all.
 */
#pragma once
// The catalogue's beer brands with their classification and the formats in which they are sold.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "models/HashedResource.h"
#include "platform/json/Json.h"

struct Product {
    struct Category {
        std::optional<std::string> categoryLabelAll;
        std::optional<std::string> categoryLabel;
        std::int64_t propertyId = 0;
        std::optional<std::int64_t> segmentId;
        std::optional<std::int64_t> typologyId;
        std::optional<std::int64_t> subTypologyId;
        std::optional<std::int64_t> tasteId;
        std::optional<std::int64_t> ageId;
    };

    struct ProductFormat {
        std::int64_t id = 0;
        std::int64_t typeId = 0;
        double factorCorrection = 0;
        std::string icon;
        std::optional<HashedResource> image;
        std::optional<HashedResource> imageThumb;
        std::int64_t position = 0;
        bool showOnSellingSheet = false;
        bool showOnBrochures = false;
        bool isBottle = false;
        bool isHighlightable = false;
        std::int64_t positionHighlightable = 0;
        // Empty when no bottles_box was given, which differs from a given 0.
        std::optional<std::int64_t> bottlesPerBox;
        std::optional<HashedResource> bottleBoxImage;
        double minimalPrice = 0;
        bool isVolumeEditable = false;
        // The bounds are independent: either, both or neither may be present, so test each one
        // before comparing a quantity with it.
        std::optional<std::int64_t> minimumVolume;
        std::optional<std::int64_t> maximumVolume;
        std::optional<double> price;
    };

    std::int64_t id = 0;
    // Starting value only; application_father_id is a required key and replaces it on decoding.
    ApplicationFather applicationFather = ApplicationFather::orderBeer;
    std::string name;
    std::string nameSanitice;
    std::optional<std::string> description;   // local only: never read from or written to JSON
    std::int64_t position = 0;
    bool withLogo = false;
    std::optional<HashedResource> image;
    std::optional<std::int64_t> bitterness;
    // Two levels of emptiness: no value means the key was absent, an empty vector means a list
    // without entries.
    std::optional<std::vector<std::int64_t>> pairings;
    std::optional<std::string> pairingsLabel;
    bool isMain = false;
    bool isSecondary = false;
    std::optional<Category> category;
    std::vector<ProductFormat> productList;
};

// These specialisations have to be declared before anything uses Codable for the types, since C++
// requires an explicit specialisation to precede the use that would instantiate the template.
template <> struct json::Codable<Product::Category> { static void describe(json::Table<Product::Category>& table); };
template <> struct json::Codable<Product::ProductFormat> { static void describe(json::Table<Product::ProductFormat>& table); };
template <> struct json::Codable<Product> { static void describe(json::Table<Product>& table); };
