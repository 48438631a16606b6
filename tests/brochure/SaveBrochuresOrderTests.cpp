/*
 * Reads and writes the stored form of a brochure order, and pins down what the reader accepts and
 * what a round trip keeps. read() and write() wrap the JSON coders; tests begin either with the
 * stored example or with minimalDocument(), a small text into which a case puts the members it is
 * about. Equality works on the written form, so the writer's behaviour decides which two orders
 * count as the same.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/JSONCoders.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "support/TestSupport.h"

namespace {

using RequestType = NetworkManager::OrderRequestType;

json::Result<SaveBrochuresOrder> read(std::string_view text)
{
    return makeJSONDecoder().decode<SaveBrochuresOrder>(text);
}

// An order that cannot be encoded is recorded as a failure and yields an empty text, so the
// calling test still runs on.
std::string write(const SaveBrochuresOrder& order)
{
    auto encoded = makeJSONEncoder().encode(order);
    EXPECT_TRUE(encoded.has_value());
    return encoded.value_or("");
}

// If the example does not read, the failure is recorded and an empty order returned; callers that
// index into its lists check the sizes first or use at(), which throws.
SaveBrochuresOrder storedOrder()
{
    auto order = read(testsupport::readFile(testsupport::fixturePath("brochure/order.json")));
    EXPECT_TRUE(order.ok()) << (order.ok() ? "" : order.error().describe());
    return order.ok() ? order.value() : SaveBrochuresOrder {};
}

// The smallest document that reads, with room for extra members at the top and in the menu.
std::string minimalDocument(std::string_view topExtra = "", std::string_view menuExtra = "",
    std::string_view save = R"("save":1,)")
{
    std::string text = "{";
    // `save` brings its trailing comma and the extras their leading one, so leaving any of them
    // empty still gives valid JSON: without `save` the text starts with `{"order_lines":[]`.
    text += save;
    text += R"("order_lines":[],"menu":{"order_type":1,"language1_id":1,"customer":{"name":"Bar"},"items":[])";
    text += menuExtra;
    text += "}";
    text += topExtra;
    text += "}";
    return text;
}

TEST(DocumentOrder, ReadsAStoredOrder)
{
    const SaveBrochuresOrder order = storedOrder();
    EXPECT_EQ(order.sourceIdentifier, 812);
    EXPECT_EQ(order.save, RequestType::saveCloud);
    ASSERT_EQ(order.orderLines.size(), 2u);
    EXPECT_EQ(order.orderLines[1].priceIdentifier, PriceType::night);
    EXPECT_EQ(order.orderLines[1].quantity, 10);
    EXPECT_EQ(order.filename, "Bar Ejemplo");
    EXPECT_EQ(order.orderIdentifier, 9001);
    // The example gives each switch and its Tmp twin opposite values, so a reader that mixed up
    // the keys of a pair would be noticed.
    EXPECT_TRUE(order.includeDigitalBrochure);
    EXPECT_FALSE(order.includeDigitalBrochureTmp);
    EXPECT_FALSE(order.printDigitalBrochure);
    EXPECT_TRUE(order.printDigitalBrochureTmp);
    EXPECT_FALSE(order.includePaperBrochure);
    EXPECT_TRUE(order.includePaperBrochureTmp);
    EXPECT_TRUE(order.printedMyself);
    EXPECT_FALSE(order.syncState.has_value());

    const SaveBrochuresOrder::Menu& menu = order.menu;
    EXPECT_EQ(menu.orderType, BrochureType::beer);
    EXPECT_EQ(menu.orderSheetIdentifier, 13);
    EXPECT_FALSE(menu.wineFormatVisualizeId.has_value()) << "null reads as no value";
    EXPECT_FALSE(menu.orientation.has_value());
    EXPECT_EQ(menu.highlightedProductIdentifier, 340);
    // Comparing an optional with 0 fails when it is empty, so this also tells a stored 0 from no
    // value.
    EXPECT_EQ(menu.brandQrTacoQuantity, 0);
    EXPECT_EQ(menu.showQrOtherMenu, true);
    EXPECT_EQ(menu.withoutPriceBeer, false);
    ASSERT_TRUE(menu.menuStyleAttributes.has_value());
    ASSERT_EQ(menu.menuStyleAttributes->size(), 2u);
    EXPECT_EQ((*menu.menuStyleAttributes)[0].value, "Terraza");
    EXPECT_EQ((*menu.menuStyleAttributes)[1].valueListId, 9);
    EXPECT_EQ(menu.customer.name, "Bar Ejemplo");
    EXPECT_EQ(menu.customer.email, "");

    ASSERT_EQ(menu.beerBrands.size(), 1u);
    const auto& brand = menu.beerBrands[0];
    EXPECT_EQ(brand.brand, 12);
    EXPECT_EQ(brand.taste, 5);
    EXPECT_FALSE(brand.subTypology.has_value());
    EXPECT_EQ(brand.description, "");
    ASSERT_EQ(brand.beers.size(), 2u);
    EXPECT_EQ(brand.beers[0].volume, 33) << "\"quantity\" of a beer is its volume";
    EXPECT_TRUE(brand.beers[0].isNew);
    ASSERT_EQ(brand.beers[0].prices.size(), 2u);
    EXPECT_EQ(brand.beers[0].prices[1].id, 5);
    EXPECT_DOUBLE_EQ(brand.beers[0].prices[1].price, 3.1);
    EXPECT_FALSE(brand.beers[1].volume.has_value());

    ASSERT_TRUE(menu.selectedLogoIdentifiersList.has_value());
    EXPECT_EQ(menu.selectedLogoIdentifiersList->at(2).id, 23);
    ASSERT_TRUE(menu.otherDrinks.has_value());
    ASSERT_EQ(menu.otherDrinks->size(), 2u);
    const auto& own = menu.otherDrinks->at(1);
    EXPECT_EQ(own.id, -1);
    EXPECT_EQ(own.name, "Cócteles");
    EXPECT_EQ(own.description, "De la casa");
    ASSERT_EQ(own.elements.size(), 1u);
    EXPECT_FALSE(own.elements[0].id.has_value());
    EXPECT_EQ(own.elements[0].name, "Mojito");
    ASSERT_EQ(own.elements[0].prices.size(), 2u);
    EXPECT_EQ(own.elements[0].prices[1].identifier, PriceType::night);
    EXPECT_DOUBLE_EQ(own.elements[0].prices[1].value, 9);
}

TEST(DocumentOrder, WrittenAndReadBackIsTheSameDocumentButForTheMemoryOnlyFields)
{
    SaveBrochuresOrder order = storedOrder();
    order.printedMyself = true;
    // One field of each sort is set: printedMyself is written and must come back true, syncState
    // is not and must come back empty.
    order.syncState = OrderSyncState::pendingToSend;

    const std::string written = write(order);
    EXPECT_EQ(written.find("null"), std::string::npos) << written;
    EXPECT_EQ(written.find("wine_format_visualize_id"), std::string::npos) << "no value, no key";
    EXPECT_NE(written.find(R"("printed_myself":true)"), std::string::npos);
    EXPECT_NE(written.find(R"("includeDigitalBrochureTmp":false)"), std::string::npos);
    EXPECT_NE(written.find(R"("placePostalCode":"28001")"), std::string::npos);

    auto again = read(written);
    ASSERT_TRUE(again.ok()) << again.error().describe();
    EXPECT_TRUE(again->printedMyself);
    EXPECT_FALSE(again->syncState.has_value());
    EXPECT_EQ(write(*again), written) << "every other field survives the round trip";
    EXPECT_TRUE(*again == order);
}

// Found by fuzzing: a whole price of 2^64 or more was written as plain digits, which no reader
// takes, and the stored order was lost at the next load.
TEST(DocumentOrder, HugeWholePricesSurviveTheStoredCopy)
{
    // 2^64 is one past the largest unsigned 64-bit integer, and -9223372036854777856 is the next
    // double below -2^63, so neither fits a 64-bit integer; 1e300 is far beyond both. Each is a
    // whole number, the kind a writer could be tempted to print as an integer.
    for (const double price : {18446744073709551616.0, 1e300, -9223372036854777856.0}) {
        SaveBrochuresOrder order = storedOrder();
        order.menu.beerBrands.at(0).beers.at(0).prices.at(0).price = price;
        const std::string written = write(order);
        auto again = read(written);
        ASSERT_TRUE(again.ok()) << written.substr(0, 200) << ": " << again.error().describe();
        EXPECT_EQ(again->menu.beerBrands.at(0).beers.at(0).prices.at(0).price, price);
        EXPECT_EQ(write(*again), written);
    }
    // Written by the old writer: the digits read as the decimal they stand for.
    std::string digits = testsupport::readFile(testsupport::fixturePath("brochure/order.json"));
    // The 12 is the length of `"price": 2.5`: 7 for the quoted key, one each for colon and space,
    // 3 for the number. The replacement has neither point nor exponent, so the reader has to
    // recognise by itself that the digits exceed the integer range.
    digits.replace(digits.find(R"("price": 2.5)"), 12, R"("price": 18446744073709551616)");
    auto old = read(digits);
    ASSERT_TRUE(old.ok()) << old.error().describe();
    EXPECT_EQ(old->menu.beerBrands.at(0).beers.at(0).prices.at(0).price, 18446744073709551616.0);
}

TEST(DocumentOrder, SaveReadsAsRequestTypeOrAsTheOlderBoolean)
{
    const struct {
        std::string_view save;
        // No value means that the read has to fail. Numbers 1 to 3 map to the three request types,
        // true reads like 1 and false like 2; 0, 4, a text, null and a missing key are refused.
        std::optional<RequestType> expected;
    } cases[] = {
        {R"("save":1,)", RequestType::sendToPrint},
        {R"("save":2,)", RequestType::sendPreview},
        {R"("save":3,)", RequestType::saveCloud},
        {R"("save":true,)", RequestType::sendToPrint},
        {R"("save":false,)", RequestType::sendPreview},
        {R"("save":0,)", std::nullopt},
        {R"("save":4,)", std::nullopt},
        {R"("save":"1",)", std::nullopt},
        {R"("save":null,)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& item : cases) {
        auto order = read(minimalDocument("", "", item.save));
        ASSERT_EQ(order.ok(), item.expected.has_value()) << item.save;
        if (order.ok()) {
            EXPECT_EQ(order->save, *item.expected) << item.save;
        }
    }
}

TEST(DocumentOrder, MissingPrintFlagsReadTrueAndPrintedMyselfFalse)
{
    // None of the switches is in this text. The null member shows that a `with_default_menu`
    // without a value does not stop the read, whereas a number there does, as the table below
    // expects.
    auto order = read(minimalDocument(R"(,"with_default_menu":null)"));
    ASSERT_TRUE(order.ok()) << order.error().describe();
    EXPECT_TRUE(order->includeDigitalBrochure);
    EXPECT_TRUE(order->includeDigitalBrochureTmp);
    EXPECT_TRUE(order->printDigitalBrochure);
    EXPECT_TRUE(order->printDigitalBrochureTmp);
    EXPECT_TRUE(order->includePaperBrochure);
    EXPECT_TRUE(order->includePaperBrochureTmp);
    EXPECT_FALSE(order->printedMyself);

    // The bar's own printing is kept: an outbox order is sent later as the user chose it.
    const struct {
        std::string_view member;
        std::optional<bool> printedMyself;   // none: the read fails
    } cases[] = {
        {R"(,"printed_myself":true)", true},
        {R"(,"printed_myself":false)", false},
        {R"(,"printed_myself":null)", false},
        {R"(,"printed_myself":1)", std::nullopt},
        {R"(,"with_default_menu":1)", std::nullopt},
    };
    for (const auto& item : cases) {
        auto decoded = read(minimalDocument(item.member));
        ASSERT_EQ(decoded.ok(), item.printedMyself.has_value()) << item.member;
        if (decoded.ok()) {
            EXPECT_EQ(decoded->printedMyself, *item.printedMyself) << item.member;
        }
    }
}

TEST(DocumentOrder, ReadIsStrictAboutTypesAndEnumerations)
{
    const struct {
        std::string_view name;
        std::string topExtra;
        std::string menuExtra;
        // Whether the read succeeds. The first two cases set price type 4 against both lists: a
        // beer price keeps it, while in a drink price it makes the whole read fail.
        bool reads;
    } cases[] = {
        {"beer price of an unknown price type is kept", "",
            R"(,"items":[{"sub_items":[{"is_new":false,"sub_item_prices":[{"price_type":4,"price":1}]}]}])", true},
        {"drink price of price type 4", "",
            R"(,"other_drinks":[{"category_position":0,"other_products":[{"product_format_position":0,"sub_item_prices":[{"price_type":4,"price":1}]}]}])",
            false},
        {"drink price of the night type", "",
            R"(,"other_drinks":[{"category_position":0,"other_products":[{"product_format_position":0,"sub_item_prices":[{"price_type":5,"price":1}]}]}])",
            true},
        {"order line of the night type", R"(,"order_lines":[{"price":5,"quantity":2}])", "", true},
        {"order line of price type 4", R"(,"order_lines":[{"price":4,"quantity":2}])", "", false},
        {"digital menu kind", "", R"(,"order_type":100)", true},
        {"menu kind 13", "", R"(,"order_type":13)", false},
        {"fractional volume", "", R"(,"items":[{"sub_items":[{"is_new":false,"quantity":33.5,"sub_item_prices":[]}]}])", false},
        {"beer without is_new", "", R"(,"items":[{"sub_items":[{"sub_item_prices":[]}]}])", false},
        {"text where an integer is due", R"(,"id":"9001")", "", false},
        {"customer without name", "", R"(,"customer":{"id":3})", false},
        {"customer with a numeric e-mail", "", R"(,"customer":{"name":"Bar","email":5})", false},
        {"customer brands holding a text", "", R"(,"customer":{"name":"Bar","brands":[1,"2"]})", false},
        {"array where the menu is due", R"(,"menu":[])", "", false},
        {"unknown keys are ignored", R"(,"surprise":{"a":1})", R"(,"other":null)", true},
    };
    for (const auto& item : cases) {
        // A repeated key keeps its first value, so overriding members go first.
        std::string text = minimalDocument();
        // The 8 is the length of `"menu":{`, so the member lands right after the menu's opening
        // brace. substr(1) drops its leading comma and one is added behind: `,"order_type":13`
        // becomes `"order_type":13,` and precedes the minimal document's `"order_type":1`.
        if (!item.menuExtra.empty())
            text.replace(text.find(R"("menu":{)") + 8, 0, item.menuExtra.substr(1) + ",");
        // Index 1 is just after the document's opening brace, which puts a replacing `menu` or
        // `order_lines` ahead of the one already there.
        if (!item.topExtra.empty())
            text.replace(1, 0, item.topExtra.substr(1) + ",");
        EXPECT_EQ(read(text).ok(), item.reads) << item.name << ": " << text;
    }
    // The customer can be overridden in minimalDocument() but not taken out, so this text without
    // one is spelled out in full.
    EXPECT_FALSE(read(R"({"save":1,"order_lines":[],"menu":{"order_type":1,"language1_id":1,"items":[]}})").ok())
        << "a menu without customer";
}

TEST(DocumentOrder, EqualityComparesTheWrittenBytes)
{
    const SaveBrochuresOrder order = storedOrder();

    SaveBrochuresOrder synced = order;
    synced.syncState = OrderSyncState::synced;
    EXPECT_TRUE(synced == order) << "syncState is never written";

    SaveBrochuresOrder printed = order;
    printed.printedMyself = !order.printedMyself;
    EXPECT_FALSE(printed == order);

    SaveBrochuresOrder withoutLogos = order;
    withoutLogos.menu.selectedLogoIdentifiersList.reset();
    SaveBrochuresOrder emptyLogos = order;
    // emplace() gives a list with no elements. The writer leaves out the key of a missing value,
    // so the two orders differ in their bytes.
    emptyLogos.menu.selectedLogoIdentifiersList.emplace();
    EXPECT_FALSE(withoutLogos == emptyLogos) << "an absent list differs from an empty one";

    SaveBrochuresOrder broken = order;
    ASSERT_FALSE(broken.menu.beerBrands.empty());
    ASSERT_FALSE(broken.menu.beerBrands[0].beers.empty());
    ASSERT_FALSE(broken.menu.beerBrands[0].beers[0].prices.empty());
    // JSON has no number form for NaN, so the encoder returns nothing. Equality needs the written
    // text, hence such an order is unequal even to itself, and code that looks for changes with ==
    // will see one in it.
    broken.menu.beerBrands[0].beers[0].prices[0].price = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(makeJSONEncoder().encode(broken).has_value());
    EXPECT_FALSE(broken == broken) << "a document that cannot be written equals nothing";
}

}
