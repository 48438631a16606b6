#pragma once
// The server's answer to a selling-sheet or poster order upload. Field messages under "errors"
// still arrive as a success: the screen decides what to make of them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

struct GenericOrderResponse {
    std::optional<std::map<std::string, std::vector<std::string>>> errors;
    std::optional<foundation::URL> PDFURL;
    std::optional<std::int64_t> orderIdentifier;
};

template <> struct json::Codable<GenericOrderResponse> { static void describe(json::Table<GenericOrderResponse>& table); };
