#pragma once
// An editable attribute of a drink-menu style or a poster promotion, with its choice values.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/Json.h"

struct Attribute {
    struct SortableElement {
        std::int64_t identifier = 0;
        std::string value;
        std::int64_t position = 0;
    };

    std::int64_t id = 0;
    std::string name;
    std::int64_t maxLength = 0;
    std::int64_t typeId = 0;
    std::vector<SortableElement> values;

    // The choice values by ascending position; equal positions keep their catalogue order.
    std::vector<SortableElement> sortedValues() const;
};

template <> struct json::Codable<Attribute::SortableElement> { static void describe(json::Table<Attribute::SortableElement>& table); };
template <> struct json::Codable<Attribute> { static void describe(json::Table<Attribute>& table); };
