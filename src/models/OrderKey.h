#pragma once
// An order's identity on the device. Every order gets a key when it begins (a new draft or form, a
// deliberate copy, a draft switched to another bar) and every copy of it carries the key unchanged:
// the draft, its autosave, the stored files, the rows and the forms. What must agree between the
// copies (how the order's sends ended) is kept once, by key, in the send states.
// Stored documents carry the key under "device", which no request carries (toJSONData).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Date.h"
#include "platform/json/Json.h"

using OrderKey = std::string;

// A new key, unlike any other.
OrderKey makeOrderKey();

// The key of the order the server numbered `number`, of the kind `kind` ("brochure", "textile"): the
// same at every opening of that order on any device that holds no copy of its own.
OrderKey serverOrderKey(std::string_view kind, std::int64_t number);

// The bar an order is for: its Norvato code and its establishment name.
struct OrderedBar {
    std::optional<std::string> pold;
    std::string name;

    friend bool operator==(const OrderedBar&, const OrderedBar&) = default;
};
// One bar: the same code when both have one, else the same name (white space around aside).
bool isSameBar(const OrderedBar& a, const OrderedBar& b);

// The key a draft had while it was for another bar: going back to that bar is going back to that
// order, with whatever its sends left.
struct BarOrderKey {
    OrderedBar bar;
    OrderKey key;

    friend bool operator==(const BarOrderKey&, const BarOrderKey&) = default;
};
using BarOrderKeys = std::vector<BarOrderKey>;

// A draft's key once its bar becomes `after`: the same order while it is for the same bar (or had
// no bar yet); else the key it had for `after` before, or a new one, while the key it leaves is
// remembered for `before`.
void renewOrderKeyForBar(OrderKey& key, BarOrderKeys& otherBars, const OrderedBar& before, const OrderedBar& after);

// What the device keeps beside an order document and never sends.
struct OrderDeviceRecord {
    std::optional<OrderKey> orderKey;   // "order_key"
    BarOrderKeys otherBars;             // "other_bars"
    // Files written before keys kept an unanswered send's time here: the start-up hands it to the
    // send states once, and it is never written again.
    std::optional<json::Date> legacyUnansweredSend;   // "unanswered_send"

    friend bool operator==(const OrderDeviceRecord&, const OrderDeviceRecord&) = default;
};

// The key a document carries, if it carries one.
template <class Document>
std::optional<OrderKey> orderKeyOf(const Document& document)
{
    return document.deviceOnly ? document.deviceOnly->orderKey : std::nullopt;
}

// The keys the document's draft had for other bars.
template <class Document>
BarOrderKeys otherBarKeysOf(const Document& document)
{
    return document.deviceOnly ? document.deviceOnly->otherBars : BarOrderKeys{};
}

// Gives the document `key` (and the keys its draft had for other bars), whatever record it carried.
template <class Document>
void setOrderKey(Document& document, const OrderKey& key, BarOrderKeys otherBars = {})
{
    document.deviceOnly = OrderDeviceRecord{key, std::move(otherBars), std::nullopt};
}

// A document written before keys takes `fallback`; its record's other content stays as it was.
template <class Document>
void giveOrderKeyIfNone(Document& document, const OrderKey& fallback)
{
    if (!document.deviceOnly)
        document.deviceOnly = OrderDeviceRecord{};
    if (!document.deviceOnly->orderKey)
        document.deviceOnly->orderKey = fallback;
}

// The key of a draft filled from `document`: the document's own; for an order the server numbered
// that comes without a record of the device's (downloaded from the server), the key of that server
// order of `serverKind`, so that every opening of it is the same order; else a new one.
template <class Document>
OrderKey loadedOrderKey(const Document& document, std::string_view serverKind)
{
    if (std::optional<OrderKey> key = orderKeyOf(document))
        return *key;
    if (document.orderIdentifier)
        return serverOrderKey(serverKind, *document.orderIdentifier);
    return makeOrderKey();
}

namespace json {
template <class U> struct Coder;
class Value;
class Writer;
struct Error;
}

// A record that cannot be read (a value of the wrong type) is dropped with a log line: the order it
// travels with stays readable.
template <>
struct json::Coder<OrderDeviceRecord> {
    static bool decode(const json::Value& value, OrderDeviceRecord& out, json::Error& error);
    static void encode(json::Writer& writer, const OrderDeviceRecord& in);
};
