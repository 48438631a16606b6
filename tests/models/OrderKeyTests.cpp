#include <gtest/gtest.h>

#include "models/OrderKey.h"
#include "platform/json/JsonCoding.h"

namespace {

TEST(OrderedBar, OneBarUnlessACodeOrANameSaysOtherwise)
{
    const struct {
        OrderedBar a;
        OrderedBar b;
        bool same;
    } cases[] = {
        {{"100200", "Bar Sol"}, {"100200", "Bar del Sol"}, true},   // the name corrected
        {{"100200", "Bar Sol"}, {"100300", "Bar Sol"}, false},
        {{std::nullopt, "Bar Sol"}, {std::nullopt, " Bar Sol "}, true},
        {{std::nullopt, "Bar Sol"}, {std::nullopt, "Bar Luna"}, false},
        {{"", "Bar Sol"}, {"100200", "Bar Sol"}, true},             // the code added later
        {{"100200", ""}, {std::nullopt, "Bar Sol"}, true},          // the code typed, the name not looked up yet
        {{"100200", "Bar Luna"}, {std::nullopt, "Bar Sol"}, false},
        {{std::nullopt, ""}, {std::nullopt, ""}, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.a.name + " / " + item.b.name);
        EXPECT_EQ(isSameBar(item.a, item.b), item.same);
        EXPECT_EQ(isSameBar(item.b, item.a), item.same);
    }
}

// A draft's roads through its bar, as the forms take them field by field. Each road starts from a
// new draft; the key it ends with is the key it had after the step `sameAs` names (0 is the new
// draft), or a new one unlike every earlier key.
TEST(OrderIdentity, TheBarRoadsOfOneDraft)
{
    const OrderedBar none{std::nullopt, ""};
    const OrderedBar sol{"100400", "Bar Sol"};
    const OrderedBar luna{"100300", "Bar Luna"};
    constexpr int aNewKey = -1;
    const struct {
        const char* road;
        std::vector<OrderedBar> steps;
        int sameAs;
    } roads[] = {
        {"the first bar given", {sol}, 0},
        {"the name corrected", {sol, {"100400", "Bar del Sol"}}, 1},
        {"the code added to the name", {{std::nullopt, "Bar Sol"}, sol}, 1},
        {"another bar", {sol, luna}, aNewKey},
        {"changed and back", {sol, luna, sol}, 1},
        {"changed and back twice", {sol, luna, sol, luna}, 2},
        {"cleared and set again", {sol, none, sol}, 1},
        {"cleared and set to another", {sol, none, luna}, aNewKey},
        {"code, then name, cleared; code typed, then looked up", {sol, {std::nullopt, "Bar Sol"}, none, {"100400", ""}, sol}, 1},
        {"name cleared, a new code typed", {sol, {"100400", ""}, {"100300", ""}}, aNewKey},
        {"back to a bar known by its name, given its code", {{std::nullopt, "Bar Sol"}, luna, sol}, 1},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        OrderIdentity identity;
        std::vector<OrderKey> keys{identity.key};
        for (const OrderedBar& bar : road.steps) {
            identity.setBar(bar);
            keys.push_back(identity.key);
        }
        const OrderCopy copy = identity.copy;
        if (road.sameAs == aNewKey) {
            EXPECT_EQ(std::count(keys.begin(), keys.end(), identity.key), 1);
        } else {
            EXPECT_EQ(identity.key, keys[static_cast<std::size_t>(road.sameAs)]);
        }
        EXPECT_EQ(identity.copy, copy);
    }
}

// Every identity is an order and a copy of its own; a key says when it was made, a key of an
// earlier version or of the server's number does not.
TEST(OrderIdentity, NewIdentitiesAreNewOrdersAndSayWhen)
{
    const OrderIdentity first;
    const OrderIdentity second;
    EXPECT_NE(first.key, second.key);
    EXPECT_NE(first.copy, second.copy);
    const auto made = orderKeyMadeAt(first.key);
    ASSERT_TRUE(made);
    EXPECT_LE(std::chrono::abs(*made - std::chrono::system_clock::now()), std::chrono::seconds(5));
    EXPECT_FALSE(orderKeyMadeAt("6F1C2D7E-0000-4000-8000-000000000000"));
    EXPECT_FALSE(orderKeyMadeAt(serverOrderKey(brochureServerKind, 1001)));
    EXPECT_FALSE(orderKeyMadeAt("file:outbox_orders/SaveBrochuresOrder/Sin enviar.vdo"));
    EXPECT_NE(serverOrderKey(brochureServerKind, 41), serverOrderKey(textileServerKind, 41));
}

struct RecordHolder {
    std::optional<OrderDeviceRecord> device;
};

}

template <>
struct json::Codable<RecordHolder> {
    static void describe(json::Table<RecordHolder>& t) { t.optional("device", &RecordHolder::device); }
};

namespace {

// The identity goes through the disk whole (a restart), a record of an earlier version still
// reads, and a bad record costs only itself.
TEST(OrderDeviceRecord, KeepsTheIdentityThroughTheDisk)
{
    OrderIdentity identity;
    identity.setBar({"100300", "Bar Luna"});
    identity.setBar({"100400", "Bar Sol"});
    identity.setBar({std::nullopt, ""});
    struct Document {
        std::optional<OrderDeviceRecord> deviceOnly;
    } document;
    setOrderIdentity(document, identity);
    const std::optional<std::string> text = json::encode(RecordHolder{document.deviceOnly});
    ASSERT_TRUE(text);
    const json::Result<RecordHolder> read = json::decode<RecordHolder>(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->device, document.deviceOnly);

    OrderIdentity restarted;
    restarted.key = *read->device->orderKey;
    restarted.bar = read->device->bar;
    restarted.otherBars = read->device->otherBars;
    restarted.setBar({"100300", ""});
    EXPECT_EQ(restarted.key, identity.otherBars.front().key);

    const json::Result<RecordHolder> earlier = json::decode<RecordHolder>(
        R"({"device":{"order_key":"k1","other_bars":[{"pold":"100300","name":"Bar Luna","order_key":"k0"}]}})");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->device, (OrderDeviceRecord{"k1", std::nullopt, {{{"100300", "Bar Luna"}, "k0"}}, std::nullopt, std::nullopt}));

    const json::Result<RecordHolder> bad = json::decode<RecordHolder>(R"({"device":{"order_key":"k1","other_bars":[{"name":5}]}})");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->device, OrderDeviceRecord{});
}

// Two documents are one copy when they carry the same key and the same copy; documents written
// before copies had names are one copy of their order.
TEST(OrderDeviceRecord, OneCopyIsOneKeyAndOneCopyName)
{
    struct Document {
        std::optional<OrderDeviceRecord> deviceOnly;
    };
    const auto document = [](std::optional<OrderKey> key, std::optional<OrderCopy> copy) {
        return Document{OrderDeviceRecord{std::move(key), std::nullopt, {}, std::move(copy), std::nullopt}};
    };
    EXPECT_TRUE(isSameCopy(document("k", "c"), document("k", "c")));
    EXPECT_FALSE(isSameCopy(document("k", "c"), document("k", "d")));
    EXPECT_FALSE(isSameCopy(document("k", "c"), document("j", "c")));
    EXPECT_FALSE(isSameCopy(document("k", "c"), document("k", std::nullopt)));
    EXPECT_TRUE(isSameCopy(document("k", std::nullopt), document("k", std::nullopt)));
    EXPECT_FALSE(isSameCopy(document(std::nullopt, std::nullopt), document(std::nullopt, std::nullopt)));
    Document opened = document("k", "c");
    makeNewCopy(opened);
    EXPECT_FALSE(isSameCopy(opened, document("k", "c")));
    EXPECT_EQ(orderKeyOf(opened), "k");
}

// A document written before keys gives up its unanswered send without being decoded; one with a
// key has none to give.
TEST(OrderDeviceRecord, AnEarlierUnansweredSendIsReadFromTheText)
{
    const json::Date time{2026, 12, 13, 10, 15, 0};
    EXPECT_EQ(earlierUnansweredSendIn(R"({"menu":{},"device":{"unanswered_send":"13-12-2026 10:15:00"}})"), time);
    EXPECT_FALSE(earlierUnansweredSendIn(R"({"device":{"order_key":"k","unanswered_send":"13-12-2026 10:15:00"}})"));
    EXPECT_FALSE(earlierUnansweredSendIn(R"({"device":{"unanswered_send":"ayer"}})"));
    EXPECT_FALSE(earlierUnansweredSendIn(R"({"menu":{}})"));
    EXPECT_EQ(earlierUnansweredSendKey(time), earlierUnansweredSendKey(time));
    EXPECT_NE(earlierUnansweredSendKey(time), earlierUnansweredSendKey(json::Date{2026, 12, 13, 10, 15, 1}));
}

}
