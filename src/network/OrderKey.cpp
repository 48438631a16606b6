/*
 * Turns a stored device record into a key the order can be followed by, and decides when that key
 * must change. Decoding never fails the enclosing document, because a bad record becomes an empty
 * one. adoptOrderKey then fills in a missing key and passes an old unanswered time to the send
 * states, while the bar comparison tells whether an edited draft keeps its key.
 */
#include "network/OrderKey.h"

#include <iostream>
#include <string_view>

#include "network/OrderSendStates.h"
#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

namespace {

// The record as its key table reads it; the coder below makes a bad one harmless.
struct StoredRecord {
    std::optional<OrderKey> orderKey;
    std::optional<json::Date> unansweredSend;
};

// The result is a view into the caller's text and must not outlive it. For " ab ", first is 1 and
// the last kept position is 2, so the length is 2 - 1 + 1 = 2.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool namesNoBar(const OrderedBar& bar)
{
    return (!bar.pold || trimmed(*bar.pold).empty()) && trimmed(bar.name).empty();
}

}

template <>
struct json::Codable<StoredRecord> {
    static void describe(json::Table<StoredRecord>& t)
    {
        t.optional("order_key", &StoredRecord::orderKey);
        t.optional("unanswered_send", &StoredRecord::unansweredSend);
    }
};

OrderKey makeOrderKey()
{
    return foundation::makeUUIDString();
}

bool json::Coder<OrderDeviceRecord>::decode(const json::Value& value, OrderDeviceRecord& out, json::Error&)
{
    StoredRecord stored;
    json::Error error;
    if (!json::detail::decodeRecord(value, stored, error)) {
        std::clog << "A stored order's device record cannot be read and is dropped (" << error.describe() << ")" << std::endl;
        out = {};
        return true;
    }
    out = OrderDeviceRecord{std::move(stored.orderKey), stored.unansweredSend};
    return true;
}

void json::Coder<OrderDeviceRecord>::encode(json::Writer& writer, const OrderDeviceRecord& in)
{
    json::detail::encodeRecord(writer, StoredRecord{in.orderKey, in.legacyUnansweredSend});
}

void adoptOrderKey(std::optional<OrderDeviceRecord>& record, const OrderKey& fallback)
{
    if (record && record->orderKey) {
        record->legacyUnansweredSend.reset();
        return;
    }
    // Copied out first, since the next statement replaces the record that holds it.
    const std::optional<json::Date> unanswered = record ? record->legacyUnansweredSend : std::nullopt;
    record = OrderDeviceRecord{fallback, std::nullopt};
    if (unanswered)
        OrderSendStates::shared().adoptUnansweredSend(fallback, *unanswered);
}

bool isSameBar(const OrderedBar& a, const OrderedBar& b)
{
    // A blank code counts as none. With "12 " and "12" the bars match whatever their names; with a
    // code on one side only, the names decide.
    const std::string_view codeA = a.pold ? trimmed(*a.pold) : std::string_view();
    const std::string_view codeB = b.pold ? trimmed(*b.pold) : std::string_view();
    if (!codeA.empty() && !codeB.empty())
        return codeA == codeB;
    return trimmed(a.name) == trimmed(b.name);
}

void renewOrderKeyForBar(OrderKey& key, const OrderedBar& before, const OrderedBar& after)
{
    if (!namesNoBar(before) && !isSameBar(before, after))
        key = makeOrderKey();
}
