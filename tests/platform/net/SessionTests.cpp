/*
 * Runs the HTTP session and the download helpers against a loopback server and checks both what
 * arrives there and what the completion gets. A test registers routes, sends its requests, then
 * runs the main loop until it is idle so that the completions come; the requests the server
 * recorded show what really left. Handlers and adapters work on other threads, so what they share
 * with a test is atomic or ordered by a gate. Tests about long delays install a manual clock and
 * need not sit them out. Forced network states are global, so a test that sets one also lifts it.
 */
#include "platform/net/Download.h"
#include "platform/net/Session.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/Reachability.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using testsupport::LoopbackServer;
using testsupport::RecordedRequest;

// The target of a request as it came: the path and its query.
std::string target(const RecordedRequest& request)
{
    // The question mark is added only when there is a query, so a form post compares as plain
    // "/echo".
    return request.query.empty() ? request.path : request.path + "?" + request.query;
}

// Dispatch is reset before and after each test, because tests here queue work on it and replace
// its clock.
class SessionTest : public testing::Test {
protected:
    void SetUp() override { dispatch::resetForTesting(); }
    void TearDown() override { dispatch::resetForTesting(); }

    // Sends the request and runs the main loop until its completion came, checking it came once.
    net::Response send(net::Session& session, net::Request request)
    {
        // The completion writes to these locals by reference, so it has to run before this
        // returns; running the loop until idle sees to that.
        int completions = 0;
        bool onMain = false;
        net::Response result;
        session.request(std::move(request), [&](net::Response response) {
            ++completions;
            onMain = dispatch::isMainThread();
            result = std::move(response);
        });
        // A failure here is recorded but does not stop the test, because ASSERT cannot be used in
        // a function that returns a value. The caller then gets a default response.
        EXPECT_TRUE(dispatch::runUntilIdle());
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(onMain);
        return result;
    }

    // Handlers that must not answer yet wait here.
    testsupport::Gate held;
    // Declared after the gate and so destroyed before it: a handler still waiting on the gate does
    // not outlive it while the server goes away.
    LoopbackServer server;
};

TEST_F(SessionTest, ParametersAndHeadersArriveAsSent)
{
    const auto echo = server.on("*", "/echo", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    const net::Parameters parameters = {
        {"name", std::string("a b&c=d/é+")}, {"n", std::int64_t{42}}, {"x", 1.5}, {"flag", true}, {"off", false}};
    // The space becomes %20 and not a plus sign, a real plus becomes %2B, and é becomes its two
    // UTF-8 bytes, %C3%A9. Booleans are written as 1 and 0, and the parameters keep the order they
    // were given in.
    const std::string encoded = "name=a%20b%26c%3Dd%2F%C3%A9%2B&n=42&x=1.5&flag=1&off=0";
    struct Case {
        net::Method method;
        net::Encoding encoding;
        std::string jsonBody;
        std::string expectedMethod;
        std::string target;
        std::string body;
        std::string contentType;
    };
    // The encoding decides where the parameters go, not the method: a POST with the query encoding
    // has them all in its target, with an empty body and no content type.
    const Case cases[] = {
        {net::Method::get, net::Encoding::query, "", "GET", "/echo?" + encoded, "", ""},
        {net::Method::post, net::Encoding::query, "", "POST", "/echo?" + encoded, "", ""},
        {net::Method::post, net::Encoding::form, "", "POST", "/echo", encoded, "application/x-www-form-urlencoded; charset=utf-8"},
        {net::Method::delete_, net::Encoding::json, R"({"id":7,"application_type_id":2})", "DELETE", "/echo",
         R"({"id":7,"application_type_id":2})", "application/json"},
    };

    net::SessionConfiguration configuration;
    // The requests below set the same header, spelled in lower case. Names match without regard to
    // case, so the request's "Bearer abc" must win over this value, while "version", which no
    // request sets, arrives as given here.
    configuration.httpAdditionalHeaders = {{"version", "1.0.0"}, {"Authorization", "from the session"}};
    net::Session session(configuration);
    for (const Case& item : cases) {
        net::Request request;
        request.url = server.url("/echo");
        request.method = item.method;
        request.encoding = item.encoding;
        // A JSON request carries a body that is already written, and the server must receive that
        // text unchanged.
        if (item.encoding != net::Encoding::json)
            request.parameters = parameters;
        request.jsonBody = item.jsonBody;
        request.headers = {{"authorization", "Bearer abc"}};
        net::Response response = send(session, request);
        ASSERT_TRUE(response.succeeded()) << response.error->message;
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body, "{}");
    }

    auto received = server.requests();
    // The loop pairs requests and cases by position. That holds because each send finished before
    // the next began, and stopping here on a wrong count keeps the index inside the array.
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(cases[i].expectedMethod + " " + cases[i].target);
        EXPECT_EQ(received[i].method, cases[i].expectedMethod);
        EXPECT_EQ(target(received[i]), cases[i].target);
        EXPECT_EQ(received[i].body, cases[i].body);
        EXPECT_EQ(received[i].contentType, cases[i].contentType);
        EXPECT_EQ(received[i].header("Authorization"), "Bearer abc");
        EXPECT_EQ(received[i].header("version"), "1.0.0");
    }
}

TEST_F(SessionTest, AdapterRunsOnEveryAttemptAndRetryWaitsOnTheDispatchClock)
{
    std::atomic<int> calls = 0;
    const auto busy = server.on("*", "/busy", [&](const httplib::Request&, httplib::Response& response) {
        // The first call makes the counter 1 and is answered 419; the retry makes it 2 and is
        // answered 200.
        response.status = ++calls == 1 ? 419 : 200;
        response.set_content(R"({"ok":true})", "application/json");
    });
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    std::atomic<int> adaptations = 0;
    std::vector<int> statusesOffered;
    net::Session session(
        net::SessionConfiguration::defaultConfiguration(),
        [&](net::Request& request) { net::setHeader(request.headers, "Authorization", "Bearer " + std::to_string(++adaptations)); },
        [&](const net::Response& failed, net::RetryCallback callback) {
            // Only failures are offered to the retrier. The 200 of the second attempt is none, so
            // the list ends with a single 419.
            statusesOffered.push_back(failed.error->statusCode);
            callback(failed.statusCode == 419, 10.0);
        });

    net::Request request;
    request.url = server.url("/busy");
    // Without this range the 419 would pass as a success, as the 500 does in StatusValidation, and
    // the retrier would not be asked.
    request.acceptableStatusCodes = {{200, 200}};
    auto start = dispatch::now();
    net::Response response = send(session, request);

    EXPECT_TRUE(response.succeeded());
    EXPECT_EQ(response.body, R"({"ok":true})");
    EXPECT_EQ(statusesOffered, std::vector<int>{419});
    // The manual clock moves only when the loop brings the delayed retry forward: exactly 10 s.
    EXPECT_EQ(dispatch::now() - start, 10s);
    auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].header("Authorization"), "Bearer 1");
    EXPECT_EQ(received[1].header("Authorization"), "Bearer 2");
    // The retry must not pile a second header onto the first: the request handed back holds one
    // Authorization, that of the last attempt.
    EXPECT_EQ(response.request.headers, (net::Headers{{"Authorization", "Bearer 2"}}));
}

// A device without network: no request leaves it. One that may wait for the network waits (without
// holding the loop) and goes once it is back, or fails when its resource time-out has passed.
TEST_F(SessionTest, WithoutNetworkRequestsFailAtOnceOrWaitForIt)
{
    const auto order = server.on("*", "/order", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    net::Request request;
    request.url = server.url("/order");
    request.method = net::Method::post;
    net::setForcedOffline(true);

    // The default configuration does not wait for connectivity, so this request fails instead of
    // staying pending.
    net::Session plain(net::SessionConfiguration::defaultConfiguration());
    const net::Response refused = send(plain, request);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, net::URLError::notConnectedToInternet);

    net::SessionConfiguration waiting = net::SessionConfiguration::background("BrochureSession");
    waiting.waitsForConnectivity = true;
    waiting.timeoutIntervalForResource = 120s;
    net::Session background(waiting);
    std::vector<net::Response> completed;
    background.request(request, [&](net::Response response) { completed.push_back(std::move(response)); });
    // Nothing is in flight while it waits, so the idle loop moves the clock on to the network's return.
    dispatch::main().asyncAfter(60s, [] { net::setForcedOffline(false); });
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_TRUE(completed[0].succeeded());
    // This is the request that waited; the refused one never got here.
    EXPECT_EQ(server.requests().size(), 1u);

    net::setForcedOffline(true);
    // This time nothing brings the network back, so the clock moves on to the 120 s limit. The
    // request ends as timed out, not as offline, and the server's count stays at 1.
    completed.clear();
    const auto started = dispatch::now();
    background.request(request, [&](net::Response response) { completed.push_back(std::move(response)); });
    ASSERT_TRUE(dispatch::runUntilIdle());
    // Lifted ahead of the assertions, because a failed ASSERT leaves the test at once and the
    // forced state would carry over into the next one.
    net::setForcedOffline(false);
    ASSERT_EQ(completed.size(), 1u);
    ASSERT_TRUE(completed[0].error);
    EXPECT_EQ(completed[0].error->code, net::URLError::timedOut);
    EXPECT_EQ(dispatch::now() - started, 120s);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SessionTest, StatusValidation)
{
    const auto created = server.on("*", "/created", [](const httplib::Request&, httplib::Response& response) {
        response.status = 201;
        response.set_content(R"({"msg":"hecho"})", "application/json");
    });
    const auto broken = server.on("*", "/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("<html>", "text/html");
    });
    net::Session session(net::SessionConfiguration::defaultConfiguration());

    net::Request only200;
    only200.url = server.url("/created");
    // The range runs from 200 to 200, so even 201 is turned down.
    only200.acceptableStatusCodes = {{200, 200}};
    net::Response rejected = send(session, only200);
    ASSERT_TRUE(rejected.error);
    EXPECT_EQ(rejected.error->kind, net::Error::Kind::unacceptableStatus);
    EXPECT_EQ(rejected.error->code, net::URLError::badServerResponse);
    EXPECT_EQ(rejected.error->statusCode, 201);
    EXPECT_EQ(rejected.statusCode, 201);
    // A rejected response keeps its status and body, so a caller can still read the message the
    // server sent with it.
    EXPECT_EQ(rejected.body, R"({"msg":"hecho"})");

    // With no ranges set, a reply of whatever status counts as success, even a 500 with HTML.
    // Callers that care must set ranges or look at statusCode.
    net::Request anyStatus;
    anyStatus.url = server.url("/broken");
    net::Response accepted = send(session, anyStatus);
    EXPECT_TRUE(accepted.succeeded());
    EXPECT_EQ(accepted.statusCode, 500);
    EXPECT_EQ(accepted.body, "<html>");
}

TEST_F(SessionTest, TransportFailuresCarryThePlatformCodes)
{
    // Answered only once the client has given up.
    const auto answeredLate = server.on("*", "/slow", [this](const httplib::Request&, httplib::Response& response) {
        held.waitUntilOpen();
        response.set_content("late", "text/plain");
    });
    net::SessionConfiguration configuration;
    // No manual clock is installed here, so the test really waits this long; the handler is held
    // until after the time-out.
    configuration.timeoutIntervalForRequest = 300ms;
    // A retrier that never retries must still let each request finish once.
    int offered = 0;
    net::Session session(configuration, {}, [&](const net::Response&, net::RetryCallback callback) {
        ++offered;
        callback(false, 0);
    });

    net::Request slow;
    slow.url = server.url("/slow");
    net::Response timedOut = send(session, slow);
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->kind, net::Error::Kind::transport);
    EXPECT_EQ(timedOut.error->code, net::URLError::timedOut);
    EXPECT_EQ(timedOut.statusCode, 0);
    EXPECT_EQ(timedOut.body, "");
    // There is no status or body, yet the request had left. This flag tells the caller that the
    // server may have acted on it, which matters before sending it again.
    EXPECT_TRUE(timedOut.error->requestSent);
    held.open();

    // A connection refused, or one with no route to the server, sent nothing.
    const testsupport::RefusingPort closed;
    net::Request refused;
    refused.url = closed.url();
    net::Response notConnected = send(session, refused);
    ASSERT_TRUE(notConnected.error);
    EXPECT_EQ(notConnected.error->code, net::URLError::cannotConnectToHost);
    EXPECT_FALSE(notConnected.error->requestSent);
    // The server is up and listening here, so the failure comes from the missing route alone. It
    // is reported as notConnectedToInternet, unlike the refused port above, which gives
    // cannotConnectToHost.
    net::setForcedWithoutRoute(true);
    net::Request unreachable;
    unreachable.url = server.url("/slow");
    net::Response withoutRoute = send(session, unreachable);
    net::setForcedWithoutRoute(false);
    ASSERT_TRUE(withoutRoute.error);
    EXPECT_EQ(withoutRoute.error->code, net::URLError::notConnectedToInternet);
    EXPECT_FALSE(withoutRoute.error->requestSent);
    // Only the request that timed out was recorded; the one without a route asked for the same
    // path and did not arrive.
    EXPECT_EQ(server.requests().size(), 1u);

    net::Request otherScheme;
    // The session takes no file URL: the result is an error with an empty body, not the content of
    // a local file.
    otherScheme.url = "file:///etc/passwd";
    net::Response unsupported = send(session, otherScheme);
    ASSERT_TRUE(unsupported.error);
    EXPECT_EQ(unsupported.error->code, net::URLError::unsupportedURL);
    EXPECT_EQ(unsupported.body, "");
    // One offer for each failure: the time-out, the refused port, the missing route and the
    // unsupported scheme.
    EXPECT_EQ(offered, 4);
}

// An https request follows redirects to https only: a reply must not move it to plain http, where
// the bearer token and the body would travel in the clear.
TEST_F(SessionTest, AnHttpsRequestIsNeverRedirectedToPlainHttp)
{
    const auto destination = server.on("*", "/destino", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("claro", "text/plain");
    });
    httplib::SSLServer secure(testsupport::fixturePath("net/loopback-cert.pem").c_str(),
        testsupport::fixturePath("net/loopback-key.pem").c_str());
    ASSERT_TRUE(secure.is_valid());
    // The port is chosen while binding, and the addresses built from it are needed by the routes,
    // so this comes before the routes are registered and before serving starts.
    const int securePort = secure.bind_to_any_port("127.0.0.1");
    const std::string secureBase = "https://127.0.0.1:" + std::to_string(securePort);
    secure.Get("/a-claro", [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.url("/destino"));
    });
    secure.Get("/a-seguro", [&](const httplib::Request&, httplib::Response& response) { response.set_redirect(secureBase + "/seguro"); });
    secure.Get("/seguro", [](const httplib::Request&, httplib::Response& response) { response.set_content("cifrado", "text/plain"); });
    // Declared after the server it runs, so it is destroyed first.
    const testsupport::ServingThread serving(secure);

    net::SessionConfiguration configuration;
    // The https server presents this same certificate, so the connection is accepted and the
    // redirect is what decides the outcome.
    configuration.trustedCertificates = testsupport::fixturePath("net/loopback-cert.pem");
    net::Session session(configuration);
    net::Request toSecure;
    toSecure.url = secureBase + "/a-seguro";
    const net::Response followed = send(session, toSecure);
    // The message is only evaluated when the check fails, which is just when error holds a value.
    EXPECT_FALSE(followed.error) << followed.error->message;
    EXPECT_EQ(followed.body, "cifrado");

    net::Request toPlain;
    toPlain.url = secureBase + "/a-claro";
    const net::Response refused = send(session, toPlain);
    ASSERT_TRUE(refused.error);
    // The plain target is refused with the same code as a scheme the session does not take, and
    // the redirect itself is not handed back as a success.
    EXPECT_EQ(refused.error->code, net::URLError::unsupportedURL);
    EXPECT_TRUE(server.requests().empty()) << "nothing reached the plain server";

    // A plain request may still be redirected, to either.
    const auto redirectToSecure = server.on("*", "/a-seguro", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(secureBase + "/seguro");
    });
    net::Request fromPlain;
    fromPlain.url = server.url("/a-seguro");
    // Here the step goes from http up to https, and the body comes from the secure server.
    EXPECT_EQ(send(session, fromPlain).body, "cifrado");
}

TEST_F(SessionTest, HeaderWithLineBreakIsNotSent)
{
    const auto echo = server.on("*", "/echo", [](const httplib::Request&, httplib::Response&) {});
    net::Session session(net::SessionConfiguration::defaultConfiguration(), [](net::Request& request) {
        // Written out as it is, the value would end its line and begin a second header. It is set
        // in the adapter, so the check has to come after the adapter has run; the request then
        // fails as badURL and the server sees nothing.
        net::setHeader(request.headers, "Authorization", "Bearer x\r\nX-Injected: 1");
    });
    net::Request request;
    request.url = server.url("/echo");
    net::Response response = send(session, request);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->code, net::URLError::badURL);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SessionTest, CancelledRequestsCompleteOnceWithCancelled)
{
    // Not answered before the requests are cancelled.
    const auto slow = server.on("*", "/slow", [this](const httplib::Request&, httplib::Response& response) {
        held.waitUntilOpen();
        response.set_content("late", "text/plain");
    });
    net::Session session(net::SessionConfiguration::defaultConfiguration());
    net::Request request;
    request.url = server.url("/slow");
    std::vector<int> codes;
    // A completion without an error would be recorded as 0, so a request that slipped past its
    // cancel shows up in the list.
    net::Task first = session.request(request, [&](net::Response response) { codes.push_back(response.error ? response.error->code : 0); });
    session.request(request, [&](net::Response response) { codes.push_back(response.error ? response.error->code : 0); });
    first.cancel();
    // The task counts as finished straight after cancel, before the test has run the loop.
    EXPECT_TRUE(first.isFinished());
    // This reaches the second request, whose task was not kept. The first is already finished, so
    // neither this nor the further cancel below may complete it again: two codes are expected, not
    // three or four.
    session.cancelAllTasks();
    first.cancel();
    EXPECT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(codes, (std::vector<int>{net::URLError::cancelled, net::URLError::cancelled}));
    // An attempt may have left before its cancel: its handler goes on before its route ends.
    held.open();
}

// The adapter halts the attempt halfway: it opens "adapting" and waits on "cancelled". In between,
// the test cancels the task and waits until the engine has taken the cancel, then lets the adapter
// go on. The prepared attempt must be dropped at that point, not sent.
TEST_F(SessionTest, ARequestCancelledWhileItsAttemptIsPreparedNeverLeaves)
{
    const auto order = server.on("*", "/order", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("placed", "text/plain");
    });
    const auto after = server.on("*", "/after", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("after", "text/plain");
    });
    testsupport::Gate adapting;
    testsupport::Gate cancelled;
    // The attempt goes on only once the engine has taken the cancel: in the same look as the
    // attempt, the cancel would stop it whether or not the engine knew it for cancelled.
    testsupport::Gate cancelTaken;
    // Removes the observer on every way out of the test, a failed ASSERT included, because the
    // observer refers to a gate that lives in this test.
    struct Observing {
        explicit Observing(std::function<void()> observer) { net::setCancelsTakenObserverForTesting(std::move(observer)); }
        ~Observing() { net::setCancelsTakenObserverForTesting(nullptr); }
    };
    net::Session session(net::SessionConfiguration::defaultConfiguration(), [&](net::Request& request) {
        // Only the order is held here; the later request to "/after" uses the same adapter and
        // passes straight through.
        if (request.url.ends_with("/order")) {
            adapting.open();
            cancelled.waitUntilOpen();
        }
    });
    net::Request request;
    request.url = server.url("/order");
    std::optional<net::Response> outcome;
    net::Task task = session.request(request, [&](net::Response response) { outcome = std::move(response); });
    ASSERT_TRUE(adapting.waitUntilOpen());
    // Installed before the cancel, so that the engine cannot take it unobserved.
    const Observing observing([&] { cancelTaken.open(); });
    task.cancel();
    // The result is kept and asserted only after the next gate is open. Asserting at once would
    // leave the test on failure with the adapter still waiting.
    const bool taken = cancelTaken.waitUntilOpen();
    cancelled.open();
    ASSERT_TRUE(taken);

    // The engine takes attempts in order: one that left would reach the server before this one.
    net::Request next;
    next.url = server.url("/after");
    EXPECT_EQ(send(session, next).body, "after");
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, net::URLError::cancelled);
    // Unlike a request that timed out, this one is known not to have left, and the caller can tell
    // the two apart by this flag.
    EXPECT_FALSE(outcome->error->requestSent);
    EXPECT_TRUE(server.requestsTo("/order").empty());
}

TEST_F(SessionTest, RetryCallbackDroppedUncalledFinishesTheRequest)
{
    const auto gone = server.on("*", "/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
    });
    // The retrier lets its callback go without an answer. That has to count as a refusal to retry,
    // or the request would stay open and send would count no completion. The original 404 is then
    // the result.
    net::Session session(net::SessionConfiguration::defaultConfiguration(), {},
                         [](const net::Response&, net::RetryCallback) {});
    net::Request request;
    request.url = server.url("/gone");
    request.acceptableStatusCodes = {{200, 299}};
    net::Response response = send(session, request);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->statusCode, 404);
}

TEST_F(SessionTest, DownloadToFileReplacesTheFileOnlyOnSuccess)
{
    const auto font = server.on("*", "/font.ttf", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("font bytes", "font/ttf");
    });
    const auto missing = server.on("*", "/missing.ttf", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    testsupport::TemporaryFolder folder;
    auto destination = folder.path() / "Font";
    std::vector<net::Response> responses;
    auto collect = [&](net::Response response) { responses.push_back(std::move(response)); };

    net::downloadToFile(server.url("/font.ttf"), destination, collect);
    // Each download is run to its end before the next starts, so the responses are collected in
    // the order of the calls.
    ASSERT_TRUE(dispatch::runUntilIdle());
    // The destination already holds the font from the first download, and this 404 must not
    // overwrite it with "not here" or delete it.
    net::downloadToFile(server.url("/missing.ttf"), destination, collect);
    ASSERT_TRUE(dispatch::runUntilIdle());
    net::download(server.url("/missing.ttf"), collect);
    ASSERT_TRUE(dispatch::runUntilIdle());

    ASSERT_EQ(responses.size(), 3u);
    EXPECT_TRUE(responses[0].succeeded());
    // The bytes went to the file, so the body is empty; the plain download below hands its body
    // back, even for a 404.
    EXPECT_EQ(responses[0].body, "");
    EXPECT_EQ(responses[1].statusCode, 404);
    EXPECT_EQ(responses[2].statusCode, 404);
    EXPECT_EQ(responses[2].body, "not here");
    EXPECT_EQ(testsupport::readFile(destination), "font bytes");
    // Nothing but the downloaded file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    // Downloads go out without credentials of their own: none of the three requests had an
    // Authorization header.
    for (const auto& received : server.requests())
        EXPECT_EQ(received.header("Authorization"), "<absent>");
}

}
