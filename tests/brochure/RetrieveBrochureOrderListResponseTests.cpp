/*
 * Decodes JSON replies for a retrieved brochure order and checks which values, gaps and broken
 * parts the decoder accepts. Several tests start from one stored reply, change a piece of its text
 * through edited() and hand the result to read(), so a different outcome comes from that edit. The
 * last test sends the same stored reply through a loopback server and the network manager instead.
 * The edits search for exact text, so the wording and spacing of the stored reply matter to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/JSONCoders.h"
#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "network/NetworkTestFixture.h"
#include "support/TestSupport.h"

namespace {

std::string fixture()
{
    return testsupport::readFile(testsupport::fixturePath("brochure/retrieved_order.json"));
}

json::Result<RetrieveBrochureOrderListResponse> read(std::string_view text)
{
    return makeJSONDecoder().decode<RetrieveBrochureOrderListResponse>(text);
}

// The fixture with one piece of text replaced; renaming a key is how a test removes it.
std::string edited(std::string_view from, std::string_view to)
{
    std::string text = fixture();
    const auto at = text.find(from);
    // A text that is gone from the fixture is recorded as a failure here, since ASSERT macros need
    // a void function; the check below then keeps replace() from throwing on npos.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Found by fuzzing: a date outside a nanosecond clock's years overflowed it while the order was read,
// before the missing keys were noticed.
TEST(DocumentRetrievedOrder, DatesOfEveryYearRead)
{
    // With `fecha` as the order's sole member, the expected error shows that the year 224 gets
    // past the date reader and that the missing id is what gets reported.
    const auto smallest = read(R"({"order":{"fecha":"12-02-0224 10:15:00"}})");
    ASSERT_FALSE(smallest.ok());
    EXPECT_EQ(smallest.error().describe(), "order.id: required key is missing");
    // A signed 64-bit count of nanoseconds from 1970 reaches roughly from 1677 to 2262, so each of
    // these years lies outside it.
    for (const auto& [text, date] : {std::pair{"12-02-0224 10:15:00", json::Date{224, 2, 12, 10, 15, 0}},
             std::pair{"01-01-0001 00:00:00", json::Date{1, 1, 1, 0, 0, 0}}, std::pair{"31-12-9999 23:59:59", json::Date{9999, 12, 31, 23, 59, 59}}}) {
        auto reply = read(edited("31-12-2020 23:59:59", text));
        ASSERT_TRUE(reply.ok()) << text << ": " << reply.error().describe();
        EXPECT_EQ(reply->orderInformation.date, date) << text;
    }
}

TEST(DocumentRetrievedOrder, ReadsTheServerForm)
{
    auto reply = read(fixture());
    ASSERT_TRUE(reply.ok()) << reply.error().describe();
    EXPECT_EQ(reply->customerInformation.commentImageLogo, "Logo grande");
    const auto& order = reply->orderInformation;
    EXPECT_EQ(order.id, 5120);
    EXPECT_EQ(order.date, json::parseDate("31-12-2020 23:59:59"));
    EXPECT_EQ(order.typeId, BrochureType::beer);
    EXPECT_FALSE(order.pdv.has_value());
    ASSERT_EQ(order.orderLineList.size(), 2u);
    EXPECT_EQ(order.orderLineList[1].priceId, PriceType::table);
    EXPECT_TRUE(order.printedMyself);

    const auto& beer = order.beerList;
    EXPECT_FALSE(beer.styleDigitalId.has_value());
    EXPECT_EQ(beer.blackboard_format_id, 4);
    EXPECT_EQ(beer.brandQrTacoQuantity, 2);
    EXPECT_FALSE(beer.brandQrCircleQuantity.has_value());
    ASSERT_EQ(beer.brands.size(), 1u);
    const auto& brand = beer.brands[0];
    EXPECT_EQ(brand.applicationFather, ApplicationFather::orderBeer);
    EXPECT_EQ(brand.nameSanitice, "marca-uno");
    ASSERT_TRUE(brand.category.has_value());
    EXPECT_EQ(brand.category->tasteId, 5);
    ASSERT_EQ(brand.products.size(), 1u);
    const auto& format = brand.products[0];
    EXPECT_EQ(format.typeId, 4);
    EXPECT_EQ(format.factorCorrrection, 0.75);
    EXPECT_EQ(format.imageThumb.cacheKey, "t340");
    EXPECT_EQ(format.volume, 33) << "\"quantity\" is the format's volume";
    ASSERT_EQ(format.prices.size(), 2u);
    EXPECT_EQ(format.prices[1].id, 4) << "a beer price keeps any price type number";

    ASSERT_TRUE(order.drinkList.has_value());
    ASSERT_EQ(order.drinkList->size(), 2u);
    EXPECT_FALSE(order.drinkList->at(1).id.has_value());
    // Drink prices compare with PriceType, whereas the beer price above is compared with a plain
    // 4, a number that a drink price or an order line refuses to read.
    EXPECT_EQ(order.drinkList->at(1).otherProducts[0].prices[0].id, PriceType::night);
}

TEST(DocumentRetrievedOrder, OptionalPartsMayBeMissing)
{
    auto withoutDrinks = read(edited(R"("drinks":)", R"("drinks_":)"));
    ASSERT_TRUE(withoutDrinks.ok());
    EXPECT_FALSE(withoutDrinks->orderInformation.drinkList.has_value());

    // The edit closes an empty list and hands the fixture's elements to `drinks_`, a key the
    // decoder ignores, so the text stays valid JSON. The result must be a present but empty list,
    // unlike the absent one above.
    auto emptyDrinks = read(edited(R"("drinks": [)", R"("drinks": [], "drinks_": [)"));
    ASSERT_TRUE(emptyDrinks.ok());
    ASSERT_TRUE(emptyDrinks->orderInformation.drinkList.has_value());
    EXPECT_TRUE(emptyDrinks->orderInformation.drinkList->empty());

    std::string bare = fixture();
    // find() takes the first match, so a key listed with its value picks out one particular
    // member.
    for (std::string_view key : {R"("price": 2.1)", R"("quantity": 33)", R"("quantity_min")", R"("quantity_max")", R"("name": "Marca Uno")",
             R"("name_sanitice")", R"("category")"}) {
        const auto at = bare.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        // The underscore goes in just before the key's closing quote: in `"price": 2.1` that quote
        // is at offset 6, giving `"price_": 2.1`.
        bare.insert(at + key.find('"', 1), "_");
    }
    auto reply = read(bare);
    ASSERT_TRUE(reply.ok()) << reply.error().describe();
    const auto& brand = reply->orderInformation.beerList.brands[0];
    // These are optionals, so the test is for presence: a name that read as an empty text would
    // fail it.
    EXPECT_FALSE(brand.name || brand.nameSanitice || brand.category);
    const auto& format = brand.products[0];
    EXPECT_FALSE(format.price || format.volume || format.minimumVolume || format.maximumVolume);
}

TEST(DocumentRetrievedOrder, AnyBrokenPartFailsTheWholeReply)
{
    const struct {
        std::string_view from;
        std::string_view to;
        // Expected result of ok(). Neighbouring cases show where a limit lies, such as price type
        // 5 accepted and 4 refused in an order line, or `tipoId` 100 accepted and 13 refused.
        bool reads;
    } cases[] = {
        {R"({"priceId": 3,)", R"({"priceId": 5,)", true},
        {R"({"priceId": 3,)", R"({"priceId": 4,)", false},
        {R"([{"id": 5, "price": 9}])", R"([{"id": 4, "price": 9}])", false},
        {R"("tipoId": 1)", R"("tipoId": 100)", true},
        {R"("tipoId": 1)", R"("tipoId": 13)", false},
        {R"("application_father_id": 1)", R"("application_father_id": 99)", false},
        {R"("31-12-2020 23:59:59")", R"("2020-12-31T23:59:59")", false},
        {R"("image_thumb":)", R"("image_thumb_":)", false},
        {R"("msg":)", R"("msg_":)", false},
        {R"("code":)", R"("code_":)", false},
        {R"("token": "a1b2")", R"("token": null)", false},
        {R"("beer": {)", R"("beer": [], "beer_": {)", false},
        {R"("estadoId": 12)", R"("estadoId": "12")", false},
        {R"("maridaje": [1, 2])", R"("maridaje": [1, "2"])", false},
    };
    for (const auto& item : cases)
        EXPECT_EQ(read(edited(item.from, item.to)).ok(), item.reads) << item.to;
}


// The order as the server client downloads it, against a loopback server.
class RetrievedOrderOverTheWire : public testsupport::NetworkTest {
protected:
    template <class Reply>
    using Outcome = testsupport::Outcome<Reply>;
};

TEST_F(RetrievedOrderOverTheWire, DownloadedOrderDecodes)
{
    // The route has to be registered before the manager asks for it, and finish() comes before
    // order.reply is looked at, because the reply arrives through the callbacks.
    server.reply("GET", "/retrieveBrochureOrderURL/5120", 200,
        testsupport::readFile(testsupport::fixturePath("brochure/retrieved_order.json")));
    Outcome<RetrieveBrochureOrderListResponse> order;
    manager.getBrochureOrder<RetrieveBrochureOrderListResponse>(5120, order.success(), order.failure());
    finish(order);
    ASSERT_TRUE(order.reply.has_value());
    EXPECT_EQ(order.reply->orderInformation.id, 5120);
}
}
