#include <atomic>

#include "network/NetworkTestFixture.h"
#include "platform/net/Reachability.h"

namespace {

using testsupport::NetworkTest;
using testsupport::Outcome;
using Messages = std::vector<std::string>;

constexpr const char* user = "ana@velko.test";
constexpr const char* password = "pw-Secreta-71";
constexpr const char* oldToken = "tok-OLD-5f3a";
constexpr const char* newToken = "tok-NEW-9c1d";

class TokenRenewal : public NetworkTest {
protected:
    TokenRenewal()
    {
        manager.setAccessToken(oldToken, user);
        // Only the renewed token opens the user information.
        userInformation = server.on("GET", "/userInformation", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Authorization") == std::string("Bearer ") + newToken) {
                response.set_content(R"({"msg":"ok"})", "application/json");
            } else {
                response.status = 401;
                response.set_content(R"({"msg":"Sesión caducada"})", "application/json");
            }
        });
        server.reply("POST", "/loginURL", 200, std::string(R"({"msg":"ok","token":")") + newToken + "\"}");
    }

    void storeCredentials(const std::string& account = user) { auth.saveCredentials(account, {password, oldToken}); }

    std::vector<std::string> bearers(const std::string& path) const
    {
        std::vector<std::string> found;
        for (const auto& request : server.requestsTo(path))
            found.push_back(request.header("Authorization"));
        return found;
    }

    testsupport::LoopbackServer::Route userInformation;
};

// Three requests refused together: one login with the stored account, then each is sent again
// with the new token and ends in its own success. Nothing secret reaches the log.
TEST_F(TokenRenewal, SimultaneousRefusalsShareOneRenewal)
{
    storeCredentials();
    const auto login = server.on("POST", "/loginURL", [this](const httplib::Request&, httplib::Response& response) {
        server.waitForRequests("/userInformation", 3);
        response.set_content(std::string(R"({"msg":"ok","token":")") + newToken + "\"}", "application/json");
    });

    testing::internal::CaptureStderr();
    Outcome<LoginResult> outcomes[3];
    for (auto& outcome : outcomes)
        manager.getUserInformation(outcome.success(), outcome.failure());
    ASSERT_TRUE(dispatch::runUntil([&] { return outcomes[0].calls + outcomes[1].calls + outcomes[2].calls == 3; }));
    dispatch::runUntilIdle();
    const std::string log = testing::internal::GetCapturedStderr();

    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.reply.has_value());
    }
    const auto logins = server.requestsTo("/loginURL");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(testsupport::decodeFields(logins[0].body),
        (std::vector<std::pair<std::string, std::string>>{{"login", user}, {"password", password}}));
    const std::string oldBearer = std::string("Bearer ") + oldToken;
    const std::string newBearer = std::string("Bearer ") + newToken;
    EXPECT_EQ(bearers("/userInformation"), (Messages{oldBearer, oldBearer, oldBearer, newBearer, newBearer, newBearer}));
    EXPECT_EQ(manager.accessToken(), newToken);
    for (const char* secret : {password, oldToken, newToken})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// The renewal logs in from the session's retry path, off the main loop, and still sends the
// push token the main loop set.
TEST_F(TokenRenewal, TheRenewalLoginSendsThePushToken)
{
    storeCredentials();
    manager.setFcmToken("fcm-7");
    Outcome<LoginResult> outcome;
    manager.getUserInformation(outcome.success(), outcome.failure());
    finish(outcome);
    EXPECT_TRUE(outcome.reply.has_value());
    const auto logins = server.requestsTo("/loginURL");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(testsupport::decodeFields(logins[0].body),
        (std::vector<std::pair<std::string, std::string>>{{"login", user}, {"password", password}, {"terminal_code", "fcm-7"}}));
}

// The waiting requests are answered in the order of their refusals.
TEST_F(TokenRenewal, WaitingRequestsAreResentInOrder)
{
    storeCredentials();
    std::vector<int> order;
    for (int index = 1; index <= 3; ++index) {
        net::Response refused;
        refused.statusCode = 401;
        refused.request.url = server.baseURL() + "/userInformation";
        refused.request.tag = static_cast<std::uint64_t>(100 + index);
        manager.adapt(refused.request);
        manager.should(refused, [&order, index](bool retry, double delay) {
            EXPECT_TRUE(retry);
            EXPECT_EQ(delay, 0.0);
            order.push_back(index);
        });
    }
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(dispatch::runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(server.requestsTo("/loginURL").size(), 1u);
}

TEST_F(TokenRenewal, WithoutStoredCredentialsTheRefusalEndsTheRequest)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome<LoginResult> outcome;
        manager.getUserInformation(outcome.success(), outcome.failure());
        finish(outcome);
        EXPECT_EQ(outcome.messages, Messages{"Sesión caducada"});
    }
    EXPECT_TRUE(server.requestsTo("/loginURL").empty());
    EXPECT_EQ(server.requestsTo("/userInformation").size(), 2u);
}

// Another user's remembered password never stands in for the current user.
TEST_F(TokenRenewal, StoredAccountOfAnotherUserIsNotUsed)
{
    storeCredentials("luis@velko.test");
    Outcome<LoginResult> outcome;
    manager.getUserInformation(outcome.success(), outcome.failure());
    finish(outcome);
    EXPECT_EQ(outcome.messages, Messages{"Sesión caducada"});
    EXPECT_TRUE(server.requestsTo("/loginURL").empty());
    EXPECT_EQ(manager.accessToken(), oldToken);
}

// The renewal's own login refused with 401 ends the renewal; it does not wait for itself.
TEST_F(TokenRenewal, RefusedRenewalLoginFailsTheWaitingRequests)
{
    storeCredentials();
    server.reply("POST", "/loginURL", 401, R"({"msg":"Credenciales no válidas"})");
    Outcome<LoginResult> first;
    Outcome<LoginResult> second;
    manager.getUserInformation(first.success(), first.failure());
    manager.getUserInformation(second.success(), second.failure());
    ASSERT_TRUE(dispatch::runUntil([&] { return first.calls + second.calls == 2; }));
    dispatch::runUntilIdle();
    EXPECT_EQ(first.messages, Messages{"Sesión caducada"});
    EXPECT_EQ(second.messages, Messages{"Sesión caducada"});
    EXPECT_GE(server.requestsTo("/loginURL").size(), 1u);
    EXPECT_LE(server.requestsTo("/loginURL").size(), 2u);
    EXPECT_EQ(manager.accessToken(), oldToken);
}

// A login refused (a password typed wrong) while a token is set says nothing of that token's
// session; a request the server refuses with the token, with nothing to renew it with, does,
// until the next token.
TEST_F(TokenRenewal, OnlyARefusalOfTheTokenMarksTheSessionRefused)
{
    server.reply("POST", "/loginURL", 401, R"({"msg":"Credenciales no válidas"})");
    Outcome<LoginResult> login;
    manager.login(user, "equivocada", std::nullopt, login.success(), login.failure());
    finish(login);
    ASSERT_EQ(server.requestsTo("/loginURL").size(), 1u);
    EXPECT_EQ(server.requestsTo("/loginURL")[0].header("Authorization"), std::string("Bearer ") + oldToken);
    EXPECT_FALSE(manager.sessionRefused());

    Outcome<LoginResult> information;
    manager.getUserInformation(information.success(), information.failure());
    finish(information);
    EXPECT_TRUE(manager.sessionRefused());

    manager.setAccessToken(newToken, user);
    EXPECT_FALSE(manager.sessionRefused());
}

// A request refused again right after its renewal ends: one renewal per request.
TEST_F(TokenRenewal, OneRenewalPerRequest)
{
    storeCredentials();
    server.reply("GET", "/userInformation", 401, R"({"msg":"Sin permiso"})");
    Outcome<LoginResult> outcome;
    manager.getUserInformation(outcome.success(), outcome.failure());
    finish(outcome);
    EXPECT_EQ(outcome.messages, Messages{"Sin permiso"});
    EXPECT_EQ(server.requestsTo("/loginURL").size(), 1u);
    EXPECT_EQ(server.requestsTo("/userInformation").size(), 2u);
}

// 419 is sent again 10 s later on the dispatch clock (instant with the manual clock).
TEST_F(TokenRenewal, TooManyRequestsIsRetriedAfterTenSeconds)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    std::mutex mutex;
    std::vector<dispatch::TimePoint> arrivals;
    const auto quota = server.on("GET", "/activationUserQuota", [&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex);
        arrivals.push_back(dispatch::now());
        response.status = arrivals.size() < 3 ? 419 : 200;
        response.set_content(arrivals.size() < 3 ? R"({"msg":"Espere"})" : R"({"cupo":3})", "application/json");
    });
    Outcome<NetworkManager::SimpleResponse> outcome;
    manager.getActivationUserQuota<NetworkManager::SimpleResponse>(outcome.success(), outcome.failure());
    finish(outcome);
    EXPECT_TRUE(outcome.reply.has_value());
    // The manual clock moves only when the loop brings a delayed retry forward: 10 s each time.
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[1] - arrivals[0], std::chrono::seconds(10));
    EXPECT_EQ(arrivals[2] - arrivals[1], std::chrono::seconds(10));
    EXPECT_TRUE(server.requestsTo("/loginURL").empty());
}

TEST_F(TokenRenewal, OtherRefusalsAreNotSentAgain)
{
    storeCredentials();
    for (int status : {403, 404, 422, 500, 505}) {
        server.reply("GET", "/activationUserQuota", status, R"({"msg":"No"})");
        Outcome<NetworkManager::SimpleResponse> outcome;
        manager.getActivationUserQuota<NetworkManager::SimpleResponse>(outcome.success(), outcome.failure());
        finish(outcome);
    }
    EXPECT_EQ(server.requestsTo("/activationUserQuota").size(), 5u);
    EXPECT_TRUE(server.requestsTo("/loginURL").empty());
}

// What waits for a token goes at the next login, unless a logout comes first: then it is dropped,
// with its own word, and the next user's login runs nothing of it.
TEST_F(TokenRenewal, ALogoutDropsWhatWaitsForAToken)
{
    std::vector<std::string> ran;
    manager.clearAccessToken();
    manager.whenAccessTokenIsSet([&] { ran.push_back("subida tras el acceso"); }, [&] { ran.push_back("no debía descartarse"); });
    manager.setAccessToken(newToken, user);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(ran, Messages{"subida tras el acceso"});

    manager.clearAccessToken();
    manager.whenAccessTokenIsSet([&] { ran.push_back("subida de Ana con el token de Luis"); }, [&] { ran.push_back("descartada"); });
    manager.whenAccessTokenIsSet([&] { ran.push_back("otra subida de Ana con el token de Luis"); });
    manager.clearAccessToken();
    ASSERT_TRUE(dispatch::runUntilIdle());
    manager.setAccessToken("tok-LUIS-1b2e", "luis@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(ran, (Messages{"subida tras el acceso", "descartada"}));
}

}

namespace {

// A request goes only with the session of the user it was made under: one that waited for the
// network through a logout and another user's login never leaves (it ends as one that never left),
// and one refused (401) while another user logged in is not sent again with that user's token.
TEST_F(TokenRenewal, ARequestNeverGoesWithAnotherUsersSession)
{
    net::SessionConfiguration waiting = NetworkManager::defaultSessionConfiguration();
    waiting.waitsForConnectivity = true;
    manager.setupSession(waiting);
    net::setForcedOffline(true);
    Outcome<LoginResult> waited;
    manager.getUserInformation(waited.success(), waited.failure());
    manager.clearAccessToken();
    manager.setAccessToken("tok-LUIS-1b2e", "luis@velko.test");
    net::setForcedOffline(false);
    finish(waited);
    ASSERT_TRUE(waited.error);
    EXPECT_EQ(sendOutcome(*waited.error), SendOutcome::notSent);
    EXPECT_TRUE(server.requestsTo("/userInformation").empty());

    manager.setupSession(NetworkManager::defaultSessionConfiguration());
    manager.clearAccessToken();
    manager.setAccessToken(oldToken, user);
    const auto refusing = server.on("GET", "/userInformation", [this](const httplib::Request&, httplib::Response& response) {
        manager.clearAccessToken();
        manager.setAccessToken(newToken, "luis@velko.test");
        response.status = 401;
        response.set_content(R"({"msg":"Sesión caducada"})", "application/json");
    });
    Outcome<LoginResult> refused;
    manager.getUserInformation(refused.success(), refused.failure());
    finish(refused);
    EXPECT_EQ(refused.messages, Messages{"Sesión caducada"});
    EXPECT_EQ(bearers("/userInformation"), std::vector<std::string>{std::string("Bearer ") + oldToken});
}

}
