#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "orders/sendstates/OrderSendStates.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "support/TestSupport.h"

namespace {

using Kind = SendState::Kind;

const json::Date firstSend{2026, 12, 13, 10, 15, 0};
const json::Date secondSend{2026, 12, 13, 10, 20, 0};

constexpr Settled allSettled[] = {Settled::none, Settled::noReply, Settled::unreadableReply, Settled::gatewayError, Settled::placed};
constexpr SendEnd allEnds[] = {SendEnd::placed, SendEnd::noReply, SendEnd::unreadableReply, SendEnd::gatewayError, SendEnd::refused,
    SendEnd::neverLeft, SendEnd::processStopped};

// What the user is asked about for an order whose ended sends left `settled`.
std::optional<SendState> askedAbout(Settled settled, const json::Date& first, const json::Date& last)
{
    switch (settled) {
    case Settled::none:
        return std::nullopt;
    case Settled::noReply:
        return SendState{Kind::noReply, first, last};
    case Settled::unreadableReply:
        return SendState{Kind::unreadableReply, first, last};
    case Settled::gatewayError:
        return SendState{Kind::gatewayError, first, last};
    case Settled::placed:
        return SendState{Kind::placed, first, last};
    }
    return std::nullopt;
}

class OrderSendStatesTest : public ::testing::Test {
protected:
    OrderSendStatesTest() { foundation::setDeviceHome(folder.path()); }
    ~OrderSendStatesTest() override
    {
        foundation::simulateWriteFailure({});
        foundation::simulateReadFailure({});
    }

    std::filesystem::path file() const { return folder.path() / "Documents" / OrderSendStates::fileName; }

    // One send of `key` in `states` that ends as `end`; a stopped process's send ends by a restart.
    void send(OrderSendStates& states, const OrderKey& key, const json::Date& time, SendEnd end)
    {
        const SendId id = makeSendId();
        ASSERT_FALSE(states.beginSend(key, id, time));
        if (end != SendEnd::processStopped) {
            EXPECT_FALSE(states.settleSend(key, id, time, end));
        }
    }

    // An order whose ended sends left `settled`, sent at `firstSend`.
    void bring(OrderSendStates& states, const OrderKey& key, Settled settled)
    {
        const struct {
            Settled settled;
            SendEnd end;
        } roads[] = {{Settled::noReply, SendEnd::noReply}, {Settled::unreadableReply, SendEnd::unreadableReply},
            {Settled::gatewayError, SendEnd::gatewayError}, {Settled::placed, SendEnd::placed}};
        for (const auto& road : roads) {
            if (road.settled == settled)
                send(states, key, firstSend, road.end);
        }
    }

    testsupport::TemporaryFolder folder;
};

TEST_F(OrderSendStatesTest, TheTableHasOneRowForEveryStateAndEveryEnd)
{
    for (const Settled from : allSettled) {
        for (const SendEnd end : allEnds) {
            const auto rows = std::ranges::count_if(sendTransitions, [&](const SendTransition& row) { return row.from == from && row.end == end; });
            EXPECT_EQ(rows, 1) << static_cast<int>(from) << " " << static_cast<int>(end);
        }
    }
}

// The whole table, through the record: every state reached by real sends, every end from it, what
// the next send is asked about, and the same after a restart (another process on the same files).
TEST_F(OrderSendStatesTest, EveryEndFromEveryStateLeavesWhatTheTableSays)
{
    for (const SendTransition& row : sendTransitions) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(row.from) << " by " << static_cast<int>(row.end));
        OrderSendStates process;
        const OrderKey key = makeOrderKey();
        bring(process, key, row.from);
        send(process, key, secondSend, row.end);

        std::optional<SendState> expected;
        switch (row.times) {
        case SendTimes::keep:
            expected = askedAbout(row.to, firstSend, firstSend);
            break;
        case SendTimes::fresh:
            expected = askedAbout(row.to, secondSend, secondSend);
            break;
        case SendTimes::extend:
            expected = askedAbout(row.to, firstSend, secondSend);
            break;
        }
        OrderSendStates restarted;
        EXPECT_EQ(restarted.stateOf(key).state, expected);
        if (row.end != SendEnd::processStopped) {
            EXPECT_EQ(process.stateOf(key).state, expected);
        }
    }
}

// A send still out is in flight for this run; one that a stopped run left is unanswered in every
// respect: a refused resend leaves it unanswered, for this run and the next.
TEST_F(OrderSendStatesTest, ASendLeftByAStoppedProcessStaysUnanswered)
{
    const OrderKey key = makeOrderKey();
    {
        OrderSendStates stopped;
        ASSERT_FALSE(stopped.beginSend(key, makeSendId(), firstSend));
        EXPECT_EQ(stopped.stateOf(key).state, (SendState{Kind::inFlight, firstSend, firstSend}));
    }
    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    OrderSendStates next;
    EXPECT_EQ(next.stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));
    const SendId resend = makeSendId();
    ASSERT_FALSE(next.beginSend(key, resend, secondSend));
    EXPECT_EQ(next.stateOf(key).state, (SendState{Kind::inFlight, firstSend, secondSend}));
    EXPECT_FALSE(next.settleSend(key, resend, secondSend, SendEnd::refused));
    EXPECT_EQ(next.stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));
}

// Two sends begun in the same second are two sends: the end of one leaves the other in flight.
TEST_F(OrderSendStatesTest, TwoSendsOfTheSameSecondAreToldApart)
{
    OrderSendStates states;
    const OrderKey key = makeOrderKey();
    const SendId first = makeSendId();
    const SendId second = makeSendId();
    ASSERT_FALSE(states.beginSend(key, first, firstSend));
    ASSERT_FALSE(states.beginSend(key, second, firstSend));
    EXPECT_FALSE(states.settleSend(key, first, firstSend, SendEnd::refused));
    EXPECT_EQ(states.stateOf(key).state, (SendState{Kind::inFlight, firstSend, firstSend}));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));
    EXPECT_FALSE(states.settleSend(key, second, firstSend, SendEnd::neverLeft));
    EXPECT_FALSE(states.stateOf(key).state);
}

// A send that cannot be noted is refused before anything leaves; what the order was stays.
TEST_F(OrderSendStatesTest, ASendThatCannotBeNotedDoesNotBegin)
{
    OrderSendStates states;
    const OrderKey key = makeOrderKey();
    send(states, key, firstSend, SendEnd::noReply);
    foundation::simulateWriteFailure(std::make_error_code(std::errc::no_space_on_device));
    const std::optional<SendRecordProblem> refused = states.beginSend(key, makeSendId(), secondSend);
    foundation::simulateWriteFailure({});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, SendRecordProblem::Kind::unwritten);
    EXPECT_EQ(refused->cause(), "sin espacio en el dispositivo");
    EXPECT_EQ(states.stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));
}

// A success the disk would not take is still known in this run, and written by the next write that
// succeeds; a restart before that reads the send as unanswered, never as nothing.
TEST_F(OrderSendStatesTest, ASuccessThatCannotBeWrittenIsStillKnown)
{
    OrderSendStates states;
    const OrderKey key = makeOrderKey();
    const SendId id = makeSendId();
    ASSERT_FALSE(states.beginSend(key, id, firstSend));
    foundation::simulateWriteFailure(std::make_error_code(std::errc::read_only_file_system));
    const std::optional<SendRecordProblem> kept = states.settleSend(key, id, firstSend, SendEnd::placed);
    foundation::simulateWriteFailure({});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, SendRecordProblem::Kind::unwritten);
    EXPECT_EQ(states.stateOf(key).state, (SendState{Kind::placed, firstSend, firstSend}));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, (SendState{Kind::noReply, firstSend, firstSend}));

    // A refused resend in this run does not undo it; its write takes the success to the disk.
    const SendId resend = makeSendId();
    ASSERT_FALSE(states.beginSend(key, resend, secondSend));
    EXPECT_FALSE(states.settleSend(key, resend, secondSend, SendEnd::refused));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, (SendState{Kind::placed, firstSend, firstSend}));
}

// A record that cannot be read stops every send with its cause and is never written over; an
// outcome that ends meanwhile waits in memory and joins the record once it can be read.
TEST_F(OrderSendStatesTest, ARecordThatCannotBeReadStopsSendsAndStays)
{
    OrderSendStates states;
    const OrderKey earlier = makeOrderKey();
    const OrderKey key = makeOrderKey();
    send(states, earlier, firstSend, SendEnd::placed);
    const SendId id = makeSendId();
    ASSERT_FALSE(states.beginSend(key, id, secondSend));
    const std::optional<std::string> before = foundation::readFile(file());

    foundation::simulateReadFailure(std::make_error_code(std::errc::io_error));
    const OrderSendStates::Reading reading = states.stateOf(earlier);
    ASSERT_TRUE(reading.problem);
    EXPECT_EQ(reading.problem->kind, SendRecordProblem::Kind::unreadable);
    EXPECT_EQ(reading.problem->cause(), "error de lectura en el dispositivo (Input/output error)");
    EXPECT_TRUE(states.beginSend(makeOrderKey(), makeSendId(), secondSend));
    EXPECT_TRUE(states.settleSend(key, id, secondSend, SendEnd::placed));
    foundation::simulateReadFailure({});
    EXPECT_EQ(foundation::readFile(file()), before);

    EXPECT_EQ(states.stateOf(key).state, (SendState{Kind::placed, secondSend, secondSend}));
    send(states, makeOrderKey(), secondSend, SendEnd::refused);
    OrderSendStates restarted;
    EXPECT_EQ(restarted.stateOf(key).state, (SendState{Kind::placed, secondSend, secondSend}));
    EXPECT_EQ(restarted.stateOf(earlier).state, (SendState{Kind::placed, firstSend, firstSend}));
}

// A record that cannot be decoded is set aside under a new name and reported once; an entry in a
// state this version does not know is only that entry, read as unanswered.
TEST_F(OrderSendStatesTest, ADamagedRecordIsSetAsideAndTold)
{
    foundation::createOwnerOnlyDirectories(file().parent_path());
    const auto damage = [&] { std::ofstream(file()) << R"({"orders":{"a":{"state":"placed","ti)"; };
    damage();
    OrderSendStates states;
    const OrderSendStates::Reading first = states.stateOf("a");
    ASSERT_TRUE(first.problem);
    EXPECT_EQ(first.problem->kind, SendRecordProblem::Kind::damaged);
    EXPECT_EQ(first.problem->setAside, std::filesystem::path(file()) += ".ilegible");
    EXPECT_TRUE(std::filesystem::exists(first.problem->setAside));
    EXPECT_FALSE(states.stateOf("a").problem);

    damage();
    const std::optional<SendRecordProblem> second = states.beginSend("a", makeSendId(), firstSend);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->setAside, std::filesystem::path(file()) += ".ilegible-2");
    EXPECT_FALSE(states.stateOf("a").state);

    std::ofstream(file()) << R"({"orders":{"a":{"state":"claimed","time":"13-12-2026 10:15:00"},)"
                             R"("b":{"state":"placed","time":"13-12-2026 10:15:00"}}})";
    const OrderSendStates::Reading unknown = states.stateOf("a");
    EXPECT_FALSE(unknown.problem);
    EXPECT_EQ(unknown.state, (SendState{Kind::noReply, firstSend, firstSend}));
    EXPECT_EQ(states.stateOf("b").state, (SendState{Kind::placed, firstSend, firstSend}));
}

// Records of the earlier form read as they meant: a send in flight with what the order was before.
TEST_F(OrderSendStatesTest, EarlierRecordsReadAsTheyMeant)
{
    foundation::createOwnerOnlyDirectories(file().parent_path());
    std::ofstream(file()) << R"({"orders":{)"
                             R"("placed":{"state":"in_flight","time":"13-12-2026 10:20:00","before":{"state":"placed","time":"13-12-2026 10:15:00"}},)"
                             R"("fresh":{"state":"in_flight","time":"13-12-2026 10:20:00"},)"
                             R"("unread":{"state":"unreadable_reply","time":"13-12-2026 10:15:00"}}})";
    OrderSendStates states;
    EXPECT_EQ(states.stateOf("placed").state, (SendState{Kind::placed, firstSend, secondSend}));
    EXPECT_EQ(states.stateOf("fresh").state, (SendState{Kind::noReply, secondSend, secondSend}));
    EXPECT_EQ(states.stateOf("unread").state, (SendState{Kind::unreadableReply, firstSend, firstSend}));
}

// The record keeps the latest placed orders, by their last send, whatever the clock says; an
// unanswered send is never forgotten.
TEST_F(OrderSendStatesTest, ForgettingKeepsTheLatestSendsWhateverTheClock)
{
    OrderSendStates states(2);
    const json::Date longAgo{2020, 1, 1, 0, 0, 0};
    const json::Date farAhead{2099, 1, 1, 0, 0, 0};
    const OrderKey unanswered = makeOrderKey();
    const OrderKey resent = makeOrderKey();
    const OrderKey middle = makeOrderKey();
    send(states, unanswered, longAgo, SendEnd::noReply);
    send(states, resent, farAhead, SendEnd::placed);
    send(states, middle, longAgo, SendEnd::placed);
    // Sent again with no answer: its newest send is the latest.
    send(states, resent, longAgo, SendEnd::noReply);
    send(states, makeOrderKey(), longAgo, SendEnd::placed);

    EXPECT_FALSE(states.stateOf(middle).state);
    EXPECT_EQ(states.stateOf(resent).state->kind, Kind::placed);
    EXPECT_EQ(states.stateOf(unanswered).state->kind, Kind::noReply);
}

}
