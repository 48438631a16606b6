#include "models/OrderKey.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

namespace {

// The record as its key table reads it; the coder below makes a bad one harmless.
struct StoredBar {
    std::optional<std::string> pold;
    std::string name;
};
struct StoredBarKey {
    std::optional<std::string> pold;
    std::string name;
    OrderKey key;
};
struct StoredRecord {
    std::optional<OrderKey> orderKey;
    std::optional<StoredBar> bar;
    std::optional<std::vector<StoredBarKey>> otherBars;
    std::optional<OrderCopy> copy;
    std::optional<json::Date> unansweredSend;
};

// A key made here ends with "@" and the second it was made.
constexpr char madeAtSeparator = '@';

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string_view codeOf(const OrderedBar& bar)
{
    return bar.pold ? trimmed(*bar.pold) : std::string_view();
}

// `later` over `earlier`, field by field: a blank field keeps what the bar said before.
OrderedBar merged(const OrderedBar& earlier, const OrderedBar& later)
{
    return {codeOf(later).empty() ? earlier.pold : later.pold, trimmed(later.name).empty() ? earlier.name : later.name};
}

}

template <>
struct json::Codable<StoredBar> {
    static void describe(json::Table<StoredBar>& t)
    {
        t.optional("pold", &StoredBar::pold);
        t.required("name", &StoredBar::name);
    }
};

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
        t.optional("bar", &StoredRecord::bar);
        t.optional("other_bars", &StoredRecord::otherBars);
        t.optional("copy", &StoredRecord::copy);
        t.optional("unanswered_send", &StoredRecord::unansweredSend);
    }
};

OrderKey makeOrderKey()
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return foundation::makeUUIDString() + madeAtSeparator + std::to_string(now.count());
}

std::optional<std::chrono::system_clock::time_point> orderKeyMadeAt(const OrderKey& key)
{
    const std::size_t separator = key.rfind(madeAtSeparator);
    if (separator == OrderKey::npos)
        return std::nullopt;
    const std::string_view digits = std::string_view(key).substr(separator + 1);
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

OrderKey serverOrderKey(std::string_view kind, std::int64_t number)
{
    return "server:" + std::string(kind) + ":" + std::to_string(number);
}

OrderCopy makeOrderCopy()
{
    return foundation::makeUUIDString();
}

bool namesNoBar(const OrderedBar& bar)
{
    return codeOf(bar).empty() && trimmed(bar.name).empty();
}

bool isSameBar(const OrderedBar& a, const OrderedBar& b)
{
    const std::string_view codeA = codeOf(a);
    const std::string_view codeB = codeOf(b);
    if (!codeA.empty() && !codeB.empty())
        return codeA == codeB;
    const std::string_view nameA = trimmed(a.name);
    const std::string_view nameB = trimmed(b.name);
    return nameA.empty() || nameB.empty() || nameA == nameB;
}

void OrderIdentity::setBar(const OrderedBar& next, const OrderedBar& named)
{
    if (!bar && !namesNoBar(named))
        bar = named;
    if (namesNoBar(next))
        return;
    if (!bar || isSameBar(*bar, next)) {
        bar = bar ? merged(*bar, next) : next;
        return;
    }
    const auto sameAs = [](const OrderedBar& wanted) { return [&wanted](const BarOrderKey& each) { return isSameBar(each.bar, wanted); }; };
    std::erase_if(otherBars, sameAs(*bar));
    otherBars.push_back({*bar, key});
    // The bar with the same code first: a bar known by its name alone says less.
    auto earlier = std::find_if(otherBars.begin(), otherBars.end(), [&](const BarOrderKey& each) {
        return !codeOf(next).empty() && codeOf(each.bar) == codeOf(next);
    });
    if (earlier == otherBars.end())
        earlier = std::find_if(otherBars.begin(), otherBars.end(), sameAs(next));
    if (earlier == otherBars.end()) {
        key = makeOrderKey();
        bar = next;
        return;
    }
    key = earlier->key;
    bar = merged(earlier->bar, next);
    otherBars.erase(earlier);
}

std::optional<json::Date> earlierUnansweredSendIn(std::string_view contents)
{
    // Most documents never had the mark: they are not parsed.
    if (contents.find("\"unanswered_send\"") == std::string_view::npos)
        return std::nullopt;
    const json::Result<json::Document> parsed = json::parseObject(contents);
    const std::optional<json::Value> device = parsed ? parsed->root().member("device") : std::nullopt;
    if (!device || device->member("order_key"))
        return std::nullopt;
    const std::optional<json::Value> mark = device->member("unanswered_send");
    const std::optional<std::string_view> text = mark ? mark->asString() : std::nullopt;
    return text ? json::parseDate(*text) : std::nullopt;
}

OrderKey earlierUnansweredSendKey(const json::Date& time)
{
    return "unanswered:" + json::formatDate(time).value_or(std::string());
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
    out = OrderDeviceRecord{std::move(stored.orderKey), std::nullopt, {}, std::move(stored.copy), stored.unansweredSend};
    if (stored.bar)
        out.bar = OrderedBar{std::move(stored.bar->pold), std::move(stored.bar->name)};
    for (StoredBarKey& each : stored.otherBars.value_or(std::vector<StoredBarKey>{}))
        out.otherBars.push_back({{std::move(each.pold), std::move(each.name)}, std::move(each.key)});
    return true;
}

void json::Coder<OrderDeviceRecord>::encode(json::Writer& writer, const OrderDeviceRecord& in)
{
    StoredRecord stored{in.orderKey, std::nullopt, std::nullopt, in.copy, in.legacyUnansweredSend};
    if (in.bar)
        stored.bar = StoredBar{in.bar->pold, in.bar->name};
    if (!in.otherBars.empty()) {
        stored.otherBars.emplace();
        for (const BarOrderKey& each : in.otherBars)
            stored.otherBars->push_back({each.bar.pold, each.bar.name, each.key});
    }
    json::detail::encodeRecord(writer, stored);
}
