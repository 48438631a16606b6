#pragma once
// The server's answer to a selling-sheet or poster order upload. One that carries "errors" is a
// refusal, which NetworkManager reads and hands to the failure completion.
#include <cstdint>
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

struct GenericOrderResponse {
    std::optional<foundation::URL> PDFURL;
    std::optional<std::int64_t> orderIdentifier;
};

template <> struct json::Codable<GenericOrderResponse> { static void describe(json::Table<GenericOrderResponse>& table); };
