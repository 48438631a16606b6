#pragma once
// Internet-password items (server, account, secret data bytes) in the desktop's keychain.
// An item is identified by its server and account: adding a second item with both equal fails.
// Secrets never go to a plain file; when no keychain answers, writes fail and the person is told.
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace keychain {

struct InternetPassword {
    std::string server;
    std::string account;
    std::string data;

    friend bool operator==(const InternetPassword&, const InternetPassword&) = default;
};

// Selects the items of a server, or only the one of an account on it.
struct Query {
    Query(std::string server, std::optional<std::string> account = std::nullopt)
        : server(std::move(server)), account(std::move(account)) {}

    std::string server;
    std::optional<std::string> account;
};

enum class Status {
    success,
    duplicateItem,   // add: an item with that server and account exists; update: the change would make one
    itemNotFound,
    unavailable,     // no keychain answered (the person is told)
};

struct Lookup {
    Status status = Status::itemNotFound;
    std::optional<InternetPassword> item;   // present exactly when status is success
};

class Keychain {
public:
    virtual ~Keychain() = default;

    virtual Status add(const InternetPassword& item) = 0;
    // Sets account and data on every item the query selects.
    virtual Status update(const Query& query, const std::string& account, const std::string& data) = 0;
    // The first item the query selects.
    virtual Lookup find(const Query& query) = 0;
    // Removes every item the query selects.
    virtual Status remove(const Query& query) = 0;
};

// The process-wide keychain: the Secret Service unless a test installed another one.
std::shared_ptr<Keychain> current();
// nullptr restores the Secret Service.
void setCurrent(std::shared_ptr<Keychain> keychain);

}
