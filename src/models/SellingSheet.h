/*
 * Groups the limits, held once for the whole catalogue, with the styles, held as a list of values.
 */
#pragma once
// The selling-sheet catalogue: text limits and visual styles.
#include <cstdint>
#include <string>
#include <vector>

#include "models/HashedResource.h"
#include "platform/json/Json.h"

struct SellingSheet {
    struct Validation {
        std::int64_t titleLength = 0;
        std::int64_t subtitleLenth = 0;
        std::int64_t freeTextLength = 0;
    };

    struct Style {
        std::int64_t id = 0;
        std::string name;
        std::int64_t position = 0;
        HashedResource image;
    };

    Validation validations;
    std::vector<Style> styles;
};

// Writes the same specialisation for each type named below; it is undefined afterwards so that the
// name stays free for other headers.
#define MODELS_CODABLE(T) \
    template <> struct json::Codable<T> { static void describe(json::Table<T>& table); };
MODELS_CODABLE(SellingSheet::Validation)
MODELS_CODABLE(SellingSheet::Style)
MODELS_CODABLE(SellingSheet)
#undef MODELS_CODABLE
