/*
 * Keeps the local server's orders in memory as JSON records, each with its kind, its owner and,
 * when it was uploaded, the document that was sent. The records come from the list fixture on
 * first use, unless restore() has supplied them already; uploads, claims, QR demands and draft
 * deletions then change them, and list(), order() and the number lookups read them. state() writes
 * the JSON that restore() takes back. Methods that touch this shared data lock one mutex, while
 * load(), find() and kindName() rely on their caller holding it.
 */
#include "OrderLedger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <set>

#include "RetrievedOrder.h"
#include "network/NetworkManager.h"
#include "platform/json/JsonCoding.h"

namespace {

// The estadoId values of the records. uploaded() pairs 12 with "Nube" and 2 with "Sin confirmar",
// and claimed() pairs 6 with "Incidencia", so a number and its text have to change together.
constexpr long long cloudState = 12;
constexpr long long withoutConfirmState = 2;
constexpr long long incidenceState = 6;

// Members by key as raw JSON texts; nothing removes the member.
using Replacements = std::map<std::string, std::optional<std::string>>;

std::string jsonText(std::string_view text)
{
    json::Writer writer;
    writer.string(text);
    return writer.take();
}

std::string rawOrNull(const std::optional<std::string>& text)
{
    return text ? jsonText(*text) : "null";
}

// The text is parsed before the key is written, so a raw text that is not JSON leaves out the
// whole member instead of leaving a key without a value.
void writeRaw(json::Writer& writer, const std::string& key, const std::string& raw)
{
    auto parsed = json::Document::parse(raw);
    if (!parsed)
        return;
    writer.key(key);
    writer.value(parsed->root());
}

// The object with members replaced or removed in place, and new ones added at its end.
std::string rewritten(const json::Value& object, const Replacements& replacements)
{
    // With id → 7, pdv → nothing and tipo → "X", the object {"id":1,"pdv":"A"} becomes
    // {"id":7,"tipo":"X"}. Members without a replacement are copied as they are, and added ones
    // follow in the map's key order.
    json::Writer writer;
    writer.beginObject();
    std::set<std::string> seen;
    for (const json::Value::Member& member : object.members()) {
        const std::string key(member.key);
        const auto found = replacements.find(key);
        if (found == replacements.end()) {
            writer.key(key);
            writer.value(member.value);
            continue;
        }
        // Remembered so that the second loop does not write a replaced member again at the end.
        seen.insert(key);
        if (found->second)
            writeRaw(writer, key, *found->second);
    }
    for (const auto& [key, raw] : replacements) {
        if (!seen.count(key) && raw)
            writeRaw(writer, key, *raw);
    }
    writer.endObject();
    return writer.take();
}

// A missing member and one that is not a string both give nothing, so callers treat null and
// absent alike.
std::optional<std::string> text(const json::Value& object, std::string_view key)
{
    const auto member = object.member(key);
    const auto value = member ? member->asString() : std::nullopt;
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

std::optional<long long> integer(const json::Value& object, std::string_view key)
{
    const auto member = object.member(key);
    const auto value = member ? member->asInt64() : std::nullopt;
    return value ? std::optional<long long>(*value) : std::nullopt;
}

// The year of a date "dd-MM-yyyy HH:mm:ss".
std::string yearOf(const json::Value& order)
{
    // In "05-03-2024 10:00:00" the four characters from index 6 are "2024". A text shorter than
    // the ten characters of a date gives an empty year, which matches no current year.
    const std::string date = text(order, "fecha").value_or("");
    return date.size() >= 10 ? date.substr(6, 4) : std::string();
}

std::string lowercase(std::string value)
{
    // std::tolower is defined only for unsigned char values and EOF, so the parameter type keeps
    // bytes above 127 from arriving as negative numbers.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not replaced again without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The application type number the client sends for a drink menu of the kind.
std::optional<long long> brochureApplicationType(long long kind)
{
    // A kind that is no brochure type gives nothing, which compares unequal to whatever number
    // deleteCloudDraft() is asked for.
    const auto type = brochureTypeFromRawValue(kind);
    if (!type)
        return std::nullopt;
    return NetworkManager::applicationTypeIdentifier(SectionIdentifier::Brochure{*type});
}

}

// `fixture` gives a fixture's text by file name, or nothing; `now` is the clock behind the dates
// and years written here, so a caller can set the time. Both are also called while mutex_ is held.
OrderLedger::OrderLedger(std::function<std::optional<std::string>(const std::string& name)> fixture, std::function<std::time_t()> now)
    : fixture_(std::move(fixture))
    , now_(std::move(now))
{
}

std::string OrderLedger::formatted(const char* format) const
{
    const std::time_t seconds = now_();
    std::tm local {};
    localtime_r(&seconds, &local);
    // strftime leaves the buffer unspecified when the result does not fit. The longest format used
    // here, a date with its time, takes 19 characters and the terminator, so a longer format must
    // be checked against these 32.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

// Needs mutex_ held by the caller. loaded_ is set only at the end, so a missing or unreadable list
// fixture makes this call fail and the next one try again. After restore() the list fixture is not
// read, and only the kind names are still to be filled.
bool OrderLedger::load()
{
    if (loaded_)
        return true;
    if (!restored_) {
        // The year is put in before parsing, so fixture dates written with the placeholder fall in
        // the current year and pass the current_year filter.
        std::optional<std::string> list = fixture_("order-list.json");
        auto document = list ? json::parseObject(replaced(*list, "{{YEAR}}", formatted("%Y")))
                             : json::Result<json::Document>(json::Error{"", "missing"});
        if (!document)
            return false;
        for (const auto& [key, kind] : {std::pair{"pedidos", Kind::brochure}, std::pair{"pedidos_textil", Kind::textile}}) {
            if (auto orders = document->root().member(key)) {
                // The empty document marks an order that was not uploaded; order() then builds its
                // answer from the fixture.
                for (const json::Value order : orders->elements())
                    orders_.push_back(Entry{kind, json::write(order, json::Output::compact), {}, sampleOwner});
            }
        }
    }
    // The catalogue only supplies names. Without it loading still succeeds, and kindName() answers
    // "Carta" for each kind.
    if (auto catalogue = fixture_("catalogue.json")) {
        if (auto parsed = json::parseObject(*catalogue)) {
            const auto brochures = parsed->root().member("cartas");
            const auto kinds = brochures ? brochures->member("cartatipos") : std::nullopt;
            if (kinds) {
                for (const json::Value kind : kinds->elements()) {
                    if (auto id = integer(kind, "id"); id && text(kind, "name"))
                        kindNames_[*id] = *text(kind, "name");
                }
            }
        }
    }
    loaded_ = true;
    return true;
}

std::string OrderLedger::kindName(long long kind)
{
    const auto found = kindNames_.find(kind);
    return found == kindNames_.end() ? "Carta" : found->second;
}

// Compares the kind as well as the number, so a brochure and a textile order may share an id. The
// pointer leads into orders_: it is good only while the caller holds mutex_ and nothing is added
// or erased.
OrderLedger::Entry* OrderLedger::find(Kind kind, long long id)
{
    for (Entry& entry : orders_) {
        auto parsed = json::parseObject(entry.json);
        if (entry.kind == kind && parsed && integer(parsed->root(), "id") == id)
            return &entry;
    }
    return nullptr;
}

std::optional<std::string> OrderLedger::list(const std::string& user, const std::function<std::string(const std::string& field)>& field)
{
    // Only "1" and "true" switch a filter on; an empty field or other text leaves it off.
    const auto flag = [&](const char* name) {
        const std::string value = field(name);
        return value == "1" || value == "true";
    };
    const bool cloud = flag("cloud");
    const bool withoutConfirm = flag("sin_confirmar");
    const bool withoutComplete = flag("sin_completar");
    const bool currentYear = flag("current_year");
    const std::string pold = field("pold");
    const std::string pdv = lowercase(field("pdv"));
    const std::string year = formatted("%Y");

    std::lock_guard lock(mutex_);
    if (!load())
        return std::nullopt;
    std::string brochures;
    std::string textiles;
    long long total = 0;
    long long unconfirmed = 0;
    long long incomplete = 0;
    for (const Entry& entry : orders_) {
        auto parsed = json::parseObject(entry.json);
        if (!parsed || entry.owner != user)
            continue;
        const json::Value order = parsed->root();
        const long long state = integer(order, "estadoId").value_or(0);
        const std::optional<std::string> code = text(order, "pold");
        // The counters are the user's, whatever the filters.
        if (entry.kind == Kind::brochure && state != cloudState) {
            // Cloud drafts and textile orders are not counted. An order whose pold is missing,
            // null or empty counts as incomplete.
            ++total;
            unconfirmed += state == withoutConfirmState;
            incomplete += !code || code->empty();
        }
        // The filters add up, and an order must pass them all. Drafts in state 12 appear only with
        // cloud set, beside the other orders; with sin_confirmar set too they drop out again,
        // since 12 is not 2. pold must be equal, while pdv may be found anywhere in the name,
        // whatever its capitals.
        if ((state == cloudState && !cloud) || (withoutConfirm && state != withoutConfirmState)
            || (withoutComplete && code && !code->empty()) || (currentYear && yearOf(order) != year)
            || (!pold.empty() && code != pold)
            || (!pdv.empty() && lowercase(text(order, "pdv").value_or("")).find(pdv) == std::string::npos))
            continue;
        std::string& list = entry.kind == Kind::brochure ? brochures : textiles;
        // The records are joined as text, which keeps the array valid because this entry has just
        // been parsed successfully.
        list += (list.empty() ? "" : ",") + entry.json;
    }
    // The three counters go out as JSON strings, so three orders read "total":"3".
    return R"({"resumen":{"total":)" + jsonText(std::to_string(total)) + R"(,"sin_confirmar":)" + jsonText(std::to_string(unconfirmed))
        + R"(,"sin_completar":)" + jsonText(std::to_string(incomplete)) + R"(},"pedidos":[)" + brochures + R"(],"pedidos_textil":[)"
        + textiles + "]}";
}

std::optional<std::string> OrderLedger::order(Kind kind, long long id)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return std::nullopt;
    // The fixture has to be readable even when the answer comes from a sent document; otherwise
    // the order gets no answer.
    std::optional<std::string> answer = fixture_(kind == Kind::brochure ? "brochure-order.json" : "textile-order.json");
    auto full = answer ? json::parseObject(*answer) : json::Result<json::Document>(json::Error{"", "missing"});
    if (!full)
        return std::nullopt;
    const Entry* entry = find(kind, id);
    // `listed` holds a document only when `entry` is not null, which lets the next condition read
    // entry->document.
    auto listed = entry ? json::parseObject(entry->json) : json::Result<json::Document>(json::Error{"", "unlisted"});
    // An order the application sent is answered with what it sent.
    if (auto sent = listed && !entry->document.empty() ? json::parseObject(entry->document) : json::Result<json::Document>(json::Error{"", "none"})) {
        if (kind == Kind::textile)
            return retrievedTextileOrder(sent->root(), listed->root());
        const std::optional<std::string> catalogueText = fixture_("catalogue.json");
        auto catalogue = catalogueText ? json::parseObject(*catalogueText) : json::Result<json::Document>(json::Error{"", "missing"});
        return retrievedBrochureOrder(sent->root(), listed->root(), catalogue ? std::optional(catalogue->root()) : std::nullopt);
    }
    // An order the list does not hold is the fixture's, under the number asked for.
    if (!listed)
        return rewritten(full->root(), {{"order", rewritten(*full->root().member("order"), {{"id", std::to_string(id)}})}});
    // The fixture's order, under the listed order's number, date, state, name and establishment.
    const json::Value record = listed->root();
    const std::optional<std::string> pdv = text(record, "pdv");
    // The values are raw JSON texts. A missing text becomes null and a missing state 0, but
    // name_archive_tablet is removed from the fixture's order when the record has none, because
    // nothing means removal in Replacements.
    Replacements order {
        {"id", std::to_string(id)},
        {"fecha", rawOrNull(text(record, "fecha"))},
        {"estado", rawOrNull(text(record, "estado"))},
        {"estadoId", std::to_string(integer(record, "estadoId").value_or(0))},
        {"name_archive_tablet", text(record, "name_archive_tablet") ? std::optional(rawOrNull(text(record, "name_archive_tablet"))) : std::nullopt},
        {"pdv", rawOrNull(pdv)},
    };
    // The defaults for a record without a type, 1 for brochures and 8 for textiles, are the ones
    // uploaded() writes.
    if (kind == Kind::brochure) {
        order["tipo"] = rawOrNull(text(record, "tipo"));
        order["tipoId"] = std::to_string(integer(record, "tipoId").value_or(1));
    } else {
        order["application_type_id"] = std::to_string(integer(record, "application_type_id").value_or(8));
    }
    // Rewriting works on one level of members, so the inner order is rewritten first and its text
    // then replaces the member of the root. The customer is renamed only when the fixture has one
    // and the record names an establishment.
    Replacements root {{"order", rewritten(*full->root().member("order"), order)}};
    if (const auto customer = full->root().member("customer"); customer && pdv)
        root["customer"] = rewritten(*customer, Replacements{{"name", jsonText(*pdv)}});
    return rewritten(full->root(), root);
}

// True only for a known order of this kind with another owner. A document that does not parse or
// has no id, an unknown number and a failed load all give false.
bool OrderLedger::namesAnotherUsersOrder(const std::string& user, Kind kind, const std::string& document)
{
    auto order = json::parseObject(document);
    const std::optional<long long> id = order ? integer(order->root(), "id") : std::nullopt;
    if (!id)
        return false;
    std::lock_guard lock(mutex_);
    if (!load())
        return false;
    const Entry* entry = find(kind, *id);
    return entry && entry->owner != user;
}

// Turns an upload and the server's reply to it into a record: the number comes from the reply's
// order_id, the other details from the document. When either text does not parse, nothing is kept.
void OrderLedger::uploaded(const std::string& user, Kind kind, const std::string& document, const std::string& reply)
{
    auto order = json::parseObject(document);
    auto answer = json::parseObject(reply);
    if (!order || !answer)
        return;
    const json::Value sent = order->root();
    const auto number = integer(answer->root(), "order_id");
    const auto saveMember = sent.member("save");
    // save may be a boolean or a number: true counts as 1, false as 2, a number as itself, and an
    // absent or other value as 1. A 2 is not recorded, and a 3 makes a cloud draft.
    long long save = 1;
    if (saveMember && saveMember->asBool())
        save = *saveMember->asBool() ? 1 : 2;
    else if (saveMember && saveMember->asInt64())
        save = *saveMember->asInt64();
    // Returning here also leaves alone the draft that the document's id may name.
    if (!number || save == 2)
        return;
    const bool cloud = save == 3;
    // A brochure carries its customer inside menu, with the code under cod_pold; a textile order
    // has it at the top, with the code under pold.
    const auto menu = sent.member("menu");
    const auto customer = kind == Kind::brochure ? (menu ? menu->member("customer") : std::nullopt) : sent.member("customer");
    const std::optional<std::string> pdv = customer ? text(*customer, "name") : std::nullopt;
    const std::optional<std::string> pold = customer ? text(*customer, kind == Kind::brochure ? "cod_pold" : "pold") : std::nullopt;
    const std::optional<std::string> filename = text(sent, "name_archive_tablet");
    const std::string id = std::to_string(*number);

    std::lock_guard lock(mutex_);
    if (!load())
        return;
    // The draft it was uploaded from is now this one: sent, or kept in the cloud anew.
    if (const auto previous = integer(sent, "id")) {
        // Kind, owner, number and cloud state must all match, so an id that names an order already
        // sent or another user's draft erases nothing. If draft 1001 is uploaded again with save 3
        // and the reply says 1002, 1001 goes and 1002 takes its place.
        std::erase_if(orders_, [&](const Entry& entry) {
            auto parsed = json::parseObject(entry.json);
            return entry.kind == kind && entry.owner == user && parsed && integer(parsed->root(), "id") == *previous
                && integer(parsed->root(), "estadoId") == cloudState;
        });
    }
    // The object is built as text and stays open until it is stored, so that the optional members
    // can follow. Free texts go through jsonText() for their quotes and escapes.
    std::string record = R"({"id":)" + id + R"(,"fecha":)" + jsonText(formatted("%d-%m-%Y %H:%M:%S"));
    if (kind == Kind::brochure) {
        const long long type = menu ? integer(*menu, "order_type").value_or(1) : 1;
        record += R"(,"can_demand_qr":)" + std::string(cloud ? "false" : "true") + R"(,"tipo":)" + jsonText(kindName(type))
            + R"(,"tipoId":)" + std::to_string(type);
    } else {
        const auto information = sent.member("order");
        record += R"(,"application_type_id":)" + std::to_string(information ? integer(*information, "application_type_id").value_or(8) : 8)
            + R"(,"typography_id":)" + std::to_string(information ? integer(*information, "typography_id").value_or(0) : 0);
    }
    record += R"(,"pdv":)" + rawOrNull(pdv) + R"(,"pold":)" + rawOrNull(pold) + R"(,"estado":)" + jsonText(cloud ? "Nube" : "Sin confirmar")
        + R"(,"estadoId":)" + std::to_string(cloud ? cloudState : withoutConfirmState) + R"(,"pendiente":false,"token":)"
        + jsonText("t-" + id);
    // A cloud draft gets no url, even when the reply carries one.
    if (const auto pdf = text(answer->root(), "url_pdf"); pdf && !cloud)
        record += R"(,"url":)" + jsonText(*pdf);
    if (filename)
        record += R"(,"name_archive_tablet":)" + jsonText(*filename);
    // Keeping the sent document is what makes order() answer with it instead of the fixture.
    orders_.push_back(Entry{kind, record + "}", json::write(sent, json::Output::compact), user});
}

// Removes the user's own draft and tells whether one was there, by comparing the sizes before and
// after. An order that has left the cloud state is not touched.
bool OrderLedger::deleteCloudDraft(const std::string& user, long long id, long long applicationType)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return false;
    const auto before = orders_.size();
    std::erase_if(orders_, [&](const Entry& entry) {
        auto parsed = json::parseObject(entry.json);
        if (!parsed || entry.owner != user)
            return false;
        const json::Value order = parsed->root();
        // A brochure record holds its kind in tipoId, while the request names an application type,
        // so the kind is translated first; a textile record holds the application type itself.
        const std::optional<long long> type = entry.kind == Kind::brochure ? brochureApplicationType(integer(order, "tipoId").value_or(0))
                                                                           : integer(order, "application_type_id");
        return integer(order, "id") == id && integer(order, "estadoId") == cloudState && type == applicationType;
    });
    return orders_.size() != before;
}

void OrderLedger::claimed(long long id, const std::string& comment)
{
    std::lock_guard lock(mutex_);
    // Stored before loading, so the comment is kept even when the list cannot be read or does not
    // hold the order. Repeated claims on one number add up in order of arrival.
    claims_[id].push_back(comment);
    if (!load())
        return;
    if (Entry* entry = find(Kind::brochure, id)) {
        // find() returns an entry only if its text parsed, so the result is used here unchecked,
        // as in qrDemanded().
        auto parsed = json::parseObject(entry->json);
        entry->json = rewritten(parsed->root(), {{"estado", jsonText("Incidencia")}, {"estadoId", std::to_string(incidenceState)}});
    }
}

void OrderLedger::qrDemanded(long long id)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return;
    // Only a brochure is looked for; a textile order with the same number stays as it is.
    if (Entry* entry = find(Kind::brochure, id)) {
        auto parsed = json::parseObject(entry->json);
        entry->json = rewritten(parsed->root(), {{"can_demand_qr", "false"}});
    }
}

void OrderLedger::rawOrderReceived(const std::string& fileName, const std::string& document)
{
    std::lock_guard lock(mutex_);
    // The document is kept as plain text without parsing, and a second one under the same file
    // name replaces the first.
    rawOrders_[fileName] = document;
}

std::map<long long, std::vector<std::string>> OrderLedger::claims() const
{
    // The result is a copy made under the lock, so the caller can read it while other requests go
    // on adding claims.
    std::lock_guard lock(mutex_);
    return claims_;
}

std::map<std::string, std::string> OrderLedger::rawOrders() const
{
    std::lock_guard lock(mutex_);
    return rawOrders_;
}

// These orders stay out of orders_, so list() does not show them, but holds() and highestNumber()
// do count their numbers. A document that does not parse is dropped.
void OrderLedger::unlistedOrderReceived(const std::string& kind, long long id, const std::string& document)
{
    auto parsed = json::parseObject(document);
    if (!parsed)
        return;
    json::Writer writer;
    writer.beginObject();
    writer.key("kind");
    writer.string(kind);
    writer.key("id");
    writer.integer(id);
    writer.key("fecha");
    writer.string(formatted("%d-%m-%Y %H:%M:%S"));
    writer.key("document");
    writer.value(parsed->root());
    writer.endObject();
    std::lock_guard lock(mutex_);
    unlisted_.push_back(writer.take());
}

// Looks through listed and unlisted orders alike, whatever their kind or owner. A failed load
// answers false, even for an unlisted number.
bool OrderLedger::holds(long long id)
{
    std::lock_guard lock(mutex_);
    if (!load())
        return false;
    const auto numbered = [id](const std::string& record) {
        auto parsed = json::parseObject(record);
        return parsed && integer(parsed->root(), "id") == id;
    };
    return std::any_of(orders_.begin(), orders_.end(), [&](const Entry& entry) { return numbered(entry.json); })
        || std::any_of(unlisted_.begin(), unlisted_.end(), numbered);
}

// Listed orders 1001 and 1004 with an unlisted 1007 give 1007. The result is 0 when there is no
// order or the load fails, and numbers that appear only in claims are not considered.
long long OrderLedger::highestNumber()
{
    std::lock_guard lock(mutex_);
    if (!load())
        return 0;
    long long highest = 0;
    const auto take = [&highest](const std::string& record) {
        if (auto parsed = json::parseObject(record))
            highest = std::max(highest, integer(parsed->root(), "id").value_or(0));
    };
    for (const Entry& entry : orders_)
        take(entry.json);
    for (const std::string& record : unlisted_)
        take(record);
    return highest;
}

std::vector<std::string> OrderLedger::unlistedOrders() const
{
    std::lock_guard lock(mutex_);
    return unlisted_;
}

// Loading comes first because restore() makes load() skip the list fixture: a state written before
// the first use would otherwise bring back an empty list.
std::string OrderLedger::state()
{
    std::lock_guard lock(mutex_);
    // The fixture's orders are part of what is kept, changed or not.
    load();
    // Stored texts are parsed so that they are nested as JSON values and not as quoted strings.
    // One that does not parse becomes null, since the writer needs a value after a key.
    const auto parsedValue = [](json::Writer& writer, const std::string& text) {
        if (auto parsed = json::Document::parse(text))
            writer.value(parsed->root());
        else
            writer.null();
    };
    json::Writer writer;
    writer.beginObject();
    writer.key("orders");
    writer.beginArray();
    for (const Entry& entry : orders_) {
        writer.beginObject();
        writer.key("kind");
        writer.string(entry.kind == Kind::brochure ? "brochure" : "textile");
        writer.key("owner");
        writer.string(entry.owner);
        writer.key("record");
        parsedValue(writer, entry.json);
        // Left out when empty; restore() reads the missing member as an empty document again.
        if (!entry.document.empty()) {
            writer.key("document");
            parsedValue(writer, entry.document);
        }
        writer.endObject();
    }
    writer.endArray();
    writer.key("claims");
    writer.beginObject();
    for (const auto& [id, comments] : claims_) {
        // JSON keys are strings, so the order number is written as text and restore() turns it
        // back into a number.
        writer.key(std::to_string(id));
        writer.beginArray();
        for (const std::string& comment : comments)
            writer.string(comment);
        writer.endArray();
    }
    writer.endObject();
    writer.key("rawOrders");
    writer.beginObject();
    for (const auto& [name, document] : rawOrders_) {
        writer.key(name);
        // Raw orders are written as strings, because nothing has checked that they are JSON.
        writer.string(document);
    }
    writer.endObject();
    writer.key("unlistedOrders");
    writer.beginArray();
    for (const std::string& order : unlisted_)
        parsedValue(writer, order);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

// Takes all or nothing: the four parts are read into local containers first, and a false return
// leaves the ledger as it was.
bool OrderLedger::restore(const json::Value& state)
{
    const auto orders = state.member("orders");
    const auto claims = state.member("claims");
    const auto raw = state.member("rawOrders");
    const auto unlisted = state.member("unlistedOrders");
    using Type = json::Value::Type;
    if (!orders || orders->type() != Type::array || !claims || claims->type() != Type::object || !raw || raw->type() != Type::object
        || !unlisted || unlisted->type() != Type::array)
        return false;
    std::vector<Entry> keptOrders;
    for (const json::Value order : orders->elements()) {
        const std::optional<std::string> kind = text(order, "kind");
        const auto record = order.member("record");
        const auto document = order.member("document");
        const auto owner = order.member("owner");
        // A record without an integer id is refused, as the lookups go by that number. An absent
        // document or owner is accepted, but one of the wrong type is not.
        if (!kind || (*kind != "brochure" && *kind != "textile") || !record || !integer(*record, "id")
            || (document && document->type() != Type::object) || (owner && !owner->asString()))
            return false;
        // Records kept before orders had owners were all the sample owner's.
        keptOrders.push_back(Entry{*kind == "brochure" ? Kind::brochure : Kind::textile, json::write(*record, json::Output::compact),
            document ? json::write(*document, json::Output::compact) : std::string(),
            owner ? std::string(*owner->asString()) : std::string(sampleOwner)});
    }
    std::map<long long, std::vector<std::string>> keptClaims;
    for (const json::Value::Member& member : claims->members()) {
        long long id = 0;
        // The whole key must be a number in range: "12" is taken, while "12a" stops before the end
        // and is refused.
        const auto [end, error] = std::from_chars(member.key.data(), member.key.data() + member.key.size(), id);
        if (error != std::errc() || end != member.key.data() + member.key.size() || member.value.type() != Type::array)
            return false;
        for (const json::Value comment : member.value.elements()) {
            if (!comment.asString())
                return false;
            keptClaims[id].emplace_back(*comment.asString());
        }
    }
    std::map<std::string, std::string> keptRaw;
    for (const json::Value::Member& member : raw->members()) {
        if (!member.value.asString())
            return false;
        keptRaw[std::string(member.key)] = std::string(*member.value.asString());
    }
    std::vector<std::string> keptUnlisted;
    for (const json::Value order : unlisted->elements()) {
        if (order.type() != Type::object)
            return false;
        keptUnlisted.push_back(json::write(order, json::Output::compact));
    }
    std::lock_guard lock(mutex_);
    orders_ = std::move(keptOrders);
    claims_ = std::move(keptClaims);
    rawOrders_ = std::move(keptRaw);
    unlisted_ = std::move(keptUnlisted);
    // Tells a later load() not to add the fixture's orders to these. When loading has already
    // happened, the orders are simply replaced and the kind names stay.
    restored_ = true;
    return true;
}
