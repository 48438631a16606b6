#pragma once
// The server's answers to a posted brochure order and to an activation request (decoded only).
// An address the server sends empty or malformed reads as no address: the order was accepted, and
// the answer must not turn into a failure because of it.
#include <cstdint>
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

struct SaveBrochuresOrderResponse {
    std::optional<foundation::URL> urlPDF;   // "url_pdf": the preview
    std::optional<foundation::URL> urlOrder; // "url_order": where the placed order can be viewed
    std::optional<std::int64_t> orderId;
    std::optional<std::int64_t> customerId;
};

struct SaveBrochuresOrderActivationResponse {
    std::optional<foundation::URL> urlOrder; // "url"
    std::optional<std::int64_t> orderId;
    std::optional<std::int64_t> quota;
    std::optional<std::int64_t> numberMade;
};

namespace json {
class Value;
template <class U> struct Coder;
}

template <> struct json::Coder<SaveBrochuresOrderResponse> {
    static bool decode(const json::Value& value, SaveBrochuresOrderResponse& out, json::Error& error);
};
template <> struct json::Coder<SaveBrochuresOrderActivationResponse> {
    static bool decode(const json::Value& value, SaveBrochuresOrderActivationResponse& out, json::Error& error);
};
