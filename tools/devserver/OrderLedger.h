#pragma once
// The user's orders as the local server keeps them: those of its fixture (sent orders and drafts
// kept in the cloud, drink menus and textiles), then what the application does to them. An order
// sent to print joins the list as sent; one kept in the cloud joins it as a cloud draft, in place
// of the draft it was uploaded from; a deleted cloud draft leaves it; a claim marks the order as an
// incidence; a QR re-print request uses up the order's right to ask for one. The list endpoint
// answers with them, filtered as asked, and the fetch endpoints with the order asked for, so that
// what the orders screen shows and what the server holds stay one and the same.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OrderLedger {
public:
    enum class Kind { brochure, textile };

    // The fixtures by name (order-list.json, brochure-order.json, textile-order.json,
    // catalogue.json), read on first use; "{{YEAR}}" in the list stands for the current year.
    explicit OrderLedger(std::function<std::optional<std::string>(const std::string& name)> fixture);

    // The list answer for the request's form fields ("pold", "pdv", "sin_confirmar", "sin_completar",
    // "current_year", "cloud"); nothing without a readable fixture.
    std::optional<std::string> list(const std::function<std::string(const std::string& field)>& field);
    // The order's full answer for the fetch endpoint of its kind: the fixture's order under the listed
    // order's number, date, state, name and establishment (an unlisted number keeps the rest of the
    // fixture's); nothing without a readable fixture.
    std::optional<std::string> order(Kind kind, long long id);
    // An order upload the server accepted with `reply` ({"order_id", ...}).
    void uploaded(Kind kind, const std::string& document, const std::string& reply);
    // False when no cloud draft has that number and application type.
    bool deleteCloudDraft(long long id, long long applicationType);
    void claimed(long long id, const std::string& comment);
    void qrDemanded(long long id);
    // A stored order file the device sent as it stands, kept by its file name.
    void rawOrderReceived(const std::string& fileName, const std::string& document);

    // What the server was sent beside the list, for tests: claims by order, raw files by name.
    std::map<long long, std::vector<std::string>> claims() const;
    std::map<std::string, std::string> rawOrders() const;

private:
    struct Entry {
        Kind kind;
        std::string json;   // the record as the list sends it, compact
    };

    bool load();
    std::string kindName(long long kind);
    Entry* find(Kind kind, long long id);

    std::function<std::optional<std::string>(const std::string&)> fixture_;
    mutable std::mutex mutex_;
    bool loaded_ = false;
    std::vector<Entry> orders_;
    std::map<long long, std::string> kindNames_;
    std::map<long long, std::vector<std::string>> claims_;
    std::map<std::string, std::string> rawOrders_;
};
