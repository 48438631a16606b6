/*
 * Holds the poster catalogue as plain values and declares how it is coded as JSON. The catalogue
 * owns its three lists, and each promotion owns its languages, supports and attributes, so copying
 * one copies the whole tree with no shared state.
 */
#pragma once
// The poster catalogue: support kinds, classifications and the orderable poster promotions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/Attribute.h"
#include "models/HashedResource.h"
#include "platform/json/Json.h"

struct Posters {
    struct SupportType {
        std::int64_t id = 0;
        std::int64_t position = 0;
        std::string name;
        std::string description;
        HashedResource icon;
    };

    struct Classification {
        std::int64_t identifier = 0;
        std::int64_t position = 0;
        std::string name;
    };

    struct Promotion {
        struct Language {
            std::int64_t id = 0;
            std::string name;
            // Nothing in the struct keeps this flag unique: a list may hold no default language,
            // or several.
            bool isDefault = false;
            HashedResource image;
        };
        struct Support {
            std::int64_t id = 0;
            std::int64_t typeId = 0;
            std::string typeName;
            std::int64_t position = 0;
        };

        std::int64_t id = 0;
        std::int64_t brandId = 0;
        std::string brandName;
        std::int64_t typeId = 0;
        std::string typeName;
        // Empty means that no classification was given, which stays distinct from an id of 0.
        std::optional<std::int64_t> classificationIdentifier;
        std::string title;
        std::string description;
        std::int64_t position = 0;
        bool showMenuOnline = false;
        std::vector<Language> languages;
        std::vector<Support> supports;
        std::vector<Attribute> attributes;
    };

    std::vector<SupportType> supportTypes;
    std::vector<Classification> classifications;
    std::vector<Promotion> promotions;
};

// Declares the specialization that the source file defines. It must be visible before code uses
// Codable for the type, and a new struct needs both a line here and a describe body there.
#define MODELS_CODABLE(T) \
    template <> struct json::Codable<T> { static void describe(json::Table<T>& table); };
MODELS_CODABLE(Posters::SupportType)
MODELS_CODABLE(Posters::Classification)
MODELS_CODABLE(Posters::Promotion::Language)
MODELS_CODABLE(Posters::Promotion::Support)
MODELS_CODABLE(Posters::Promotion)
MODELS_CODABLE(Posters)
#undef MODELS_CODABLE
