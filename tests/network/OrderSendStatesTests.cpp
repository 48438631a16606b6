/*
 * Checks what the device remembers about sending an order: each test makes a fresh key, notes a
 * send with beginSend, usually reports its outcome with settleSend, and compares what stateOf then
 * returns. The record lives in a file under a temporary device home, so a second OrderSendStates
 * object can stand for a restarted app. Every settleSend follows a beginSend with the same key and
 * date, and a null error means that the order was placed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "network/OrderSendStates.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "support/TestSupport.h"

namespace {

using Kind = SendState::Kind;

// Five minutes apart, so the date in an expected state tells which of two sends it came from.
const json::Date firstSend{2026, 12, 13, 10, 15, 0};
const json::Date secondSend{2026, 12, 13, 10, 20, 0};

// The last field separates the two transport errors: with true the order ends as noReply, with
// false the send leaves no state behind.
const NetworkError timedOut = RequestError{RequestError::Kind::transport, -1001, "timed out", true};
const NetworkError refusedConnection = RequestError{RequestError::Kind::transport, -1004, "refused", false};
const NetworkError serverError = RequestError{RequestError::Kind::status, 500, "status"};
// 502 and 504 are statuses like 500, yet they count as no reply: a gateway gave them, and the
// order may still have reached the server behind it.
const NetworkError gatewayTimeout = RequestError{RequestError::Kind::status, 504, "status"};
const NetworkError badGateway = RequestError{RequestError::Kind::status, 502, "status"};
const NetworkError unreadable = RequestError{RequestError::Kind::decoding, 0, "reply"};
const NetworkError refusal = RequestError{RequestError::Kind::refused, 200, "refused"};

class OrderSendStatesTest : public ::testing::Test {
protected:
    // Runs after the members are initialised, so the folder exists, but shared() has already been
    // called: the record's path has to be looked up at use, not when the object is built.
    OrderSendStatesTest() { foundation::setDeviceHome(folder.path()); }

    // Plays the outcomes in turn on one new key, so no case sees another's state. The checks
    // inside are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::optional<SendState> afterSends(std::initializer_list<const NetworkError*> outcomes)
    {
        const OrderKey key = makeOrderKey();
        json::Date time = firstSend;
        for (const NetworkError* outcome : outcomes) {
            EXPECT_TRUE(states.beginSend(key, time));
            states.settleSend(key, time, outcome);
            // The first send has firstSend and any later one secondSend.
            time = secondSend;
        }
        return states.stateOf(key);
    }

    testsupport::TemporaryFolder folder;
    OrderSendStates& states = OrderSendStates::shared();
};

// Only a success settles an order; a failure the server answered leaves what the earlier sends left.
TEST_F(OrderSendStatesTest, HowEachSendLeavesTheOrder)
{
    const std::optional<SendState> none;
    // A failed resend must bring back the earlier state with its date: a time-out followed by a
    // 500 gives noReply at firstSend, while two time-outs give noReply at secondSend.
    const struct {
        const char* road;
        std::initializer_list<const NetworkError*> outcomes;
        std::optional<SendState> expected;
    } cases[] = {
        {"placed", {nullptr}, SendState{Kind::placed, firstSend}},
        {"time-out", {&timedOut}, SendState{Kind::noReply, firstSend}},
        {"gateway 504", {&gatewayTimeout}, SendState{Kind::noReply, firstSend}},
        {"gateway 502", {&badGateway}, SendState{Kind::noReply, firstSend}},
        {"unreadable 200", {&unreadable}, SendState{Kind::unreadableReply, firstSend}},
        {"answered 500", {&serverError}, none},
        {"refused", {&refusal}, none},
        {"never left", {&refusedConnection}, none},
        {"time-out, then 500", {&timedOut, &serverError}, SendState{Kind::noReply, firstSend}},
        {"time-out, then never left", {&timedOut, &refusedConnection}, SendState{Kind::noReply, firstSend}},
        {"time-out, then placed", {&timedOut, nullptr}, SendState{Kind::placed, secondSend}},
        {"placed, then 500", {nullptr, &serverError}, SendState{Kind::placed, firstSend}},
        {"placed, then a time-out", {nullptr, &timedOut}, SendState{Kind::placed, firstSend}},
        {"time-out, then another", {&timedOut, &timedOut}, SendState{Kind::noReply, secondSend}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.road);
        EXPECT_EQ(afterSends(item.outcomes), item.expected);
    }
}

// A send still out is in flight for this run; one that a stopped run left reads as unanswered.
TEST_F(OrderSendStatesTest, ASendInFlightOutlivesItsProcessAsUnanswered)
{
    const OrderKey key = makeOrderKey();
    ASSERT_TRUE(states.beginSend(key, firstSend));
    EXPECT_EQ(states.stateOf(key), (SendState{Kind::inFlight, firstSend}));
    struct stat status {};
    ASSERT_EQ(::stat((folder.path() / "Documents" / OrderSendStates::fileName).c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Another process, as after a restart, reads the same file.
    OrderSendStates restarted;
    EXPECT_EQ(restarted.stateOf(key), (SendState{Kind::noReply, firstSend}));
    states.settleSend(key, firstSend, nullptr);
    // This object had already answered noReply, so the new answer shows that it reads the file
    // again instead of keeping its first reading.
    EXPECT_EQ(restarted.stateOf(key), (SendState{Kind::placed, firstSend}));
}

// A send that cannot be noted is refused before anything leaves; what the order was stays.
TEST_F(OrderSendStatesTest, ASendThatCannotBeNotedDoesNotBegin)
{
    const OrderKey key = makeOrderKey();
    ASSERT_TRUE(states.beginSend(key, firstSend));
    states.settleSend(key, firstSend, &timedOut);
    foundation::simulateWriteFailure(std::make_error_code(std::errc::no_space_on_device));
    const foundation::WriteResult refused = states.beginSend(key, secondSend);
    foundation::simulateWriteFailure({});
    EXPECT_FALSE(refused);
    // Had the failed note changed anything, this would read as in flight at secondSend.
    EXPECT_EQ(states.stateOf(key), (SendState{Kind::noReply, firstSend}));
}

// Placed orders are forgotten after a month; an unanswered send is not.
TEST_F(OrderSendStatesTest, PlacedOrdersAreForgottenAfterAMonth)
{
    // 24 * 31 = 744 hours, as long as the longest month. Both orders get this date, so only their
    // outcomes can explain why one is kept.
    const auto longAgo = json::Date::fromTimePoint(std::chrono::system_clock::now() - std::chrono::hours(24 * 31));
    const OrderKey placed = makeOrderKey();
    const OrderKey unanswered = makeOrderKey();
    ASSERT_TRUE(states.beginSend(placed, longAgo));
    states.settleSend(placed, longAgo, nullptr);
    ASSERT_TRUE(states.beginSend(unanswered, longAgo));
    states.settleSend(unanswered, longAgo, &timedOut);
    EXPECT_FALSE(states.stateOf(placed));
    EXPECT_TRUE(states.stateOf(unanswered));
}

}
