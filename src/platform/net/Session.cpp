/*
 * Runs HTTP requests and downloads over libcurl, with an optional adapter that may change a
 * request and an optional retrier that may repeat it. Each request is a Transfer: startAttempt, on
 * a worker, builds an Attempt and queues it for the one Engine thread, which posts the outcome
 * back to a worker as attemptFinished. From there it ends in finish, which posts the completion to
 * the main queue, or passes through a RetryDecision to another startAttempt. Transfers without
 * network may wait in NetworkWaiters. The finished flag under the transfer's mutex keeps racing
 * results and cancels to one completion.
 */
#include "platform/net/Session.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/URL.h"
#include "platform/net/Reachability.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace net {

// What a session shares with its transfers. Each transfer holds it strongly, so the configuration
// and callbacks outlive the Session object while requests run; the list back to the transfers is
// weak, so the two do not keep each other alive. The mutex guards the list; the other fields are
// set in the constructor and only read afterwards.
struct Session::State {
    SessionConfiguration configuration;
    Adapter adapter;
    Retrier retrier;
    std::mutex mutex;
    std::vector<std::weak_ptr<Transfer>> transfers;
};

// One request from its start to its one completion, across every attempt.
struct Transfer : std::enable_shared_from_this<Transfer> {
    std::shared_ptr<Session::State> session;
    Request original;
    Completion completion;
    std::optional<std::filesystem::path> destination;

    // Guards the three flags and inFlight, which workers and cancelling callers change and the
    // engine's thread reads. The session, original and destination are set before the first
    // attempt and only read after that.
    std::mutex mutex;
    bool finished = false;
    bool waitingForNetwork = false;
    bool attemptHandedOver = false;   // an attempt reached the engine: a cancel may come mid-send
    // The resource time-out counts from here and not from each attempt, so repeated waits for the
    // network share one deadline.
    dispatch::TimePoint started = dispatch::now();
    // Held while an attempt runs or a retry is being decided; let go during a retry's delay, and
    // while waiting for the network, so that a manual clock may jump to what comes next.
    std::shared_ptr<dispatch::ExternalWork> inFlight;

    void startAttempt();
    // Without network: fails at once, or waits for it when the configuration says so.
    void networkUnavailable();
    // Ends the wait for the network (once, whoever asks first): true when this caller is to start
    // the next attempt, which is then in flight.
    bool isWaitingForNetwork()
    {
        std::lock_guard lock(mutex);
        return waitingForNetwork && !finished;
    }

    bool stopWaitingForNetwork()
    {
        std::lock_guard lock(mutex);
        if (finished || !waitingForNetwork)
            return false;
        // Clearing the flag under the lock picks one winner among the network's return, the second
        // check in networkUnavailable and the deadline timer, so only one of them starts the next
        // attempt.
        waitingForNetwork = false;
        if (!inFlight)
            inFlight = std::make_shared<dispatch::ExternalWork>();
        return true;
    }
    void attemptFinished(Response response, std::optional<std::filesystem::path> temporaryFile);
    void finish(Response response);
    void cancel();
    bool isFinished()
    {
        std::lock_guard lock(mutex);
        return finished;
    }
};

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        // std::tolower is defined only for unsigned char values and EOF, so a char that may be
        // negative is converted first.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool holdsLineBreak(std::string_view text)
{
    // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it. A
    // NUL matters because the header line later goes to curl as a C string, which it would cut
    // short.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string parameterText(const ParameterValue& value)
{
    return std::visit([](const auto& item) -> std::string {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, std::string>) {
            return item;
        } else if constexpr (std::is_same_v<T, bool>) {
            return item ? "1" : "0";
        } else {
            char buffer[64];
            // to_chars ignores the locale and writes no terminator, so the text ends at
            // result.ptr: 42 fills two characters of the buffer and the rest is left out.
            auto result = std::to_chars(buffer, buffer + sizeof buffer, item);
            return std::string(buffer, result.ptr);
        }
    }, value);
}

std::string encodeParameters(const Parameters& parameters)
{
    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(parameters.size());
    for (const auto& [name, value] : parameters)
        fields.emplace_back(name, parameterText(value));
    return foundation::formEncode(fields);
}

std::string urlWithQuery(const std::string& url, const std::string& query)
{
    if (query.empty())
        return url;
    // The query has to go in before the fragment. "/p?a=1#top" with "b=2" splits into "/p?a=1" and
    // "#top", gains an '&' and becomes "/p?a=1&b=2#top"; a base that ends in '?' or '&' gets no
    // second separator.
    size_t fragment = url.find('#');
    std::string base = url.substr(0, fragment);
    std::string rest = fragment == std::string::npos ? std::string() : url.substr(fragment);
    size_t mark = base.find('?');
    if (mark == std::string::npos)
        base += '?';
    else if (mark + 1 != base.size() && base.back() != '&')
        base += '&';
    return base + query + rest;
}

int urlErrorCode(CURLcode code, long osErrno)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return URLError::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return URLError::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        // Curl has one code for every failed connect, so the system's errno tells them apart:
        // ENETUNREACH counts as having no network, while ECONNREFUSED means that the host was
        // reached and did not accept.
        return osErrno == ENETUNREACH || osErrno == ENETDOWN || osErrno == EHOSTUNREACH ? URLError::notConnectedToInternet
                                                                                        : URLError::cannotConnectToHost;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLError::unsupportedURL;
    case CURLE_URL_MALFORMAT:
        return URLError::badURL;
    case CURLE_TOO_MANY_REDIRECTS:
        return URLError::httpTooManyRedirects;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return URLError::networkConnectionLost;
    case CURLE_PEER_FAILED_VERIFICATION:
        return URLError::serverCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
        return URLError::secureConnectionFailed;
    case CURLE_WRITE_ERROR:
        return URLError::cannotWriteToFile;
    case CURLE_ABORTED_BY_CALLBACK:
        return URLError::cancelled;
    default:
        return URLError::unknown;
    }
}

Error transportError(int code, std::string message)
{
    return Error{Error::Kind::transport, code, 0, std::move(message)};
}

// Whether the transfer got past connecting and began to send the request: from then on a failure
// leaves the server's side unknown. A connection that was never made (no route to the server, the
// connection refused) or a name that was never found sent nothing, whatever the counters say.
bool requestBegan(CURL* easy, CURLcode code)
{
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY)
        return false;
    curl_off_t pretransfer = 0;
    curl_off_t uploaded = 0;
    long requestSize = 0;
    curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    return pretransfer > 0 || uploaded > 0 || requestSize > 0;
}

// The curl side of one attempt; owned by the engine's thread once handed over.
struct Attempt {
    std::shared_ptr<Transfer> transfer;
    // Carries the request as the adapter left it, and gathers the body while the engine runs.
    Response response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // Curl keeps a pointer to this text and makes no copy. It also holds pointers to errorBuffer
    // and to the Attempt itself as write context, so from prepare on the object must keep its
    // address: the unique_ptr may be moved, the Attempt may not.
    std::string requestBody;
    FILE* file = nullptr;
    // Set while the attempt is responsible for the file on disk. report takes it out along with
    // the outcome, so the destructor deletes the file only when an attempt is dropped before that,
    // by a cancel or a failed prepare.
    std::optional<std::filesystem::path> temporaryFile;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::chrono::steady_clock::duration timeout{};
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;

    ~Attempt()
    {
        // The handle goes first, since it still refers to the header list and, through its write
        // callback, to the file.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
        if (file)
            std::fclose(file);
        if (temporaryFile) {
            std::error_code ignored;
            std::filesystem::remove(*temporaryFile, ignored);
        }
    }
};

size_t writeToBody(char* data, size_t size, size_t count, void* context)
{
    auto* attempt = static_cast<Attempt*>(context);
    attempt->response.body.append(data, size * count);
    return size * count;
}

size_t writeToFile(char* data, size_t size, size_t count, void* context)
{
    auto* attempt = static_cast<Attempt*>(context);
    // A short write, as on a full disk, returns fewer bytes than curl handed over, which makes
    // curl end the transfer with CURLE_WRITE_ERROR.
    return std::fwrite(data, 1, size * count, attempt->file);
}

// The observer is set on a caller's thread and runs on the engine's, with this mutex held during
// the call.
std::mutex cancelsTakenMutex;
std::function<void()> cancelsTakenObserver;

// libcurl's multi interface on one thread of its own, shared by every session.
class Engine {
public:
    Engine()
    {
        // Has to come before any handle is made. Session::start calls engine() before it queues
        // the first attempt, so this has run by the time a worker reaches curl_easy_init in
        // prepare.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // Started in the constructor's body, when the members declared after thread_, such as the
        // mutex and the queues, already exist for run to use.
        thread_ = std::thread([this] { run(); });
    }

    ~Engine()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Ends the wait in curl_multi_poll, so that the thread sees stopping_ at the top of its
        // loop. After the join nothing else touches running_, and it can be taken apart here.
        curl_multi_wakeup(multi_);
        thread_.join();
        // Transfers still running when the process ends get no completion.
        for (auto& [easy, attempt] : running_)
            curl_multi_remove_handle(multi_, easy);
        // Curl wants a handle out of the multi handle before it is cleaned up, hence the loop
        // above. Destroying the attempts also closes and deletes their temporary files.
        running_.clear();
        incoming_.clear();
        curl_multi_cleanup(multi_);
    }

    // Callers only queue under the mutex and wake the thread, because curl's handles must not be
    // used from two threads at once; curl_multi_wakeup is the multi call meant for use from
    // another thread. The same holds for cancel.
    void start(std::unique_ptr<Attempt> attempt)
    {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(attempt));
        }
        curl_multi_wakeup(multi_);
    }

    void cancel(std::shared_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(mutex_);
            cancelled_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

private:
    void run()
    {
        while (true) {
            std::vector<std::unique_ptr<Attempt>> incoming;
            std::vector<std::shared_ptr<Transfer>> cancelled;
            {
                // Both queues are emptied in one locked step and worked through without the lock,
                // so start and cancel do not wait for curl.
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
                incoming.swap(incoming_);
                cancelled.swap(cancelled_);
            }
            if (!cancelled.empty()) {
                std::lock_guard lock(cancelsTakenMutex);
                if (cancelsTakenObserver)
                    cancelsTakenObserver();
            }
            for (auto& attempt : incoming) {
                // Cancelled while it was being handed over: the cancel found nothing here to stop,
                // so it must not leave now.
                if (attempt->transfer->isFinished())
                    continue;
                attempt->lastActivity = std::chrono::steady_clock::now();
                CURL* easy = attempt->easy;
                if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                    report(std::move(attempt), CURLE_FAILED_INIT);
                    continue;
                }
                running_.emplace(easy, std::move(attempt));
            }
            // Taking the handle out stops the transfer without a report, as Transfer::cancel has
            // already posted the completion. A cancel whose transfer has no running attempt
            // matches nothing here.
            for (const auto& transfer : cancelled) {
                for (auto it = running_.begin(); it != running_.end();) {
                    if (it->second->transfer == transfer) {
                        curl_multi_remove_handle(multi_, it->first);
                        it = running_.erase(it);
                    } else {
                        ++it;
                    }
                }
            }

            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                auto it = running_.find(message->easy_handle);
                if (it == running_.end())
                    continue;
                // The message belongs to curl and does not survive curl_multi_remove_handle, so
                // the result is copied out before that call.
                CURLcode code = message->data.result;
                auto attempt = std::move(it->second);
                running_.erase(it);
                curl_multi_remove_handle(multi_, attempt->easy);
                report(std::move(attempt), code);
            }
            // Comes after the finished transfers are collected, so one that completed in this
            // round is reported with its own result and not as timed out.
            expireIdleAttempts();

            // Sleeps until a transfer's socket is ready, one of curl's own timers falls due (it
            // shortens the wait itself), an attempt would pass its time-out, or a start, a cancel
            // or the end wakes it: without transfers, until then.
            curl_multi_poll(multi_, nullptr, 0, millisecondsUntilATimeout(), nullptr);
        }
    }

    // Rounded up, so that the wake finds the attempt past its time-out rather than just short of it.
    int millisecondsUntilATimeout() const
    {
        // The longest wait the int can hold, 2147483647 ms, is nearly 25 days; with no attempt to
        // expire, the thread relies on a wake-up.
        if (running_.empty())
            return std::numeric_limits<int>::max();
        const auto now = std::chrono::steady_clock::now();
        auto soonest = std::chrono::steady_clock::duration::max();
        // Each term is the time an attempt has left: with a time-out of 60 s and the last activity
        // 2 s ago, that is 58 s. An attempt already past its limit gives a negative term, which
        // the clamp below turns into no wait.
        for (const auto& entry : running_)
            soonest = std::min(soonest, entry.second->lastActivity + entry.second->timeout - now);
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(soonest, std::chrono::steady_clock::duration::zero()));
        return static_cast<int>(std::min<std::chrono::milliseconds::rep>(milliseconds.count(), std::numeric_limits<int>::max()));
    }

    // The time-out counts time without any byte moving, as the platform's request time-out does.
    void expireIdleAttempts()
    {
        auto now = std::chrono::steady_clock::now();
        for (auto it = running_.begin(); it != running_.end();) {
            Attempt& attempt = *it->second;
            curl_off_t downloaded = 0;
            curl_off_t uploaded = 0;
            curl_easy_getinfo(attempt.easy, CURLINFO_SIZE_DOWNLOAD_T, &downloaded);
            curl_easy_getinfo(attempt.easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
            // A change in either counter restarts the clock, so the total length of a transfer is
            // not limited here: with a time-out of 60 s, a download that gets some bytes every 50
            // s goes on.
            if (downloaded != attempt.lastDownloaded || uploaded != attempt.lastUploaded) {
                attempt.lastDownloaded = downloaded;
                attempt.lastUploaded = uploaded;
                attempt.lastActivity = now;
            }
            if (now - attempt.lastActivity < attempt.timeout) {
                ++it;
                continue;
            }
            auto expired = std::move(it->second);
            // The handle leaves curl while the iterator is still valid; erase then yields the next
            // entry, and the attempt is out of the map before report destroys it.
            curl_multi_remove_handle(multi_, it->first);
            it = running_.erase(it);
            report(std::move(expired), CURLE_OPERATION_TIMEDOUT);
        }
    }

    // Hands the attempt's outcome back to a worker; the attempt's curl state ends here.
    void report(std::unique_ptr<Attempt> attempt, CURLcode code)
    {
        Response response = std::move(attempt->response);
        // CURLE_OK means that a reply arrived, whatever its status: a 404 leaves here with
        // statusCode 404 and no error, and attemptFinished judges it.
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(attempt->easy, CURLINFO_RESPONSE_CODE, &status);
            response.statusCode = static_cast<int>(status);
        } else {
            long osErrno = 0;
            curl_easy_getinfo(attempt->easy, CURLINFO_OS_ERRNO, &osErrno);
            // Copied into a string because the buffer goes with the attempt. The buffer stays
            // empty when curl has nothing more exact to say, and the general text for the code is
            // used then.
            std::string message = attempt->errorBuffer[0] ? attempt->errorBuffer : curl_easy_strerror(code);
            // A time-out or a broken transfer delivers no part of a body.
            response.statusCode = 0;
            response.body.clear();
            response.error = transportError(urlErrorCode(code, osErrno), message);
            response.error->requestSent = requestBegan(attempt->easy, code);
        }
        if (attempt->file) {
            // Closing writes out the last buffered bytes, so a full disk may show only now; an
            // earlier error is kept as the cause. The stream is gone even when fclose fails, so
            // the pointer is cleared either way to keep ~Attempt from closing it twice.
            if (std::fclose(attempt->file) != 0 && !response.error)
                response.error = transportError(URLError::cannotWriteToFile, "could not write the downloaded file");
            attempt->file = nullptr;
        }
        // Passes the duty to move or delete the file on to attemptFinished; left in the attempt,
        // the path would make the reset below delete the download.
        std::optional<std::filesystem::path> temporaryFile = std::exchange(attempt->temporaryFile, std::nullopt);
        std::shared_ptr<Transfer> transfer = std::move(attempt->transfer);
        attempt.reset();
        dispatch::global().async([transfer, response = std::move(response), temporaryFile]() mutable {
            transfer->attemptFinished(std::move(response), std::move(temporaryFile));
        });
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    // Guards stopping_, incoming_ and cancelled_. running_ needs no lock: it belongs to the
    // engine's thread, and the destructor touches it only after the join.
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Attempt>> incoming_;
    std::vector<std::shared_ptr<Transfer>> cancelled_;
    std::map<CURL*, std::unique_ptr<Attempt>> running_;
};

Engine& engine()
{
    // Built on first use, once even when several threads arrive together, and destroyed at exit,
    // where the destructor joins the thread.
    static Engine instance;
    return instance;
}

// The transfers waiting for the network, held here (nothing else holds a transfer between its
// attempts); started again, all of them, when it comes back.
class NetworkWaiters {
public:
    static NetworkWaiters& shared()
    {
        static auto* waiters = new NetworkWaiters;   // transfers may still wait while the process ends
        return *waiters;
    }

    void add(const std::shared_ptr<Transfer>& transfer)
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(transfer);
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        // The flag is asked because the list may still hold transfers whose wait a cancel or the
        // deadline has ended; they leave it at the network's next return. This takes each
        // transfer's mutex inside mutex_, so no code may call add while holding a transfer's
        // mutex.
        return static_cast<std::size_t>(std::ranges::count_if(waiting_, [](const auto& transfer) { return transfer->isWaitingForNetwork(); }));
    }

private:
    NetworkWaiters()
    {
        addNetworkRegainedObserver([this] {
            std::vector<std::shared_ptr<Transfer>> waiting;
            {
                // The list is swapped out, so a transfer that starts and again finds no network
                // adds itself to a fresh list and waits for the next return.
                std::lock_guard lock(mutex_);
                waiting.swap(waiting_);
            }
            for (auto& transfer : waiting) {
                // Queued rather than run here, because observers run under the registry's lock and
                // on the thread that reported the change. A transfer that was cancelled or has
                // reached its deadline fails the test and is just let go.
                if (transfer->stopWaitingForNetwork())
                    dispatch::global().async([transfer] { transfer->startAttempt(); });
            }
        });
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> waiting_;
};

Headers mergedHeaders(const Headers& session, const Headers& request)
{
    Headers merged = session;
    // Names compare without regard to case, so "accept" in the request replaces "Accept" from the
    // session.
    for (const auto& [name, value] : request)
        setHeader(merged, name, value);
    return merged;
}

bool isPlainHttpAddress(const std::string& url)
{
    const std::optional<foundation::URL> parsed = foundation::URL::parse(url);
    return parsed && parsed->scheme() == "http";
}

// Builds the curl handle for the request as adapted; a failure is a transport error.
std::optional<Error> prepare(Attempt& attempt, const SessionConfiguration& configuration)
{
    // The adapted request, not the transfer's original; startAttempt put it here and ran the
    // adapter on it.
    const Request& request = attempt.response.request;
    Headers headers = mergedHeaders(configuration.httpAdditionalHeaders, request.headers);
    for (const auto& [name, value] : headers) {
        // A line break would let a value (a token from a reply) add headers of its own.
        if (name.empty() || holdsLineBreak(name) || holdsLineBreak(value) || name.find(':') != std::string::npos)
            return transportError(URLError::badURL, "a header name or value holds a line break");
    }

    std::string url = request.url;
    std::optional<std::string> contentType;
    switch (request.encoding) {
    case Encoding::query:
        url = urlWithQuery(url, encodeParameters(request.parameters));
        break;
    case Encoding::form:
        attempt.requestBody = encodeParameters(request.parameters);
        if (!attempt.requestBody.empty())
            contentType = "application/x-www-form-urlencoded; charset=utf-8";
        break;
    case Encoding::json:
        attempt.requestBody = request.jsonBody;
        if (!attempt.requestBody.empty())
            contentType = "application/json";
        break;
    }
    // A Content-Type from the session or the request wins over the one that follows from the
    // encoding.
    if (contentType && !headerValue(headers, "Content-Type"))
        setHeader(headers, "Content-Type", *contentType);

    attempt.easy = curl_easy_init();
    if (!attempt.easy)
        return transportError(URLError::unknown, "could not start a transfer");
    CURL* easy = attempt.easy;
    for (const auto& [name, value] : headers) {
        // "Name;" sends an empty value; "Name:" would drop the header.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        attempt.headerList = curl_slist_append(attempt.headerList, line.c_str());
    }
    // Keeps curl from adding headers of its own to a bare POST and to large bodies.
    if (!headerValue(headers, "Content-Type"))
        attempt.headerList = curl_slist_append(attempt.headerList, "Content-Type:");
    attempt.headerList = curl_slist_append(attempt.headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https request never follows a redirect down to plain http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, isPlainHttpAddress(url) ? "http,https" : "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    // Keeps curl from using signals for its time-outs, since a signal concerns the whole process
    // and this one has several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // The first option checks the certificate's chain, the second that the certificate names the
    // host asked for; 2 is the value that demands the match.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (configuration.trustedCertificates)
        curl_easy_setopt(easy, CURLOPT_CAINFO, configuration.trustedCertificates->c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, attempt.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, attempt.headerList);
    // At least 1 ms, because zero means something else to each reader: curl would take it as its
    // own default connect time-out, while expireIdleAttempts would end the attempt at once.
    auto timeout = std::max<std::chrono::milliseconds>(configuration.timeoutIntervalForRequest, std::chrono::milliseconds(1));
    attempt.timeout = timeout;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));

    bool sendsBody = !attempt.requestBody.empty();
    switch (request.method) {
    case Method::get:
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    case Method::post:
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        break;
    case Method::delete_:
        // Changes only the method's name in the request line, so a DELETE that gets a body below
        // still goes out as DELETE.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    // A POST without a body still needs its size of 0 and a data pointer, or curl would ask its
    // read callback for a body. The explicit size also lets a body contain NUL bytes.
    if (sendsBody || request.method == Method::post) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(attempt.requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, attempt.requestBody.data());
    }

    if (attempt.transfer->destination) {
        const std::filesystem::path& destination = *attempt.transfer->destination;
        std::filesystem::path temporaryFile;
        // Created in the destination's own directory so that attemptFinished can rename it into
        // place; a rename does not work across file systems.
        int descriptor = foundation::createTemporaryFile(destination.parent_path(), true, temporaryFile);
        if (descriptor < 0)
            return transportError(URLError::cannotWriteToFile, "could not create a file beside the destination");
        // Recorded before fdopen, so that ~Attempt deletes the file if that fails. fdopen takes
        // over the descriptor only on success, which is why the failure branch closes it by hand.
        attempt.temporaryFile = temporaryFile;
        attempt.file = fdopen(descriptor, "wb");
        if (!attempt.file) {
            ::close(descriptor);
            return transportError(URLError::cannotWriteToFile, "could not open the temporary file");
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
    } else {
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToBody);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &attempt);
    return std::nullopt;
}

bool statusAccepted(int status, const std::vector<StatusRange>& ranges)
{
    // Without ranges every status passes, even a 500. Otherwise both ends belong to a range: 200
    // to 299 accepts 299 and rejects 300.
    if (ranges.empty())
        return true;
    return std::ranges::any_of(ranges, [status](const StatusRange& range) {
        return status >= range.first && status <= range.last;
    });
}

// Calls through to the retry decision once; dropped uncalled, it lets the request finish.
struct RetryDecision {
    std::shared_ptr<Transfer> transfer;
    Response failedAttempt;
    std::atomic<bool> decided = false;

    void decide(bool retry, double delaySeconds)
    {
        // The first call wins and a repeated one does nothing. The destructor uses the same flag,
        // so failedAttempt is moved from only once.
        if (decided.exchange(true))
            return;
        if (!retry) {
            transfer->finish(std::move(failedAttempt));
            return;
        }
        // A negative delay counts as none. The transfer keeps its in-flight mark through an
        // immediate retry, and startAttempt finds it in place.
        if (delaySeconds <= 0) {
            dispatch::global().async([transfer = transfer] { transfer->startAttempt(); });
            return;
        }
        // The in-flight mark goes once the delayed start is queued, and before it can run.
        std::shared_ptr<dispatch::ExternalWork> held;
        {
            std::lock_guard lock(transfer->mutex);
            held = std::move(transfer->inFlight);
        }
        auto delay = std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(delaySeconds));
        // A cancel during the delay does not take the queued start back; startAttempt sees that
        // the transfer is finished and returns.
        dispatch::global().asyncAfter(delay, [transfer = transfer] { transfer->startAttempt(); });
    }

    ~RetryDecision()
    {
        // Runs on whichever thread drops the last copy of the callback. Without it, a retrier that
        // never answers would leave the request without a completion.
        if (!decided.exchange(true))
            transfer->finish(std::move(failedAttempt));
    }
};

}

void setHeader(Headers& headers, std::string_view name, std::string value)
{
    // Every entry of that name goes, in whatever case, so the list ends up with the header once,
    // at its end.
    std::erase_if(headers, [name](const auto& header) { return equalsIgnoringCase(header.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> headerValue(const Headers& headers, std::string_view name)
{
    // The first match counts, and a header with an empty value is still found, which differs from
    // the nullopt of a missing one.
    for (const auto& [headerName, value] : headers) {
        if (equalsIgnoringCase(headerName, name))
            return value;
    }
    return std::nullopt;
}

SessionConfiguration SessionConfiguration::defaultConfiguration()
{
    return SessionConfiguration{};
}

SessionConfiguration SessionConfiguration::background(std::string identifier)
{
    SessionConfiguration configuration;
    configuration.identifier = std::move(identifier);
    return configuration;
}

void Transfer::startAttempt()
{
    {
        std::lock_guard lock(mutex);
        // A cancel may have come while this start was queued or delayed.
        if (finished)
            return;
        // Still there on the first start and after an immediate retry; a delayed retry let it go,
        // so a new one is made.
        if (!inFlight)
            inFlight = std::make_shared<dispatch::ExternalWork>();
    }
    // Asks about the original address, before the adapter has run, so a host that the adapter puts
    // in does not count here.
    if (!isConnectedToNetwork(original.url)) {
        networkUnavailable();
        return;
    }
    if (isForcedWithoutRoute()) {
        // As the system answers a connection with no route to its address: nothing left.
        Response response;
        response.request = original;
        response.error = transportError(URLError::notConnectedToInternet, "no route to the server");
        // Goes the way of a real failure, so the retrier is asked and may try again.
        attemptFinished(std::move(response), std::nullopt);
        return;
    }
    auto attempt = std::make_unique<Attempt>();
    attempt->transfer = shared_from_this();
    // Each attempt begins with a fresh copy of the original, so the adapter's changes do not pile
    // up: a token put in for the first attempt is not in the request the adapter gets for the
    // second.
    attempt->response.request = original;
    if (session->adapter)
        session->adapter(attempt->response.request);
    // The adapter can stop an attempt by setting this flag. The request then ends in finish
    // directly, without asking the retrier.
    if (attempt->response.request.withheld) {
        Response response;
        response.request = attempt->response.request;
        response.error = transportError(URLError::cancelled, "the attempt was withheld before it left");
        attempt.reset();
        finish(std::move(response));
        return;
    }
    // A request that cannot be built also ends without the retrier. Resetting the attempt frees
    // what prepare had made so far, such as the handle or a temporary file.
    if (auto error = prepare(*attempt, session->configuration)) {
        Response response;
        response.request = attempt->response.request;
        response.error = std::move(error);
        attempt.reset();
        finish(std::move(response));
        return;
    }
    {
        // Set before the hand-over, so that a cancel arriving from now on reports that the request
        // may have been sent. It is not cleared between attempts, since an earlier one may have
        // reached the server.
        std::lock_guard lock(mutex);
        attemptHandedOver = true;
    }
    engine().start(std::move(attempt));
}

void Transfer::networkUnavailable()
{
    const SessionConfiguration& configuration = session->configuration;
    const auto deadline = started + std::chrono::duration_cast<dispatch::Duration>(configuration.timeoutIntervalForResource);
    // The deadline is tested here as well as by the timer below: when the timer starts a transfer
    // that still has no network, it comes back to this point and ends as timed out instead of
    // waiting again.
    if (!configuration.waitsForConnectivity || dispatch::now() >= deadline) {
        Response response;
        response.request = original;
        response.error = configuration.waitsForConnectivity
            ? transportError(URLError::timedOut, "the request timed out while waiting for the network")
            : transportError(URLError::notConnectedToInternet, "the device has no network");
        attemptFinished(std::move(response), std::nullopt);
        return;
    }
    std::shared_ptr<dispatch::ExternalWork> held;
    {
        std::lock_guard lock(mutex);
        // The flag goes up before the transfer enters the list. The observer lets go of an entry
        // whose flag is down, so in the opposite order a transfer could miss the network's return.
        waitingForNetwork = true;
        // Kept in a local until the function returns, so the transfer still counts as in flight
        // while its waiter and its timer are being set up.
        held = std::move(inFlight);
    }
    NetworkWaiters::shared().add(shared_from_this());
    // The network may have come back between the check and the registration.
    if (isConnectedToNetwork(original.url) && stopWaitingForNetwork()) {
        dispatch::global().async([transfer = shared_from_this()] { transfer->startAttempt(); });
        return;
    }
    // With a resource time-out of 60 s and 45 s gone since the start, this fires in 15 s. It holds
    // the transfer weakly, so a long timer does not keep a finished one alive; during the wait
    // NetworkWaiters owns it.
    dispatch::global().asyncAfter(deadline - dispatch::now(), [weak = weak_from_this()] {
        if (auto transfer = weak.lock(); transfer && transfer->stopWaitingForNetwork())
            transfer->startAttempt();
    });
}

void Transfer::attemptFinished(Response response, std::optional<std::filesystem::path> temporaryFile)
{
    // A cancel may have finished the transfer while this outcome was on its way. The engine has
    // given up the file by then, so it is deleted here.
    if (isFinished()) {
        if (temporaryFile) {
            std::error_code ignored;
            std::filesystem::remove(*temporaryFile, ignored);
        }
        return;
    }
    if (!response.error && !statusAccepted(response.statusCode, original.acceptableStatusCodes)) {
        response.error = Error{Error::Kind::unacceptableStatus, URLError::badServerResponse, response.statusCode,
                               "unacceptable status code " + std::to_string(response.statusCode)};
    }
    if (temporaryFile) {
        // Separate from the accepted ranges: with no ranges given a 404 is not an error, yet its
        // body is an error page and does not replace the destination.
        bool keep = !response.error && response.statusCode >= 200 && response.statusCode < 300;
        std::error_code error;
        if (keep) {
            std::filesystem::rename(*temporaryFile, *destination, error);
            if (error && !response.error)
                response.error = transportError(URLError::cannotWriteToFile, error.message());
        }
        // A failed rename leaves the temporary file where it was, so it is removed like one that
        // is not kept.
        if (!keep || error)
            std::filesystem::remove(*temporaryFile, error);
    }
    if (!response.error || !session->retrier) {
        finish(std::move(response));
        return;
    }
    auto decision = std::make_shared<RetryDecision>();
    decision->transfer = shared_from_this();
    // A copy, because the retrier still reads response while decide may already be moving this one
    // into finish.
    decision->failedAttempt = response;
    // The retrier may keep the callback and answer later from another thread; the callback owns
    // the decision, which in turn keeps the transfer alive until then.
    session->retrier(response, [decision](bool retry, double delaySeconds) { decision->decide(retry, delaySeconds); });
}

void Transfer::finish(Response response)
{
    std::shared_ptr<dispatch::ExternalWork> work;
    {
        std::lock_guard lock(mutex);
        // A result, a cancel and a retry decision can all arrive here. The first sets the flag,
        // and the others leave before they touch the completion, which is moved from below without
        // the lock.
        if (finished)
            return;
        finished = true;
        work = std::move(inFlight);
    }
    // Posted before the in-flight mark goes, so the main loop never looks idle in between.
    dispatch::main().async([completion = std::move(completion), response = std::move(response)]() mutable {
        if (completion)
            completion(std::move(response));
    });
    work.reset();
    std::lock_guard lock(session->mutex);
    // Drops this transfer's entry and, in the same pass, entries whose transfer no longer exists.
    std::erase_if(session->transfers, [this](const std::weak_ptr<Transfer>& item) {
        auto transfer = item.lock();
        return !transfer || transfer.get() == this;
    });
}

void Transfer::cancel()
{
    if (isFinished())
        return;
    Response response;
    response.request = original;
    response.error = transportError(URLError::cancelled, "cancelled");
    {
        std::lock_guard lock(mutex);
        // Once handed over, an attempt may have sent anything from nothing to the whole request,
        // so the answer is the cautious one; before that, nothing can have left.
        response.error->requestSent = attemptHandedOver;
    }
    // The transfer has to be finished before the engine hears of the cancel. If the cancel
    // overtakes an attempt still on its way, the engine finds nothing to stop, and its isFinished
    // check then keeps that attempt from starting.
    finish(std::move(response));
    engine().cancel(shared_from_this());
}

void Task::cancel() const
{
    if (auto transfer = transfer_.lock())
        transfer->cancel();
}

bool Task::isFinished() const
{
    auto transfer = transfer_.lock();
    // A task holds its transfer weakly, so one that is gone has nothing left to do and counts as
    // finished.
    return !transfer || transfer->isFinished();
}

Session::Session(SessionConfiguration configuration, Adapter adapter, Retrier retrier)
    : state_(std::make_shared<State>())
{
    state_->configuration = std::move(configuration);
    state_->adapter = std::move(adapter);
    state_->retrier = std::move(retrier);
}

// Cancels nothing: the transfers hold the shared state themselves and run on to their completions.
Session::~Session() = default;

const SessionConfiguration& Session::configuration() const
{
    return state_->configuration;
}

Task Session::request(Request request, Completion completion)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->session = state_;
    transfer->original = std::move(request);
    transfer->completion = std::move(completion);
    return Task(start(transfer));
}

Task Session::download(Request request, std::filesystem::path destination, Completion completion)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->session = state_;
    transfer->original = std::move(request);
    transfer->completion = std::move(completion);
    transfer->destination = std::move(destination);
    return Task(start(transfer));
}

std::weak_ptr<Transfer> Session::start(const std::shared_ptr<Transfer>& transfer)
{
    // The in-flight mark exists before the engine does, so the dispatch state outlives it.
    transfer->inFlight = std::make_shared<dispatch::ExternalWork>();
    engine();
    {
        // Listed before its first attempt is queued, so cancelAllTasks can find the transfer from
        // the moment it may run.
        std::lock_guard lock(state_->mutex);
        state_->transfers.push_back(transfer);
    }
    // From here the queued work keeps the transfer alive, and later the attempt, the decision or
    // the waiting list does; the caller's Task gets only a weak reference.
    dispatch::global().async([transfer] { transfer->startAttempt(); });
    return transfer;
}

void Session::cancelAllTasks()
{
    std::vector<std::shared_ptr<Transfer>> running;
    {
        // Strong references are gathered under the lock and cancelled without it, because finish
        // takes the same mutex to remove the entry. A request started after this block is not
        // cancelled.
        std::lock_guard lock(state_->mutex);
        for (auto& item : state_->transfers) {
            if (auto transfer = item.lock())
                running.push_back(std::move(transfer));
        }
    }
    for (auto& transfer : running)
        transfer->cancel();
}

void setCancelsTakenObserverForTesting(std::function<void()> observer)
{
    // Waits for a call in progress, so after this returns the former observer is no longer
    // running. An observer must not call this itself, as the engine holds the mutex around it.
    std::lock_guard lock(cancelsTakenMutex);
    cancelsTakenObserver = std::move(observer);
}

std::size_t requestsWaitingForNetworkForTesting()
{
    return NetworkWaiters::shared().count();
}

}
