#include "models/OrderKey.h"

#include <algorithm>
#include <iostream>

#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

namespace {

// The record as its key table reads it; the coder below makes a bad one harmless.
struct StoredBarKey {
    std::optional<std::string> pold;
    std::string name;
    OrderKey key;
};
struct StoredRecord {
    std::optional<OrderKey> orderKey;
    std::optional<std::vector<StoredBarKey>> otherBars;
    std::optional<json::Date> unansweredSend;
};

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
struct json::Codable<StoredBarKey> {
    static void describe(json::Table<StoredBarKey>& t)
    {
        t.optional("pold", &StoredBarKey::pold);
        t.required("name", &StoredBarKey::name);
        t.required("order_key", &StoredBarKey::key);
    }
};

template <>
struct json::Codable<StoredRecord> {
    static void describe(json::Table<StoredRecord>& t)
    {
        t.optional("order_key", &StoredRecord::orderKey);
        t.optional("other_bars", &StoredRecord::otherBars);
        t.optional("unanswered_send", &StoredRecord::unansweredSend);
    }
};

OrderKey makeOrderKey()
{
    return foundation::makeUUIDString();
}

OrderKey serverOrderKey(std::string_view kind, std::int64_t number)
{
    return "server:" + std::string(kind) + ":" + std::to_string(number);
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
    out = OrderDeviceRecord{std::move(stored.orderKey), {}, stored.unansweredSend};
    for (StoredBarKey& each : stored.otherBars.value_or(std::vector<StoredBarKey>{}))
        out.otherBars.push_back({{std::move(each.pold), std::move(each.name)}, std::move(each.key)});
    return true;
}

void json::Coder<OrderDeviceRecord>::encode(json::Writer& writer, const OrderDeviceRecord& in)
{
    StoredRecord stored{in.orderKey, std::nullopt, in.legacyUnansweredSend};
    if (!in.otherBars.empty()) {
        stored.otherBars.emplace();
        for (const BarOrderKey& each : in.otherBars)
            stored.otherBars->push_back({each.bar.pold, each.bar.name, each.key});
    }
    json::detail::encodeRecord(writer, stored);
}

bool isSameBar(const OrderedBar& a, const OrderedBar& b)
{
    const std::string_view codeA = a.pold ? trimmed(*a.pold) : std::string_view();
    const std::string_view codeB = b.pold ? trimmed(*b.pold) : std::string_view();
    if (!codeA.empty() && !codeB.empty())
        return codeA == codeB;
    return trimmed(a.name) == trimmed(b.name);
}

void renewOrderKeyForBar(OrderKey& key, BarOrderKeys& otherBars, const OrderedBar& before, const OrderedBar& after)
{
    if (namesNoBar(before) || isSameBar(before, after))
        return;
    const auto sameBarAs = [](const OrderedBar& bar) { return [&bar](const BarOrderKey& each) { return isSameBar(each.bar, bar); }; };
    std::erase_if(otherBars, sameBarAs(before));
    otherBars.push_back({before, key});
    const auto earlier = std::find_if(otherBars.begin(), otherBars.end(), sameBarAs(after));
    if (earlier == otherBars.end() || namesNoBar(after)) {
        key = makeOrderKey();
        return;
    }
    key = earlier->key;
    otherBars.erase(earlier);
}
