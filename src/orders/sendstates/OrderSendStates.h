#pragma once
// The one home of how an order's sends ended, by order key, for the whole device. It lives in the
// Documents file "orderSendStates", owner-only, written atomically before a request leaves and again
// when it ends, so that a process stopped mid-send leaves its send in flight, which the next start
// reads as unanswered. Every screen that places orders goes through it (placeOrder, in the shell);
// copies of an order carry only its key.
//
// What an order's ended sends left (`Settled`) moves by the table `sendTransitions`; the sends of
// this run still in flight stand beside it. Nothing here fails open: a record that cannot be read
// stops placing sends, one that cannot be decoded is set aside and reported, and an outcome that
// cannot be written is kept in memory and written with the next write that succeeds.
#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "models/OrderKey.h"
#include "platform/json/Date.h"

// One send of an order, told apart from every other (two sends begun in the same second too).
using SendId = std::string;
SendId makeSendId();

// How one send ended, or how a send in flight is found after its process stopped.
enum class SendEnd {
    placed,            // the server took the order
    noReply,           // the request left and no answer came (a time-out, a lost connection)
    unreadableReply,   // the server answered 200 with a body that could not be read
    gatewayError,      // a gateway in front of the server answered 502 or 504
    refused,           // the server answered with a failure: the order is as it was
    neverLeft,         // the request never left the device
    processStopped,    // the process stopped before the answer (found at the next start)
};

// What an order's ended sends left.
enum class Settled { none, noReply, unreadableReply, gatewayError, placed };

// What becomes of the times an entry carries: the first send of what it says, and the latest.
enum class SendTimes {
    keep,     // as they were
    fresh,    // both the time of this send
    extend,   // the first stays; the latest is this send's
};

struct SendTransition {
    Settled from;
    SendEnd end;
    Settled to;
    SendTimes times;
};

// Every ended send, from every state: only a success settles an order; a placed order stays placed
// (an unanswered resend moves only its latest time); an answered failure or a request that never
// left changes nothing.
inline constexpr std::array<SendTransition, 35> sendTransitions{{
    {Settled::none, SendEnd::placed, Settled::placed, SendTimes::fresh},
    {Settled::none, SendEnd::noReply, Settled::noReply, SendTimes::fresh},
    {Settled::none, SendEnd::unreadableReply, Settled::unreadableReply, SendTimes::fresh},
    {Settled::none, SendEnd::gatewayError, Settled::gatewayError, SendTimes::fresh},
    {Settled::none, SendEnd::refused, Settled::none, SendTimes::keep},
    {Settled::none, SendEnd::neverLeft, Settled::none, SendTimes::keep},
    {Settled::none, SendEnd::processStopped, Settled::noReply, SendTimes::fresh},

    {Settled::noReply, SendEnd::placed, Settled::placed, SendTimes::fresh},
    {Settled::noReply, SendEnd::noReply, Settled::noReply, SendTimes::extend},
    {Settled::noReply, SendEnd::unreadableReply, Settled::unreadableReply, SendTimes::extend},
    {Settled::noReply, SendEnd::gatewayError, Settled::gatewayError, SendTimes::extend},
    {Settled::noReply, SendEnd::refused, Settled::noReply, SendTimes::keep},
    {Settled::noReply, SendEnd::neverLeft, Settled::noReply, SendTimes::keep},
    {Settled::noReply, SendEnd::processStopped, Settled::noReply, SendTimes::extend},

    {Settled::unreadableReply, SendEnd::placed, Settled::placed, SendTimes::fresh},
    {Settled::unreadableReply, SendEnd::noReply, Settled::noReply, SendTimes::extend},
    {Settled::unreadableReply, SendEnd::unreadableReply, Settled::unreadableReply, SendTimes::extend},
    {Settled::unreadableReply, SendEnd::gatewayError, Settled::gatewayError, SendTimes::extend},
    {Settled::unreadableReply, SendEnd::refused, Settled::unreadableReply, SendTimes::keep},
    {Settled::unreadableReply, SendEnd::neverLeft, Settled::unreadableReply, SendTimes::keep},
    {Settled::unreadableReply, SendEnd::processStopped, Settled::noReply, SendTimes::extend},

    {Settled::gatewayError, SendEnd::placed, Settled::placed, SendTimes::fresh},
    {Settled::gatewayError, SendEnd::noReply, Settled::noReply, SendTimes::extend},
    {Settled::gatewayError, SendEnd::unreadableReply, Settled::unreadableReply, SendTimes::extend},
    {Settled::gatewayError, SendEnd::gatewayError, Settled::gatewayError, SendTimes::extend},
    {Settled::gatewayError, SendEnd::refused, Settled::gatewayError, SendTimes::keep},
    {Settled::gatewayError, SendEnd::neverLeft, Settled::gatewayError, SendTimes::keep},
    {Settled::gatewayError, SendEnd::processStopped, Settled::noReply, SendTimes::extend},

    {Settled::placed, SendEnd::placed, Settled::placed, SendTimes::fresh},
    {Settled::placed, SendEnd::noReply, Settled::placed, SendTimes::extend},
    {Settled::placed, SendEnd::unreadableReply, Settled::placed, SendTimes::extend},
    {Settled::placed, SendEnd::gatewayError, Settled::placed, SendTimes::extend},
    {Settled::placed, SendEnd::refused, Settled::placed, SendTimes::keep},
    {Settled::placed, SendEnd::neverLeft, Settled::placed, SendTimes::keep},
    {Settled::placed, SendEnd::processStopped, Settled::placed, SendTimes::extend},
}};

// The row of the table for a state and an ended send.
const SendTransition& sendTransition(Settled from, SendEnd end);

// What the user is asked about before an order goes again.
struct SendState {
    enum class Kind { inFlight, noReply, unreadableReply, gatewayError, placed };
    Kind kind = Kind::inFlight;
    json::Date first;   // the first send of what it says (for a placed order, the send that placed it)
    json::Date last;    // the latest send of it

    friend bool operator==(const SendState&, const SendState&) = default;
};

// Why the record of sends could not serve.
struct SendRecordProblem {
    enum class Kind {
        unreadable,   // the file is there and cannot be read: nothing may be placed, and it stays
        damaged,      // the file could not be decoded: set aside (else it stays, as one unreadable)
        unwritten,    // an outcome could not be written: kept in memory until a write succeeds
    };
    Kind kind;
    std::error_code error;              // unreadable, unwritten, and damaged when it could not be set aside
    std::filesystem::path setAside;     // damaged: where it was kept

    // What the user reads of it, in Spanish: the cause, or where the damaged record was kept.
    std::string cause() const;
    // Whether the file may be written all the same (it is not one that stays unreadable).
    bool mayWrite() const;
};

class OrderSendStates {
public:
    static constexpr std::size_t placedOrderMemory = 1000;
    static constexpr std::string_view fileName = "orderSendStates";

    static OrderSendStates& shared();

    // A record of its own, as another process on the same device has; tests give a smaller memory.
    explicit OrderSendStates(std::size_t placedOrders = placedOrderMemory);

    struct Reading {
        std::optional<SendState> state;            // none when no send of the order may have placed it
        std::optional<SendRecordProblem> problem;  // unreadable or damaged: nothing may be placed now
    };
    Reading stateOf(const OrderKey& key);

    // Notes a send of the order as in flight, on the disk, before its request leaves; with a problem
    // the request must not leave, and the order stays as it was.
    std::optional<SendRecordProblem> beginSend(const OrderKey& key, const SendId& send, const json::Date& time);

    // The send begun at `time` has ended as `end`. A problem says the outcome is kept in memory only
    // (unwritten), or that the record was found damaged and set aside.
    std::optional<SendRecordProblem> settleSend(const OrderKey& key, const SendId& send, const json::Date& time, SendEnd end);

    // An unanswered send that a file recorded before keys existed; an order the record knows stays.
    void adoptUnansweredSend(const OrderKey& key, const json::Date& time);

    // One order in the file.
    struct InFlight {
        SendId send;   // empty for a send a process of an earlier version left
        json::Date time;

        friend bool operator==(const InFlight&, const InFlight&) = default;
    };
    struct Entry {
        Settled settled = Settled::none;
        json::Date first;
        json::Date last;
        std::int64_t sequence = 0;        // orders the entries by their last change
        std::vector<InFlight> inFlight;   // sends begun and not ended

        friend bool operator==(const Entry&, const Entry&) = default;
    };
    using Entries = std::map<OrderKey, Entry>;

private:
    struct Loaded {
        Entries entries;
        std::optional<SendRecordProblem> problem;
    };

    std::filesystem::path path() const;
    // The file with this run's unwritten changes over it, and a stopped process's sends ended.
    Loaded load(const std::filesystem::path& file);
    // Writes `entries`, or keeps the changed keys in memory when the disk refuses.
    std::optional<SendRecordProblem> store(const std::filesystem::path& file, Entries entries, const std::set<OrderKey>& changed);
    void endStoppedSends(Entry& entry) const;
    void forgetOldPlacedOrders(Entries& entries) const;

    std::size_t placedOrders_;
    std::mutex mutex_;
    // Sends of this process in flight; any other send in flight was left by a process that stopped.
    std::set<SendId> inFlightHere_;
    // By file: entries this run changed and could not write, newer than what the file holds.
    std::map<std::filesystem::path, Entries> unwritten_;
    // By file: what it held when last read, for an outcome that ends while it cannot be read.
    std::map<std::filesystem::path, Entries> lastRead_;
};
