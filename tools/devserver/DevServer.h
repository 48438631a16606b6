#pragma once
// The local development server: speaks every endpoint of the configuration on 127.0.0.1 with the
// fixture data of its data folder, logs users in from its users file and checks the bearer token
// of every other request as the real server does.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "network/NetworkConfiguration.h"

class ActivationLedger;
class OrderLedger;
class SellingSheetLedger;

namespace httplib {
class Server;
struct Request;
struct Response;
}

// A failure the server is told to answer on one endpoint instead of its normal reply.
struct DevServerFailure {
    // withoutMember, nullMember: the usual answer, without the member `field` of its object, or with
    // it null.
    enum class Kind { status, badBody, errors, delay, lateAnswer, withoutMember, nullMember };
    std::string endpoint;          // a ServerURLs key, e.g. "saveOrderURL"
    Kind kind = Kind::status;
    int status = 500;              // Kind::status
    std::string field = "pedido";  // Kind::errors: the field the "errors" map names; the member of
                                   // Kind::withoutMember and Kind::nullMember
    int delayMilliseconds = 0;     // Kind::delay: then the normal reply; Kind::lateAnswer: the
                                   // request is done at once, and its reply waits that long
    int times = -1;                // how many requests it answers; -1: all of them

    // "KEY=SPEC[xTIMES]", SPEC one of: a status code | badjson | errors[:FIELD] | delay:MS | late:MS |
    // without:MEMBER | null:MEMBER, and TIMES from 1 to 999999; nothing for anything else ("errors:"
    // or "without:" with no name among it).
    static std::optional<DevServerFailure> parse(const std::string& text);
};

struct DevServerOptions {
    std::filesystem::path dataDirectory;          // fixtures, users.json and cdn/
    std::chrono::seconds tokenLifetime{0};        // 0: tokens never expire
    bool outdated = false;                        // answer every request 505 with an update link
    // Logins that differ from a user's only in capitals are that user's (as a server whose e-mail
    // logins ignore case takes them); otherwise a login is matched as written.
    bool caseBlindLogins = false;
    std::filesystem::path recordFile;             // empty: requests are not recorded to a file
    // Where the server keeps its records (orders, drafts, claims, selling sheets, quotas) from
    // one start to the next; empty: each start begins with the fixtures' and keeps nothing.
    std::filesystem::path stateFile;
    std::vector<DevServerFailure> failures;
    // Fixture name → another file of the data folder answered in its place (a catalogue whose
    // identifiers pass 32 bits, for example).
    std::map<std::string, std::string> fixtureFiles;
};

class DevServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };

    // `paths` gives the endpoint paths (its base addresses are ignored).
    DevServer(NetworkConfiguration paths, DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds 127.0.0.1 on the port (0: a free one); the bound port, or nothing.
    std::optional<int> bind(int port);
    // Serves until stop(); returns when stopped.
    void run();
    // Stops serving; a request held by a delay is answered at once, so the stop waits for nothing.
    void stop();
    bool isRunning() const;
    // How many requests a delay holds right now, for tests.
    std::size_t heldRequests() const;
    // Ends the delays of the requests held now, which are answered at once as usual, for tests
    // that decide when an answer comes.
    void releaseHeldRequests();

    // Takes the records of the state file, when there is one, in place of the fixtures', and
    // makes sure its folder takes writes; called once bound, before run(). The file is this
    // server's for its lifetime (a lock, FILE.lock beside it): another server on the same file is
    // refused. Nothing when the state can be used, else why not, in Spanish.
    std::optional<std::string> openState();
    // Whether openState() refused because another server holds the state file.
    bool stateHeldByAnother() const { return stateHeldByAnother_; }

    std::string baseURL() const;
    // A NetworkConfiguration property list whose development server is this one.
    std::string propertyList() const;

    // The keys --fail takes: those of the configuration's endpoint paths, in its order (the base
    // addresses are no endpoint).
    static std::vector<std::string> failureKeys();
    // False, adding nothing, when the failure's key is none of failureKeys().
    bool addFailure(DevServerFailure failure);
    // One JSON object a request, in arrival order: {"method", "path", "endpoint" (the ServerURLs
    // key, when one matches), "params" (query and form fields, passwords and tokens hidden), "user" (the
    // login whose session the request went with, when it carried one), "json" (a JSON body) or "body"
    // (any other body), "status"}. The same lines go to the record file.
    std::vector<std::string> received() const;

    // Checks a record against expectations, one JSON object a line: each must match a later
    // request than the one before it. A pattern matches when every member it names is present and
    // matches (arrays element by element, same length); the string "*" matches any value. A line
    // "N PATTERN" asks instead that exactly N requests of the whole record match the pattern.
    // Nothing when all match, else why not.
    static std::optional<std::string> checkRecord(const std::string& record, const std::string& expectations);

    // What the server keeps: the user's orders, selling sheets and activation quota.
    OrderLedger& orders() { return *orders_; }
    SellingSheetLedger& sellingSheets() { return *sellingSheets_; }
    ActivationLedger& activations() { return *activations_; }

private:
    Reply handle(const httplib::Request& request);
    Reply login(const httplib::Request& request);
    // The user of users.json a login typed as `typed` is: the same text, or under caseBlindLogins
    // the one it names with other capitals. Under mutex_.
    std::string userOfLogin(const std::string& typed) const;
    // The login reply (login.json) for `user`'s session `token`: its "id" the user's own, or none
    // where users.json gives the user none.
    std::optional<std::string> loginReply(const std::string& user, const std::string& token);
    bool authorised(const httplib::Request& request);
    // The user whose session the request's bearer token is, when it is one this server gave.
    std::optional<std::string> sessionUser(const httplib::Request& request);
    std::optional<std::string> fixture(const std::string& name, long long orderNumber = 0) const;
    Reply fixtureReply(const std::string& name, long long orderNumber = 0) const;
    Reply upload(const httplib::Request& request, const std::string& fixtureName);
    Reply activationOrder(const httplib::Request& request);
    Reply staticFile(const std::string& relativePath) const;
    // "N.pdf", "N" (a PDF) or "N.html" (a page) for an order N the server knows; else 404.
    Reply orderDocument(const std::string& name);
    // A number this server gave (previews included) or an order of its records has.
    bool knowsOrder(long long number);
    std::string endpointName(const std::string& path) const;
    // How the usual reply to a request is answered: late, or without one member of its object or
    // with it null.
    struct ReplyChange {
        std::optional<int> lateAnswer;   // how long the reply waits
        std::optional<DevServerFailure> member;
    };
    // A failure's reply; or none, to handle the request as usual, after the failure's delay, and
    // changed as `change` says.
    std::optional<Reply> injectedFailure(const std::string& endpoint, ReplyChange& change);
    // Holds the request that long, or until it is released or the server stops.
    void hold(int milliseconds);
    void record(const httplib::Request& request, const std::string& endpoint, int status);
    void saveState();

    NetworkConfiguration paths_;
    DevServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable delayEnds_;
    bool stopping_ = false;
    std::size_t heldRequests_ = 0;
    std::uint64_t releases_ = 0;
    std::vector<DevServerFailure> failures_;
    std::map<std::string, std::string> passwords_;   // login → password, from users.json
    std::map<std::string, std::string> profiles_;    // login → the fixture of its profile, from users.json
    std::map<std::string, long long> identifiers_;   // login → the account's "id" in the login reply, from users.json
    struct Session {
        std::string login;
        std::chrono::steady_clock::time_point expires;
    };
    std::map<std::string, Session> tokens_;
    static constexpr long long firstOrderNumber = 1001;
    long long nextOrderNumber_ = firstOrderNumber - 1;   // the last number given, or below the first
    std::optional<long long> firstNumberGiven_;          // from it to the last, the numbers given
    std::vector<std::string> received_;
    std::unique_ptr<SellingSheetLedger> sellingSheets_;
    std::unique_ptr<ActivationLedger> activations_;
    std::unique_ptr<OrderLedger> orders_;
    std::mutex stateMutex_;   // one write of the state file at a time
    int stateLock_ = -1;      // the open lock file of the state file, while this server holds it
    bool stateHeldByAnother_ = false;
};
