#pragma once
// The server's price guidance for one format at one place: recommended prices by row and column,
// each table row ending with the number shown in the brochure-number column. Decoded only.
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

struct PriceRecommendationResponse {
    std::vector<std::vector<std::optional<std::string>>> table;   // a cell may be null
    std::vector<std::string> columns;
    std::vector<std::string> files;   // the row titles
    std::optional<std::string> brandName;
    std::optional<std::string> productName;
};

template <> struct json::Codable<PriceRecommendationResponse> {
    static void describe(json::Table<PriceRecommendationResponse>& table);
};
