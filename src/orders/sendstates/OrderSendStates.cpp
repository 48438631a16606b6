#include "orders/sendstates/OrderSendStates.h"

#include <algorithm>
#include <iostream>

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

namespace {

struct SettledName {
    Settled settled;
    std::string_view name;
};
constexpr SettledName settledNames[] = {
    {Settled::none, "none"},
    {Settled::noReply, "no_reply"},
    {Settled::unreadableReply, "unreadable_reply"},
    {Settled::gatewayError, "gateway_error"},
    {Settled::placed, "placed"},
};
// Written by earlier versions for a send in flight, with what the order was before it.
constexpr std::string_view earlierInFlightName = "in_flight";

// A state another version wrote and this one does not know may stand for a send that placed the
// order: it is asked about as an unanswered one.
Settled settledNamed(std::string_view name)
{
    for (const SettledName& each : settledNames) {
        if (each.name == name)
            return each.settled;
    }
    return Settled::noReply;
}

std::string_view nameOf(Settled settled)
{
    for (const SettledName& each : settledNames) {
        if (each.settled == settled)
            return each.name;
    }
    return "no_reply";
}

// The file as its key tables read it.
struct StoredSend {
    std::optional<std::string> send;
    json::Date time;
};
struct StoredEarlierState {
    std::string state;
    json::Date time;
};
struct StoredEntry {
    std::string state;
    json::Date time;
    std::optional<json::Date> last;
    std::optional<std::int64_t> sequence;
    std::optional<std::vector<StoredSend>> inFlight;
    std::optional<StoredEarlierState> before;
};
struct StatesFile {
    std::map<std::string, StoredEntry> orders;
};

OrderSendStates::Entry entryFrom(StoredEntry stored)
{
    OrderSendStates::Entry entry;
    entry.sequence = stored.sequence.value_or(0);
    if (stored.state == earlierInFlightName) {
        if (stored.before) {
            entry.settled = settledNamed(stored.before->state);
            entry.first = entry.last = stored.before->time;
        } else {
            entry.first = entry.last = stored.time;
        }
        entry.inFlight.push_back({SendId(), stored.time});
        return entry;
    }
    entry.settled = settledNamed(stored.state);
    entry.first = stored.time;
    entry.last = stored.last.value_or(stored.time);
    for (StoredSend& send : stored.inFlight.value_or(std::vector<StoredSend>{}))
        entry.inFlight.push_back({send.send.value_or(SendId()), send.time});
    return entry;
}

StoredEntry storedFrom(const OrderSendStates::Entry& entry)
{
    StoredEntry stored{std::string(nameOf(entry.settled)), entry.first, std::nullopt, entry.sequence, std::nullopt, std::nullopt};
    if (entry.last != entry.first)
        stored.last = entry.last;
    if (!entry.inFlight.empty()) {
        stored.inFlight.emplace();
        for (const OrderSendStates::InFlight& send : entry.inFlight)
            stored.inFlight->push_back({send.send, send.time});
    }
    return stored;
}

// An entry that says nothing: no send may have placed the order, and none is on its way.
bool saysNothing(const OrderSendStates::Entry& entry)
{
    return entry.settled == Settled::none && entry.inFlight.empty();
}

void applyEnd(OrderSendStates::Entry& entry, SendEnd end, const json::Date& time)
{
    const SendTransition& row = sendTransition(entry.settled, end);
    switch (row.times) {
    case SendTimes::keep:
        break;
    case SendTimes::fresh:
        entry.first = entry.last = time;
        break;
    case SendTimes::extend:
        entry.last = std::max(entry.last, time);
        break;
    }
    entry.settled = row.to;
}

}

template <>
struct json::Codable<StoredSend> {
    static void describe(json::Table<StoredSend>& t)
    {
        t.optional("send", &StoredSend::send);
        t.required("time", &StoredSend::time);
    }
};

template <>
struct json::Codable<StoredEarlierState> {
    static void describe(json::Table<StoredEarlierState>& t)
    {
        t.required("state", &StoredEarlierState::state);
        t.required("time", &StoredEarlierState::time);
    }
};

template <>
struct json::Codable<StoredEntry> {
    static void describe(json::Table<StoredEntry>& t)
    {
        t.required("state", &StoredEntry::state);
        t.required("time", &StoredEntry::time);
        t.optional("last", &StoredEntry::last);
        t.optional("sequence", &StoredEntry::sequence);
        t.optional("in_flight", &StoredEntry::inFlight);
        t.optional("before", &StoredEntry::before);
    }
};

template <>
struct json::Codable<StatesFile> {
    static void describe(json::Table<StatesFile>& t) { t.required("orders", &StatesFile::orders); }
};

SendId makeSendId()
{
    return foundation::makeUUIDString();
}

const SendTransition& sendTransition(Settled from, SendEnd end)
{
    for (const SendTransition& row : sendTransitions) {
        if (row.from == from && row.end == end)
            return row;
    }
    // Every pair has its row (checked by the tests); an unknown one changes nothing.
    static constexpr SendTransition unchanged{Settled::noReply, SendEnd::refused, Settled::noReply, SendTimes::keep};
    return unchanged;
}

std::string SendRecordProblem::cause() const
{
    switch (kind) {
    case Kind::unreadable:
        return foundation::readFailureCause(error);
    case Kind::damaged:
        return error ? "está dañado y no se ha podido apartar: " + foundation::writeFailureCause(error) : setAside.string();
    case Kind::unwritten:
        return foundation::writeFailureCause(error);
    }
    return {};
}

bool SendRecordProblem::mayWrite() const
{
    return kind == Kind::unwritten || (kind == Kind::damaged && !setAside.empty());
}

OrderSendStates& OrderSendStates::shared()
{
    static OrderSendStates states;
    return states;
}

OrderSendStates::OrderSendStates(std::size_t placedOrders)
    : placedOrders_(placedOrders)
{
}

std::filesystem::path OrderSendStates::path() const
{
    // The device folder of the moment: tests give every case a folder of its own.
    return foundation::documentsDirectory() / fileName;
}

void OrderSendStates::endStoppedSends(Entry& entry) const
{
    std::vector<InFlight> stopped;
    std::erase_if(entry.inFlight, [&](const InFlight& send) {
        if (inFlightHere_.contains(send.send))
            return false;
        stopped.push_back(send);
        return true;
    });
    std::ranges::sort(stopped, {}, &InFlight::time);
    for (const InFlight& send : stopped)
        applyEnd(entry, SendEnd::processStopped, send.time);
}

OrderSendStates::Loaded OrderSendStates::load(const std::filesystem::path& file)
{
    Loaded loaded;
    const foundation::ReadResult read = foundation::readRegularFileReporting(file);
    if (read.contents) {
        json::Result<StatesFile> decoded = json::decode<StatesFile>(*read.contents);
        if (decoded) {
            for (auto& [key, stored] : decoded->orders)
                loaded.entries.emplace(key, entryFrom(std::move(stored)));
            lastRead_[file] = loaded.entries;
        } else {
            // Kept for whoever looks into it, never overwritten. What this run last read of it
            // stands in, until it is written again.
            std::clog << "The order send states cannot be decoded: " << decoded.error().describe() << std::endl;
            const foundation::SetAsideResult aside = foundation::setAsideUnreadable(file);
            loaded.problem = SendRecordProblem{SendRecordProblem::Kind::damaged, aside.error, aside.path};
            loaded.entries = lastRead_[file];
            if (!aside.error)
                unwritten_[file].insert(loaded.entries.begin(), loaded.entries.end());
        }
    } else if (read.error != std::errc::no_such_file_or_directory) {
        loaded.problem = SendRecordProblem{SendRecordProblem::Kind::unreadable, read.error, {}};
        loaded.entries = lastRead_[file];
    }
    if (const auto changed = unwritten_.find(file); changed != unwritten_.end()) {
        for (const auto& [key, entry] : changed->second)
            loaded.entries[key] = entry;
    }
    for (auto& [key, entry] : loaded.entries)
        endStoppedSends(entry);
    std::erase_if(loaded.entries, [](const auto& item) { return saysNothing(item.second); });
    return loaded;
}

void OrderSendStates::forgetOldPlacedOrders(Entries& entries) const
{
    std::vector<std::pair<std::int64_t, OrderKey>> placed;
    for (const auto& [key, entry] : entries) {
        if (entry.settled == Settled::placed && entry.inFlight.empty())
            placed.emplace_back(entry.sequence, key);
    }
    if (placed.size() <= placedOrders_)
        return;
    std::ranges::sort(placed);
    for (std::size_t index = 0; index < placed.size() - placedOrders_; ++index)
        entries.erase(placed[index].second);
}

std::optional<SendRecordProblem> OrderSendStates::store(const std::filesystem::path& file, Entries entries,
    const std::set<OrderKey>& changed)
{
    std::int64_t sequence = 0;
    for (const auto& [key, entry] : entries)
        sequence = std::max(sequence, entry.sequence);
    for (const OrderKey& key : changed) {
        if (const auto found = entries.find(key); found != entries.end())
            found->second.sequence = ++sequence;
    }
    std::erase_if(entries, [](const auto& item) { return saysNothing(item.second); });
    forgetOldPlacedOrders(entries);

    StatesFile contents;
    for (const auto& [key, entry] : entries)
        contents.orders.emplace(key, storedFrom(entry));
    const std::optional<std::string> encoded = json::encode(contents, json::Output::compact);
    const foundation::WriteResult written
        = encoded ? foundation::writeFileAtomically(file, *encoded) : foundation::WriteResult{std::make_error_code(std::errc::invalid_argument)};
    if (written) {
        unwritten_.erase(file);
        lastRead_[file] = std::move(entries);
        return std::nullopt;
    }
    return SendRecordProblem{SendRecordProblem::Kind::unwritten, written.error, {}};
}

OrderSendStates::Reading OrderSendStates::stateOf(const OrderKey& key)
{
    const std::lock_guard lock(mutex_);
    Loaded loaded = load(path());
    if (loaded.problem)
        return {std::nullopt, loaded.problem};
    const auto found = loaded.entries.find(key);
    if (found == loaded.entries.end())
        return {};
    const Entry& entry = found->second;
    if (!entry.inFlight.empty()) {
        // Every send still in flight is this run's: the others were ended on reading.
        const auto [earliest, latest] = std::ranges::minmax(entry.inFlight, {}, &InFlight::time);
        const json::Date first = entry.settled == Settled::none ? earliest.time : std::min(entry.first, earliest.time);
        return {SendState{SendState::Kind::inFlight, first, std::max(entry.last, latest.time)}, std::nullopt};
    }
    const auto kind = [&] {
        switch (entry.settled) {
        case Settled::unreadableReply:
            return SendState::Kind::unreadableReply;
        case Settled::gatewayError:
            return SendState::Kind::gatewayError;
        case Settled::placed:
            return SendState::Kind::placed;
        case Settled::none:
        case Settled::noReply:
            break;
        }
        return SendState::Kind::noReply;
    }();
    return {SendState{kind, entry.first, entry.last}, std::nullopt};
}

std::optional<SendRecordProblem> OrderSendStates::beginSend(const OrderKey& key, const SendId& send, const json::Date& time)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    if (loaded.problem)
        return loaded.problem;
    auto [found, added] = loaded.entries.try_emplace(key, Entry{Settled::none, time, time, 0, {}});
    found->second.inFlight.push_back({send, time});
    // A send that cannot be noted does not leave: nothing of it is kept.
    if (std::optional<SendRecordProblem> problem = store(file, std::move(loaded.entries), {key}))
        return problem;
    inFlightHere_.insert(send);
    return std::nullopt;
}

std::optional<SendRecordProblem> OrderSendStates::settleSend(const OrderKey& key, const SendId& send, const json::Date& time,
    SendEnd end)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    // Read while the send is still this run's, so that it is not taken for a stopped one.
    Loaded loaded = load(file);
    inFlightHere_.erase(send);
    auto [found, added] = loaded.entries.try_emplace(key, Entry{Settled::none, time, time, 0, {}});
    Entry& entry = found->second;
    std::erase_if(entry.inFlight, [&](const InFlight& each) { return each.send == send; });
    applyEnd(entry, end, time);
    const Entry settled = entry;

    if (loaded.problem && !loaded.problem->mayWrite()) {
        // Never written over a file that cannot be read: kept until it can.
        unwritten_[file][key] = settled;
        std::clog << "The end of an order's send is kept in memory: the send states cannot be read ("
                  << loaded.problem->error.message() << ")" << std::endl;
        return loaded.problem;
    }
    if (std::optional<SendRecordProblem> problem = store(file, std::move(loaded.entries), {key})) {
        unwritten_[file][key] = settled;
        std::clog << "The end of an order's send is kept in memory: " << problem->error.message() << std::endl;
        return problem;
    }
    return loaded.problem;
}

void OrderSendStates::adoptUnansweredSend(const OrderKey& key, const json::Date& time)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    if (loaded.problem) {
        std::clog << "An earlier unanswered send waits for the send states to be readable" << std::endl;
        return;
    }
    if (loaded.entries.contains(key))
        return;
    loaded.entries.emplace(key, Entry{Settled::noReply, time, time, 0, {}});
    if (std::optional<SendRecordProblem> problem = store(file, std::move(loaded.entries), {key}))
        std::clog << "An earlier unanswered send could not be recorded: " << problem->error.message() << std::endl;
}
