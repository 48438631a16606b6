#pragma once
// An order's identity on the device. Every order gets a key when it begins (a new draft or form, a
// deliberate copy, a draft switched to another bar) and every copy of it carries the key unchanged:
// the draft, its autosave, the stored files, the rows and the forms. What must agree between the
// copies (how the order's sends ended) is kept once, by key, in the send states (OrderSendStates).
// Stored documents carry the key under "device", which no request carries (toJSONData).
#include <optional>
#include <string>

#include "platform/json/Date.h"
#include "platform/json/Json.h"

using OrderKey = std::string;

// A new key, unlike any other.
OrderKey makeOrderKey();

// What the device keeps beside an order document and never sends.
struct OrderDeviceRecord {
    std::optional<OrderKey> orderKey;   // "order_key"
    // Files written before keys kept an unanswered send's time here; it is read once, into the send
    // states, and never written again.
    std::optional<json::Date> legacyUnansweredSend;   // "unanswered_send"

    friend bool operator==(const OrderDeviceRecord&, const OrderDeviceRecord&) = default;
};

// The key a document carries, if it carries one.
template <class Document>
std::optional<OrderKey> orderKeyOf(const Document& document)
{
    return document.deviceOnly ? document.deviceOnly->orderKey : std::nullopt;
}

// Gives the document `key`, whatever record it carried.
template <class Document>
void setOrderKey(Document& document, const OrderKey& key)
{
    document.deviceOnly = OrderDeviceRecord{key, std::nullopt};
}

// A document read from the device keeps its key; one written before keys takes `fallback`, and an
// unanswered send it recorded the old way joins the send states under that key.
void adoptOrderKey(std::optional<OrderDeviceRecord>& record, const OrderKey& fallback);
template <class Document>
void adoptOrderKey(Document& document, const OrderKey& fallback)
{
    adoptOrderKey(document.deviceOnly, fallback);
}

// The key of a draft filled from `document`: the document's own; a new one for a document without
// (an order downloaded from the server begins an order of its own on the device).
template <class Document>
OrderKey loadedOrderKey(const Document& document)
{
    std::optional<OrderDeviceRecord> record = document.deviceOnly;
    adoptOrderKey(record, makeOrderKey());
    return *record->orderKey;
}

// The bar an order is for: its Norvato code and its establishment name.
struct OrderedBar {
    std::optional<std::string> pold;
    std::string name;
};
// One bar: the same code when both have one, else the same name (white space around aside).
bool isSameBar(const OrderedBar& a, const OrderedBar& b);

// A draft's key once its bar becomes `after`: the same order while it is for the same bar (or had
// no bar yet), another order, with a new key, when it was for another bar.
void renewOrderKeyForBar(OrderKey& key, const OrderedBar& before, const OrderedBar& after);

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
