#include "models/OrderKey.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/JsonCoding.h"
#include "platform/text/Text.h"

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
    std::optional<OrderKind> kind;
};

// A key made here is a UUID, "@", the second it was made and, since losses are counted, "#" and the
// count.
constexpr char madeAtSeparator = '@';
constexpr char lossesSeparator = '#';
constexpr std::size_t uuidLength = 36;
// The key of a draft's bar that follows from its first key: "bar:", the length of the code, ":",
// the code, ":" and the draft's first key, which may be any key.
constexpr std::string_view barPrefix = "bar:";
// The key of a draft's order of a kind other than its first: "kind:", the length of the kind, ":",
// the kind, ":" and the key of the draft's order for the same bar of its first kind.
constexpr std::string_view kindPrefix = "kind:";
constexpr const char* recordLossesPreference = "orderRecordLosses";

std::optional<std::int64_t> numberIn(std::string_view digits)
{
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

// A key made of `prefix`, a length, ":", a part of that length, ":" and the rest: the part and the
// rest; nothing for any other key.
std::optional<std::pair<std::string_view, std::string_view>> prefixedParts(std::string_view key, std::string_view prefix)
{
    if (!key.starts_with(prefix))
        return std::nullopt;
    const std::string_view rest = key.substr(prefix.size());
    const std::size_t colon = rest.find(':');
    const std::optional<std::int64_t> length = colon == std::string_view::npos ? std::nullopt : numberIn(rest.substr(0, colon));
    const std::string_view after = length ? rest.substr(colon + 1) : std::string_view();
    const auto partLength = static_cast<std::size_t>(length.value_or(0));
    if (!length || *length < 0 || after.size() <= partLength || after[partLength] != ':')
        return std::nullopt;
    return std::pair(after.substr(0, partLength), after.substr(partLength + 1));
}

std::string prefixed(std::string_view prefix, std::string_view part, std::string_view rest)
{
    return std::string(prefix) + std::to_string(part.size()) + ":" + std::string(part) + ":" + std::string(rest);
}

// The kind a key names, and the key of the first kind's order it follows from.
std::pair<std::optional<OrderKind>, std::string_view> kindAndBaseOf(std::string_view key)
{
    if (const auto parts = prefixedParts(key, kindPrefix))
        return {OrderKind(parts->first), parts->second};
    return {std::nullopt, key};
}

// The first key of the draft that `key` belongs to.
std::string_view draftKeyOf(std::string_view key)
{
    const std::string_view base = kindAndBaseOf(key).second;
    const auto parts = prefixedParts(base, barPrefix);
    return parts ? parts->second : base;
}

OrderKey barOrderKey(std::string_view draftKey, std::string_view code)
{
    return prefixed(barPrefix, code, draftKey);
}

// The key of the order of `kind` that follows from `base`, a key of the draft's first kind `first`.
OrderKey kindOrderKey(std::string_view base, const std::optional<OrderKind>& kind, const std::optional<OrderKind>& first)
{
    if (!kind || kind == first)
        return OrderKey(base);
    return prefixed(kindPrefix, *kind, base);
}

// What follows the UUID of a key made here; nothing for a key made elsewhere.
std::optional<std::string_view> makingOf(const OrderKey& key)
{
    const std::string_view text = draftKeyOf(key);
    if (text.size() <= uuidLength || text[uuidLength] != madeAtSeparator)
        return std::nullopt;
    return text.substr(uuidLength + 1);
}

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

// A name as written, for comparing: case folded, runs of white space one blank, none around.
std::string writtenName(std::string_view name)
{
    std::string collapsed;
    for (const char each : trimmed(name)) {
        const bool space = each == ' ' || each == '\t' || each == '\r' || each == '\n';
        if (space && !collapsed.empty() && collapsed.back() == ' ')
            continue;
        collapsed += space ? ' ' : each;
    }
    return text::caseFolded(text::normalizedNFC(collapsed));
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
        t.optional("kind", &StoredRecord::kind);
    }
};

OrderKey makeOrderKey()
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return foundation::makeUUIDString() + madeAtSeparator + std::to_string(now.count()) + lossesSeparator
        + std::to_string(knownRecordLosses());
}

std::optional<std::int64_t> recordLossesBefore(const OrderKey& key)
{
    const std::optional<std::string_view> making = makingOf(key);
    const std::size_t separator = making ? making->find(lossesSeparator) : std::string_view::npos;
    return separator == std::string_view::npos ? std::nullopt : numberIn(making->substr(separator + 1));
}

std::optional<std::chrono::system_clock::time_point> orderKeyMadeAt(const OrderKey& key)
{
    const std::optional<std::string_view> making = makingOf(key);
    if (!making || making->find(lossesSeparator) != std::string_view::npos)
        return std::nullopt;
    const std::optional<std::int64_t> seconds = numberIn(*making);
    if (!seconds)
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
}

std::int64_t knownRecordLosses()
{
    const std::optional<std::string> stored = foundation::UserDefaults::standard().stringForKey(recordLossesPreference);
    return stored ? numberIn(*stored).value_or(0) : 0;
}

void setKnownRecordLosses(std::int64_t losses)
{
    foundation::UserDefaults::standard().setString(recordLossesPreference, std::to_string(losses));
}

OrderKey serverOrderKey(std::string_view kind, std::int64_t number)
{
    return "server:" + std::string(kind) + ":" + std::to_string(number);
}

OrderKey storedFileOrderKey(std::string_view fileIdentityOrPlace)
{
    return "file:" + std::string(fileIdentityOrPlace);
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
    return codeA.empty() || codeB.empty() || codeA == codeB;
}

bool writesSameBar(const OrderedBar& a, const OrderedBar& b)
{
    return writtenBar(a) == writtenBar(b);
}

OrderedBar writtenBar(const OrderedBar& bar)
{
    const std::string_view code = codeOf(bar);
    if (!code.empty())
        return {std::string(code), std::string()};
    return {std::nullopt, writtenName(bar.name)};
}

std::optional<OrderKind> OrderIdentity::currentKind() const
{
    return kindOfKey(key);
}

void OrderIdentity::setKind(const OrderKind& next)
{
    if (!kind) {
        kind = next;
        return;
    }
    const std::optional<OrderKind> current = currentKind();
    if (current == next)
        return;
    // The key of each kind is kept for the bar it is for; a draft with no bar yet derives them.
    if (bar) {
        std::erase_if(otherBars, [&](const BarOrderKey& each) { return isSameBar(each.bar, *bar) && kindOfKey(each.key) == current; });
        otherBars.push_back({*bar, key});
        const auto earlier = std::ranges::find_if(otherBars, [&](const BarOrderKey& each) {
            return isSameBar(each.bar, *bar) && kindOfKey(each.key) == next;
        });
        if (earlier != otherBars.end()) {
            key = earlier->key;
            bar = merged(earlier->bar, *bar);
            otherBars.erase(earlier);
            return;
        }
    }
    key = kindOrderKey(kindAndBaseOf(key).second, next, kind);
}

std::optional<OrderKind> OrderIdentity::kindOfKey(const OrderKey& each) const
{
    const std::optional<OrderKind> named = kindAndBaseOf(each).first;
    return named ? named : kind;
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
    // Both have a code here, and the codes differ: the other bar's order of the same kind.
    const std::optional<OrderKind> current = currentKind();
    const auto sameBarAs = [&](const OrderedBar& given) {
        return [&, given](const BarOrderKey& each) { return isSameBar(each.bar, given) && kindOfKey(each.key) == current; };
    };
    std::erase_if(otherBars, sameBarAs(*bar));
    otherBars.push_back({*bar, key});
    const auto earlier = std::find_if(otherBars.begin(), otherBars.end(), sameBarAs(next));
    if (earlier == otherBars.end()) {
        key = kindOrderKey(barOrderKey(draftKeyOf(key), codeOf(next)), current, kind);
        bar = next;
        return;
    }
    key = earlier->key;
    bar = merged(earlier->bar, next);
    otherBars.erase(earlier);
}

bool OrderIdentity::standFor(const OrderKey& other)
{
    if (const std::optional<OrderKind> otherKind = kindOfKey(other); otherKind && otherKind != currentKind())
        setKind(*otherKind);
    const auto earlier = std::ranges::find(otherBars, other, &BarOrderKey::key);
    if (bar && earlier != otherBars.end())
        setBar(OrderedBar(earlier->bar));
    return key == other;
}

void OrderIdentity::startNewOrder()
{
    const std::optional<OrderKind> current = currentKind();
    // The draft's order of its first kind for this bar stays what it was.
    if (bar && current != kind && std::ranges::none_of(otherBars, [&](const BarOrderKey& each) {
            return isSameBar(each.bar, *bar) && kindOfKey(each.key) == kind;
        }))
        otherBars.push_back({*bar, OrderKey(kindAndBaseOf(key).second)});
    key = kindOrderKey(makeOrderKey(), current, kind);
}

void OrderIdentity::becomeDeliberateCopy()
{
    kind = currentKind();
    key = makeOrderKey();
    otherBars.clear();
    copy = makeOrderCopy();
}

OrderIdentity identityInRecord(const OrderDeviceRecord& record, const OrderKey& key, const std::optional<OrderKind>& kind)
{
    OrderIdentity identity{key, record.bar, record.otherBars, record.copy.value_or(OrderCopy()), record.kind ? record.kind : kind};
    if (kind)
        identity.setKind(*kind);
    return identity;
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
    out = OrderDeviceRecord{std::move(stored.orderKey), std::nullopt, {}, std::move(stored.copy), stored.unansweredSend, std::move(stored.kind)};
    if (stored.bar)
        out.bar = OrderedBar{std::move(stored.bar->pold), std::move(stored.bar->name)};
    for (StoredBarKey& each : stored.otherBars.value_or(std::vector<StoredBarKey>{}))
        out.otherBars.push_back({{std::move(each.pold), std::move(each.name)}, std::move(each.key)});
    return true;
}

void json::Coder<OrderDeviceRecord>::encode(json::Writer& writer, const OrderDeviceRecord& in)
{
    StoredRecord stored{in.orderKey, std::nullopt, std::nullopt, in.copy, in.legacyUnansweredSend, in.kind};
    if (in.bar)
        stored.bar = StoredBar{in.bar->pold, in.bar->name};
    if (!in.otherBars.empty()) {
        stored.otherBars.emplace();
        for (const BarOrderKey& each : in.otherBars)
            stored.otherBars->push_back({each.bar.pold, each.bar.name, each.key});
    }
    json::detail::encodeRecord(writer, stored);
}
