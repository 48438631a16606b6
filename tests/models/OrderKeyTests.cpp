#include <gtest/gtest.h>

#include "models/OrderKey.h"
#include "platform/json/JsonCoding.h"

namespace {

TEST(OrderedBar, OneBarIsOneCodeOrElseOneName)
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
        {{std::nullopt, ""}, {std::nullopt, ""}, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.a.name + " / " + item.b.name);
        EXPECT_EQ(isSameBar(item.a, item.b), item.same);
    }
}

// A draft keeps its key while it is for one bar, and the first bar it is given is still that order;
// another bar is another order, and coming back to a bar is coming back to its order.
TEST(OrderKey, ADraftSwitchedToAnotherBarAndBackIsTheFirstOrderAgain)
{
    const OrderKey first = makeOrderKey();
    OrderKey key = first;
    BarOrderKeys others;
    renewOrderKeyForBar(key, others, {std::nullopt, ""}, {"100400", "Bar Sol"});
    EXPECT_EQ(key, first);
    renewOrderKeyForBar(key, others, {"100400", "Bar Sol"}, {"100400", "Bar del Sol"});
    EXPECT_EQ(key, first);

    renewOrderKeyForBar(key, others, {"100400", "Bar del Sol"}, {"100300", "Bar Luna"});
    const OrderKey luna = key;
    EXPECT_NE(luna, first);
    renewOrderKeyForBar(key, others, {"100300", "Bar Luna"}, {"100400", "Bar del Sol"});
    EXPECT_EQ(key, first);
    renewOrderKeyForBar(key, others, {"100400", "Bar del Sol"}, {"100300", "Bar Luna"});
    EXPECT_EQ(key, luna);

    // A bar without a name or code is never an earlier bar's order.
    renewOrderKeyForBar(key, others, {"100300", "Bar Luna"}, {std::nullopt, ""});
    EXPECT_NE(key, first);
    EXPECT_NE(key, luna);
    EXPECT_EQ(others.size(), 2u);
}

// Every opening of an order downloaded from the server is the same order; the device's own key wins.
TEST(OrderKey, AnOrderFromTheServerIsOneOrderHoweverOftenItIsOpened)
{
    struct Document {
        std::optional<std::int64_t> orderIdentifier;
        std::optional<OrderDeviceRecord> deviceOnly;
    };
    const Document cloud{1001, std::nullopt};
    EXPECT_EQ(loadedOrderKey(cloud, "brochure"), loadedOrderKey(cloud, "brochure"));
    EXPECT_NE(loadedOrderKey(cloud, "brochure"), loadedOrderKey(cloud, "textile"));
    EXPECT_NE(loadedOrderKey(cloud, "brochure"), loadedOrderKey(Document{1002, std::nullopt}, "brochure"));
    const Document unnumbered{std::nullopt, std::nullopt};
    EXPECT_NE(loadedOrderKey(unnumbered, "brochure"), loadedOrderKey(unnumbered, "brochure"));
    Document kept = cloud;
    setOrderKey(kept, "device-key");
    EXPECT_EQ(loadedOrderKey(kept, "brochure"), "device-key");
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

// The record keeps the other bars' keys through the disk, and a bad record costs only itself.
TEST(OrderDeviceRecord, KeepsTheKeysOfOtherBarsThroughTheDisk)
{
    const OrderDeviceRecord record{"k1", {{{"100300", "Bar Luna"}, "k0"}, {{std::nullopt, "Bar Sin Código"}, "k2"}}, std::nullopt};
    const std::optional<std::string> text = json::encode(RecordHolder{record});
    ASSERT_TRUE(text);
    const json::Result<RecordHolder> read = json::decode<RecordHolder>(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->device, record);

    const json::Result<RecordHolder> bad = json::decode<RecordHolder>(R"({"device":{"order_key":"k1","other_bars":[{"name":5}]}})");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->device, OrderDeviceRecord{});
}

}
