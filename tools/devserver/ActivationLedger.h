#pragma once
// The user's activation quota as the local server keeps it: the figures of its fixture, then one
// more request made for every activation request it accepts. The quota endpoint answers with them,
// and a request for an activation whose quota is spent is refused, so that a session can run out.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/json/JsonCoding.h"

class ActivationLedger {
public:
    struct Figures {
        std::int64_t quota = 0;
        std::int64_t numberMade = 0;
    };
    enum class Refusal { unknownActivation, quotaSpent, noFixture };

    // `fixture` gives the initial answer {"activations": [{"id", "quota", "number_made"}]}, read on
    // first use.
    explicit ActivationLedger(std::function<std::optional<std::string>()> fixture);

    // {"activations": [...]} with the figures so far; nothing without a readable fixture.
    std::optional<std::string> answer();
    // Counts one request for the activation when it has quota left; its figures afterwards.
    std::variant<Figures, Refusal> request(std::int64_t activation);
    // The server's reply to a request ({"url", "order_id", ...}) with these figures in it.
    static std::string withFigures(const std::string& reply, const Figures& figures);

    // The figures as answer() gives them, for the server's state file.
    std::optional<std::string> state() { return answer(); }
    // Takes the figures of a state() in place of the fixture's, before any other use; false,
    // keeping nothing, when it is not such a state.
    bool restore(const json::Value& state);

private:
    bool load();

    std::function<std::optional<std::string>()> fixture_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::map<std::int64_t, Figures> figures_;
};
