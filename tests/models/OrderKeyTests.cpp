#include <gtest/gtest.h>

#include <set>

#include "models/OrderKey.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/json/JsonCoding.h"
#include "support/TestSupport.h"

namespace {

TEST(OrderedBar, OnlyTwoCodesMakeTwoBars)
{
    const struct {
        OrderedBar a;
        OrderedBar b;
        bool same;
    } cases[] = {
        {{"100200", "Bar Sol"}, {"100200", "Bar del Sol"}, true},   // the name corrected
        {{"100200", "Bar Sol"}, {" 100300", "Bar Sol"}, false},
        {{"100200", "Bar Sol"}, {"100200 ", "Bar Sol"}, true},
        {{std::nullopt, "Bar Pepe"}, {std::nullopt, "Bar Pepa"}, true},   // a name alone corrected
        {{"", "Taberna Puerto"}, {"100400", "Taberna del Puerto"}, true},   // the code added, looked up
        {{"100200", ""}, {std::nullopt, "Bar Sol"}, true},
        {{"100200", "Bar Luna"}, {std::nullopt, "Bar Sol"}, true},
        {{std::nullopt, ""}, {std::nullopt, ""}, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.a.name + " / " + item.b.name);
        EXPECT_EQ(isSameBar(item.a, item.b), item.same);
        EXPECT_EQ(isSameBar(item.b, item.a), item.same);
    }
}

// Which stored file an order may take the place of: a bar as written, where unsure is two bars.
TEST(OrderedBar, WrittenTheSameByTheCodeOrElseByTheName)
{
    const struct {
        OrderedBar a;
        OrderedBar b;
        bool same;
    } cases[] = {
        {{std::nullopt, "Bar Pepe"}, {std::nullopt, "Casa Luis"}, false},   // one bar for the questions
        {{std::nullopt, "Bar Pepe"}, {"", "  bar   PEPE "}, true},
        {{std::nullopt, "Bar Pepe"}, {std::nullopt, "Bar Pepa"}, false},
        {{std::nullopt, "Café Sol"}, {std::nullopt, "CAFÉ SOL"}, true},
        {{std::nullopt, "Bar Pepe"}, {std::nullopt, "BarPepe"}, false},
        {{std::nullopt, "Taberna Puerto"}, {"100400", "Taberna Puerto"}, false},   // a code given: unsure
        {{"100400", "Taberna Puerto"}, {" 100400", "Taberna del Puerto"}, true},
        {{"100400", "Bar Sol"}, {"100300", "Bar Sol"}, false},
        {{std::nullopt, ""}, {"", " "}, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.a.name + " / " + item.b.name);
        EXPECT_EQ(writesSameBar(item.a, item.b), item.same);
        EXPECT_EQ(writesSameBar(item.b, item.a), item.same);
    }
}

// Copies of one draft that do not share their lists (one opened before the other moved) agree on
// the order of a bar new to both, and a draft is another order for that bar than any other draft.
TEST(OrderIdentity, CopiesMovedToTheSameBarAgree)
{
    OrderIdentity first;
    first.setBar({"100400", "Bar Sol"});
    OrderIdentity second = first;
    second.copy = makeOrderCopy();
    first.setBar({"100300", "Bar Luna"});
    second.setBar({"100200", "Bar Mar"});
    second.setBar({"100300", "Bar Luna"});
    EXPECT_EQ(first.key, second.key);
    first.setBar({"100200", ""});
    EXPECT_EQ(first.key, second.otherBars.back().key);

    OrderIdentity other;
    other.setBar({"100400", "Bar Sol"});
    other.setBar({"100300", "Bar Luna"});
    EXPECT_NE(other.key, second.key);
}

// A draft kept under a name of its own is another order for the same bar and kind, and stays
// another wherever it goes next: the keys the first order had for other bars and kinds are not its.
TEST(OrderIdentity, ADeliberateCopyIsAnotherOrderEverywhere)
{
    OrderIdentity first;
    first.setKind("chalkboard");
    first.setBar({"100400", "Bar Sol"});
    first.setBar({"100300", "Bar Luna"});
    first.setKind("wine");
    first.setBar({"100400", "Bar Sol"});

    OrderIdentity copy = first;
    copy.becomeDeliberateCopy();
    EXPECT_NE(copy.key, first.key);
    EXPECT_NE(copy.copy, first.copy);
    EXPECT_EQ(copy.bar, first.bar);
    EXPECT_EQ(copy.currentKind(), "wine");

    const auto movedTo = [](OrderIdentity identity, const OrderedBar& bar, const OrderKind& kind) {
        identity.setBar(bar);
        identity.setKind(kind);
        return identity.key;
    };
    const OrderedBar bars[] = {{"100400", "Bar Sol"}, {"100300", "Bar Luna"}};
    const OrderKind kinds[] = {"chalkboard", "wine"};
    std::set<OrderKey> firstKeys;
    for (const OrderedBar& bar : bars) {
        for (const OrderKind& kind : kinds)
            firstKeys.insert(movedTo(first, bar, kind));
    }
    for (const OrderedBar& bar : bars) {
        for (const OrderKind& kind : kinds) {
            SCOPED_TRACE(bar.name + " " + kind);
            EXPECT_FALSE(firstKeys.contains(movedTo(copy, bar, kind)));
        }
    }
}

// Every identity is an order and a copy of its own; a key says how many lost records the device had
// counted when it was made, and the keys of its other bars say the same. Keys of earlier forms say
// when they were made, or nothing.
TEST(OrderIdentity, NewIdentitiesAreNewOrdersAndSayTheirLosses)
{
    const testsupport::TemporaryFolder folder;
    foundation::setDeviceHome(folder.path());
    const OrderIdentity first;
    const OrderIdentity second;
    EXPECT_NE(first.key, second.key);
    EXPECT_NE(first.copy, second.copy);
    EXPECT_EQ(recordLossesBefore(first.key), 0);
    setKnownRecordLosses(3);
    OrderIdentity later;
    EXPECT_EQ(recordLossesBefore(later.key), 3);
    later.setBar({"100400", ""});
    later.setBar({"100300", ""});
    EXPECT_EQ(recordLossesBefore(later.key), 3);
    EXPECT_FALSE(orderKeyMadeAt(later.key));

    EXPECT_EQ(orderKeyMadeAt("6F1C2D7E-0000-4000-8000-000000000000@1700000000"),
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
    EXPECT_FALSE(recordLossesBefore("6F1C2D7E-0000-4000-8000-000000000000@1700000000"));
    for (const OrderKey& other : {OrderKey("6F1C2D7E-0000-4000-8000-000000000000"), serverOrderKey(brochureServerKind, 1001),
             storedFileOrderKey("outbox_orders/SaveBrochuresOrder/Sin enviar@1#2.vdo")}) {
        EXPECT_FALSE(orderKeyMadeAt(other));
        EXPECT_FALSE(recordLossesBefore(other));
    }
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
    identity.setKind("pizarra");
    identity.setBar({"100300", "Bar Luna"});
    identity.setKind("vinos");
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

    // Back to the first bar in this kind, then to the first kind: the keys it had there.
    OrderIdentity restarted = identityInRecord(*read->device, *read->device->orderKey, std::nullopt);
    restarted.setBar({"100300", ""});
    EXPECT_EQ(restarted.key, identity.otherBars.back().key);
    restarted.setKind("pizarra");
    EXPECT_EQ(restarted.key, identity.otherBars.front().key);

    const json::Result<RecordHolder> earlier = json::decode<RecordHolder>(
        R"({"device":{"order_key":"k1","other_bars":[{"pold":"100300","name":"Bar Luna","order_key":"k0"}]}})");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->device, (OrderDeviceRecord{"k1", std::nullopt, {{{"100300", "Bar Luna"}, "k0"}}, std::nullopt, std::nullopt, std::nullopt}));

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
        return Document{OrderDeviceRecord{std::move(key), std::nullopt, {}, std::move(copy), std::nullopt, std::nullopt}};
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

struct KindDocument {
    std::optional<OrderDeviceRecord> deviceOnly;
    OrderKind kind;
};
std::optional<OrderKind> orderKindOf(const KindDocument& document)
{
    return document.kind;
}

// A document is the order of its own kind: one draft made into another kind of document (the
// chalkboard's draft kept as a wine menu) is another order and another copy, before the draft is
// settled as that kind and after, with the same key either way. A record that names no kind (an
// earlier version's) is for its own document's kind.
TEST(OrderDeviceRecord, ADocumentIsTheOrderOfItsKind)
{
    OrderIdentity draft;
    draft.setBar({"100400", "Taberna del Puerto"});
    draft.setKind("pizarra");
    KindDocument chalkboard{std::nullopt, "pizarra"};
    KindDocument wine{std::nullopt, "vinos"};
    setOrderIdentity(chalkboard, draft);
    setOrderIdentity(wine, draft);
    EXPECT_EQ(orderKeyOf(chalkboard), draft.key);
    EXPECT_NE(orderKeyOf(wine), draft.key);
    EXPECT_FALSE(isSameCopy(chalkboard, wine));

    OrderIdentity settled = draft;
    settled.setKind("vinos");
    EXPECT_EQ(orderKeyOf(wine), settled.key);
    setOrderIdentity(wine, settled);
    EXPECT_EQ(orderKeyOf(wine), settled.key);
    settled.setKind("pizarra");
    EXPECT_EQ(settled.key, draft.key);

    const KindDocument earlierWine{OrderDeviceRecord{"k", std::nullopt, {}, "c", std::nullopt, std::nullopt}, "vinos"};
    const KindDocument earlierChalkboard{OrderDeviceRecord{"k", std::nullopt, {}, "c", std::nullopt, std::nullopt}, "pizarra"};
    EXPECT_EQ(orderKeyOf(earlierWine), "k");
    EXPECT_EQ(orderKeyOf(earlierChalkboard), "k");
    EXPECT_FALSE(isSameCopy(earlierWine, earlierChalkboard));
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
