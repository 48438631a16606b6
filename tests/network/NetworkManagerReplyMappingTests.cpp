/*
 * Tests how the end of a request becomes exactly one completion: success, or a failure carrying an
 * error and the messages to show. The first tests hand finished requests straight to
 * NetworkManager::handleResponse, with no server involved. The fixture tests send real requests to
 * a loopback server or a refusing port, wait with finish, and read what the Outcome recorded. The
 * last test also checks sendOutcome, which sorts a failed order into answered, unanswered or not
 * sent.
 */
#include <thread>

#include "network/NetworkTestFixture.h"
#include "platform/net/Reachability.h"

namespace {

using testsupport::NetworkTest;
using testsupport::Outcome;
using Messages = std::vector<std::string>;

// The two fixed texts are wrapped as one-element lists so they compare directly with the messages
// a failure delivers.
const Messages support{NetworkManager::supportMessage};
const Messages timeout{NetworkManager::timeoutMessage};

// An error for a reply whose status was not accepted. The table test compares only its code, so
// the description can be any text.
RequestError status(int code)
{
    return RequestError{RequestError::Kind::status, code, "unacceptable status code"};
}

// An error for a request that got no usable HTTP reply. The code matters here: with an empty body,
// -1001 leads to the timeout text and -1004 to the support text.
RequestError transport(int code)
{
    return RequestError{RequestError::Kind::transport, code, "transport"};
}

// The mapping of every kind of finished request onto one completion and its messages.
TEST(ReplyMapping, EveryFailureGetsItsMessages)
{
    // One finished request and what its failure must carry. A nullopt in messages means no
    // messages at all, which differs from an empty list; outdated defaults to false so that only
    // the row expecting the update error has to set it.
    struct Case {
        const char* name;
        NetworkManager::FinishedRequest request;
        ServerMessages messages;
        bool outdated = false;
    };
    // For a 422, the error lists are joined in key order, not body order: b:[3], a:[1,2] gives 1,
    // 2, 3. Empty errors give an empty list, not a fallback. Errors of the wrong shape or absent
    // fall back to msg, while a missing msg gives the support text even when errors are present.
    // An absent body also differs from an empty one: -1001 with "" gets the timeout text, with
    // nullopt the support text.
    const Case cases[] = {
        {"422 with two keys", {status(422), R"({"msg":"m","errors":{"b":["3"],"a":["1","2"]}})"}, Messages{"1", "2", "3"}},
        {"422 with no errors", {status(422), R"({"msg":"m","errors":{}})"}, Messages{}},
        {"422 with empty lists", {status(422), R"({"msg":"m","errors":{"a":[],"b":[]}})"}, Messages{}},
        {"422 without msg", {status(422), R"({"errors":{"a":["1"]}})"}, support},
        {"422 without errors", {status(422), R"({"msg":"Revise el pedido"})"}, Messages{"Revise el pedido"}},
        {"422 with a string for a list", {status(422), R"({"msg":"m","errors":{"a":"1"}})"}, Messages{"m"}},
        {"505 with a link", {status(505), R"({"msg":"Actualice","update_link":"https://velko.example/app"})"}, std::nullopt, true},
        {"505 without a link", {status(505), R"({"msg":"Actualice"})"}, Messages{"Actualice"}},
        {"505 with a link that is no address", {status(505), R"({"msg":"Actualice","update_link":"no es"})"}, Messages{"Actualice"}},
        {"500 with msg", {status(500), R"({"msg":"Fallo interno"})"}, Messages{"Fallo interno"}},
        {"401 that ends the request", {status(401), R"({"msg":"Sesión caducada"})"}, Messages{"Sesión caducada"}},
        {"empty msg", {status(500), R"({"msg":""})"}, Messages{""}},
        {"null msg", {status(500), R"({"msg":null})"}, support},
        {"404 with HTML", {status(404), "<html><body>Not found</body></html>"}, support},
        {"500 with an empty body", {status(500), ""}, support},
        {"truncated JSON", {status(500), R"({"msg":"a)"}, support},
        {"timed out", {transport(-1001), ""}, timeout},
        {"refused", {transport(-1004), ""}, support},
        {"timed out without a body at all", {transport(-1001), std::nullopt}, support},
        {"status without a body at all", {status(422), std::nullopt}, support},
        {"reply that does not decode", {RequestError{RequestError::Kind::decoding, 0, "x"}, "{}"}, support},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        int successes = 0;
        int failures = 0;
        std::optional<NetworkError> error;
        ServerMessages messages;
        // The counters are read right after this call, so the test relies on handleResponse
        // running its completion before it returns.
        NetworkManager::handleResponse(item.request, [&] { ++successes; }, [&](const NetworkError& e, const ServerMessages& m) {
            ++failures;
            error = e;
            messages = m;
        });
        EXPECT_EQ(successes, 0);
        // Must stop the test on a mismatch: error is dereferenced below and is filled only by the
        // failure callback.
        ASSERT_EQ(failures, 1);
        EXPECT_EQ(messages, item.messages);
        // A null pointer means the variant holds the other kind of error. Only the 505 with a
        // usable link is expected to give a ServerResponseError.
        const auto* outdated = std::get_if<ServerResponseError>(&*error);
        EXPECT_EQ(outdated != nullptr, item.outdated);
        if (outdated) {
            EXPECT_EQ(outdated->updateNeededWithLink.errorMessage, "Actualice");
            EXPECT_EQ(outdated->updateNeededWithLink.updateLink.absoluteString(), "https://velko.example/app");
        } else {
            // The HTTP layer's own error is passed on unchanged.
            EXPECT_EQ(std::get<RequestError>(*error).code, item.request.error->code);
        }
    }
}

TEST(ReplyMapping, DecodedReplyGoesToSuccessOnly)
{
    int successes = 0;
    int failures = 0;
    // With no error set, the request counts as decoded and the body is not mapped to any message.
    NetworkManager::handleResponse({std::nullopt, "{}"}, [&] { ++successes; }, [&](const NetworkError&, const ServerMessages&) { ++failures; });
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
}

// Adds nothing to the fixture; it gives these tests their own suite name and the server, manager,
// auth and configuration they use.
class ReplyMappingOverTheWire : public NetworkTest {};

// Only 200 with a body of the reply type is success; everything else is one failure.
TEST_F(ReplyMappingOverTheWire, StatusesAndBodiesFromARealServer)
{
    struct Case {
        int status;
        std::string body;
        std::string contentType;
        bool succeeds;
        ServerMessages messages;
    };
    // The 201 row has a body that would be readable, yet it fails and its msg becomes the
    // failure's message. The 200 row with only a token fails too, because the reply type needs
    // msg.
    const Case cases[] = {
        {200, R"({"msg":"ok","token":"t"})", "application/json", true, std::nullopt},
        {201, R"({"msg":"ok"})", "application/json", false, Messages{"ok"}},
        {204, "", "application/json", false, support},
        {200, R"({"token":"t"})", "application/json", false, support},
        {200, "", "application/json", false, support},
        {200, "<html>Mantenimiento</html>", "text/html", false, support},
        {500, "<html>Error</html>", "text/html", false, support},
        {422, R"({"msg":"m","errors":{"email":["No válido"]}})", "application/json", false, Messages{"No válido"}},
        {418, R"({"msg":"Tetera"})", "application/json", false, Messages{"Tetera"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::to_string(item.status) + " " + item.body);
        // Each row sets the answer for the same path, so a row has to finish before the next one
        // replaces it.
        server.reply("GET", "/userInformation", item.status, item.body, item.contentType);
        Outcome<LoginResult> outcome;
        manager.getUserInformation(outcome.success(), outcome.failure());
        finish(outcome);
        EXPECT_EQ(outcome.reply.has_value(), item.succeeds);
        EXPECT_EQ(outcome.messages, item.messages);
        // Rows that fail with 200 are left out: their status was accepted and the body was the
        // problem, so the error is not of the status kind.
        if (!item.succeeds && item.status != 200) {
            ASSERT_NE(outcome.requestError(), nullptr);
            EXPECT_EQ(outcome.requestError()->kind, RequestError::Kind::status);
            EXPECT_EQ(outcome.requestError()->code, item.status);
        }
    }
}

TEST_F(ReplyMappingOverTheWire, OutdatedVersionBecomesTheUpdateError)
{
    server.reply("POST", "/loginURL", 505, R"({"msg":"Versión antigua","update_link":"https://velko.example/descarga"})");
    Outcome<LoginResult> outcome;
    manager.login("ana@velko.test", "x", std::nullopt, outcome.success(), outcome.failure());
    finish(outcome);
    ASSERT_TRUE(outcome.error);
    const auto* outdated = std::get_if<ServerResponseError>(&*outcome.error);
    ASSERT_NE(outdated, nullptr);
    EXPECT_EQ(outdated->updateNeededWithLink.errorMessage, "Versión antigua");
    // The server's text travels inside the error together with the link, so the message list stays
    // absent instead of repeating it.
    EXPECT_FALSE(outcome.messages.has_value());
}

TEST_F(ReplyMappingOverTheWire, TimeOutGetsTheTimeoutText)
{
    // A copy of the default settings with only the time-out shortened, installed before the
    // request starts so that it applies to it.
    net::SessionConfiguration quick = NetworkManager::defaultSessionConfiguration();
    quick.timeoutIntervalForRequest = std::chrono::milliseconds(200);
    manager.setupSession(quick);
    // Answered only once the client has given up; the handler keeps the gate alive.
    auto late = std::make_shared<testsupport::Gate>();
    const auto profile = server.on("GET", "/profileInformationURL", [late](const httplib::Request&, httplib::Response& response) {
        late->waitUntilOpen();
        response.set_content("{}", "application/json");
    });
    Outcome<UserProfile> outcome;
    manager.getProfileInformation(outcome.success(), outcome.failure());
    finish(outcome);
    // Opened only after the outcome has arrived; opening it sooner would let the 200 reply beat
    // the 200 ms limit. It then lets the waiting handler return.
    late->open();
    ASSERT_NE(outcome.requestError(), nullptr);
    EXPECT_EQ(outcome.requestError()->code, -1001);
    EXPECT_EQ(outcome.messages, timeout);
}

TEST_F(ReplyMappingOverTheWire, RefusedConnectionGetsTheSupportText)
{
    // Declared before the client that uses its number, so it is destroyed after that client.
    const testsupport::RefusingPort closed;
    NetworkManager unreachable(testsupport::configurationFor("http://127.0.0.1:" + std::to_string(closed.port())), auth);
    Outcome<LoginResult> outcome;
    unreachable.getUserInformation(outcome.success(), outcome.failure());
    finish(outcome);
    ASSERT_NE(outcome.requestError(), nullptr);
    EXPECT_EQ(outcome.requestError()->kind, RequestError::Kind::transport);
    EXPECT_EQ(outcome.messages, support);
}

// Whether an order may be on the server after its send failed: only the server's own answer says
// it is not, and a request that never left cannot be.
TEST_F(ReplyMappingOverTheWire, ASendThatLeftWithoutAnAnswerIsUnanswered)
{
    // Only the case that must outwait its time-out has a short one: under load any other reply
    // could come after it, and end for the wrong reason. Long enough for the request to leave.
    NetworkManager impatient(configuration, auth);
    net::SessionConfiguration quick = NetworkManager::defaultSessionConfiguration();
    quick.timeoutIntervalForRequest = std::chrono::seconds(1);
    impatient.setupSession(quick);
    auto late = std::make_shared<testsupport::Gate>();
    // Lives outside the table because a row's serve function assigns it and returns before the
    // request is sent; the route has to last beyond that call.
    testsupport::LoopbackServer::Route heldPastTheTimeOut;
    const testsupport::RefusingPort closed;
    NetworkManager unreachable(testsupport::configurationFor("http://127.0.0.1:" + std::to_string(closed.port())), auth);

    // serve prepares the server just before the send, client picks the manager that sends, and
    // document is the order's body.
    struct Case {
        const char* name;
        std::function<void()> serve;
        NetworkManager* client;
        std::string document;
        RequestError::Kind kind;
        SendOutcome outcome;
    };
    // The kind of error alone does not decide the outcome. The time-out and the refused connection
    // are both transport errors, but the first may have delivered the order and the second cannot
    // have. An unreadable 200 also counts as unanswered, since it does not say whether the order
    // was taken, while a 200 listing errors is a clear refusal.
    const Case cases[] = {
        {"held past the time-out",
            [&] {
                heldPastTheTimeOut = server.on("POST", "/sendRawOrder", [late](const httplib::Request&, httplib::Response& response) {
                    late->waitUntilOpen();
                    response.set_content("{}", "application/json");
                });
            },
            &impatient, "{}", RequestError::Kind::transport, SendOutcome::unanswered},
        {"a 200 that cannot be read", [&] { server.reply("POST", "/sendRawOrder", 200, "<html>Mantenimiento</html>", "text/html"); },
            &manager, "{}", RequestError::Kind::decoding, SendOutcome::unanswered},
        {"refused with 500", [&] { server.reply("POST", "/sendRawOrder", 500, R"({"msg":"Fallo interno"})"); }, &manager, "{}",
            RequestError::Kind::status, SendOutcome::answered},
        {"refused with 200 and errors", [&] { server.reply("POST", "/sendRawOrder", 200, R"({"errors":{"pold":["No"]}})"); }, &manager,
            "{}", RequestError::Kind::refused, SendOutcome::answered},
        {"no server listening", [] {}, &unreachable, "{}", RequestError::Kind::transport, SendOutcome::notSent},
        {"a body that cannot be formed", [] {}, &manager, "[]", RequestError::Kind::encoding, SendOutcome::notSent},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        item.serve();
        Outcome<NetworkManager::SimpleResponse> outcome;
        item.client->sendRawOrder("pedido.vdo", item.document, outcome.success(), outcome.failure(), MayLeave::always());
        finish(outcome);
        ASSERT_NE(outcome.requestError(), nullptr);
        EXPECT_EQ(outcome.requestError()->kind, item.kind);
        EXPECT_EQ(sendOutcome(*outcome.error), item.outcome);
    }
    // Releases the handler held by the first row, after every row has run, so its late reply
    // cannot change that row's result.
    late->open();

    // Without network nothing leaves.
    net::setForcedOffline(true);
    // Same manager and body as rows above that did reach the server, so the forced offline state
    // is the only difference.
    Outcome<NetworkManager::SimpleResponse> offline;
    manager.sendRawOrder("pedido.vdo", "{}", offline.success(), offline.failure(), MayLeave::always());
    finish(offline);
    // Switched back before the checks: a failing ASSERT leaves the test at once, and the setting
    // does not belong to the fixture, so later tests could otherwise run offline.
    net::setForcedOffline(false);
    ASSERT_TRUE(offline.error);
    EXPECT_EQ(sendOutcome(*offline.error), SendOutcome::notSent);
}

}
