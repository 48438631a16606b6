/*
 * Keeps a map from order key to send state in one JSON file and reloads it for every operation, so
 * the file, not memory, holds the record. beginSend stores an in-flight entry, and settleSend
 * later replaces it, restores what it covered or removes it. Memory holds only the keys this
 * process is sending; stateOf uses them to tell a live send from one left behind. The public
 * operations on an order hold the mutex from reading to writing, so no update from another thread
 * is lost in between.
 */
#include "network/OrderSendStates.h"

#include <iostream>

#include "platform/foundation/DeviceFolders.h"
#include "platform/json/JsonCoding.h"

namespace {

using Kind = SendState::Kind;

struct KindName {
    Kind kind;
    std::string_view name;
};
// These names are what the file contains, so changing one makes entries already stored under it
// fail to decode.
constexpr KindName kindNames[] = {
    {Kind::inFlight, "in_flight"},
    {Kind::noReply, "no_reply"},
    {Kind::unreadableReply, "unreadable_reply"},
    {Kind::placed, "placed"},
};

struct KindCoding {
    static bool decode(const json::Value& value, Kind& out, json::Error& error)
    {
        const std::optional<std::string_view> text = value.asString();
        for (const KindName& each : kindNames) {
            if (text && *text == each.name) {
                out = each.kind;
                return true;
            }
        }
        return json::detail::fail(error, "expected a send state");
    }
    static void encode(json::Writer& writer, Kind in)
    {
        // A kind with no row in the table would write no value at all, so a new kind needs its row
        // too.
        for (const KindName& each : kindNames) {
            if (each.kind == in)
                writer.string(each.name);
        }
    }
};

struct StatesFile {
    OrderSendStates::Entries orders;
};

// Only placed orders age out; an unanswered send stays however old it is. The limit is 24 * 30 =
// 720 hours: an order placed 721 hours ago is dropped, one at exactly 720 is kept. A time that
// cannot be converted counts as expired.
bool isForgotten(const SendState& state, std::chrono::system_clock::time_point now)
{
    if (state.kind != Kind::placed)
        return false;
    const auto placed = state.time.toTimePoint();
    return !placed || now - *placed > OrderSendStates::placedOrderMemory;
}

}

template <>
struct json::Codable<SendState> {
    static void describe(json::Table<SendState>& t)
    {
        t.required("state", &SendState::kind, KindCoding{});
        t.required("time", &SendState::time);
    }
};

template <>
struct json::Codable<OrderSendStates::Entry> {
    static void describe(json::Table<OrderSendStates::Entry>& t)
    {
        t.required("state", &OrderSendStates::Entry::state);
        t.optional("before", &OrderSendStates::Entry::before);
    }
};

template <>
struct json::Codable<StatesFile> {
    static void describe(json::Table<StatesFile>& t) { t.required("orders", &StatesFile::orders); }
};

OrderSendStates& OrderSendStates::shared()
{
    // Built on the first call, once even with several threads. The mutex and the in-flight keys
    // belong to the instance, so callers must share this one for them to work.
    static OrderSendStates states;
    return states;
}

std::filesystem::path OrderSendStates::path() const
{
    // The device folder of the moment: tests give every case a folder of its own.
    return foundation::documentsDirectory() / fileName;
}

// Takes no lock itself: the callers already hold mutex_, which is not recursive. No contents means
// an empty map.
OrderSendStates::Entries OrderSendStates::read() const
{
    const std::filesystem::path file = path();
    const std::optional<std::string> contents = foundation::readRegularFile(file);
    if (!contents)
        return {};
    json::Result<StatesFile> decoded = json::decode<StatesFile>(*contents);
    if (!decoded) {
        // Kept for whoever looks into it; the orders it held will not be asked about.
        std::error_code ignored;
        std::filesystem::rename(file, std::filesystem::path(file) += ".ilegible", ignored);
        std::clog << "The order send states cannot be read and start afresh: " << decoded.error().describe() << std::endl;
        return {};
    }
    const auto moment = std::chrono::system_clock::now();
    // Drops expired entries from the returned map only; the file loses them at the next write.
    std::erase_if(decoded->orders, [&](const auto& entry) { return isForgotten(entry.second.state, moment); });
    return std::move(decoded->orders);
}

// Replaces the whole file, so it needs the complete map from a read under the same lock. If
// encoding fails, the file is left untouched.
foundation::WriteResult OrderSendStates::write(const Entries& entries) const
{
    const std::optional<std::string> encoded = json::encode(StatesFile{entries}, json::Output::compact);
    if (!encoded)
        return {std::make_error_code(std::errc::invalid_argument)};
    return foundation::writeFileAtomically(path(), *encoded);
}

std::optional<SendState> OrderSendStates::stateOf(const OrderKey& key) const
{
    const std::lock_guard lock(mutex_);
    const Entries entries = read();
    const auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    SendState state = found->second.state;
    // Changes the returned copy, not the file. An entry in flight whose key this process is not
    // sending is reported as having had no reply.
    if (state.kind == Kind::inFlight && !inFlightHere_.contains(key))
        state.kind = Kind::noReply;
    return state;
}

foundation::WriteResult OrderSendStates::beginSend(const OrderKey& key, const json::Date& time)
{
    const std::lock_guard lock(mutex_);
    Entries entries = read();
    std::optional<SendState> before;
    if (const auto found = entries.find(key); found != entries.end())
        before = found->second.state.kind == Kind::inFlight ? found->second.before : found->second.state;
    entries[key] = Entry{SendState{Kind::inFlight, time}, before};
    foundation::WriteResult written = write(entries);
    // Counted only once the entry is on disk. After a failed write the request must not leave, so
    // no settleSend would come to take the key out again.
    if (written)
        inFlightHere_.insert(key);
    return written;
}

void OrderSendStates::settleSend(const OrderKey& key, const json::Date& time, const NetworkError* failure)
{
    const std::lock_guard lock(mutex_);
    // Erases through the iterator to remove a single occurrence. With two sends of one order under
    // way, erasing by key would remove both, and stateOf would report the one still running as
    // unanswered.
    if (const auto here = inFlightHere_.find(key); here != inFlightHere_.end())
        inFlightHere_.erase(here);
    Entries entries = read();
    const auto found = entries.find(key);
    // A copy, because the entry it comes from is overwritten or erased below.
    const std::optional<Entry> current = found == entries.end() ? std::nullopt : std::optional<Entry>(found->second);
    const SendOutcome outcome = failure ? sendOutcome(*failure) : SendOutcome::answered;
    if (!failure) {
        entries[key] = Entry{SendState{Kind::placed, time}, std::nullopt};
    } else if (outcome == SendOutcome::unanswered) {
        // A placed order stays placed: that is what the next send must be asked about.
        const std::optional<SendState> underlying
            = current && current->state.kind == Kind::inFlight ? current->before : current ? std::optional(current->state) : std::nullopt;
        // For example, an order placed at 10:00 and sent again at 10:05 without an answer goes
        // back to placed at 10:00.
        if (underlying && underlying->kind == Kind::placed) {
            entries[key] = Entry{*underlying, std::nullopt};
            if (const foundation::WriteResult written = write(entries); !written)
                std::clog << "The end of an order's send could not be recorded: " << written.description() << std::endl;
            return;
        }
        // Only a request error of the decoding kind means that a reply came but could not be read;
        // any other unanswered failure is stored as no reply.
        const auto* request = std::get_if<RequestError>(failure);
        const Kind kind = request && request->kind == RequestError::Kind::decoding ? Kind::unreadableReply : Kind::noReply;
        entries[key] = Entry{SendState{kind, time}, std::nullopt};
    } else {
        // Answered with a failure, or never sent: back to what the order was, unless another send
        // of it has changed it since.
        if (!current || current->state != SendState{Kind::inFlight, time})
            return;
        // If the order had no reply at 9:00 and a send at 9:10 is refused, the 9:00 state returns.
        // With nothing before it, the entry goes, and stateOf finds none.
        if (current->before)
            entries[key] = Entry{*current->before, std::nullopt};
        else
            entries.erase(key);
    }
    // A failed write is only logged, as the caller gets no result. The file then still says in
    // flight, and once no send of the key is left in this process, stateOf reads that as no reply.
    if (const foundation::WriteResult written = write(entries); !written)
        std::clog << "The end of an order's send could not be recorded: " << written.description() << std::endl;
}

// An existing entry wins, so reading the same old document again cannot overwrite what later sends
// have recorded under the key.
void OrderSendStates::adoptUnansweredSend(const OrderKey& key, const json::Date& time)
{
    const std::lock_guard lock(mutex_);
    Entries entries = read();
    if (entries.contains(key))
        return;
    entries[key] = Entry{SendState{Kind::noReply, time}, std::nullopt};
    if (const foundation::WriteResult written = write(entries); !written)
        std::clog << "An earlier unanswered send could not be recorded: " << written.description() << std::endl;
}
