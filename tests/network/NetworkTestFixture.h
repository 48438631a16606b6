#pragma once
// A server client of its own against a loopback server, in a temporary device folder with an
// in-memory keychain.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/AuthManager.h"
#include "network/LoopbackServer.h"
#include "network/NetworkManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "support/TestSupport.h"

namespace testsupport {

// What one request ended in: the decoded reply, or the error and the messages.
template <class Reply>
struct Outcome {
    int calls = 0;
    std::optional<Reply> reply;
    std::optional<NetworkError> error;
    ServerMessages messages;

    SuccessCompletion<Reply> success()
    {
        return [this](const Reply& value) {
            ++calls;
            reply = value;
        };
    }
    FailureCompletion failure()
    {
        return [this](const NetworkError& e, const ServerMessages& m) {
            ++calls;
            error = e;
            messages = m;
        };
    }
    const RequestError* requestError() const { return error ? std::get_if<RequestError>(&*error) : nullptr; }
};

class NetworkTest : public ::testing::Test {
protected:
    NetworkTest()
    {
        foundation::setDeviceHome(home.path());
        keychain::setCurrent(store);
    }

    ~NetworkTest() override
    {
        dispatch::runUntilIdle();
        dispatch::resetForTesting();
        keychain::setCurrent(nullptr);
    }

    // Runs the main loop until the outcome has its one call, then until idle so a second call would
    // show. The wait outlasts the client's own time-out: a reply slowed by a busy machine is waited
    // for, one that never comes ends as the client's time-out error, which the test shows, and only
    // a completion never called reaches the bound.
    template <class Reply>
    void finish(const Outcome<Reply>& outcome)
    {
        const auto bound = NetworkManager::defaultSessionConfiguration().timeoutIntervalForRequest + std::chrono::minutes(1);
        ASSERT_TRUE(dispatch::runUntil([&] { return outcome.calls > 0; }, bound)) << "no reply, nor the client's time-out";
        dispatch::runUntilIdle();
        ASSERT_EQ(outcome.calls, 1);
    }

    TemporaryFolder home;
    std::shared_ptr<keychain::InMemoryKeychain> store = std::make_shared<keychain::InMemoryKeychain>();
    LoopbackServer server;
    NetworkConfiguration configuration = configurationFor(server.baseURL());
    AuthManager auth{[this] { return configuration.activeBaseURL(); }};
    NetworkManager manager{configuration, auth};
};

}
