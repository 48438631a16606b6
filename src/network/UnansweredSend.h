#pragma once
// The mark an order carries while a send of it may have placed it: set before the request leaves,
// settled by how the send ended.
#include <chrono>
#include <optional>

#include "network/NetworkError.h"
#include "platform/json/Date.h"

// One send that may place an order, from before its request leaves to its end. The order carries
// `sent` while the request is out, so that a process stopped meanwhile leaves it marked.
struct UnansweredSendMark {
    std::optional<json::Date> before;   // what the order carried as the send began
    json::Date sent = json::Date::fromTimePoint(std::chrono::system_clock::now());

    // What the order carries once the send has ended (`failure` none: the server took it): nothing
    // once the server answered, what it had before when the request never left, and this send's
    // time when it left and no answer came.
    std::optional<json::Date> after(const NetworkError* failure) const
    {
        if (!failure)
            return std::nullopt;
        switch (sendOutcome(*failure)) {
        case SendOutcome::answered:
            return std::nullopt;
        case SendOutcome::notSent:
            return before;
        case SendOutcome::unanswered:
            return sent;
        }
        return sent;
    }
};
