#pragma once
// The one home of how an order's sends ended, by order key, for the whole device: a send in flight,
// one that left and got no answer (or an answer that could not be read), or the order placed. It
// lives in the Documents file "orderSendStates", owner-only, written atomically before a request
// leaves and again when it ends, so that a stopped process leaves its send in flight, which the next
// start reads as unanswered. Entries of placed orders are forgotten after `placedOrderMemory`.
// Every screen that places orders goes through it (placeOrder, in the shell); copies of an order
// carry only its key.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "network/NetworkError.h"
#include "network/OrderKey.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/Date.h"

struct SendState {
    enum class Kind {
        inFlight,          // a request of this run is on its way
        noReply,           // the request left and no answer came (a time-out, a lost connection, a
                           // gateway's 502 or 504, the process stopped)
        unreadableReply,   // the server answered 200 with a body that could not be read
        placed,            // the server took the order
    };
    Kind kind = Kind::inFlight;
    json::Date time;   // when the send that left it so began

    friend bool operator==(const SendState&, const SendState&) = default;
};

class OrderSendStates {
public:
    static constexpr std::chrono::hours placedOrderMemory{24 * 30};
    static constexpr std::string_view fileName = "orderSendStates";

    static OrderSendStates& shared();

    // What the order's last sends left: none when no send of it may have placed it.
    std::optional<SendState> stateOf(const OrderKey& key) const;

    // Notes a send of the order as in flight, on the disk, before its request leaves; when this
    // fails the request must not leave.
    foundation::WriteResult beginSend(const OrderKey& key, const json::Date& time);

    // The send begun at `time` has ended: placed when `failure` is none; unanswered when its request
    // left and no usable answer came; otherwise (answered with a failure, or never sent) the order
    // is as it was before that send. Only a success settles an earlier unanswered send.
    void settleSend(const OrderKey& key, const json::Date& time, const NetworkError* failure);

    // An unanswered send that a file recorded before keys existed.
    void adoptUnansweredSend(const OrderKey& key, const json::Date& time);

    struct Entry {
        SendState state;
        std::optional<SendState> before;   // under a send in flight: what the order was before it
    };
    using Entries = std::map<OrderKey, Entry>;

private:
    std::filesystem::path path() const;
    Entries read() const;
    foundation::WriteResult write(const Entries& entries) const;

    mutable std::mutex mutex_;
    // Keys with a request of this process in flight; any other entry in flight was left by a
    // process that stopped before its answer.
    std::multiset<OrderKey> inFlightHere_;
};
