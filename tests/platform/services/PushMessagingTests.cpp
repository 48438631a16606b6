/*
 * Tests that registration tokens handed to the shared messaging object reach its delegate through
 * the dispatch queue, so a delegate sees nothing until runUntilIdle, while registrationToken gives
 * the latest one.
 */
#include "platform/services/PushMessaging.h"

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"

namespace {

class TokenRecorder final : public services::PushMessagingDelegate {
public:
    std::vector<std::string> tokens;
    void didReceiveRegistrationToken(services::PushMessaging&, const std::string& token) override { tokens.push_back(token); }
};

// The messaging object and the dispatch queue outlive a test, so both are reset before and after
// it.
class PushMessagingTest : public testing::Test {
protected:
    void SetUp() override
    {
        dispatch::resetForTesting();
        services::PushMessaging::shared().resetForTesting();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(PushMessagingTest, RegistrationTokensReachTheDelegateEvenOneThatCameFirst)
{
    auto& messaging = services::PushMessaging::shared();
    messaging.configure();
    // No delegate is set yet, so this token has to be kept until one is.
    messaging.receiveRegistrationToken("early");
    auto recorder = std::make_shared<TokenRecorder>();
    messaging.setDelegate(recorder);
    messaging.receiveRegistrationToken("later");
    EXPECT_TRUE(recorder->tokens.empty());              // delivered on the main loop
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(recorder->tokens, (std::vector<std::string>{"early", "later"}));
    EXPECT_EQ(messaging.registrationToken(), "later");

    // A delegate that is gone is not called.
    recorder.reset();
    // The token is still stored although nobody is left to receive it.
    messaging.receiveRegistrationToken("orphan");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(messaging.registrationToken(), "orphan");
}

}
