#pragma once
// The development server run in-process on a free loopback port, and a server client of its own
// that the tests log in with the demonstration user.
#include "devserver/DevServer.h"
#include "network/NetworkTestFixture.h"
#include "support/HttpServer.h"

namespace devservertest {

using testsupport::Outcome;

inline std::filesystem::path sourceDirectory()
{
    const char* source = std::getenv("VELKO_SOURCE_DIR");
    return source ? source : ".";
}

inline NetworkConfiguration bundledConfiguration()
{
    return std::get<NetworkConfiguration>(loadNetworkConfiguration(sourceDirectory() / "resources" / "NetworkConfiguration.plist"));
}

class DevServerTest : public ::testing::Test {
protected:
    // `fixtureFiles`: fixtures answered from other files of the data folder (--fixture).
    explicit DevServerTest(std::map<std::string, std::string> fixtureFiles = {})
    {
        foundation::setDeviceHome(home.path());
        keychain::setCurrent(store);
        options.dataDirectory = sourceDirectory() / "tools" / "devserver" / "data";
        options.fixtureFiles = std::move(fixtureFiles);
        startServer();
    }

    ~DevServerTest() override
    {
        stopServer();
        dispatch::resetForTesting();
        keychain::setCurrent(nullptr);
    }

    // A new server with `options` on a free port, its state opened, and a client of its own.
    void startServer()
    {
        server = std::make_unique<DevServer>(bundledConfiguration(), options);
        EXPECT_TRUE(server->bind(0));
        if (std::optional<std::string> why = server->openState())
            ADD_FAILURE() << *why;
        serving = std::make_unique<testsupport::ServingThread>(
            [this] { server->run(); }, [this] { return server->isRunning(); }, [this] { server->stop(); });
        auto configuration = parseNetworkConfiguration(server->propertyList());
        manager = std::make_unique<NetworkManager>(std::get<NetworkConfiguration>(configuration), auth);
    }

    // Stops the server and its client; its state file stays.
    void stopServer()
    {
        dispatch::runUntilIdle();
        manager.reset();
        serving.reset();
    }

    template <class Reply>
    void finish(const Outcome<Reply>& outcome)
    {
        ASSERT_TRUE(dispatch::runUntil([&] { return outcome.calls > 0; }));
        dispatch::runUntilIdle();
        ASSERT_EQ(outcome.calls, 1);
    }

    void logIn(const std::string& user = "demo@velko.test", const std::string& password = "velko-demo")
    {
        Outcome<LoginResult> login;
        manager->login(user, password, std::nullopt, login.success(), login.failure());
        finish(login);
        ASSERT_TRUE(login.reply && login.reply->token);
        manager->setAccessToken(*login.reply->token, user);
        token = *login.reply->token;
    }

    testsupport::TemporaryFolder home;
    std::shared_ptr<keychain::InMemoryKeychain> store = std::make_shared<keychain::InMemoryKeychain>();
    AuthManager auth{[this] { return manager->networkConfiguration().activeBaseURL(); }};
    DevServerOptions options;
    std::unique_ptr<DevServer> server;
    std::unique_ptr<testsupport::ServingThread> serving;
    std::unique_ptr<NetworkManager> manager;
    std::string token;   // the session logIn() opened
};

}
