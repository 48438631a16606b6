/*
 * Holds the selling sheets as JSON texts in one vector, read from the fixture on first need or
 * taken from a restored state, then extended by uploads and shortened by cancellations. Each
 * public method locks mutex_ before it touches the sheets, and those that need the fixture call
 * load() under that lock. The lookups parse the stored texts again on each call.
 */
#include "SellingSheetLedger.h"

#include <algorithm>
#include <ctime>

#include "FixtureList.h"
#include "platform/json/JsonCoding.h"

namespace {

// The server's fields of a made sheet replace whatever the upload held in them.
constexpr std::string_view serverFields[] = {"id", "save", "token", "created_at", "url_pdf"};

std::string now()
{
    const std::time_t seconds = std::time(nullptr);
    // localtime_r fills this local structure, so concurrent calls share no static buffer.
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string joined(const std::vector<std::string>& objects)
{
    std::string text;
    for (const std::string& object : objects)
        text += (text.empty() ? "" : ",") + object;
    return text;
}

}

SellingSheetLedger::SellingSheetLedger(std::function<std::optional<std::string>()> fixture)
    : fixture_(std::move(fixture))
{
}

// The caller must hold mutex_. A failed read leaves loaded_ false, so the next call asks for the
// fixture again.
bool SellingSheetLedger::load()
{
    if (loaded_)
        return true;
    loaded_ = forEachListed(fixture_(), "orders",
        [this](const json::Value& sheet) { sheets_.push_back(json::write(sheet, json::Output::compact)); });
    return loaded_;
}

std::optional<std::string> SellingSheetLedger::list()
{
    std::lock_guard lock(mutex_);
    if (!load())
        return std::nullopt;
    return R"({"orders":[)" + joined(sheets_) + "]}";
}

void SellingSheetLedger::uploaded(const std::string& sheet, const std::string& reply)
{
    auto document = json::parseObject(sheet);
    auto answer = json::parseObject(reply);
    if (!document || !answer)
        return;
    auto save = document->root().member("save");
    auto number = answer->root().member("order_id");
    auto pdf = answer->root().member("url");
    // Only a sheet sent with save set to true, and answered with an integer order_id, is kept.
    if (!save || save->asBool() != true || !number || !number->asInt64())
        return;
    json::Writer writer;
    writer.beginObject();
    writer.key("id");
    writer.integer(*number->asInt64());
    writer.key("token");
    // Order 41 gets the token tk-41, which cancel() then asks for together with the number.
    writer.string("tk-" + std::to_string(*number->asInt64()));
    writer.key("created_at");
    writer.string(now());
    if (pdf) {
        writer.key("url_pdf");
        writer.value(*pdf);
    }
    for (const json::Value::Member& member : document->root().members()) {
        // Skipping these avoids duplicate keys beside the ones written above; save is dropped as
        // well.
        if (std::find(std::begin(serverFields), std::end(serverFields), member.key) != std::end(serverFields))
            continue;
        writer.key(member.key);
        writer.value(member.value);
    }
    writer.endObject();
    // The lock is taken only once the object is built. load() goes first so that the fixture's
    // sheets precede the new one.
    std::lock_guard lock(mutex_);
    if (load())
        sheets_.push_back(writer.take());
}

bool SellingSheetLedger::cancel(const std::string& number, const std::string& token)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return false;
    for (auto sheet = sheets_.begin(); sheet != sheets_.end(); ++sheet) {
        auto document = json::parseObject(*sheet);
        if (!document)
            continue;
        auto id = document->root().member("id");
        auto stored = document->root().member("token");
        // The number is compared as decimal text, so "041" does not match 41.
        if (id && id->asInt64() && std::to_string(*id->asInt64()) == number && stored && stored->asString() == token) {
            // Erasing invalidates the loop's iterator, so the method must return at once.
            sheets_.erase(sheet);
            return true;
        }
    }
    return false;
}

long long SellingSheetLedger::highestNumber()
{
    std::lock_guard lock(mutex_);
    if (!load())
        return 0;
    long long highest = 0;
    for (const std::string& sheet : sheets_) {
        auto document = json::parseObject(sheet);
        auto id = document ? document->root().member("id") : std::nullopt;
        if (id && id->asInt64())
            highest = std::max<long long>(highest, *id->asInt64());
    }
    return highest;
}

bool SellingSheetLedger::holds(long long number)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return false;
    return std::any_of(sheets_.begin(), sheets_.end(), [number](const std::string& sheet) {
        auto document = json::parseObject(sheet);
        auto id = document ? document->root().member("id") : std::nullopt;
        return id && id->asInt64() == number;
    });
}

std::string SellingSheetLedger::state()
{
    std::lock_guard lock(mutex_);
    // The result is not needed: with no sheets held, the state is an empty array.
    load();
    return "[" + joined(sheets_) + "]";
}

bool SellingSheetLedger::restore(const json::Value& state)
{
    if (state.type() != json::Value::Type::array)
        return false;
    // Collected apart first, so that an element that is no object leaves the ledger as it was.
    std::vector<std::string> sheets;
    for (const json::Value sheet : state.elements()) {
        if (sheet.type() != json::Value::Type::object)
            return false;
        sheets.push_back(json::write(sheet, json::Output::compact));
    }
    std::lock_guard lock(mutex_);
    sheets_ = std::move(sheets);
    // Keeps load() from adding the fixture's sheets to the restored ones.
    loaded_ = true;
    return true;
}
