#pragma once
// The users' orders as the local server keeps them: those of its fixture (sent orders and drafts
// kept in the cloud, drink menus and textiles), then what the application does to them. An order
// sent to print joins the list as sent; one kept in the cloud joins it as a cloud draft, in place
// of the draft it was uploaded from; a deleted cloud draft leaves it; a claim marks the order as an
// incidence; a QR re-print request uses up the order's right to ask for one. The list endpoint
// answers with them, filtered as asked, and the fetch endpoints with the order asked for, so that
// what the orders screen shows and what the server holds stay one and the same. Posters and
// activation requests are kept too, though the list has no place for them.
//
// Each order and cloud draft is its user's, as on the real server: the fixture's are the sample
// owner's, and every other one is the user's whose session sent it. A list holds the user's own
// only; an upload or a delete that names another user's order finds no such draft.
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonCoding.h"

class OrderLedger {
public:
    enum class Kind { brochure, textile };

    // The fixtures by name (order-list.json, brochure-order.json, textile-order.json,
    // catalogue.json), read on first use; "{{YEAR}}" in the list stands for the current year.
    // `now` is the server's clock: the date of the orders it takes and the current year.
    explicit OrderLedger(std::function<std::optional<std::string>(const std::string& name)> fixture,
        std::function<std::time_t()> now = [] { return std::time(nullptr); });

    // Whose the fixture's orders are: the demonstration user's.
    static constexpr const char* sampleOwner = "demo@velko.test";

    // The list answer of `user`'s orders for the request's form fields ("pold", "pdv",
    // "sin_confirmar", "sin_completar", "current_year", "cloud"); nothing without a readable fixture.
    std::optional<std::string> list(const std::string& user, const std::function<std::string(const std::string& field)>& field);
    // The order's full answer for the fetch endpoint of its kind: for an order the application sent,
    // the document it sent (see RetrievedOrder.h); for one of the fixture's, the fixture's order under
    // the listed order's number, date, state, name and establishment (an unlisted number keeps the
    // rest of the fixture's); nothing without a readable fixture.
    std::optional<std::string> order(Kind kind, long long id);
    // Whether an upload's document names ("id") an order of another user than `user`: the server
    // has no such draft for that user.
    bool namesAnotherUsersOrder(const std::string& user, Kind kind, const std::string& document);
    // An order upload of `user` the server accepted with `reply` ({"order_id", ...}); its document is
    // kept for the fetch endpoint.
    void uploaded(const std::string& user, Kind kind, const std::string& document, const std::string& reply);
    // False when `user` has no cloud draft of that number and application type.
    bool deleteCloudDraft(const std::string& user, long long id, long long applicationType);
    void claimed(long long id, const std::string& comment);
    void qrDemanded(long long id);
    // A stored order file the device sent as it stands, kept by its file name.
    void rawOrderReceived(const std::string& fileName, const std::string& document);
    // An order of a kind the list does not hold ("poster", "activation"), kept under its number.
    void unlistedOrderReceived(const std::string& kind, long long id, const std::string& document);
    // Whether an order of any kind, listed or not, has that number.
    bool holds(long long id);
    // The highest number of an order of any kind, listed or not; 0 without any.
    long long highestNumber();

    // Everything above as one JSON object, for the server's state file.
    std::string state();
    // Takes the records of a state() in place of the fixture's orders, before any other use;
    // false, keeping nothing, when it is not such a state.
    bool restore(const json::Value& state);

    // What the server was sent beside the list, for tests: claims by order, raw files by name.
    std::map<long long, std::vector<std::string>> claims() const;
    std::map<std::string, std::string> rawOrders() const;
    std::vector<std::string> unlistedOrders() const;

private:
    struct Entry {
        Kind kind;
        std::string json;       // the record as the list sends it, compact
        std::string document;   // the order document the application sent, compact; empty for the fixture's
        std::string owner;      // the user whose order it is
    };

    bool load();
    std::string kindName(long long kind);
    Entry* find(Kind kind, long long id);
    std::string formatted(const char* format) const;

    std::function<std::optional<std::string>(const std::string&)> fixture_;
    std::function<std::time_t()> now_;
    mutable std::mutex mutex_;
    bool loaded_ = false;
    bool restored_ = false;   // the orders came from a state, not from the fixture
    std::vector<Entry> orders_;
    std::map<long long, std::string> kindNames_;
    std::map<long long, std::vector<std::string>> claims_;
    std::map<std::string, std::string> rawOrders_;
    std::vector<std::string> unlisted_;   // {"kind", "id", "fecha", "document"}, compact
};
