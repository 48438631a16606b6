/*
 * Wires a credentials store and a server client to a loopback server, so that login code runs for
 * real without leaving the machine. The configuration takes its address from the server, and both
 * the credentials store and the client are built on that configuration. Process-wide singletons
 * outlive a test, so their state is reset before and after it. Tests arrange credentials and
 * preferences with the small helpers, then read back what the server received and what the
 * keychain holds.
 */
#pragma once
// The start-up and login tests: a loopback server that answers the login, a server client and a
// credentials store of their own on an in-memory keychain, a temporary device folder and clean
// shared state for every test.
#include <memory>
#include <string>
#include <vector>

#include "app/AppSingleton.h"
#include "app/AppTestSupport.h"
#include "network/AuthManager.h"
#include "network/LoopbackServer.h"
#include "network/NetworkManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/Reachability.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/PushMessaging.h"
#include "platform/services/UserNotificationCenter.h"

namespace apptest {

inline constexpr const char* loginPath = "/loginURL";

// A login reply the server sends: the module flags do not matter here.
inline std::string loginReply(const std::string& token, int userIdentifier)
{
    // The token goes in unescaped, so it must hold no quotes or backslashes.
    // loginReply("new-token", 77) gives {"msg":"Login
    // correcto","token":"new-token","id":77,"show_cdc":true}.
    return R"({"msg":"Login correcto","token":")" + token + R"(","id":)" + std::to_string(userIdentifier) + R"(,"show_cdc":true})";
}

class LoginServerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        keychain::setCurrent(store);
        resetSharedState();
    }

    void TearDown() override
    {
        // Tasks still queued run now, while the server, the client and the keychain they may use
        // are in place.
        dispatch::runUntilIdle();
        ShellTest::TearDown();
        resetSharedState();
        keychain::setCurrent(nullptr);
    }

    // Runs at both ends of a test: first against what earlier code in the process left behind,
    // then so that nothing of this test reaches the next.
    static void resetSharedState()
    {
        net::setForcedOffline(false);
        services::UserNotificationCenter::current().resetForTesting();
        services::PushMessaging::shared().resetForTesting();
        services::CrashReporter::shared().resetForTesting();
        services::BackgroundTaskScheduler::shared().resetForTesting();
        AppSingleton& singleton = AppSingleton::shared();
        singleton.loginResult.reset();
        singleton.applicationInformation.reset();
        singleton.userEmail.reset();
        singleton.userPassword.reset();
        singleton.actualSection.reset();
        singleton.actualApplicationType.reset();
        singleton.autoLoginUser.reset();
        singleton.autoLoginToken.reset();
    }

    // The fields of every login the server received, decoded.
    std::vector<std::vector<std::pair<std::string, std::string>>> loginsReceived() const
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> logins;
        for (const auto& request : server.requestsTo(loginPath))
            logins.push_back(testsupport::decodeFields(request.body));
        return logins;
    }

    static bool has(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name)
    {
        return std::any_of(fields.begin(), fields.end(), [&](const auto& field) { return field.first == name; });
    }

    static std::string field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name)
    {
        // The first match wins. The marker for a missing name keeps it apart from a field sent
        // with an empty value.
        for (const auto& [key, value] : fields)
            if (key == name)
                return value;
        return "<absent>";
    }

    void remember(const std::string& account, const std::string& password, const std::string& token)
    {
        auth.saveCredentials(account, AuthCredentials{password, token});
    }

    static bool preference(const char* key) { return foundation::UserDefaults::standard().boolForKey(key); }
    static void setPreference(const char* key, bool value) { foundation::UserDefaults::standard().setBool(key, value); }

    // The order of these members matters, as they are initialised from top to bottom: the
    // configuration needs the server's address, and the client needs the configuration and the
    // credentials store.
    std::shared_ptr<keychain::InMemoryKeychain> store = std::make_shared<keychain::InMemoryKeychain>();
    testsupport::LoopbackServer server;
    NetworkConfiguration configuration = testsupport::configurationFor(server.baseURL());
    // The address is looked up at the time of the call, so a test that assigns another
    // configuration changes it here too.
    AuthManager auth{[this] { return configuration.activeBaseURL(); }};
    NetworkManager manager{configuration, auth};
};

}
