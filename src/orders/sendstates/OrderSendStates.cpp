#include "orders/sendstates/OrderSendStates.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/StableHash.h"
#include "platform/foundation/UUID.h"
#include "platform/json/JsonCoding.h"

namespace {

struct StateName {
    SendQuestion state;
    std::string_view name;
};
constexpr StateName stateNames[] = {
    {SendQuestion::none, "none"},
    {SendQuestion::noReply, "no_reply"},
    {SendQuestion::unreadableReply, "unreadable_reply"},
    {SendQuestion::gatewayError, "gateway_error"},
    {SendQuestion::placed, "placed"},
    {SendQuestion::recordLost, "record_lost"},
};
// A state that notes a send in flight without a list of sends, with what the order was before it.
constexpr std::string_view earlierInFlightName = "in_flight";

// A state another version wrote and this one does not know may stand for a send that placed the
// order: it is asked about as an unanswered one.
SendQuestion stateNamed(std::string_view name)
{
    for (const StateName& each : stateNames) {
        if (each.name == name)
            return each.state;
    }
    return SendQuestion::noReply;
}

std::string_view nameOf(SendQuestion state)
{
    for (const StateName& each : stateNames) {
        if (each.state == state)
            return each.name;
    }
    return "no_reply";
}

// The file as its key tables read it.
struct StoredBar {
    std::optional<std::string> pold;
    std::string name;
};
struct StoredSend {
    std::optional<std::string> send;
    json::Date time;
    std::optional<OrderDigest> holding;
    std::optional<StoredBar> bar;
    std::optional<std::string> cloudDraft;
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
    std::optional<std::vector<OrderDigest>> held;
    std::optional<bool> shown;
    std::optional<std::vector<OrderDigest>> copies;
    std::optional<StoredBar> bar;
    std::optional<std::vector<std::string>> cloudDrafts;
};
struct StoredLink {
    std::string serverOrder;
    OrderKey key;
};
struct StoredLoss {
    std::int64_t at;   // seconds since the epoch: the time of a key made before losses were counted is compared with it
    std::string setAside;
    std::optional<std::int64_t> count;
    std::optional<bool> relinked;
};
struct StatesFile {
    std::map<std::string, StoredEntry> orders;
    std::optional<std::vector<StoredLink>> serverOrders;
    std::optional<StoredLoss> lost;
};

using Entry = OrderSendStates::Entry;
using Record = OrderSendStates::Record;
using Loss = OrderSendStates::Loss;

std::optional<OrderedBar> barFrom(std::optional<StoredBar> stored)
{
    if (!stored)
        return std::nullopt;
    return OrderedBar{std::move(stored->pold), std::move(stored->name)};
}

std::optional<StoredBar> storedFrom(const std::optional<OrderedBar>& bar)
{
    if (!bar)
        return std::nullopt;
    return StoredBar{bar->pold, bar->name};
}

Entry entryFrom(StoredEntry stored)
{
    Entry entry;
    entry.sequence = stored.sequence.value_or(0);
    if (stored.state == earlierInFlightName) {
        if (stored.before) {
            entry.state = stateNamed(stored.before->state);
            entry.first = entry.last = stored.before->time;
        } else {
            entry.first = entry.last = stored.time;
        }
        entry.inFlight.push_back({SendId(), stored.time, {}, std::nullopt, std::nullopt});
        return entry;
    }
    entry.state = stateNamed(stored.state);
    entry.first = stored.time;
    entry.last = stored.last.value_or(stored.time);
    for (StoredSend& send : stored.inFlight.value_or(std::vector<StoredSend>{}))
        entry.inFlight.push_back({send.send.value_or(SendId()), send.time, send.holding.value_or(OrderDigest()), barFrom(std::move(send.bar)),
            std::move(send.cloudDraft)});
    entry.held = std::move(stored.held).value_or(std::vector<OrderDigest>{});
    entry.successShown = stored.shown.value_or(false);
    entry.settledCopies = std::move(stored.copies).value_or(std::vector<OrderDigest>{});
    entry.bar = barFrom(std::move(stored.bar));
    entry.cloudDrafts = std::move(stored.cloudDrafts).value_or(std::vector<std::string>{});
    return entry;
}

StoredEntry storedFrom(const Entry& entry)
{
    StoredEntry stored{std::string(nameOf(entry.state)), entry.first, std::nullopt, entry.sequence, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, storedFrom(entry.bar), std::nullopt};
    if (entry.last != entry.first)
        stored.last = entry.last;
    if (!entry.inFlight.empty()) {
        stored.inFlight.emplace();
        for (const OrderSendStates::InFlight& send : entry.inFlight)
            stored.inFlight->push_back(
                {send.send, send.time, send.holding.empty() ? std::nullopt : std::optional(send.holding), storedFrom(send.bar),
                    send.cloudDraft});
    }
    if (!entry.held.empty())
        stored.held = entry.held;
    if (entry.successShown)
        stored.shown = true;
    if (!entry.settledCopies.empty())
        stored.copies = entry.settledCopies;
    if (!entry.cloudDrafts.empty())
        stored.cloudDrafts = entry.cloudDrafts;
    return stored;
}

Record recordFrom(StatesFile file)
{
    Record record;
    for (auto& [key, stored] : file.orders)
        record.entries.emplace(key, entryFrom(std::move(stored)));
    for (StoredLink& link : file.serverOrders.value_or(std::vector<StoredLink>{}))
        record.links.push_back({std::move(link.serverOrder), std::move(link.key)});
    if (file.lost)
        record.loss = Loss{std::chrono::system_clock::time_point(std::chrono::seconds(file.lost->at)), std::move(file.lost->setAside),
            file.lost->count, file.lost->relinked.value_or(false)};
    return record;
}

StatesFile fileFrom(const Record& record)
{
    StatesFile file;
    for (const auto& [key, entry] : record.entries)
        file.orders.emplace(key, storedFrom(entry));
    if (!record.links.empty()) {
        file.serverOrders.emplace();
        for (const OrderSendStates::ServerOrderLink& link : record.links)
            file.serverOrders->push_back({link.serverOrder, link.key});
    }
    if (record.loss) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(record.loss->time.time_since_epoch());
        file.lost = StoredLoss{seconds.count(), record.loss->setAside, record.loss->count,
            record.loss->relinked ? std::optional<bool>(true) : std::nullopt};
    }
    return file;
}

// An entry that says nothing: no send may have placed the order, and none is on its way.
bool saysNothing(const Entry& entry)
{
    return entry.state == SendQuestion::none && entry.inFlight.empty();
}

void applyEnd(Entry& entry, SendEnd end, const json::Date& time)
{
    const SendStep& step = sendTransition(entry.state, end);
    switch (step.times) {
    case SendTimes::keep:
        break;
    case SendTimes::fresh:
        entry.first = entry.last = time;
        break;
    case SendTimes::extend:
        entry.last = std::max(entry.last, time);
        break;
    }
    entry.state = step.to;
}

// Whether the order `key` may have been in the record that `loss` lost: a key made before it. Keys
// carry the count of losses the device knew of; a key made before losses were counted is older than
// any counted loss, and is compared by the clock with a loss that was not counted.
bool madeBefore(const OrderKey& key, const Loss& loss)
{
    if (const std::optional<std::int64_t> losses = recordLossesBefore(key))
        return loss.count && *losses < *loss.count;
    const std::optional<std::chrono::system_clock::time_point> made = orderKeyMadeAt(key);
    return loss.count || !made || *made <= loss.time;
}

// What the record says of an order it holds no entry for: nothing, unless the order is older than
// a record that was lost, which may have held it.
Entry entryOfUnknownOrder(const Record& record, const OrderKey& key)
{
    if (!record.loss || !madeBefore(key, *record.loss))
        return {};
    const json::Date lost = json::Date::fromTimePoint(record.loss->time);
    Entry entry;
    entry.state = SendQuestion::recordLost;
    entry.first = entry.last = lost;
    return entry;
}

// The send `send`, taken out of the order's sends in flight, ended as `end`: what it held, and the
// bar it named, are kept when it may have placed the order, and a success is not yet one the user
// saw.
void endSend(Entry& entry, const OrderSendStates::InFlight& send, SendEnd end)
{
    applyEnd(entry, end, send.time);
    if (!mayHavePlaced(end))
        return;
    entry.successShown = false;
    entry.bar = send.bar;
    if (!send.holding.empty() && std::ranges::find(entry.held, send.holding) == entry.held.end())
        entry.held.push_back(send.holding);
    if (send.cloudDraft && std::ranges::find(entry.cloudDrafts, *send.cloudDraft) == entry.cloudDrafts.end())
        entry.cloudDrafts.push_back(*send.cloudDraft);
}

// Whether a send of the order that may have placed it held `holding`, ended or in flight.
bool holds(const Entry& entry, const DigestedOrder& holding)
{
    const auto same = [&](const OrderDigest& digest) { return sameHolding(digest, holding); };
    return std::ranges::any_of(entry.held, same)
        || std::ranges::any_of(entry.inFlight, [&](const OrderSendStates::InFlight& send) { return same(send.holding); });
}

// What the order's sends held, or its copies when the user saw its success, was read in a form that
// read its kind's orders otherwise: whether a copy changed since cannot be told.
bool heldInEarlierForm(const Entry& entry, OrderDigestForm form)
{
    const auto earlier = [form](const OrderDigest& digest) { return ofEarlierForm(digest, form); };
    return std::ranges::any_of(entry.held, earlier) || std::ranges::any_of(entry.settledCopies, earlier);
}

// A digest as its form and what follows it ("4/" and "120:9f3a…"); no form for one written before
// digests named theirs.
struct WrittenDigest {
    std::optional<int> form;
    std::string_view content;
};

WrittenDigest writtenDigest(std::string_view digest)
{
    const std::size_t slash = digest.find('/');
    if (slash == std::string_view::npos)
        return {std::nullopt, digest};
    int form = 0;
    const auto [end, error] = std::from_chars(digest.data(), digest.data() + slash, form);
    if (error != std::errc() || end != digest.data() + slash)
        return {std::nullopt, digest};
    return {form, digest.substr(slash + 1)};
}

// The order's latest send that may have placed it was a success the user saw, and none is on its
// way: it asks only of what its copies held then.
bool successSeen(const Entry& entry)
{
    return entry.state == SendQuestion::placed && entry.successShown && entry.inFlight.empty();
}

// What the user is asked about an order by what its sends left; none when nothing.
std::optional<SendState> questionOf(const Entry& entry, const Record& record)
{
    if (!entry.inFlight.empty()) {
        // Every send still in flight is this run's: the others were ended on reading.
        const auto [earliest, latest] = std::ranges::minmax(entry.inFlight, {}, &OrderSendStates::InFlight::time);
        const bool sentBefore = entry.state != SendQuestion::none && entry.state != SendQuestion::recordLost;
        const json::Date first = sentBefore ? std::min(entry.first, earliest.time) : earliest.time;
        return SendState{entry.state, first, std::max(entry.last, latest.time), {}, true, latest.bar};
    }
    if (entry.state == SendQuestion::none)
        return std::nullopt;
    const std::string lostRecord = entry.state == SendQuestion::recordLost && record.loss ? record.loss->setAside : std::string();
    return SendState{entry.state, entry.first, entry.last, lostRecord, false, entry.bar};
}

}

std::string serverOrderName(std::string_view kind, std::int64_t number)
{
    return std::string(kind) + ":" + std::to_string(number);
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
struct json::Codable<StoredSend> {
    static void describe(json::Table<StoredSend>& t)
    {
        t.optional("send", &StoredSend::send);
        t.required("time", &StoredSend::time);
        t.optional("holding", &StoredSend::holding);
        t.optional("bar", &StoredSend::bar);
        t.optional("cloud_draft", &StoredSend::cloudDraft);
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
        t.optional("held", &StoredEntry::held);
        t.optional("shown", &StoredEntry::shown);
        t.optional("copies", &StoredEntry::copies);
        t.optional("bar", &StoredEntry::bar);
        t.optional("cloud_drafts", &StoredEntry::cloudDrafts);
    }
};

template <>
struct json::Codable<StoredLink> {
    static void describe(json::Table<StoredLink>& t)
    {
        t.required("server_order", &StoredLink::serverOrder);
        t.required("order_key", &StoredLink::key);
    }
};

template <>
struct json::Codable<StoredLoss> {
    static void describe(json::Table<StoredLoss>& t)
    {
        t.required("at", &StoredLoss::at);
        t.required("set_aside", &StoredLoss::setAside);
        t.optional("count", &StoredLoss::count);
        t.optional("relinked", &StoredLoss::relinked);
    }
};

template <>
struct json::Codable<StatesFile> {
    static void describe(json::Table<StatesFile>& t)
    {
        t.required("orders", &StatesFile::orders);
        t.optional("server_orders", &StatesFile::serverOrders);
        t.optional("lost", &StatesFile::lost);
    }
};

SendId makeSendId()
{
    return foundation::makeUUIDString();
}

OrderDigest contentDigest(std::string_view content, OrderDigestForm form)
{
    return std::to_string(form.current) + "/" + std::to_string(content.size()) + ":" + foundation::stableHashText(content);
}

bool ofEarlierForm(const OrderDigest& digest, OrderDigestForm form)
{
    if (digest.empty())
        return false;
    const std::optional<int> written = writtenDigest(digest).form;
    return !written || *written < form.sameSince || *written > form.current;
}

bool sameHolding(const OrderDigest& stored, const DigestedOrder& holding)
{
    if (stored.empty() || holding.digest.empty())
        return false;
    if (stored == holding.digest)
        return true;
    return !ofEarlierForm(stored, holding.form) && !ofEarlierForm(holding.digest, holding.form)
        && writtenDigest(stored).content == writtenDigest(holding.digest).content;
}

std::string SendRecordProblem::cause() const
{
    switch (kind) {
    case Kind::unreadable:
        return foundation::readFailureCause(error);
    case Kind::damaged:
        return error ? "está dañado y no se ha podido apartar: " + foundation::writeFailureCause(error) : setAside;
    case Kind::unwritten:
        return foundation::writeFailureCause(error);
    }
    return {};
}

bool SendRecordProblem::mayWrite() const
{
    return kind == Kind::unwritten || (kind == Kind::damaged && !setAside.empty());
}

std::string OrderSendStates::fileNameInDeviceFolder()
{
    return foundation::nameInDeviceFolder(foundation::documentsDirectory() / fileName);
}

OrderSendStates& OrderSendStates::shared()
{
    static OrderSendStates states;
    return states;
}

OrderSendStates::OrderSendStates(std::size_t placedOrders, std::size_t serverOrders)
    : placedOrders_(placedOrders)
    , serverOrders_(serverOrders)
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
        endSend(entry, send, SendEnd::processStopped);
}

OrderSendStates::Loaded OrderSendStates::load(const std::filesystem::path& file)
{
    Loaded loaded;
    bool lostNow = false;
    const foundation::ReadResult read = foundation::readRegularFileReporting(file);
    if (read.contents) {
        json::Result<StatesFile> decoded = json::decode<StatesFile>(*read.contents);
        if (decoded) {
            loaded.record = recordFrom(std::move(decoded.value()));
            lastRead_[file] = loaded.record;
        } else {
            // Kept for whoever looks into it, never overwritten. What this run last read of it
            // stands in, with the loss, so that every order it may have held is asked about.
            std::clog << "The order send states cannot be decoded: " << decoded.error().describe() << std::endl;
            const foundation::SetAsideResult aside = foundation::setAsideUnreadable(file);
            loaded.record = lastRead_[file];
            if (aside.error) {
                loaded.problem = SendRecordProblem{SendRecordProblem::Kind::damaged, aside.error, {}};
            } else {
                // Counted past every loss known, this run's and the preferences': what the damaged
                // file counted is lost with it.
                const std::int64_t before = std::max(loaded.record.loss ? loaded.record.loss->count.value_or(0) : 0, knownRecordLosses());
                setKnownRecordLosses(before + 1);
                loaded.record.loss = Loss{std::chrono::system_clock::now(), foundation::nameInDeviceFolder(aside.path), before + 1, false};
                loaded.problem = SendRecordProblem{SendRecordProblem::Kind::damaged, {}, loaded.record.loss->setAside};
                lostNow = true;
            }
        }
    } else if (read.error != std::errc::no_such_file_or_directory) {
        loaded.problem = SendRecordProblem{SendRecordProblem::Kind::unreadable, read.error, {}};
        loaded.record = lastRead_[file];
    }
    if (const auto changed = unwritten_.find(file); changed != unwritten_.end()) {
        const Record& kept = changed->second;
        for (const auto& [key, entry] : kept.entries)
            loaded.record.entries[key] = entry;
        for (const ServerOrderLink& link : kept.links) {
            std::erase_if(loaded.record.links, [&](const ServerOrderLink& each) { return each.serverOrder == link.serverOrder; });
            loaded.record.links.push_back(link);
        }
        if (kept.loss && (!loaded.record.loss || loaded.record.loss->time < kept.loss->time))
            loaded.record.loss = kept.loss;
    }
    // The loss is written at once: a record that forgot it would let the orders it held go unasked.
    if (lostNow && store(file, loaded.record, {})) {
        std::set<OrderKey> everyKey;
        for (const auto& [key, entry] : loaded.record.entries)
            everyKey.insert(key);
        keepUnwritten(file, loaded.record, everyKey);
    }
    // Preferences that lost the count (restored apart from the record) learn it again.
    if (loaded.record.loss && loaded.record.loss->count && *loaded.record.loss->count > knownRecordLosses())
        setKnownRecordLosses(*loaded.record.loss->count);
    for (auto& [key, entry] : loaded.record.entries)
        endStoppedSends(entry);
    std::erase_if(loaded.record.entries, [](const auto& item) { return saysNothing(item.second); });
    return loaded;
}

void OrderSendStates::forgetOldPlacedOrders(Entries& entries) const
{
    std::vector<std::pair<std::int64_t, OrderKey>> placed;
    for (const auto& [key, entry] : entries) {
        if (entry.state == SendQuestion::placed && entry.inFlight.empty())
            placed.emplace_back(entry.sequence, key);
    }
    if (placed.size() <= placedOrders_)
        return;
    std::ranges::sort(placed);
    for (std::size_t index = 0; index < placed.size() - placedOrders_; ++index)
        entries.erase(placed[index].second);
}

void OrderSendStates::keepUnwritten(const std::filesystem::path& file, const Record& record, const std::set<OrderKey>& changed)
{
    Record& kept = unwritten_[file];
    for (const OrderKey& key : changed) {
        if (const auto found = record.entries.find(key); found != record.entries.end())
            kept.entries[key] = found->second;
        else
            kept.entries[key] = Entry{};
    }
    kept.links = record.links;
    if (record.loss)
        kept.loss = record.loss;
}

std::optional<SendRecordProblem> OrderSendStates::store(const std::filesystem::path& file, Record record, const std::set<OrderKey>& changed)
{
    std::int64_t sequence = 0;
    for (const auto& [key, entry] : record.entries)
        sequence = std::max(sequence, entry.sequence);
    for (const OrderKey& key : changed) {
        if (const auto found = record.entries.find(key); found != record.entries.end())
            found->second.sequence = ++sequence;
    }
    std::erase_if(record.entries, [](const auto& item) { return saysNothing(item.second); });
    forgetOldPlacedOrders(record.entries);
    if (record.links.size() > serverOrders_)
        record.links.erase(record.links.begin(), record.links.end() - static_cast<std::ptrdiff_t>(serverOrders_));

    const std::optional<std::string> encoded = json::encode(fileFrom(record), json::Output::compact);
    const foundation::WriteResult written
        = encoded ? foundation::writeFileAtomically(file, *encoded) : foundation::WriteResult{std::make_error_code(std::errc::invalid_argument)};
    if (written) {
        unwritten_.erase(file);
        lastRead_[file] = std::move(record);
        return std::nullopt;
    }
    return SendRecordProblem{SendRecordProblem::Kind::unwritten, written.error, {}};
}

OrderSendStates::Reading OrderSendStates::stateOf(const OrderKey& key)
{
    const std::lock_guard lock(mutex_);
    Loaded loaded = load(path());
    // A record set aside just now is told by what it leaves each order asked.
    if (loaded.problem && !loaded.problem->mayWrite())
        return {std::nullopt, loaded.problem};
    const Record& record = loaded.record;
    const auto found = record.entries.find(key);
    return {questionOf(found != record.entries.end() ? found->second : entryOfUnknownOrder(record, key), record), std::nullopt};
}

OrderSendStates::OwnSendsReading OrderSendStates::ownSendsOf(const OrderKey& key, OrderDigestForm form)
{
    const std::lock_guard lock(mutex_);
    Loaded loaded = load(path());
    if (loaded.problem && !loaded.problem->mayWrite())
        return {OwnSends::none, loaded.problem};
    const Record& record = loaded.record;
    const auto found = record.entries.find(key);
    const Entry own = found != record.entries.end() ? found->second : entryOfUnknownOrder(record, key);
    // Held in a form that read orders otherwise, whether a send changed what it held cannot be told:
    // any send asks.
    if (successSeen(own))
        return {heldInEarlierForm(own, form) ? OwnSends::open : OwnSends::settled, std::nullopt};
    return {questionOf(own, record) ? OwnSends::open : OwnSends::none, std::nullopt};
}

OrderSendStates::Reading OrderSendStates::settleOrder(OrderIdentity& order, const DigestedOrder& holding)
{
    const OrderDigestForm form = holding.form;
    const std::lock_guard lock(mutex_);
    Loaded loaded = load(path());
    if (loaded.problem && !loaded.problem->mayWrite())
        return {std::nullopt, loaded.problem};
    const Record& record = loaded.record;
    const auto found = record.entries.find(order.key);
    const Entry own = found != record.entries.end() ? found->second : entryOfUnknownOrder(record, order.key);
    const bool settled = successSeen(own);
    // The order asks of its own sends: one unanswered, or a success the user was not shown; after a
    // success seen, a copy that held this when it came (unchanged since, it is that order), or any
    // copy when what the order held was read in a form that read orders otherwise (whether it
    // changed cannot be told).
    const bool asksOfItsOwn = !settled
        || (!holding.digest.empty()
            && (std::ranges::any_of(own.settledCopies, [&](const OrderDigest& copy) { return sameHolding(copy, holding); })
                || heldInEarlierForm(own, form)));
    std::optional<SendState> latest = asksOfItsOwn ? questionOf(own, record) : std::nullopt;
    if (holding.digest.empty())
        return {latest, std::nullopt};
    // What a send placed or left unanswered, whichever order it was, this one's own included: the
    // latest of them.
    std::int64_t latestSequence = own.sequence;
    for (const auto& [key, entry] : record.entries) {
        if (!holds(entry, holding))
            continue;
        std::optional<SendState> asked = questionOf(entry, record);
        if (asked && (!latest || std::pair(asked->last, entry.sequence) > std::pair(latest->last, latestSequence))) {
            latest = std::move(asked);
            latestSequence = entry.sequence;
        }
    }
    if (latest)
        return {latest, std::nullopt};
    if (settled)
        order.startNewOrder();
    return {};
}

std::optional<SendRecordProblem> OrderSendStates::beginSend(const OrderKey& key, const SendId& send, const json::Date& time,
    const OrderDigest& holding, const std::optional<OrderedBar>& bar, const std::optional<std::string>& cloudDraft)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    // Damaged since the user was asked: what to ask is known only now.
    if (loaded.problem)
        return loaded.problem;
    auto [found, added] = loaded.record.entries.try_emplace(key, entryOfUnknownOrder(loaded.record, key));
    found->second.inFlight.push_back({send, time, holding, bar, cloudDraft});
    // A send that cannot be noted does not leave: nothing of it is kept.
    if (std::optional<SendRecordProblem> problem = store(file, std::move(loaded.record), {key}))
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
    auto [found, added] = loaded.record.entries.try_emplace(key, entryOfUnknownOrder(loaded.record, key));
    Entry& entry = found->second;
    InFlight ended{send, time, {}, std::nullopt, std::nullopt};
    if (const auto noted = std::ranges::find(entry.inFlight, send, &InFlight::send); noted != entry.inFlight.end()) {
        ended = *noted;
        entry.inFlight.erase(noted);
    }
    ended.time = time;
    endSend(entry, ended, end);
    if (end == SendEnd::placed)
        placedHere_[key] = send;
    else if (mayHavePlaced(end))
        placedHere_.erase(key);

    if (loaded.problem && !loaded.problem->mayWrite()) {
        // Never written over a file that cannot be read: kept until it can.
        keepUnwritten(file, loaded.record, {key});
        std::clog << "The end of an order's send is kept in memory: the send states cannot be read ("
                  << loaded.problem->error.message() << ")" << std::endl;
        return loaded.problem;
    }
    if (std::optional<SendRecordProblem> problem = store(file, loaded.record, {key})) {
        keepUnwritten(file, loaded.record, {key});
        std::clog << "The end of an order's send is kept in memory: " << problem->error.message() << std::endl;
        return problem;
    }
    return loaded.problem;
}

void OrderSendStates::successShown(const OrderKey& key, const SendId& send, OrderDigestForm form, const std::vector<OrderDigest>& copies)
{
    const std::lock_guard lock(mutex_);
    if (const auto placed = placedHere_.find(key); placed == placedHere_.end() || placed->second != send)
        return;
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    const auto found = loaded.record.entries.find(key);
    if (found == loaded.record.entries.end() || found->second.state != SendQuestion::placed || found->second.successShown)
        return;
    Entry& entry = found->second;
    entry.successShown = true;
    // Settled now in today's form: what a form that read orders otherwise held no longer makes every
    // change ask. What an earlier form that reads them as today's held still compares.
    const auto earlier = [form](const OrderDigest& digest) { return ofEarlierForm(digest, form); };
    std::erase_if(entry.held, earlier);
    std::erase_if(entry.settledCopies, earlier);
    for (const OrderDigest& copy : copies) {
        if (!copy.empty() && std::ranges::find(entry.settledCopies, copy) == entry.settledCopies.end())
            entry.settledCopies.push_back(copy);
    }
    if (loaded.problem && !loaded.problem->mayWrite()) {
        keepUnwritten(file, loaded.record, {key});
        return;
    }
    if (std::optional<SendRecordProblem> problem = store(file, loaded.record, {key})) {
        keepUnwritten(file, loaded.record, {key});
        std::clog << "That the user saw an order's success is kept in memory: " << problem->error.message() << std::endl;
    }
}

void OrderSendStates::adoptUnansweredSend(const OrderKey& key, const json::Date& time)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    if (loaded.problem && !loaded.problem->mayWrite()) {
        std::clog << "An earlier unanswered send waits for the send states to be readable" << std::endl;
        return;
    }
    if (loaded.record.entries.contains(key))
        return;
    Entry entry = entryOfUnknownOrder(loaded.record, key);
    applyEnd(entry, SendEnd::noReply, time);
    loaded.record.entries.emplace(key, entry);
    if (std::optional<SendRecordProblem> problem = store(file, loaded.record, {key})) {
        keepUnwritten(file, loaded.record, {key});
        std::clog << "An earlier unanswered send is kept in memory: " << problem->error.message() << std::endl;
    }
}

void OrderSendStates::storeLinks(const std::filesystem::path& file, Loaded& loaded)
{
    if (loaded.problem && !loaded.problem->mayWrite()) {
        keepUnwritten(file, loaded.record, {});
        return;
    }
    if (std::optional<SendRecordProblem> problem = store(file, loaded.record, {})) {
        keepUnwritten(file, loaded.record, {});
        std::clog << "A server order's link to its draft is kept in memory: " << problem->error.message() << std::endl;
    }
}

void OrderSendStates::linkServerOrder(std::string_view kind, std::int64_t number, const OrderKey& key,
    std::optional<std::int64_t> replaced)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    std::vector<ServerOrderLink>& links = loaded.record.links;
    const ServerOrderLink link{serverOrderName(kind, number), key};
    const std::string replacedName = replaced && *replaced != number ? serverOrderName(kind, *replaced) : std::string();
    const std::vector<ServerOrderLink> before = links;
    std::erase_if(links, [&](const ServerOrderLink& each) { return each.serverOrder == link.serverOrder || each.serverOrder == replacedName; });
    links.push_back(link);
    if (links != before)
        storeLinks(file, loaded);
}

void OrderSendStates::forgetServerOrder(std::string_view kind, std::int64_t number)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    const std::string name = serverOrderName(kind, number);
    if (std::erase_if(loaded.record.links, [&](const ServerOrderLink& each) { return each.serverOrder == name; }) == 0)
        return;
    storeLinks(file, loaded);
}

void OrderSendStates::relinkStoredDraftsAfterLoss(const std::function<std::vector<StoredDraftNumber>()>& drafts)
{
    const std::lock_guard lock(mutex_);
    const std::filesystem::path file = path();
    Loaded loaded = load(file);
    if (!loaded.record.loss || loaded.record.loss->relinked)
        return;
    std::vector<ServerOrderLink>& links = loaded.record.links;
    for (const StoredDraftNumber& draft : drafts()) {
        const std::string name = serverOrderName(draft.kind, draft.number);
        // A stored draft's cloud draft is live: its link is the last to go.
        if (std::ranges::none_of(links, [&](const ServerOrderLink& each) { return each.serverOrder == name; }))
            links.push_back(ServerOrderLink{name, draft.key});
    }
    loaded.record.loss->relinked = true;
    storeLinks(file, loaded);
}

OrderKey OrderSendStates::orderKeyOfServerOrder(std::string_view kind, std::int64_t number)
{
    const std::lock_guard lock(mutex_);
    const Loaded loaded = load(path());
    const std::string name = serverOrderName(kind, number);
    for (const ServerOrderLink& link : loaded.record.links) {
        if (link.serverOrder == name)
            return link.key;
    }
    return serverOrderKey(kind, number);
}

std::vector<OrderSendStates::CarriedCloudDraft> OrderSendStates::cloudDraftsSendsMayHavePlaced()
{
    const std::lock_guard lock(mutex_);
    const Loaded loaded = load(path());
    std::vector<CarriedCloudDraft> carried;
    for (const auto& [key, entry] : loaded.record.entries) {
        for (const std::string& cloudDraft : entry.cloudDrafts)
            carried.push_back({cloudDraft, key});
        // Every send still in flight is this run's: the others were ended on reading.
        for (const InFlight& send : entry.inFlight) {
            if (send.cloudDraft)
                carried.push_back({*send.cloudDraft, key});
        }
    }
    return carried;
}
