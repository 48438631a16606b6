#pragma once
// The selling sheets the local server has made for the user: those of its fixture, then every
// sheet sent to print, each until it is cancelled. The list endpoint answers with them, so that a
// sent sheet shows up and a cancelled one goes.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonCoding.h"

class SellingSheetLedger {
public:
    // `fixture` gives the initial answer {"orders": [...]}, read on first use.
    explicit SellingSheetLedger(std::function<std::optional<std::string>()> fixture);

    // {"orders": [...]} in the order the sheets were made; nothing without a readable fixture.
    std::optional<std::string> list();
    // An upload the server accepted with `reply` ({"order_id", "url"}): a sheet with "save" true is
    // made under the reply's number, with a token, its creation date and the reply's PDF address.
    void uploaded(const std::string& sheet, const std::string& reply);
    // False when no made sheet has that number and token.
    bool cancel(const std::string& number, const std::string& token);
    // Whether a made sheet, not cancelled, has that number.
    bool holds(long long number);
    // The highest number of a made sheet not cancelled; 0 without any.
    long long highestNumber();

    // The sheets as one JSON array, for the server's state file.
    std::string state();
    // Takes the sheets of a state() in place of the fixture's, before any other use; false,
    // keeping nothing, when it is not such a state.
    bool restore(const json::Value& state);

private:
    bool load();

    std::function<std::optional<std::string>()> fixture_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::vector<std::string> sheets_;   // compact JSON objects
};
