/*
 * Checks how the server's answers to a brochure order are turned into reply objects, first from
 * literal JSON and then through the network client. The decoding tests separate what is forgiven
 * (absent fields, null, unknown keys, unusable addresses) from what fails the whole decode
 * (numbers of the wrong kind, a body that is no object). The loopback tests register a canned
 * answer, post the order read from a fixture file and look at the outcome only after finishing it.
 * They cover both an accepted order and a refusal that arrives with status 200.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "common/JSONCoders.h"
#include "brochure/document/BrochureOrderResponses.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "network/NetworkTestFixture.h"

namespace {

TEST(DocumentReplies, OrderReplyReadsEveryFieldAsOptional)
{
    auto empty = makeJSONDecoder().decode<SaveBrochuresOrderResponse>("{}");
    ASSERT_TRUE(empty.ok());
    // Each optional counts as true once it holds a value, even an id of 0, so one false result
    // proves all four fields absent.
    EXPECT_FALSE(empty->urlPDF || empty->urlOrder || empty->orderId || empty->customerId);

    // A null customer_id must read like an absent one, and the unknown key "other" must not fail
    // the decode.
    auto full = makeJSONDecoder().decode<SaveBrochuresOrderResponse>(
        R"({"url_pdf":"https://srv.example/pdf/1.pdf","url_order":"https://srv.example/o/1","order_id":4411,"customer_id":null,"other":1})");
    ASSERT_TRUE(full.ok()) << full.error().describe();
    ASSERT_TRUE(full->urlPDF.has_value());
    EXPECT_EQ(full->urlPDF->absoluteString(), "https://srv.example/pdf/1.pdf");
    EXPECT_EQ(full->urlOrder->absoluteString(), "https://srv.example/o/1");
    // Comparing the optional itself also covers presence: an empty optional never equals 4411.
    EXPECT_EQ(full->orderId, 4411);
    EXPECT_FALSE(full->customerId.has_value());
}

// The server accepted the order: a bad address must not turn its reply into a failure.
TEST(DocumentReplies, BadAddressReadsAsNoAddressAndKeepsTheOrderNumber)
{
    // These are raw JSON tokens, quotes included, so 17 reaches the decoder as a bare number and
    // the others as texts.
    for (std::string_view bad : {R"("")", R"("not an address")", R"("/relative/path.pdf")", "17"}) {
        // The same token goes into both address keys; the last round sends
        // {"order_id":88,"url_pdf":17,"url_order":17} and must still give 88 with no addresses.
        const std::string body = std::string(R"({"order_id":88,"url_pdf":)") + std::string(bad) + R"(,"url_order":)" + std::string(bad) + "}";
        auto reply = makeJSONDecoder().decode<SaveBrochuresOrderResponse>(body);
        ASSERT_TRUE(reply.ok()) << body;
        EXPECT_FALSE(reply->urlPDF.has_value()) << body;
        EXPECT_FALSE(reply->urlOrder.has_value()) << body;
        EXPECT_EQ(reply->orderId, 88) << body;
    }
}

TEST(DocumentReplies, NumbersStayStrictAndTheBodyMustBeAnObject)
{
    // Every body here is well-formed JSON, so the failure comes from the types: digits in a text,
    // a fraction for a whole number, an array, a bare text.
    for (std::string_view body : {R"({"order_id":"88"})", R"({"customer_id":1.5})", "[]", R"("ok")"})
        EXPECT_FALSE(makeJSONDecoder().decode<SaveBrochuresOrderResponse>(body).ok()) << body;
    EXPECT_FALSE(makeJSONDecoder().decode<SaveBrochuresOrderActivationResponse>(R"({"quota":"3"})").ok());
}

TEST(DocumentReplies, ActivationReplyTakesItsAddressFromUrl)
{
    // Both address keys are present with different values, so the check on /a/5 shows that the
    // urlOrder member is filled from "url" and that "url_order" is ignored.
    auto reply = makeJSONDecoder().decode<SaveBrochuresOrderActivationResponse>(
        R"({"url_order":"https://srv.example/wrong","url":"https://srv.example/a/5","order_id":5,"quota":3,"number_made":3})");
    ASSERT_TRUE(reply.ok()) << reply.error().describe();
    ASSERT_TRUE(reply->urlOrder.has_value());
    EXPECT_EQ(reply->urlOrder->absoluteString(), "https://srv.example/a/5");
    EXPECT_EQ(reply->orderId, 5);
    EXPECT_EQ(reply->quota, 3);
    EXPECT_EQ(reply->numberMade, 3);

    // The leniency for addresses holds for this reply too: an empty "url" gives no address while
    // order 6 is kept.
    auto badAddress = makeJSONDecoder().decode<SaveBrochuresOrderActivationResponse>(R"({"url":"","order_id":6})");
    ASSERT_TRUE(badAddress.ok());
    EXPECT_FALSE(badAddress->urlOrder.has_value());
    EXPECT_EQ(badAddress->orderId, 6);
}


// The reply as the server client receives it, against a loopback server.
class BrochureOrderReplyOverTheWire : public testsupport::NetworkTest {
protected:
    // Test bodies are members of classes derived from this fixture, so a protected alias is enough
    // for them to write Outcome without its namespace.
    template <class Reply>
    using Outcome = testsupport::Outcome<Reply>;
};

TEST_F(BrochureOrderReplyOverTheWire, PostedOrderIsTheDocumentAndAnEmptyPdfAddressStillMeansSuccess)
{
    server.reply("POST", "/saveOrderURL", 200, R"({"url_pdf":"","url_order":"https://srv.example/o/91","order_id":91})");
    // The decoded fixture serves twice, as the order to send and as the expected value for what
    // the server received.
    auto stored = makeJSONDecoder().decode<SaveBrochuresOrder>(testsupport::readFile(testsupport::fixturePath("brochure/order.json")));
    ASSERT_TRUE(stored.ok());

    Outcome<SaveBrochuresOrderResponse> outcome;
    manager.saveBrochureOrder<SaveBrochuresOrderResponse>(*stored, outcome.success(), outcome.failure(), MayLeave::always());
    // The outcome is filled through the two callbacks handed to the call, so it must be finished
    // before its reply is read.
    finish(outcome);

    ASSERT_TRUE(outcome.reply.has_value());
    EXPECT_EQ(outcome.reply->orderId, 91);
    EXPECT_FALSE(outcome.reply->urlPDF.has_value());
    ASSERT_TRUE(outcome.reply->urlOrder.has_value());
    const auto posted = server.requestsTo("/saveOrderURL");
    // Shows that the order was posted exactly once, and guards the posted[0] below.
    ASSERT_EQ(posted.size(), 1u);
    // The body is compared as a decoded document, so key order and spacing in the JSON do not
    // matter.
    auto body = makeJSONDecoder().decode<SaveBrochuresOrder>(posted[0].body);
    ASSERT_TRUE(body.ok()) << body.error().describe();
    EXPECT_TRUE(*body == *stored);
}

// A refusal may come with status 200: its field messages must reach the screen.
TEST_F(BrochureOrderReplyOverTheWire, ARefusalWithStatus200BringsTheServersFieldMessages)
{
    // The body also carries a valid order_id, which alone would decode as a reply; the "errors"
    // member must win over it.
    server.reply("POST", "/saveOrderURL", 200,
        R"({"errors":{"pedido":["El campo pedido no es válido."],"image_logo":["Demasiado grande.","Otro."]},"order_id":91})");
    auto stored = makeJSONDecoder().decode<SaveBrochuresOrder>(testsupport::readFile(testsupport::fixturePath("brochure/order.json")));
    ASSERT_TRUE(stored.ok());
    Outcome<SaveBrochuresOrderResponse> outcome;
    manager.saveBrochureOrder<SaveBrochuresOrderResponse>(*stored, outcome.success(), outcome.failure(), MayLeave::always());
    finish(outcome);

    EXPECT_FALSE(outcome.reply.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_TRUE(isRefusal(*outcome.error));
    ASSERT_TRUE(outcome.messages.has_value());
    // One message for "pedido" plus two for "image_logo" makes three: the lists of all fields are
    // joined.
    EXPECT_EQ(outcome.messages->size(), 3u);
    // Searches the whole list, so the test does not depend on the order in which the fields'
    // messages are joined.
    EXPECT_NE(std::find(outcome.messages->begin(), outcome.messages->end(), "El campo pedido no es válido."), outcome.messages->end());
}
}
