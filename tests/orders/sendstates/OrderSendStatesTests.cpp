#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

#include "orders/sendstates/OrderSendStates.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "support/TestSupport.h"

namespace {

using Q = SendQuestion;

// The digest form of the orders these tests place: a kind that reads its orders as it did in no
// earlier form.
constexpr OrderDigestForm kindForm{.current = 4, .sameSince = 4};

const json::Date firstSend{2026, 12, 13, 10, 15, 0};
const json::Date secondSend{2026, 12, 13, 10, 20, 0};

constexpr Q tableStates[] = {Q::none, Q::noReply, Q::unreadableReply, Q::gatewayError, Q::placed, Q::recordLost};
constexpr SendEnd allEnds[] = {SendEnd::placed, SendEnd::noReply, SendEnd::unreadableReply, SendEnd::gatewayError, SendEnd::refused,
    SendEnd::neverLeft, SendEnd::processStopped};

// What the record says of an order: where its ended sends left it, and whether one is on its way.
SendState asked(Q question, const json::Date& first, const json::Date& last, std::string lostRecord = {})
{
    return SendState{question, first, last, std::move(lostRecord), false, std::nullopt};
}
SendState onItsWay(Q question, const json::Date& first, const json::Date& last)
{
    return SendState{question, first, last, {}, true, std::nullopt};
}

// A key of an earlier version: made before any record was lost.
const OrderKey earlierKey = "6F1C2D7E-0000-4000-8000-000000000000";

// A key of the form that says only when it was made, a minute from now.
OrderKey timedKeyMadeLater()
{
    const auto later = std::chrono::duration_cast<std::chrono::seconds>((std::chrono::system_clock::now() + std::chrono::minutes(1)).time_since_epoch());
    return makeOrderCopy() + "@" + std::to_string(later.count());
}

// The rules of an order's sends, stated apart from the table that carries them out.
struct Rule {
    Q question;
    SendTimes times;
};
Rule ruleFor(Q from, SendEnd end)
{
    const bool unanswered = end == SendEnd::noReply || end == SendEnd::unreadableReply || end == SendEnd::gatewayError
        || end == SendEnd::processStopped;
    const bool askedBefore = from == Q::noReply || from == Q::unreadableReply || from == Q::gatewayError || from == Q::placed;
    // A refusal, or a request that never left, leaves the order as it was.
    if (end == SendEnd::refused || end == SendEnd::neverLeft)
        return {from, SendTimes::keep};
    // Only a success places an order, and it is the send that placed it.
    if (end == SendEnd::placed)
        return {Q::placed, SendTimes::fresh};
    EXPECT_TRUE(unanswered);
    // A placed order stays placed; an unanswered resend is its latest send.
    if (from == Q::placed)
        return {Q::placed, SendTimes::extend};
    // A stopped or unanswered send is asked about, as it ended; the first unanswered send stays the
    // first.
    const Q asked = end == SendEnd::unreadableReply ? Q::unreadableReply : end == SendEnd::gatewayError ? Q::gatewayError : Q::noReply;
    return {asked, askedBefore ? SendTimes::extend : SendTimes::fresh};
}

class OrderSendStatesTest : public ::testing::Test {
protected:
    OrderSendStatesTest() { foundation::setDeviceHome(folder.path()); }
    ~OrderSendStatesTest() override
    {
        foundation::simulateWriteFailure({});
        foundation::simulateReadFailure({});
    }

    static std::filesystem::path file() { return foundation::documentsDirectory() / OrderSendStates::fileName; }

    static void damage(std::string_view contents = R"({"orders":{"a":{"state":"placed","ti)")
    {
        foundation::createOwnerOnlyDirectories(file().parent_path());
        std::ofstream(file()) << contents;
    }

    // One send of `key` in `states` that ends as `end`; a stopped process's send ends by a restart.
    void send(OrderSendStates& states, const OrderKey& key, const json::Date& time, SendEnd end)
    {
        const SendId id = makeSendId();
        ASSERT_FALSE(states.beginSend(key, id, time));
        if (end != SendEnd::processStopped) {
            EXPECT_FALSE(states.settleSend(key, id, time, end));
        }
    }

    // An order of an earlier version whose sends left `state`, the first at `firstSend`.
    void bring(OrderSendStates& states, const OrderKey& key, Q state)
    {
        switch (state) {
        case Q::noReply:
            return send(states, key, firstSend, SendEnd::noReply);
        case Q::unreadableReply:
            return send(states, key, firstSend, SendEnd::unreadableReply);
        case Q::gatewayError:
            return send(states, key, firstSend, SendEnd::gatewayError);
        case Q::placed:
            return send(states, key, firstSend, SendEnd::placed);
        case Q::recordLost:
            damage();
            EXPECT_TRUE(states.stateOf(key).state);
            return;
        case Q::none:
            return;
        }
    }

    testsupport::TemporaryFolder folder;
};

// Every end from every state, through the record: the state reached by real sends (or a lost
// record), the end, and what the next send is asked about, in this run and after a restart,
// checked against the rules above.
TEST_F(OrderSendStatesTest, EveryEndFromEveryStateFollowsTheRules)
{
    for (const Q from : tableStates) {
        for (const SendEnd end : allEnds) {
            SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(from) << " by " << static_cast<int>(end));
            testsupport::TemporaryFolder device;
            foundation::setDeviceHome(device.path());
            OrderSendStates process;
            bring(process, earlierKey, from);
            const std::optional<SendState> before = OrderSendStates().stateOf(earlierKey).state;
            ASSERT_EQ(before ? before->question : Q::none, from);
            send(process, earlierKey, secondSend, end);

            const Rule rule = ruleFor(from, end);
            std::optional<SendState> expected;
            if (rule.question != Q::none) {
                expected = asked(rule.question, secondSend, secondSend);
                if (rule.times == SendTimes::keep)
                    expected->first = before->first, expected->last = before->last;
                else if (rule.times == SendTimes::extend)
                    expected->first = before->first;
                if (rule.question == Q::recordLost)
                    expected->lostRecord = "Documents/orderSendStates.ilegible";
            }
            EXPECT_EQ(OrderSendStates().stateOf(earlierKey).state, expected);
            if (end != SendEnd::processStopped) {
                EXPECT_EQ(process.stateOf(earlierKey).state, expected);
            }
        }
    }
}

// An order's own sends are open exactly when a send of it asks whatever it holds, settled when
// only what its copies held asks and a changed copy is a new order, and none when nothing asks: the
// one reading a draft kept under a name goes by. From every state by every end, with the success
// seen or not, a send on its way, and a success held in an earlier form; a record that cannot be
// read says nothing.
TEST_F(OrderSendStatesTest, AnOrdersOwnSendsAreOpenExactlyWhenAnyContentOfItAsks)
{
    using Own = OrderSendStates::OwnSends;
    const auto expectAgrees = [](const OrderKey& key) {
        OrderSendStates states;
        const OrderSendStates::OwnSendsReading own = states.ownSendsOf(key, kindForm);
        ASSERT_FALSE(own.problem);
        OrderIdentity order;
        order.key = key;
        const bool asks = states.settleOrder(order, { contentDigest(makeOrderCopy(), kindForm), kindForm }).state.has_value();
        EXPECT_EQ(own.sends, asks ? Own::open : order.key == key ? Own::none : Own::settled);
    };
    for (const Q from : tableStates) {
        for (const SendEnd end : allEnds) {
            for (const bool seen : {false, true}) {
                SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(from) << " by " << static_cast<int>(end) << (seen ? ", seen" : ""));
                testsupport::TemporaryFolder device;
                foundation::setDeviceHome(device.path());
                OrderSendStates process;
                bring(process, earlierKey, from);
                const SendId id = makeSendId();
                ASSERT_FALSE(process.beginSend(earlierKey, id, secondSend, contentDigest("pizarra", kindForm)));
                if (end != SendEnd::processStopped) {
                    EXPECT_FALSE(process.settleSend(earlierKey, id, secondSend, end));
                }
                if (seen)
                    process.successShown(earlierKey, id, kindForm, {contentDigest("pizarra", kindForm)});
                expectAgrees(earlierKey);
            }
        }
    }

    const OrderKey onItsWay = makeOrderKey();
    OrderSendStates states;
    send(states, onItsWay, firstSend, SendEnd::placed);
    ASSERT_FALSE(states.beginSend(onItsWay, makeSendId(), secondSend, contentDigest("pizarra", kindForm)));
    EXPECT_EQ(states.ownSendsOf(onItsWay, kindForm).sends, Own::open);

    damage(R"({"orders":{"placed":{"state":"placed","time":"13-12-2026 10:15:00","held":["12:3f1a"],"shown":true}}})");
    expectAgrees("placed");
    EXPECT_EQ(OrderSendStates().ownSendsOf("placed", kindForm).sends, Own::open);

    foundation::simulateReadFailure(std::make_error_code(std::errc::io_error));
    EXPECT_TRUE(OrderSendStates().ownSendsOf("placed", kindForm).problem);
}

// A send still out is in flight for this run; one that a stopped run left is unanswered in every
// respect: a refused resend leaves it unanswered, for this run and the next.
TEST_F(OrderSendStatesTest, ASendLeftByAStoppedProcessStaysUnanswered)
{
    const OrderKey key = makeOrderKey();
    {
        OrderSendStates stopped;
        ASSERT_FALSE(stopped.beginSend(key, makeSendId(), firstSend));
        EXPECT_EQ(stopped.stateOf(key).state, onItsWay(Q::none, firstSend, firstSend));
    }
    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    OrderSendStates next;
    EXPECT_EQ(next.stateOf(key).state, asked(Q::noReply, firstSend, firstSend));
    const SendId resend = makeSendId();
    ASSERT_FALSE(next.beginSend(key, resend, secondSend));
    EXPECT_EQ(next.stateOf(key).state, onItsWay(Q::noReply, firstSend, secondSend));
    EXPECT_FALSE(next.settleSend(key, resend, secondSend, SendEnd::refused));
    EXPECT_EQ(next.stateOf(key).state, asked(Q::noReply, firstSend, firstSend));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, asked(Q::noReply, firstSend, firstSend));
}

// The cloud drafts that sends carried and may have placed: one whose send is on its way in this run
// counts (it may be placing it now), as one placed or unanswered does; a refused one does not.
TEST_F(OrderSendStatesTest, TheCloudDraftsSendsMayHavePlacedCountThoseOnTheirWay)
{
    OrderSendStates states;
    const OrderKey leaving = makeOrderKey();
    const OrderKey refused = makeOrderKey();
    const OrderKey unanswered = makeOrderKey();
    const auto begin = [&](const OrderKey& key, std::int64_t number) {
        const SendId send = makeSendId();
        EXPECT_FALSE(states.beginSend(key, send, firstSend, {}, std::nullopt, serverOrderName("carta", number)));
        return send;
    };
    begin(leaving, 61);
    EXPECT_FALSE(states.settleSend(refused, begin(refused, 62), firstSend, SendEnd::refused));
    EXPECT_FALSE(states.settleSend(unanswered, begin(unanswered, 63), firstSend, SendEnd::noReply));
    std::set<std::pair<std::string, OrderKey>> carried;
    for (const OrderSendStates::CarriedCloudDraft& cloudDraft : states.cloudDraftsSendsMayHavePlaced())
        carried.insert({ cloudDraft.serverOrder, cloudDraft.key });
    EXPECT_EQ(carried, (std::set<std::pair<std::string, OrderKey>> { { serverOrderName("carta", 61), leaving },
                           { serverOrderName("carta", 63), unanswered } }));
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
    EXPECT_EQ(states.stateOf(key).state, onItsWay(Q::none, firstSend, firstSend));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, asked(Q::noReply, firstSend, firstSend));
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
    EXPECT_EQ(states.stateOf(key).state, asked(Q::noReply, firstSend, firstSend));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, asked(Q::noReply, firstSend, firstSend));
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
    EXPECT_EQ(states.stateOf(key).state, asked(Q::placed, firstSend, firstSend));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, asked(Q::noReply, firstSend, firstSend));

    // A refused resend in this run does not undo it; its write takes the success to the disk.
    const SendId resend = makeSendId();
    ASSERT_FALSE(states.beginSend(key, resend, secondSend));
    EXPECT_FALSE(states.settleSend(key, resend, secondSend, SendEnd::refused));
    EXPECT_EQ(OrderSendStates().stateOf(key).state, asked(Q::placed, firstSend, firstSend));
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
    states.linkServerOrder(brochureServerKind, 1001, key);
    foundation::simulateReadFailure({});
    EXPECT_EQ(foundation::readFile(file()), before);

    EXPECT_EQ(states.stateOf(key).state, asked(Q::placed, secondSend, secondSend));
    send(states, makeOrderKey(), secondSend, SendEnd::refused);
    OrderSendStates restarted;
    EXPECT_EQ(restarted.stateOf(key).state, asked(Q::placed, secondSend, secondSend));
    EXPECT_EQ(restarted.stateOf(earlier).state, asked(Q::placed, firstSend, firstSend));
    EXPECT_EQ(restarted.orderKeyOfServerOrder(brochureServerKind, 1001), key);
}

// A record that cannot be decoded is set aside under a new name, named by its place in the device
// folder, and the loss is written at once: every order made before it, of this run or an earlier
// one, is asked about until a send of it ends otherwise; an order made after it is not. An entry
// in a state this version does not know is only that entry, read as unanswered.
TEST_F(OrderSendStatesTest, ADamagedRecordIsSetAsideAndEveryOrderItMayHaveHeldIsAsked)
{
    OrderSendStates states;
    const OrderKey known = makeOrderKey();
    send(states, known, firstSend, SendEnd::noReply);
    damage();
    const OrderSendStates::Reading first = states.stateOf(earlierKey);
    EXPECT_FALSE(first.problem);
    ASSERT_TRUE(first.state);
    EXPECT_EQ(first.state->question, Q::recordLost);
    EXPECT_EQ(first.state->lostRecord, "Documents/orderSendStates.ilegible");
    EXPECT_TRUE(std::filesystem::exists(file().string() + ".ilegible"));
    EXPECT_TRUE(std::filesystem::exists(file()));
    // What this run knew of its own sends stays.
    EXPECT_EQ(states.stateOf(known).state, asked(Q::noReply, firstSend, firstSend));

    OrderSendStates restarted;
    EXPECT_EQ(restarted.stateOf(earlierKey).state, first.state);
    EXPECT_EQ(restarted.stateOf(serverOrderKey(textileServerKind, 8001)).state->question, Q::recordLost);
    EXPECT_FALSE(restarted.stateOf(makeOrderKey()).state);
    send(restarted, earlierKey, secondSend, SendEnd::refused);
    EXPECT_EQ(OrderSendStates().stateOf(earlierKey).state, first.state);
    send(restarted, earlierKey, secondSend, SendEnd::placed);
    EXPECT_EQ(OrderSendStates().stateOf(earlierKey).state, asked(Q::placed, secondSend, secondSend));

    // Found by a send as it is noted: that send stops, told where the record was kept.
    damage();
    const std::optional<SendRecordProblem> second = restarted.beginSend("b", makeSendId(), firstSend);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, SendRecordProblem::Kind::damaged);
    EXPECT_EQ(second->setAside, "Documents/orderSendStates.ilegible-2");
    EXPECT_EQ(OrderSendStates().stateOf("b").state->lostRecord, "Documents/orderSendStates.ilegible-2");

    damage(R"({"orders":{"a":{"state":"claimed","time":"13-12-2026 10:15:00"},)"
           R"("b":{"state":"placed","time":"13-12-2026 10:15:00"}}})");
    const OrderSendStates::Reading unknown = restarted.stateOf("a");
    EXPECT_FALSE(unknown.problem);
    EXPECT_EQ(unknown.state, asked(Q::noReply, firstSend, firstSend));
    EXPECT_EQ(restarted.stateOf("b").state, asked(Q::placed, firstSend, firstSend));
}

// A damaged record found at the start, as the earlier files' unanswered sends are handed over, is a
// loss like any other: the next send of an order it held asks. The hand-over itself goes through
// the table: an order the record knows keeps what it says.
TEST_F(OrderSendStatesTest, EarlierUnansweredSendsAreHandedOverThroughTheTable)
{
    {
        OrderSendStates earlierRun;
        send(earlierRun, "placed-order", firstSend, SendEnd::placed);
    }
    OrderSendStates start;
    start.adoptUnansweredSend("placed-order", secondSend);
    start.adoptUnansweredSend("file:earlier", firstSend);
    start.adoptUnansweredSend("file:earlier", firstSend);
    EXPECT_EQ(start.stateOf("placed-order").state, asked(Q::placed, firstSend, firstSend));
    EXPECT_EQ(OrderSendStates().stateOf("file:earlier").state, asked(Q::noReply, firstSend, firstSend));

    damage();
    OrderSendStates damagedStart;
    damagedStart.adoptUnansweredSend("file:other", firstSend);
    OrderSendStates afterStart;
    EXPECT_EQ(afterStart.stateOf(earlierKey).state->question, Q::recordLost);
    EXPECT_EQ(afterStart.stateOf("file:other").state, asked(Q::noReply, firstSend, firstSend));
}

// Records of the earlier form read as they meant: a send in flight with what the order was before.
TEST_F(OrderSendStatesTest, EarlierRecordsReadAsTheyMeant)
{
    damage(R"({"orders":{)"
           R"("placed":{"state":"in_flight","time":"13-12-2026 10:20:00","before":{"state":"placed","time":"13-12-2026 10:15:00"}},)"
           R"("fresh":{"state":"in_flight","time":"13-12-2026 10:20:00"},)"
           R"("unread":{"state":"unreadable_reply","time":"13-12-2026 10:15:00"}}})");
    OrderSendStates states;
    EXPECT_EQ(states.stateOf("placed").state, asked(Q::placed, firstSend, secondSend));
    EXPECT_EQ(states.stateOf("fresh").state, asked(Q::noReply, secondSend, secondSend));
    EXPECT_EQ(states.stateOf("unread").state, asked(Q::unreadableReply, firstSend, firstSend));

    // A placed order of the earlier form says neither what it held nor that the user saw it: changed,
    // it asks.
    damage(R"({"orders":{"placed":{"state":"placed","time":"13-12-2026 10:15:00"}}})");
    OrderIdentity placed;
    placed.key = "placed";
    EXPECT_EQ(states.settleOrder(placed, { contentDigest("otra carta", kindForm), kindForm }).state, asked(Q::placed, firstSend, firstSend));
    EXPECT_EQ(placed.key, "placed");

    // Its success seen, and what it held digested in an earlier form: whether this copy changed
    // cannot be told, so it asks; another order's content is not compared with it.
    damage(R"({"orders":{"placed":{"state":"placed","time":"13-12-2026 10:15:00","held":["12:3f1a"],"shown":true}}})");
    EXPECT_EQ(states.settleOrder(placed, { contentDigest("otra carta", kindForm), kindForm }).state, asked(Q::placed, firstSend, firstSend));
    EXPECT_EQ(placed.key, "placed");
    OrderIdentity another;
    another.key = makeOrderKey();
    EXPECT_FALSE(states.settleOrder(another, { contentDigest("otra carta", kindForm), kindForm }).state);

    // Placed again and its success seen, it is settled in today's form: changed, it is a new order.
    const SendId again = makeSendId();
    ASSERT_FALSE(states.beginSend("placed", again, secondSend, contentDigest("otra carta", kindForm)));
    ASSERT_FALSE(states.settleSend("placed", again, secondSend, SendEnd::placed));
    states.successShown("placed", again, kindForm, {contentDigest("otra carta", kindForm)});
    ASSERT_TRUE(states.settleOrder(placed, { contentDigest("otra carta", kindForm), kindForm }).state);
    EXPECT_FALSE(states.settleOrder(placed, { contentDigest("tercera carta", kindForm), kindForm }).state);
    EXPECT_NE(placed.key, "placed");
}

// A digest names the form it was written in. One of an earlier form in which the kind read its
// orders as it does today compares as today's: the same content asks under any key, a changed copy
// of the order it settled is a new order, and it still asks once that order was placed again with
// other content. One of a form that read them otherwise, of a later form, or of none compares with
// nothing, and any copy of the order it settled asks.
TEST_F(OrderSendStatesTest, EarlierFormsThatReadAKindsOrdersAsTodayCompareAsTodays)
{
    using Own = OrderSendStates::OwnSends;
    constexpr OrderDigestForm form{.current = 7, .sameSince = 5};
    const OrderDigest today = contentDigest("carta", form);
    ASSERT_TRUE(today.starts_with("7/"));
    const std::string written = today.substr(2);
    const struct {
        std::string digest;
        bool readsAsToday;
    } cases[] = {{"4/" + written, false}, {"5/" + written, true}, {"6/" + written, true}, {"8/" + written, false}, {written, false}};
    for (const auto& [digest, readsAsToday] : cases) {
        SCOPED_TRACE(digest);
        damage(R"({"orders":{"placed":{"state":"placed","time":"13-12-2026 10:15:00","held":[")" + digest + R"("],"shown":true}}})");
        OrderSendStates states;
        const auto sameContentAsks = [&] {
            OrderIdentity another;
            another.key = makeOrderKey();
            return states.settleOrder(another, { today, form }).state.has_value();
        };
        EXPECT_EQ(sameContentAsks(), readsAsToday);
        EXPECT_EQ(states.ownSendsOf("placed", form).sends, readsAsToday ? Own::settled : Own::open);
        OrderIdentity changed;
        changed.key = "placed";
        EXPECT_EQ(states.settleOrder(changed, { contentDigest("carta de vinos", form), form }).state.has_value(), !readsAsToday);

        const SendId again = makeSendId();
        ASSERT_FALSE(states.beginSend("placed", again, secondSend, contentDigest("carta de vinos", form)));
        ASSERT_FALSE(states.settleSend("placed", again, secondSend, SendEnd::placed));
        states.successShown("placed", again, form, {contentDigest("carta de vinos", form)});
        EXPECT_EQ(sameContentAsks(), readsAsToday);
    }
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
    EXPECT_EQ(states.stateOf(resent).state->question, Q::placed);
    EXPECT_EQ(states.stateOf(unanswered).state->question, Q::noReply);
}

// What an order's sends held, and whether the user saw its success, are on the disk: another
// process (a restart) asks about the same content under any key, and takes a changed order whose
// success the user saw for a new one. A refusal holds nothing; a stopped send holds what it carried.
TEST_F(OrderSendStatesTest, WhatSendsHeldAndTheSuccessSeenOutliveTheProcess)
{
    const auto sendHolding = [](OrderSendStates& states, const OrderKey& key, const std::string& holding, SendEnd end) {
        const SendId id = makeSendId();
        EXPECT_FALSE(states.beginSend(key, id, firstSend, contentDigest(holding, kindForm)));
        EXPECT_FALSE(states.settleSend(key, id, firstSend, end));
        return id;
    };
    using Settled = std::pair<std::optional<Q>, bool>;   // what is asked, and whether the key stays
    const auto settled = [](const OrderKey& key, const std::string& holding) {
        OrderIdentity order;
        order.key = key;
        const OrderSendStates::Reading reading = OrderSendStates().settleOrder(order, { contentDigest(holding, kindForm), kindForm });
        return Settled{reading.state ? std::optional(reading.state->question) : std::nullopt, order.key == key};
    };
    const OrderKey seen = makeOrderKey();
    const OrderKey unseen = makeOrderKey();
    {
        OrderSendStates earlierRun;
        const SendId placed = sendHolding(earlierRun, seen, "carta", SendEnd::placed);
        earlierRun.successShown(seen, placed, kindForm, {contentDigest("carta sin comentario", kindForm)});
        sendHolding(earlierRun, unseen, "pizarra", SendEnd::placed);
        // Told of a send that did not end as this process's latest success, the record keeps its say.
        earlierRun.successShown(unseen, makeSendId(), kindForm);
        sendHolding(earlierRun, makeOrderKey(), "cartel", SendEnd::refused);
        sendHolding(earlierRun, makeOrderKey(), "camisetas", SendEnd::noReply);
        EXPECT_FALSE(earlierRun.beginSend(makeOrderKey(), makeSendId(), firstSend, contentDigest("concierto", kindForm)));
    }
    EXPECT_EQ(settled(seen, "carta"), Settled(Q::placed, true));
    EXPECT_EQ(settled(seen, "carta sin comentario"), Settled(Q::placed, true));
    EXPECT_EQ(settled(makeOrderKey(), "carta sin comentario"), Settled(std::nullopt, true));
    EXPECT_EQ(settled(seen, "carta de vinos"), Settled(std::nullopt, false));
    EXPECT_EQ(settled(unseen, "pizarra de vinos"), Settled(Q::placed, true));
    EXPECT_EQ(settled(makeOrderKey(), "carta"), Settled(Q::placed, true));
    EXPECT_EQ(settled(makeOrderKey(), "cartel"), Settled(std::nullopt, true));
    EXPECT_EQ(settled(makeOrderKey(), "camisetas"), Settled(Q::noReply, true));
    EXPECT_EQ(settled(makeOrderKey(), "concierto"), Settled(Q::noReply, true));

    // Sent again and unanswered, the order is asked about, changed or not, until a success is seen.
    OrderSendStates states;
    const SendId resent = sendHolding(states, seen, "carta", SendEnd::noReply);
    states.successShown(seen, resent, kindForm);
    EXPECT_EQ(settled(seen, "carta de vinos"), Settled(Q::placed, true));
}

// When sends of several orders held the same, the question is about the latest of them, whichever
// key sorts first, naming its time and the bar it named; after a restart too, and asked by one of
// those orders about its own earlier send.
TEST_F(OrderSendStatesTest, TheQuestionIsAboutTheLatestSendThatHeldTheSame)
{
    const json::Date between{2026, 12, 13, 10, 17, 0};
    const struct {
        OrderKey key;
        json::Date time;
        const char* bar;
    } sends[] = {{"c-latest", secondSend, "Bar Luna"}, {"a-earliest", firstSend, "Bar Pepe"}, {"b-between", between, "Bar Sol"}};
    {
        OrderSendStates states;
        for (const auto& item : sends) {
            const SendId id = makeSendId();
            ASSERT_FALSE(states.beginSend(item.key, id, item.time, contentDigest("carta", kindForm), OrderedBar{std::nullopt, item.bar}));
            ASSERT_FALSE(states.settleSend(item.key, id, item.time, SendEnd::noReply));
        }
    }
    for (const OrderKey& asking : {makeOrderKey(), OrderKey("a-earliest"), OrderKey("b-between")}) {
        OrderIdentity order;
        order.key = asking;
        const OrderSendStates::Reading reading = OrderSendStates().settleOrder(order, { contentDigest("carta", kindForm), kindForm });
        ASSERT_TRUE(reading.state) << asking;
        EXPECT_EQ(reading.state->first, secondSend) << asking;
        EXPECT_EQ(reading.state->bar, (OrderedBar{std::nullopt, "Bar Luna"})) << asking;
    }
}

// An order whose send went unanswered, and a copy of it placed later and seen: the order asks about
// the placement, the latest, not about its own earlier send.
TEST_F(OrderSendStatesTest, AnUnansweredOrderAsksAboutALaterPlacementOfTheSame)
{
    OrderSendStates states;
    const OrderKey original = makeOrderKey();
    const OrderKey copy = makeOrderKey();
    const SendId unanswered = makeSendId();
    ASSERT_FALSE(states.beginSend(original, unanswered, firstSend, contentDigest("pizarra", kindForm)));
    ASSERT_FALSE(states.settleSend(original, unanswered, firstSend, SendEnd::noReply));
    const SendId placed = makeSendId();
    ASSERT_FALSE(states.beginSend(copy, placed, secondSend, contentDigest("pizarra", kindForm)));
    ASSERT_FALSE(states.settleSend(copy, placed, secondSend, SendEnd::placed));
    states.successShown(copy, placed, kindForm);

    OrderIdentity order;
    order.key = original;
    const OrderSendStates::Reading reading = states.settleOrder(order, { contentDigest("pizarra", kindForm), kindForm });
    EXPECT_EQ(reading.state, asked(Q::placed, secondSend, secondSend));
    // Changed since, it asks about its own unanswered send only.
    EXPECT_EQ(states.settleOrder(order, { contentDigest("pizarra de vinos", kindForm), kindForm }).state, asked(Q::noReply, firstSend, firstSend));
}

// The record keeps what the latest placed orders held, and forgets it with them.
TEST_F(OrderSendStatesTest, AForgottenPlacedOrderTakesWhatItHeld)
{
    OrderSendStates states(2);
    for (const char* holding : {"uno", "dos", "tres"}) {
        const OrderKey key = makeOrderKey();
        const SendId id = makeSendId();
        ASSERT_FALSE(states.beginSend(key, id, firstSend, contentDigest(holding, kindForm)));
        ASSERT_FALSE(states.settleSend(key, id, firstSend, SendEnd::placed));
    }
    for (const auto& [holding, asked] : {std::pair{"uno", false}, std::pair{"dos", true}, std::pair{"tres", true}}) {
        OrderIdentity order;
        EXPECT_EQ(OrderSendStates().settleOrder(order, { contentDigest(holding, kindForm), kindForm }).state.has_value(), asked) << holding;
    }
}

// A server order is the draft it is linked to, for every process, until linked again; the record
// keeps the latest links. Without a link it is an order of its own, one per kind and number.
TEST_F(OrderSendStatesTest, AServerOrderIsTheDraftItIsLinkedTo)
{
    OrderSendStates states(OrderSendStates::placedOrderMemory, 2);
    EXPECT_EQ(states.orderKeyOfServerOrder(brochureServerKind, 1001), serverOrderKey(brochureServerKind, 1001));
    states.linkServerOrder(brochureServerKind, 1001, "draft-uno");
    states.linkServerOrder(brochureServerKind, 1002, "draft-uno");
    EXPECT_EQ(OrderSendStates().orderKeyOfServerOrder(brochureServerKind, 1001), "draft-uno");
    EXPECT_EQ(OrderSendStates().orderKeyOfServerOrder(brochureServerKind, 1002), "draft-uno");
    EXPECT_EQ(states.orderKeyOfServerOrder(textileServerKind, 1001), serverOrderKey(textileServerKind, 1001));

    states.linkServerOrder(brochureServerKind, 1001, "draft-dos");
    states.linkServerOrder(textileServerKind, 8001, "draft-textil");
    OrderSendStates restarted;
    EXPECT_EQ(restarted.orderKeyOfServerOrder(brochureServerKind, 1001), "draft-dos");
    EXPECT_EQ(restarted.orderKeyOfServerOrder(textileServerKind, 8001), "draft-textil");
    EXPECT_EQ(restarted.orderKeyOfServerOrder(brochureServerKind, 1002), serverOrderKey(brochureServerKind, 1002));
}

// Whether an order is older than a lost record is told by the count of losses the device keeps:
// a clock that jumped ahead when the loss was noted, or back since, changes nothing. Keys that say
// only when they were made are older than a counted loss, and compared by the clock with a loss
// noted without a count.
TEST_F(OrderSendStatesTest, AnOrderIsOlderThanALossByTheCountOfLosses)
{
    const OrderKey before = makeOrderKey();
    const OrderKey timedLater = timedKeyMadeLater();
    damage(R"({"orders":{},"lost":{"at":4102444800,"set_aside":"Documents/orderSendStates.ilegible","count":1}})");
    OrderSendStates states;
    EXPECT_EQ(states.stateOf(before).state->question, Q::recordLost);
    EXPECT_EQ(states.stateOf(timedLater).state->question, Q::recordLost);
    EXPECT_FALSE(states.stateOf(makeOrderKey()).state);

    // A count the record says and the preferences do not (restored apart) is learnt; the next loss
    // is counted past it.
    damage(R"({"orders":{},"lost":{"at":1,"set_aside":"Documents/orderSendStates.ilegible","count":4}})");
    EXPECT_FALSE(states.stateOf("x").problem);
    const OrderKey afterFour = makeOrderKey();
    damage();
    EXPECT_EQ(states.stateOf(afterFour).state->question, Q::recordLost);
    EXPECT_FALSE(states.stateOf(makeOrderKey()).state);

    damage(R"({"orders":{},"lost":{"at":1000,"set_aside":"Documents/orderSendStates.ilegible"}})");
    EXPECT_FALSE(states.stateOf(timedLater).state);
    EXPECT_FALSE(states.stateOf(makeOrderKey()).state);
    EXPECT_EQ(states.stateOf("6F1C2D7E-0000-4000-8000-000000000000@999").state->question, Q::recordLost);
}

// A link goes when its number stops naming a cloud draft (an update answered with another number,
// the cloud draft deleted): however many uploads another draft makes, the link of a live cloud
// draft stays.
TEST_F(OrderSendStatesTest, ALinkGoesWithItsNumberAndLiveLinksStay)
{
    OrderSendStates states(OrderSendStates::placedOrderMemory, 2);
    states.linkServerOrder(textileServerKind, 8001, "vivo");
    std::int64_t number = 9000;
    states.linkServerOrder(brochureServerKind, number, "otro");
    for (int upload = 0; upload < 5; ++upload, ++number)
        states.linkServerOrder(brochureServerKind, number + 1, "otro", number);
    EXPECT_EQ(OrderSendStates().orderKeyOfServerOrder(textileServerKind, 8001), "vivo");
    EXPECT_EQ(states.orderKeyOfServerOrder(brochureServerKind, number), "otro");
    EXPECT_EQ(states.orderKeyOfServerOrder(brochureServerKind, number - 1), serverOrderKey(brochureServerKind, number - 1));

    states.forgetServerOrder(textileServerKind, 8001);
    EXPECT_EQ(OrderSendStates().orderKeyOfServerOrder(textileServerKind, 8001), serverOrderKey(textileServerKind, 8001));
}

// After a record is lost, the start links the stored drafts' numbers again, once; the links a
// reply made since stay as they are.
TEST_F(OrderSendStatesTest, TheStoredDraftsAreLinkedAgainAfterALoss)
{
    int reads = 0;
    const auto drafts = [&reads] {
        ++reads;
        return std::vector<OrderSendStates::StoredDraftNumber>{{textileServerKind, 8001, "tex"}, {brochureServerKind, 1001, "carta"}};
    };
    OrderSendStates states;
    states.relinkStoredDraftsAfterLoss(drafts);
    EXPECT_EQ(reads, 0);

    damage();
    states.linkServerOrder(brochureServerKind, 1001, "carta-nueva");
    states.relinkStoredDraftsAfterLoss(drafts);
    OrderSendStates restarted;
    restarted.relinkStoredDraftsAfterLoss(drafts);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(restarted.orderKeyOfServerOrder(textileServerKind, 8001), "tex");
    EXPECT_EQ(restarted.orderKeyOfServerOrder(brochureServerKind, 1001), "carta-nueva");
}

struct Document {
    std::optional<std::int64_t> orderIdentifier;
    std::optional<OrderDeviceRecord> deviceOnly;
};

// A draft filled from a document takes the order the document is: its own identity; the key its
// earlier unanswered send was handed over under; the draft a server order is linked to; the
// server order's own; or a new one. An identity of an earlier version takes the bar its draft
// names when the bar first changes.
TEST_F(OrderSendStatesTest, ADocumentLoadedIsTheOrderItStandsFor)
{
    const OrderedBar sol{"100400", "Bar Sol"};
    OrderIdentity kept;
    kept.setBar({"100300", "Bar Luna"});
    Document stored{1001, std::nullopt};
    setOrderIdentity(stored, kept);
    EXPECT_EQ(loadedOrderIdentity(stored, brochureServerKind), kept);

    const Document earlierVersion{std::nullopt, OrderDeviceRecord{"k1", std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt}};
    OrderIdentity earlier = loadedOrderIdentity(earlierVersion, brochureServerKind);
    EXPECT_EQ(earlier.key, "k1");
    EXPECT_EQ(earlier.copy, OrderCopy());
    earlier.setBar({"100300", "Bar Luna"}, sol);
    earlier.setBar(sol, {"100300", "Bar Luna"});
    EXPECT_EQ(earlier.key, "k1");

    const json::Date mark{2026, 12, 13, 10, 15, 0};
    const Document marked{1001, OrderDeviceRecord{std::nullopt, std::nullopt, {}, std::nullopt, mark, std::nullopt}};
    EXPECT_EQ(loadedOrderIdentity(marked, brochureServerKind).key, earlierUnansweredSendKey(mark));

    const Document downloaded{1001, std::nullopt};
    const OrderIdentity own = loadedOrderIdentity(downloaded, brochureServerKind);
    EXPECT_EQ(own.key, serverOrderKey(brochureServerKind, 1001));
    EXPECT_NE(own.copy, loadedOrderIdentity(downloaded, brochureServerKind).copy);
    OrderSendStates::shared().linkServerOrder(brochureServerKind, 1001, kept.key);
    EXPECT_EQ(loadedOrderIdentity(downloaded, brochureServerKind).key, kept.key);
    EXPECT_EQ(loadedOrderIdentity(downloaded, textileServerKind).key, serverOrderKey(textileServerKind, 1001));

    const Document fresh{std::nullopt, std::nullopt};
    EXPECT_NE(loadedOrderIdentity(fresh, brochureServerKind).key, loadedOrderIdentity(fresh, brochureServerKind).key);
}

}
