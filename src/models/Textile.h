/*
 * Stores the catalogue as parallel lists tied together by identifiers. An article names its
 * garment type, model, colour and size by number, and the matching entry of each list supplies the
 * texts. Nothing in these structs enforces that a match exists, so a lookup has to allow for none.
 */
#pragma once
// The textile catalogue: order limits, garment types, models, colours, sizes, typefaces and articles.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "models/HashedResource.h"
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

struct Textile {
    struct Validations {
        std::int64_t minimumOrderAmount = 0;
        std::int64_t maximumNumberOfCharactersForMessage = 0;
    };

    struct Type {
        std::int64_t identifier = 0;
        // A separate number from the identifier: articles refer to entries by identifier, so
        // position must not be used as the key.
        std::int64_t position = 0;
        std::string name;
        // Limits for this garment type alone, beside the catalogue-wide minimum in Validations.
        std::int64_t minimumAmount = 0;
        std::int64_t maximumAmount = 0;
    };

    struct Gender {
        std::int64_t identifier = 0;
        std::int64_t position = 0;
        std::string name;
    };

    struct Color {
        std::int64_t identifier = 0;
        std::int64_t position = 0;
        std::string name;
        std::string colorString;   // "#RRGGBB"
    };

    struct Size {
        std::int64_t identifier = 0;
        std::int64_t position = 0;
        std::string name;
        std::string code;
    };

    struct Typography {
        std::int64_t identifier = 0;
        std::int64_t position = 0;
        std::string postScriptName;
        std::string filename;
        // Holds a placeholder until decoding replaces it, so a default-constructed Typography does
        // not yet point at a real font.
        foundation::URL fontURL = json::placeholderURL();
        std::string mimetype;
    };

    // One orderable article: one size of one colour of one model of one garment type of one brand.
    struct Item {
        std::int64_t identifier = 0;
        ApplicationFather applicationFather = ApplicationFather::orderBeer;
        ApplicationType applicationType = ApplicationType::orderBeer;
        std::int64_t position = 0;
        std::int64_t brandIdentifier = 0;
        std::int64_t typeIdentifier = 0;
        std::int64_t genderIdentifier = 0;
        // Matched by value: an article with 3 here takes the Color whose identifier is 3, wherever
        // that entry stands in the list.
        std::int64_t colorIdentifier = 0;
        std::int64_t sizeIdentifier = 0;
        bool isDefault = false;
        HashedResource image;
    };

    Validations validations;
    std::vector<Type> types;
    std::vector<Gender> genders;
    std::vector<Color> colors;
    std::vector<Size> sizes;
    std::vector<Typography> typographies;
    std::vector<Item> items;
};

// Declares the coding specialisation of each listed type; the nested types and Textile itself all
// need one, because Textile's table reaches every one of them.
#define MODELS_CODABLE(T) \
    template <> struct json::Codable<T> { static void describe(json::Table<T>& table); };
MODELS_CODABLE(Textile::Validations)
MODELS_CODABLE(Textile::Type)
MODELS_CODABLE(Textile::Gender)
MODELS_CODABLE(Textile::Color)
MODELS_CODABLE(Textile::Size)
MODELS_CODABLE(Textile::Typography)
MODELS_CODABLE(Textile::Item)
MODELS_CODABLE(Textile)
#undef MODELS_CODABLE
