#pragma once
// The HTTP session every server request goes through: a configuration (time-out, extra headers),
// an adapter run before every attempt, a retrier offered every failed attempt, status
// validation, and one completion per request on the main queue. Transfers run on libcurl's
// own thread and count as dispatch::ExternalWork while in flight.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace net {

using Headers = std::vector<std::pair<std::string, std::string>>;
// Header names compare without regard to case.
void setHeader(Headers& headers, std::string_view name, std::string value);
std::optional<std::string> headerValue(const Headers& headers, std::string_view name);

// `delete_` because `delete` is a keyword (and DELETE a macro of <arpa/nameser.h>).
enum class Method { get, post, delete_ };

// Where the parameters go: the query string (whatever the method), a form body
// (application/x-www-form-urlencoded) or a JSON body (application/json).
enum class Encoding { query, form, json };

// Query and form values: texts as they are, integers in decimal, doubles shortest round-trip,
// flags as 1 and 0. Every name and value is percent-encoded as one component.
using ParameterValue = std::variant<std::string, std::int64_t, double, bool>;
using Parameters = std::vector<std::pair<std::string, ParameterValue>>;

struct StatusRange {
    int first;
    int last;
};

struct Request {
    std::string url;
    Method method = Method::get;
    Encoding encoding = Encoding::query;
    Parameters parameters;     // query and form encodings
    std::string jsonBody;      // json encoding: one JSON document written by the caller; empty sends none
    Headers headers;           // on top of the configuration's; these win
    // Empty accepts every status; otherwise any other status fails the request with an
    // unacceptable-status error that carries the status and keeps the body.
    std::vector<StatusRange> acceptableStatusCodes;
    // The caller's own mark, to tell one request's attempts from another's in the hooks; never sent.
    std::uint64_t tag = 0;
    // Set by the adapter when this attempt must not leave: the request then fails as cancelled,
    // never having left the device, and no retry is offered.
    bool withheld = false;
};

// The platform's URL error codes, so that callers compare against the numbers they know.
namespace URLError {
inline constexpr int unknown = -1;
inline constexpr int cancelled = -999;
inline constexpr int badURL = -1000;
inline constexpr int timedOut = -1001;
inline constexpr int unsupportedURL = -1002;
inline constexpr int cannotFindHost = -1003;
inline constexpr int cannotConnectToHost = -1004;
inline constexpr int networkConnectionLost = -1005;
inline constexpr int httpTooManyRedirects = -1007;
inline constexpr int notConnectedToInternet = -1009;
inline constexpr int badServerResponse = -1011;
inline constexpr int secureConnectionFailed = -1200;
inline constexpr int serverCertificateUntrusted = -1202;
inline constexpr int cannotWriteToFile = -3003;
}

struct Error {
    enum class Kind {
        transport,            // no usable reply: `code` is one of URLError
        unacceptableStatus,   // a reply outside the acceptable ranges: `code` is badServerResponse
    };
    Kind kind = Kind::transport;
    int code = URLError::unknown;
    int statusCode = 0;       // the rejected status, for unacceptableStatus
    std::string message;      // for logs; never holds headers or bodies
    // A transport failure after the request began to leave the device (a time-out waiting for the
    // reply, a connection lost, a cancel in flight): the server may have acted on it.
    bool requestSent = false;
};

struct Response {
    Request request;          // as last sent, after the adapter
    int statusCode = 0;       // 0 when no reply arrived
    std::string body;         // as received; empty when no reply arrived (a time-out included)
    std::optional<Error> error;

    bool succeeded() const { return !error; }
};

// Runs on a worker before every attempt, retries included; may change the request (headers), or
// withhold the attempt.
using Adapter = std::function<void(Request&)>;
// Answers one failed attempt, exactly once, from any thread: retry (after `delaySeconds`
// on the dispatch clock) or let the request finish with its failure.
using RetryCallback = std::function<void(bool retry, double delaySeconds)>;
// Offered every failed attempt (transport failure or unacceptable status) on a worker, before
// the completion. A callback dropped without being called counts as "do not retry".
using Retrier = std::function<void(const Response& failedAttempt, RetryCallback callback)>;
// Runs on the main queue, once per request.
using Completion = std::function<void(Response)>;

// Without network (see Reachability.h) a request fails at once with notConnectedToInternet, or,
// in a configuration that waits for connectivity, waits until the network is back (not counted as
// work in flight meanwhile) and fails with timedOut once its resource time-out has passed.
struct SessionConfiguration {
    std::string identifier;                                   // empty for the default configuration
    std::chrono::milliseconds timeoutIntervalForRequest{60'000}; // longest wait without any data moving
    Headers httpAdditionalHeaders;
    bool waitsForConnectivity = false;
    // The longest a request may take as a whole, waiting for the network included; on the
    // dispatch clock.
    std::chrono::milliseconds timeoutIntervalForResource{std::chrono::hours(24 * 7)};
    // Certificate authorities to trust instead of the system's (a test's own loopback server).
    std::optional<std::filesystem::path> trustedCertificates;

    static SessionConfiguration defaultConfiguration();
    // A configuration known by name; transfers behave as in the default one.
    static SessionConfiguration background(std::string identifier);
    bool isBackground() const { return !identifier.empty(); }
};

struct Transfer;

// A running request; cancelling finishes it with URLError::cancelled unless it already finished.
class Task {
public:
    Task() = default;
    explicit Task(std::weak_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
    void cancel() const;
    bool isFinished() const;

private:
    std::weak_ptr<Transfer> transfer_;
};

class Session {
public:
    explicit Session(SessionConfiguration configuration, Adapter adapter = {}, Retrier retrier = {});
    // Requests still running keep going and still complete.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SessionConfiguration& configuration() const;
    Task request(Request request, Completion completion);
    // As request, but the body goes to a temporary file beside `destination`, which it replaces
    // only when the request succeeded with a 2xx status; the response's body is empty.
    Task download(Request request, std::filesystem::path destination, Completion completion);
    // Finishes every request of this session still running with URLError::cancelled.
    void cancelAllTasks();

    struct State;

private:
    std::weak_ptr<Transfer> start(const std::shared_ptr<Transfer>& transfer);

    std::shared_ptr<State> state_;
};

// Tests: runs on the transfers' thread each time it takes the cancels asked since it last looked,
// before it takes any attempt handed over after them; nothing while unset. Unsetting it waits for
// a call under way.
void setCancelsTakenObserverForTesting(std::function<void()> observer);
// Tests: how many requests wait for the network now.
std::size_t requestsWaitingForNetworkForTesting();

}
