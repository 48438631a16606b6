/*
 * Sends server calls, maps their replies to completions, and renews an expired session in between.
 * A call passes through send, which tags it; the session runs adapt before an attempt and should
 * after a failed one, and the completion clears what was kept under the tag. The token, its login,
 * account, generation and waiters share accessTokenMutex_, while the renewal's state has
 * tokenRefreshLock_. Where both are held, tokenRefreshLock_ is taken first, and callbacks run with
 * neither. Catalogue fonts are fetched apart from this path and registered once the last download
 * has ended.
 */
#include "network/NetworkManager.h"

#include <charconv>
#include <iostream>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "common/NotificationNames.h"
#include "network/AuthManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/json/JsonCoding.h"
#include "platform/net/Download.h"
#include "platform/net/Reachability.h"
#include "platform/services/FontRegistry.h"

// ---- Reply records ----

void json::Codable<NetworkManager::ValidationErrorsResponse>::describe(json::Table<NetworkManager::ValidationErrorsResponse>& table)
{
    // Both keys are required, so a 422 body without "errors" does not decode as this record and
    // handleResponse goes on to try it as a plain message.
    table.required("msg", &NetworkManager::ValidationErrorsResponse::msg);
    table.required("errors", &NetworkManager::ValidationErrorsResponse::errors);
}

void json::Codable<NetworkManager::OutdatedVersionErrorResponse>::describe(json::Table<NetworkManager::OutdatedVersionErrorResponse>& table)
{
    // A 505 body lacking the link fails here, and the user then gets its "msg" as an ordinary
    // error text.
    table.required("msg", &NetworkManager::OutdatedVersionErrorResponse::message);
    table.required("update_link", &NetworkManager::OutdatedVersionErrorResponse::updateLink);
}

void json::Codable<NetworkManager::MessageResponse>::describe(json::Table<NetworkManager::MessageResponse>& table)
{
    table.required("msg", &NetworkManager::MessageResponse::msg);
}

void json::Codable<NetworkManager::ClaimResponse>::describe(json::Table<NetworkManager::ClaimResponse>& table)
{
    table.required("msg", &NetworkManager::ClaimResponse::msg);
}

// With no key declared, no missing key can fail the decoding; callers learn just that the call
// succeeded.
void json::Codable<NetworkManager::SimpleResponse>::describe(json::Table<NetworkManager::SimpleResponse>&) {}

void json::Codable<NetworkManager::DemandBrandQrErrorResponse>::describe(json::Table<NetworkManager::DemandBrandQrErrorResponse>& table)
{
    table.required("msg", &NetworkManager::DemandBrandQrErrorResponse::message);
    // These three may be missing, so a reply with "msg" alone decodes as well.
    table.optional("can_demand_qr", &NetworkManager::DemandBrandQrErrorResponse::canDemandQr);
    table.optional("order_state_id", &NetworkManager::DemandBrandQrErrorResponse::orderStateId);
    table.optional("order_state_name", &NetworkManager::DemandBrandQrErrorResponse::orderStateName);
}

namespace {

// What a refusal with status 200 is read from: "errors" alone.
struct RefusalBody {
    // Absent means the reply is no refusal. Present but empty is still one, with no message to
    // show.
    std::optional<FieldMessages> errors;
};

}

template <> struct json::Codable<RefusalBody> {
    static void describe(json::Table<RefusalBody>& table) { table.optional("errors", &RefusalBody::errors); }
};

JSON_INSTANTIATE(NetworkManager::ValidationErrorsResponse)
JSON_INSTANTIATE(NetworkManager::OutdatedVersionErrorResponse)
JSON_INSTANTIATE(NetworkManager::MessageResponse)
JSON_INSTANTIATE(NetworkManager::ClaimResponse)
JSON_INSTANTIATE(NetworkManager::SimpleResponse)
JSON_INSTANTIATE(NetworkManager::DemandBrandQrErrorResponse)

std::optional<NetworkManager::OrderRequestType> json::EnumTraits<NetworkManager::OrderRequestType>::fromRaw(std::int64_t raw)
{
    // Numbers outside 1 to 3 give no value, so a 4 cannot become an enumerator that does not
    // exist.
    switch (raw) {
    case 1:
        return NetworkManager::OrderRequestType::sendToPrint;
    case 2:
        return NetworkManager::OrderRequestType::sendPreview;
    case 3:
        return NetworkManager::OrderRequestType::saveCloud;
    default:
        return std::nullopt;
    }
}

namespace {

// The delay handed to the session's retry callback after a status 419.
constexpr double tooManyRequestsDelay = 10.0;

void logLine(const std::string& line)
{
    // endl flushes the buffered stream, so the line is out even if the process ends soon after.
    std::clog << line << std::endl;
}

// Each request is tagged so the retry decision can tell its attempts apart from other requests'.
std::optional<std::uint64_t> requestIdentifier(const net::Request& request)
{
    // Zero stands for no tag. Such a request gets no renewal, because nothing could hold it to a
    // single one.
    if (request.tag == 0)
        return std::nullopt;
    return request.tag;
}

std::optional<std::string> bearerToken(const net::Request& request)
{
    // "Bearer abc" gives "abc"; a missing header or another scheme gives nothing. A bare "Bearer
    // ", as adapt writes while no token is set, gives an empty string, which is not the same as
    // nothing.
    const std::optional<std::string> value = net::headerValue(request.headers, "Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (!value || !value->starts_with(prefix))
        return std::nullopt;
    return value->substr(prefix.size());
}

RequestError requestError(const net::Error& error, int statusCode)
{
    // For an unacceptable status the code is the HTTP status, for the rest the platform's error
    // code. The requestSent mark matters in the second case only, where sendOutcome uses it to
    // tell an unanswered request from an unsent one.
    if (error.kind == net::Error::Kind::unacceptableStatus)
        return RequestError{RequestError::Kind::status, statusCode, error.message};
    return RequestError{RequestError::Kind::transport, error.code, error.message, error.requestSent};
}

void postUpdatingResourcesDidEnd()
{
    // Posted from a background queue, as registerFont's notification is, so observers are not run
    // inside the caller of downloadFonts.
    dispatch::global(dispatch::QualityOfService::background).async([] {
        foundation::NotificationCenter::defaultCenter().post(NotificationName::UpdatingResourcesDidEnd);
    });
}

}

// ---- Creation and session ----

NetworkManager& NetworkManager::shared()
{
    // Never destroyed: requests may still be finishing while the process exits.
    static NetworkManager* manager = new NetworkManager(NetworkConfiguration::shared(), AuthManager::shared());
    return *manager;
}

NetworkManager::NetworkManager(NetworkConfiguration configuration, AuthManager& authManager)
    : networkConfiguration_(std::move(configuration))
    , authManager_(authManager)
{
    // Comes last because the session's callbacks use this object, whose configuration and account
    // manager have to be in place first.
    setupSession(defaultSessionConfiguration());
}

NetworkManager::~NetworkManager() = default;

net::SessionConfiguration NetworkManager::defaultSessionConfiguration()
{
    net::SessionConfiguration configuration = net::SessionConfiguration::defaultConfiguration();
    // Two minutes in milliseconds. The override below can shorten this but not lengthen it.
    configuration.timeoutIntervalForRequest = std::chrono::milliseconds(120'000);
    // End-to-end tests that must outwait the time-out shorten it rather than wait two minutes.
    if (const char* seconds = std::getenv("VELKO_TEST_REQUEST_TIMEOUT")) {
        char* end = nullptr;
        const long shortened = std::strtol(seconds, &end, 10);
        // The whole text must be a number from 1 to 119: "30" is taken, while "30s", "", "0", "-5"
        // and "120" leave the two minutes as they are.
        if (end != seconds && *end == '\0' && shortened > 0 && shortened < 120)
            configuration.timeoutIntervalForRequest = std::chrono::seconds(shortened);
    }
    configuration.httpAdditionalHeaders = defaultRequestHeaders();
    return configuration;
}

net::Headers NetworkManager::defaultRequestHeaders()
{
    const foundation::Bundle& bundle = foundation::Bundle::main();
    return {{"version", bundle.shortVersion()}, {"compilation", bundle.buildNumber()}};
}

void NetworkManager::setupSession(net::SessionConfiguration configuration)
{
    // Both callbacks hold a bare pointer to this manager, so it must outlive the session and the
    // requests running on it. The session is built before the lock is taken, and only the swap
    // needs the lock.
    auto session = std::make_shared<net::Session>(
        std::move(configuration), [this](net::Request& request) { adapt(request); },
        [this](const net::Response& failedAttempt, net::RetryCallback callback) { should(failedAttempt, std::move(callback)); });
    std::lock_guard lock(sessionMutex_);
    sessionManager_ = std::move(session);
}

std::shared_ptr<net::Session> NetworkManager::sessionManager() const
{
    // Returns a shared pointer of its own, so a caller can go on using a session that setupSession
    // replaces meanwhile.
    std::lock_guard lock(sessionMutex_);
    return sessionManager_;
}

bool NetworkManager::isConnectedToNetwork()
{
    // Being static, it has no manager to ask and takes the address from the shared configuration.
    return net::isConnectedToNetwork(NetworkConfiguration::shared().activeBaseURL());
}

// ---- Token ----

std::string NetworkManager::accessToken() const
{
    std::lock_guard lock(accessTokenMutex_);
    return accessToken_;
}

std::optional<ServerAccount> NetworkManager::accessTokenAccount() const
{
    std::lock_guard lock(accessTokenMutex_);
    return accessTokenAccount_;
}

bool NetworkManager::sessionMayGoFor(const std::optional<ServerAccount>& user) const
{
    // The locking form, for callers that hold nothing; code already under accessTokenMutex_ calls
    // the Locked variant.
    std::lock_guard lock(accessTokenMutex_);
    return sessionMayGoForLocked(user);
}

bool NetworkManager::sessionMayGoForLocked(const std::optional<ServerAccount>& user) const
{
    // Expects accessTokenMutex_ to be held. No user given means no restriction, so the answer is
    // yes; a user given while nobody is logged in gets no.
    return !user || (accessTokenAccount_ && isSameAccount(*accessTokenAccount_, *user));
}

void NetworkManager::setAccessToken(std::string token, std::string login, std::optional<std::int64_t> accountIdentifier)
{
    std::vector<TokenWaiter> waiters;
    {
        // Token, account and login change under one lock, so no reader can pair the new token with
        // the previous user.
        std::lock_guard lock(accessTokenMutex_);
        waiters = storeAccessToken(std::move(token));
        // Copies the login before the next line moves it away; the other way round the account
        // could get an emptied name.
        accessTokenAccount_ = ServerAccount(login, accountIdentifier);
        accessTokenLogin_ = std::move(login);
    }
    // Started after the lock is released, from the list taken out under it.
    startTokenWaiters(std::move(waiters));
}

void NetworkManager::accountIdentified(const std::string& login, std::int64_t accountIdentifier)
{
    std::lock_guard lock(accessTokenMutex_);
    // The identifier can arrive later than the token. Comparing the login keeps a late answer
    // about one user from marking the account of another who has logged in since.
    if (accessTokenLogin_ == login && accessTokenAccount_)
        accessTokenAccount_->identifier = accountIdentifier;
}

void NetworkManager::clearAccessToken()
{
    std::vector<TokenWaiter> dropped;
    {
        std::lock_guard lock(accessTokenMutex_);
        // The generation is left alone: an empty token already counts as no session, and the next
        // real token raises the number.
        accessToken_.clear();
        accessTokenLogin_.reset();
        accessTokenAccount_.reset();
        // The waiters are taken out along with the session, so a later login by someone else does
        // not start actions queued before the logout.
        dropped = std::exchange(accessTokenWaiters_, {});
    }
    for (TokenWaiter& waiter : dropped) {
        // The dropped callback may be empty, in which case the waiter just disappears.
        if (waiter.dropped)
            dispatch::main().async(std::move(waiter.dropped));
    }
}

bool NetworkManager::hasAccessToken() const
{
    std::lock_guard lock(accessTokenMutex_);
    return !accessToken_.empty();
}

std::uint64_t NetworkManager::accessTokenGeneration() const
{
    std::lock_guard lock(accessTokenMutex_);
    return accessTokenGeneration_;
}

bool NetworkManager::sessionRefused() const
{
    std::lock_guard lock(accessTokenMutex_);
    // Comparing generations spares a reset: if generation 4 was refused and a new token makes it
    // 5, the answer turns to false by itself.
    return !accessToken_.empty() && refusedTokenGeneration_ == accessTokenGeneration_;
}

// Records that the server refused the current token, which sessionRefused then reports. The send
// completion calls it, so a refusal cured by a renewal does not get here.
void NetworkManager::noteRefusedSession(const net::Request& request)
{
    // A 401 on login speaks of the password sent, not of the session the device holds.
    if (request.url == endpoint(paths().loginURL))
        return;
    const std::optional<std::string> token = bearerToken(request);
    std::lock_guard lock(accessTokenMutex_);
    // Only a refusal of the token in use counts; a late answer to a request that carried an older
    // token changes nothing.
    if (!accessToken_.empty() && token == accessToken_)
        refusedTokenGeneration_ = accessTokenGeneration_;
}

void NetworkManager::whenAccessTokenIsSet(std::function<void()> action, std::function<void()> dropped, std::uint64_t newerThan)
{
    {
        std::lock_guard lock(accessTokenMutex_);
        // The action waits for a token whose generation is above newerThan. At generation 3,
        // newerThan 2 runs at once and newerThan 3 waits for the next token. The check and the
        // queuing share one lock, so a token set in between cannot be missed.
        if (accessToken_.empty() || accessTokenGeneration_ <= newerThan) {
            accessTokenWaiters_.push_back(TokenWaiter{std::move(action), std::move(dropped), newerThan});
            return;
        }
    }
    // Queued even when the token is already there, so the action never runs inside the caller's
    // own call.
    dispatch::main().async(std::move(action));
}

std::vector<NetworkManager::TokenWaiter> NetworkManager::storeAccessToken(std::string token)
{
    // The caller holds accessTokenMutex_ and must start the returned waiters after releasing it.
    accessToken_ = std::move(token);
    // An empty token releases nobody and does not count as a generation.
    if (accessToken_.empty())
        return {};
    ++accessTokenGeneration_;
    std::vector<TokenWaiter> ready;
    std::vector<TokenWaiter> waiting;
    // When the generation becomes 4, a waiter with newerThan 3 is ready and one with newerThan 4
    // stays. Both lists keep the order of arrival.
    for (TokenWaiter& waiter : accessTokenWaiters_)
        (waiter.newerThan < accessTokenGeneration_ ? ready : waiting).push_back(std::move(waiter));
    accessTokenWaiters_ = std::move(waiting);
    return ready;
}

void NetworkManager::startTokenWaiters(std::vector<TokenWaiter> waiters)
{
    // One main-queue block per action, in the order in which the waiters were queued.
    for (TokenWaiter& waiter : waiters)
        dispatch::main().async(std::move(waiter.action));
}

void NetworkManager::setApplicationState(ApplicationState state)
{
    std::lock_guard lock(applicationStateMutex_);
    applicationState_ = std::move(state);
}

std::optional<std::string> NetworkManager::fcmToken() const
{
    std::lock_guard lock(applicationStateMutex_);
    return fcmToken_;
}

void NetworkManager::setFcmToken(std::optional<std::string> token)
{
    std::lock_guard lock(applicationStateMutex_);
    fcmToken_ = std::move(token);
}

void NetworkManager::adapt(net::Request& request) const
{
    // Decides whether an attempt may go and under which token. The session calls it for every
    // attempt, so a repeat is checked again and not just the first try.
    if (const std::optional<std::uint64_t> identifier = requestIdentifier(request)) {
        // Stands in when no check is stored, which is how send leaves a request that asks nothing.
        MayLeave mayLeave = MayLeave::always();
        {
            std::lock_guard lock(leaveChecksMutex_);
            // The check is copied out of the map, so it can be called after the lock is gone.
            if (const auto check = leaveChecks_.find(*identifier); check != leaveChecks_.end())
                mayLeave = check->second;
        }
        // Asked with no lock held: what it asks may take locks of its own, and ask this client.
        if (!mayLeave()) {
            request.withheld = true;
            return;
        }
    }
    std::lock_guard lock(accessTokenMutex_);
    // Made under one user's session, it goes with that user's only: after a logout it waits for
    // nobody else's login (an upload that waited for the network, say).
    if (const std::optional<std::uint64_t> identifier = requestIdentifier(request)) {
        // The account is checked and the token read under the same lock, so no login can slip in
        // between and lend the request another user's token. A request made while nobody was
        // logged in has no entry and passes.
        if (const auto made = requestAccounts_.find(*identifier); made != requestAccounts_.end() && !sessionMayGoForLocked(made->second)) {
            request.withheld = true;
            return;
        }
    }
    // Written at each attempt, which is how a repeat after a renewal gets the new token.
    net::setHeader(request.headers, "Authorization", "Bearer " + accessToken_);
}

// ---- Retry decision and renewal ----

void NetworkManager::should(const net::Response& failedAttempt, net::RetryCallback callback)
{
    const int status = failedAttempt.statusCode;
    // The token plays no part here: the same request goes again after the delay.
    if (status == 419) {
        callback(true, tooManyRequestsDelay);
        return;
    }
    if (!refusesTheSession(status)) {
        // No reply at all (status 0) or any other refusal ends the request.
        callback(false, 0.0);
        return;
    }

    // A refused login is never renewed: the renewal's own login must not wait for itself, and a
    // user's wrong password is no expired token.
    if (failedAttempt.request.url == endpoint(paths().loginURL)) {
        callback(false, 0.0);
        return;
    }
    const std::optional<std::uint64_t> identifier = requestIdentifier(failedAttempt.request);
    if (!identifier) {
        callback(false, 0.0);
        return;
    }
    // Sent before a renewal that has finished since: send it again with the new token, unless that
    // is another user's (a logout and a login since).
    std::string currentToken;
    bool sameUser = true;
    {
        std::lock_guard lock(accessTokenMutex_);
        // Token and owner are read under one lock, so the two decisions below rest on the same
        // session.
        currentToken = accessToken_;
        if (const auto made = requestAccounts_.find(*identifier); made != requestAccounts_.end())
            sameUser = sessionMayGoForLocked(made->second);
    }
    // A request sent with token A while B is now current needs no renewal. It goes again at once
    // if B belongs to the user it was made for, and ends if it does not, as after a logout.
    if (bearerToken(failedAttempt.request) != currentToken) {
        callback(sameUser, 0.0);
        return;
    }

    {
        std::lock_guard lock(tokenRefreshLock_);
        // The tag stays in this list until send's completion erases it, so it covers all attempts
        // of the request.
        if (std::find(renewedRequests_.begin(), renewedRequests_.end(), *identifier) != renewedRequests_.end()) {
            // One renewal per request: a second refusal ends it.
            callback(false, 0.0);
            return;
        }
        renewedRequests_.push_back(*identifier);
        // The callback is parked, not answered. If three requests are refused together, the first
        // starts the login, the other two return here, and tokenRefreshed answers all three.
        requestsToRetry_.push_back(PendingRetry{*identifier, std::move(callback)});
        if (isTokenRefreshing_)
            return;
        isTokenRefreshing_ = true;
    }

    // From here on tokenRefreshLock_ must be free, because tokenRefreshed takes it and may be
    // called directly below.
    const std::optional<std::pair<std::string, AuthCredentials>> stored = authManager_.loadCredentials();
    // Only the account the token belongs to may be logged in again: another user's remembered
    // password must never stand in for the current user.
    std::optional<std::string> sessionLogin;
    {
        std::lock_guard lock(accessTokenMutex_);
        sessionLogin = accessTokenLogin_;
    }
    // With nobody logged in, sessionLogin is empty and equals no stored login, so a refusal that
    // arrives after a logout renews nothing.
    if (!stored || stored->first != sessionLogin) {
        // Giving up also has to go through tokenRefreshed; otherwise the refreshing flag would
        // stay set and the parked requests would never be answered.
        tokenRefreshed(false, std::nullopt);
        return;
    }
    // Logs in with the stored password and no token. A successful reply without a token counts as
    // a failed renewal.
    login(stored->first, stored->second.password, std::nullopt,
        [this](const LoginResult& result) { tokenRefreshed(result.token.has_value(), result.token); },
        [this](const NetworkError&, const ServerMessages&) { tokenRefreshed(false, std::nullopt); });
}

// Ends a renewal: stores the token if there is one, lowers the flag and answers the parked
// requests. Login and account stay untouched, as the renewal was for the same login.
void NetworkManager::tokenRefreshed(bool succeeded, std::optional<std::string> token)
{
    std::vector<PendingRetry> waiting;
    std::vector<TokenWaiter> tokenWaiters;
    {
        std::lock_guard lock(tokenRefreshLock_);
        if (succeeded && token) {
            // Taken inside tokenRefreshLock_. Code that needs both must keep this order, or two
            // threads could block each other.
            std::lock_guard tokenLock(accessTokenMutex_);
            tokenWaiters = storeAccessToken(std::move(*token));
        }
        // List and flag change in the same locked step. A refusal that arrives afterwards finds
        // the flag down and starts a renewal of its own, instead of joining a list already being
        // answered.
        waiting = std::move(requestsToRetry_);
        requestsToRetry_.clear();
        isTokenRefreshing_ = false;
    }
    // Answered in the order of the refusals, outside the lock: an answer may start an attempt
    // whose failure comes straight back into the retry decision.
    for (PendingRetry& pending : waiting)
        pending.callback(succeeded, 0.0);
    // Runs after the parked requests have been answered; the list is empty unless a new token was
    // stored.
    startTokenWaiters(std::move(tokenWaiters));
}

// ---- Generic request and reply mapping ----

void NetworkManager::setParameter(net::Parameters& parameters, const std::string& key, std::optional<net::ParameterValue> value)
{
    // Removes earlier entries of the key before appending, so it occurs at most once and moves to
    // the end: a=1, b=2 with a set to 3 becomes b=2, a=3. No value just removes it.
    std::erase_if(parameters, [&key](const auto& entry) { return entry.first == key; });
    if (value)
        parameters.emplace_back(key, std::move(*value));
}

void NetworkManager::send(Outgoing outgoing, ReplyDecoder decoder, FailureCompletion failure)
{
    // This number is the request's tag and the key to its account, its leave check and its place
    // among the renewed requests.
    const std::uint64_t identifier = nextRequestIdentifier_++;
    {
        // The owner is noted now, not when the request leaves, since it may leave much later under
        // another session. Account and check must both be stored before the session gets the
        // request, because adapt looks them up.
        std::lock_guard lock(accessTokenMutex_);
        if (accessTokenAccount_)
            requestAccounts_[identifier] = *accessTokenAccount_;
    }
    if (outgoing.mayLeave.asks()) {
        std::lock_guard lock(leaveChecksMutex_);
        leaveChecks_.insert_or_assign(identifier, std::move(outgoing.mayLeave));
    }
    net::Request request;
    request.url = std::move(outgoing.address);
    request.method = outgoing.method;
    request.encoding = outgoing.encoding;
    request.parameters = std::move(outgoing.parameters);
    request.jsonBody = std::move(outgoing.jsonBody);
    // Only 200 passes; a 201 or a 204 would come back as a status error.
    request.acceptableStatusCodes = {{200, 200}};
    request.tag = identifier;

    // Runs once the request is over, retries included. It first forgets the tag in three separate
    // locked steps, never holding two locks together, and without that the lists would grow with
    // every request.
    sessionManager()->request(std::move(request),
        [this, identifier, mayBeRefused = outgoing.mayBeRefused, decoder = std::move(decoder),
            failure = std::move(failure)](net::Response response) mutable {
            {
                std::lock_guard lock(tokenRefreshLock_);
                std::erase(renewedRequests_, identifier);
            }
            {
                std::lock_guard lock(accessTokenMutex_);
                requestAccounts_.erase(identifier);
            }
            {
                std::lock_guard lock(leaveChecksMutex_);
                leaveChecks_.erase(identifier);
            }
            FinishedRequest finished;
            finished.body = std::move(response.body);
            if (response.error) {
                // A 401 that gets this far was not cured by a retry, so the session itself may be
                // marked as refused.
                if (refusesTheSession(response.statusCode))
                    noteRefusedSession(response.request);
                finished.error = requestError(*response.error, response.statusCode);
                // No success callback is needed, as an error is set and handleResponse takes the
                // failure branch.
                handleResponse(finished, nullptr, failure);
                return;
            }
            // The body is decoded off the main loop; the completions travel with it untouched and
            // are called back on the main loop.
            dispatch::global().async([mayBeRefused, decode = decoder.decode, body = std::move(*finished.body),
                                         deliver = std::move(decoder.deliver), failure = std::move(failure)]() mutable {
                // Moves the body and the failure completion away, so it can be called once at
                // most; both callers return right after it.
                auto failDecoding = [&body, &failure](const json::Error& error) {
                    FinishedRequest finished{RequestError{RequestError::Kind::decoding, 0, error.describe()}, std::move(body)};
                    dispatch::main().async([finished = std::move(finished), failure = std::move(failure)] {
                        handleResponse(finished, nullptr, failure);
                    });
                };
                // A 200 reply that carries "errors" is a refusal, in every module: the server did
                // not do what was asked, whatever else the reply holds.
                if (mayBeRefused) {
                    // Read before the reply type, so a refusal is reported as one even when the
                    // rest of the body would not decode.
                    json::Result<std::optional<std::vector<std::string>>> refused = refusalMessages(body);
                    if (!refused) {
                        failDecoding(refused.error());
                        return;
                    }
                    // The outer result says the body was readable, the inner optional that it had
                    // "errors". An empty list is a refusal too, and the completion still gets
                    // refusalError's description.
                    if (*refused) {
                        dispatch::main().async([messages = std::move(**refused), failure = std::move(failure)] {
                            if (failure)
                                failure(refusalError(), messages);
                        });
                        return;
                    }
                }
                // The reply travels as an untyped shared pointer; the decoder's decode and deliver
                // are a pair that agree on the real type.
                json::Result<std::shared_ptr<const void>> reply = decode(body);
                if (!reply) {
                    failDecoding(reply.error());
                    return;
                }
                // The block owns the reply, so the pointer given to deliver stays valid for that
                // call; whoever needs it longer has to copy.
                dispatch::main().async([reply = std::move(reply.value()), deliver = std::move(deliver)] { deliver(reply.get()); });
            });
        });
}

void NetworkManager::failWithoutRequest(RequestError error, FailureCompletion failure)
{
    // Never from inside the caller's own call: completions always arrive later, on the main queue.
    dispatch::main().async([error = std::move(error), failure = std::move(failure)] {
        // Having no body leads handleResponse to its support message, while the error itself keeps
        // the kind and description given here.
        handleResponse(FinishedRequest{error, std::nullopt}, nullptr, failure);
    });
}

json::Result<std::optional<std::vector<std::string>>> NetworkManager::refusalMessages(std::string_view body)
{
    // Three outcomes: an error if the body cannot be read, no list if it has no "errors", else the
    // messages. {"errors": {"a": ["x"]}} gives x, and {"errors": {}} gives an empty list.
    json::Result<RefusalBody> read = makeJSONDecoder().decode<RefusalBody>(body);
    if (!read)
        return read.error();
    if (!read->errors)
        return std::optional<std::vector<std::string>>();
    return std::optional(flattened(*read->errors));
}

// Turns a finished request into one call of success or failure and picks the text the user sees.
// For a status error the server's own words come first, and the support message is the last
// resort.
void NetworkManager::handleResponse(const FinishedRequest& request, const std::function<void()>& success, const FailureCompletion& failure)
{
    auto fail = [&failure](const NetworkError& error, const ServerMessages& messages) {
        if (failure)
            failure(error, messages);
    };
    if (!request.error) {
        if (success)
            success();
        return;
    }
    const RequestError& error = *request.error;
    // No body at all is the case of failWithoutRequest; a request that went through the session
    // has one, even if empty.
    if (!request.body) {
        fail(error, std::vector<std::string>{supportMessage});
        return;
    }
    const std::string& body = *request.body;
    if (error.kind == RequestError::Kind::status) {
        if (error.code == 422) {
            json::Result<ValidationErrorsResponse> validation = makeJSONDecoder().decode<ValidationErrorsResponse>(body);
            if (validation) {
                // The field messages are joined into one list. If the body has another shape,
                // control falls to the plain message below.
                fail(error, flattened(validation->errors));
                return;
            }
        } else if (error.code == 505) {
            json::Result<OutdatedVersionErrorResponse> outdated = makeJSONDecoder().decode<OutdatedVersionErrorResponse>(body);
            if (outdated) {
                // Replaces the status error with one that carries the link, and passes no list of
                // messages, which differs from an empty one.
                fail(ServerResponseError{{outdated->message, outdated->updateLink}}, std::nullopt);
                return;
            }
        }
        // Tried for every status, including a 422 or 505 whose special form did not decode.
        json::Result<MessageResponse> message = makeJSONDecoder().decode<MessageResponse>(body);
        if (message) {
            fail(error, std::vector<std::string>{message->msg});
            return;
        }
        fail(error, std::vector<std::string>{supportMessage});
        return;
    }
    // Errors other than a status end up here. Decoding failures carry code 0, so they get the
    // support message and not the one for time-outs.
    if (error.code == net::URLError::timedOut) {
        fail(error, std::vector<std::string>{timeoutMessage});
        return;
    }
    fail(error, std::vector<std::string>{supportMessage});
}

void NetworkManager::sendOrder(const std::string& path, std::optional<std::string> document, ReplyDecoder decoder, FailureCompletion failure,
    MayLeave mayLeave)
{
    // No document means the encoding failed earlier; nothing is sent, and sendOutcome reports such
    // an error as not sent.
    if (!document) {
        failWithoutRequest(RequestError{RequestError::Kind::encoding, 0, "the order holds a number that is not finite"}, std::move(failure));
        return;
    }
    // Parsed before sending, so text that is not a JSON object fails on the device and not at the
    // server.
    json::Result<json::Document> object = json::parseObject(*document);
    if (!object) {
        failWithoutRequest(RequestError{RequestError::Kind::encoding, 0, "the order is not a JSON object"}, std::move(failure));
        return;
    }
    // Same keys and values as the document's encoding, written compactly.
    send(Outgoing{.address = endpoint(path),
             .method = net::Method::post,
             .encoding = net::Encoding::json,
             .jsonBody = json::write(object->root(), json::Output::compact),
             .mayBeRefused = true,
             .mayLeave = std::move(mayLeave)},
        std::move(decoder), std::move(failure));
}

// ---- Endpoint operations ----

void NetworkManager::login(std::string login, std::optional<std::string> password, std::optional<std::string> token,
    SuccessCompletion<LoginResult> success, FailureCompletion failure)
{
    // Optional values are left out rather than sent empty. The renewal in should passes a password
    // and no token.
    net::Parameters parameters{{"login", std::move(login)}};
    if (token)
        parameters.emplace_back("token", std::move(*token));
    if (password)
        parameters.emplace_back("password", std::move(*password));
    // The messaging token goes along only if one has been set by now; a later one is sent with the
    // next login.
    if (std::optional<std::string> terminalCode = fcmToken())
        parameters.emplace_back("terminal_code", std::move(*terminalCode));
    request<LoginResult>(endpoint(paths().loginURL), net::Method::post, net::Encoding::form, std::move(parameters), std::move(success),
        std::move(failure));
}

net::Parameters NetworkManager::customerParameters(std::string code) const
{
    net::Parameters parameters{{"pold", std::move(code)}};
    std::function<std::optional<std::int64_t>()> applicationType;
    {
        std::lock_guard lock(applicationStateMutex_);
        // The function is copied under the lock and called after it, so it may use this manager's
        // state without blocking on the same mutex.
        applicationType = applicationState_.applicationTypeIdentifier;
    }
    // Every caller is inside a module; without one the server decides on the code alone.
    if (applicationType) {
        // The parameter is left out in two cases: no function was set, or the function has no
        // identifier to give.
        if (std::optional<std::int64_t> identifier = applicationType())
            parameters.emplace_back("application_type_id", *identifier);
    }
    return parameters;
}

void NetworkManager::searchMaps(std::string direction, SuccessCompletion<SearchMapsResponse> success, FailureCompletion failure)
{
    // A POST whose parameters use the query encoding, unlike the form encoding of login.
    request<SearchMapsResponse>(endpoint(paths().searchMapsURL), net::Method::post, net::Encoding::query,
        {{"direction", std::move(direction)}}, std::move(success), std::move(failure));
}

net::Parameters NetworkManager::orderListParameters(std::optional<std::string> pold, std::optional<std::string> pdv,
    std::optional<std::int64_t> withoutConfirming, std::optional<std::int64_t> withoutCompleting, std::optional<std::int64_t> currentYear,
    bool cloud)
{
    // The two codes are always sent, empty when missing, whereas the three numbers below
    // disappear. With only currentYear 1 the list is pold="", pdv="", current_year=1, cloud.
    net::Parameters parameters{{"pold", pold.value_or(std::string())}, {"pdv", pdv.value_or(std::string())}};
    setParameter(parameters, "sin_confirmar", withoutConfirming ? std::optional<net::ParameterValue>(*withoutConfirming) : std::nullopt);
    setParameter(parameters, "sin_completar", withoutCompleting ? std::optional<net::ParameterValue>(*withoutCompleting) : std::nullopt);
    setParameter(parameters, "current_year", currentYear ? std::optional<net::ParameterValue>(*currentYear) : std::nullopt);
    parameters.emplace_back("cloud", cloud);
    return parameters;
}

void NetworkManager::claimOrder(std::int64_t orderIdentifier, std::string comment, SuccessCompletion<std::string> success,
    FailureCompletion failure)
{
    // The reply record stays inside: the caller's completion gets just the message text, and may
    // be empty.
    orderRequest<ClaimResponse>(endpoint(paths().claimOrder), net::Method::post,
        {{"order_id", orderIdentifier}, {"comment", std::move(comment)}},
        [success = std::move(success)](const ClaimResponse& reply) {
            if (success)
                success(reply.msg);
        },
        std::move(failure));
}

void NetworkManager::demandBrandQr(std::int64_t orderIdentifier, std::int64_t brandQrIdentifier, std::int64_t type, std::int64_t quantity,
    std::int64_t circularQuantity, std::int64_t tacoQuantity, std::string comment, SuccessCompletion<DemandBrandQrErrorResponse> success,
    FailureCompletion failure)
{
    // Despite its name, DemandBrandQrErrorResponse is the type a successful reply is decoded into.
    orderRequest<DemandBrandQrErrorResponse>(endpoint(paths().demandBrandQr), net::Method::post,
        {{"order_id", orderIdentifier}, {"brand_qr_id", brandQrIdentifier}, {"type", type}, {"quantity_qr", quantity},
            {"quantity_qr_circular", circularQuantity}, {"quantity_qr_taco", tacoQuantity}, {"comment", std::move(comment)}},
        std::move(success), std::move(failure));
}

void NetworkManager::deleteSellingSheetOrder(std::int64_t orderIdentifier, std::string orderToken, SuccessCompletion<SimpleResponse> success,
    FailureCompletion failure)
{
    orderRequest<SimpleResponse>(endpoint(paths().sellingSheetOrderDeleteURL), net::Method::post,
        {{"order_id", orderIdentifier}, {"order_token", std::move(orderToken)}}, std::move(success), std::move(failure));
}

// Sends a stored order file again with its name added as a member. The contents are parsed first,
// so a damaged file ends in the failure completion without a request.
void NetworkManager::sendRawOrder(std::string fileName, std::string fileContents, SuccessCompletion<SimpleResponse> success,
    FailureCompletion failure, MayLeave mayLeave)
{
    json::Result<json::Document> object = json::parseObject(fileContents);
    if (!object) {
        failWithoutRequest(RequestError{RequestError::Kind::encoding, 0, "the order file does not hold a JSON object"}, std::move(failure));
        return;
    }
    json::Writer writer;
    writer.beginObject();
    for (const json::Value::Member& member : object->root().members()) {
        // A "fileName" already in the file is skipped, so the key is written once and the argument
        // wins: {"a":1,"fileName":"x"} with the name y becomes {"a":1,"fileName":"y"}.
        if (member.key == "fileName")
            continue;
        writer.key(member.key);
        writer.value(member.value);
    }
    writer.key("fileName");
    writer.string(fileName);
    writer.endObject();
    send(Outgoing{.address = endpoint(paths().sendRawOrder),
             .method = net::Method::post,
             .encoding = net::Encoding::json,
             .jsonBody = writer.take(),
             .mayBeRefused = true,
             .mayLeave = std::move(mayLeave)},
        decoderFor<SimpleResponse>(std::move(success)), std::move(failure));
}

// Gives the number that deleteOrder sends as "application_type_id". The numbers are part of the
// exchange with the server, so an existing one must not be changed here alone.
std::int64_t NetworkManager::applicationTypeIdentifier(const SectionIdentifier& section)
{
    if (const auto* brochure = section.as<SectionIdentifier::Brochure>()) {
        // Each brochure type has its number written out, so reordering the enumeration does not
        // alter what is sent.
        switch (brochure->type) {
        case BrochureType::beer:
            return 1;
        case BrochureType::beverage:
            return 2;
        case BrochureType::menu:
            return 3;
        case BrochureType::flyer:
            return 4;
        case BrochureType::chalkboard:
            return 5;
        case BrochureType::video:
            return 11;
        case BrochureType::mantel:
            return 13;
        case BrochureType::wineDipticoSmall:
            return 15;
        case BrochureType::wineDipticoBig:
            return 16;
        case BrochureType::wineTripticoSmall:
            return 17;
        case BrochureType::wineTripticoBig:
            return 18;
        case BrochureType::wineA4:
            return 19;
        case BrochureType::digital:
            return 100;
        }
    }
    if (const auto* promotion = section.as<SectionIdentifier::Promotion>())
        return rawValue(promotion->type);
    if (const auto* textile = section.as<SectionIdentifier::Textile>())
        return rawValue(textile->type);
    if (section.is<SectionIdentifier::SellingSheet>())
        return 7;
    if (section.is<SectionIdentifier::Activations>())
        return 9;
    // The number for every section that none of the tests above matched.
    return 10;
}

void NetworkManager::deleteOrder(std::int64_t identifier, const SectionIdentifier& section, std::function<void()> success,
    FailureCompletion failure)
{
    // A DELETE that carries a JSON body. Order 12 of the selling sheet becomes
    // {"id":12,"application_type_id":7}.
    json::Writer writer;
    writer.beginObject();
    writer.key("id");
    writer.integer(identifier);
    writer.key("application_type_id");
    writer.integer(applicationTypeIdentifier(section));
    writer.endObject();
    send(Outgoing{.address = endpoint(paths().deleteOrder),
             .method = net::Method::delete_,
             .encoding = net::Encoding::json,
             .jsonBody = writer.take(),
             .mayBeRefused = true},
        decoderFor<SimpleResponse>([success = std::move(success)](const SimpleResponse&) {
            // The reply holds nothing of use, so success is called without arguments, if there is
            // one.
            if (success)
                success();
        }),
        std::move(failure));
}

void NetworkManager::getUserInformation(SuccessCompletion<LoginResult> success, FailureCompletion failure)
{
    // Takes no parameters: what tells the server whose data is wanted is the bearer token that
    // adapt adds.
    request<LoginResult>(endpoint(paths().userInformation), net::Method::get, net::Encoding::query, {}, std::move(success), std::move(failure));
}

void NetworkManager::getApplicationInformation(SuccessCompletion<ApplicationInformation> success, FailureCompletion failure)
{
    request<ApplicationInformation>(endpoint(paths().appInformationURL), net::Method::get, net::Encoding::query, {}, std::move(success),
        std::move(failure));
}

void NetworkManager::getProfileInformation(SuccessCompletion<UserProfile> success, FailureCompletion failure)
{
    request<UserProfile>(endpoint(paths().profileInformationURL), net::Method::get, net::Encoding::query, {}, std::move(success),
        std::move(failure));
}

// ---- Typography fonts ----

std::filesystem::path NetworkManager::fontsDirectory()
{
    return foundation::cachesDirectory() / "ApplicationFonts";
}

// Fetches the fonts not yet on disk and then registers all usable ones, old and new. Every way
// through ends in UpdatingResourcesDidEnd, which the home screen waits for.
void NetworkManager::downloadFonts(std::vector<Textile::Typography> typographies)
{
    const std::filesystem::path folder = fontsDirectory();
    // The creation error is not looked at: the next line overwrites it and asks the question that
    // counts, whether the folder is there.
    std::error_code error = foundation::createOwnerOnlyDirectories(folder);
    if (!std::filesystem::is_directory(folder, error)) {
        // Nothing can be stored, but the home screen still waits for the end of the refresh.
        logLine("Could not create the fonts folder \"" + folder.string() + "\".");
        postUpdatingResourcesDidEnd();
        return;
    }

    // A file name from the catalogue becomes a path: only one plain component is accepted.
    std::vector<Textile::Typography> usable;
    for (Textile::Typography& typography : typographies) {
        if (!foundation::isSafePathComponent(typography.filename)) {
            logLine("Skipping font " + typography.postScriptName + ": its file name is not a plain file name.");
            // A skipped font is neither downloaded nor registered, and the rest carry on.
            continue;
        }
        usable.push_back(std::move(typography));
    }

    std::vector<Textile::Typography> missing;
    for (const Textile::Typography& typography : usable) {
        // Judged by file name alone, so a file already present is not fetched again. If the test
        // itself fails, the font counts as missing.
        if (!std::filesystem::exists(folder / typography.filename, error))
            missing.push_back(typography);
    }

    std::string names;
    for (const Textile::Typography& typography : missing)
        names += (names.empty() ? "\"" : ", \"") + typography.postScriptName + "\"";
    logLine("New fonts to download: [" + names + "].");

    dispatch::Group group;
    // All entries are made before the first download starts. Entering one by one inside the loop
    // could let the count reach zero early and register fonts still on their way.
    for (std::size_t index = 0; index < missing.size(); ++index)
        group.enter();
    // Gets the usable fonts, not just the missing ones, because those already on disk need
    // registering too.
    group.notify(dispatch::global(dispatch::QualityOfService::background),
        [usable = std::move(usable), folder] { registerFont(usable, folder); });

    for (const Textile::Typography& typography : missing) {
        // Captures copies, since the answer arrives after this function has returned. The download
        // does not use the manager's session, so adapt adds no bearer token to it.
        net::download(typography.fontURL.absoluteString(), [typography, folder, group](net::Response response) {
            storeDownloadedFont(response, typography, folder, group);
        });
    }
}

void NetworkManager::storeDownloadedFont(const net::Response& response, const Textile::Typography& typography,
    const std::filesystem::path& folder, dispatch::Group group)
{
    const std::string url = typography.fontURL.absoluteString();
    // Each outcome, good or bad, runs on to the single leave at the end. A return in one of these
    // branches would keep the group from emptying, and the end of the refresh would never be
    // posted.
    if (response.error) {
        logLine("Failure parsing download font " + typography.postScriptName + " from url: " + url + " with error: " +
            response.error->message + ".");
    } else if (response.statusCode != 200) {
        logLine("Failure on the download of the font " + typography.postScriptName + " from url: " + url +
            " with status code: " + std::to_string(response.statusCode) + ".");
    } else if (!response.body.empty()) {
        // Written atomically because a half-written file would pass the existence test next time
        // and not be downloaded again.
        if (const foundation::WriteResult stored = foundation::writeFileAtomically(folder / typography.filename, response.body); !stored)
            logLine("Failure on storing font: " + typography.filename + " with message: " + stored.description() + ".");
    }
    group.leave();
}

void NetworkManager::registerFont(const std::vector<Textile::Typography>& typographies, const std::filesystem::path& folder)
{
    services::FontRegistry& registry = services::FontRegistry::shared();
    for (const Textile::Typography& typography : typographies) {
        const std::filesystem::path file = folder / typography.filename;
        // A font already available under this name is unregistered first, so the registration
        // below starts afresh from the file in the folder.
        if (registry.isFontAvailable(typography.postScriptName))
            registry.unregisterFont(file);
        // A font whose download failed has no file and ends up here; it is logged and the loop
        // goes on.
        if (!registry.registerFont(file))
            logLine("Error registering font " + typography.postScriptName);
    }
    // Posted whatever the registrations gave, since it marks the end of the work and not its
    // success.
    foundation::NotificationCenter::defaultCenter().post(NotificationName::UpdatingResourcesDidEnd);
}
