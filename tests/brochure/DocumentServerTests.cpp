// The documents as they travel through the server client, against a loopback server.
#include <gtest/gtest.h>

#include "brochure/BrochureOrderResponses.h"
#include "brochure/Customer.h"
#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "brochure/SaveBrochuresOrder.h"
#include "network/NetworkTestFixture.h"

namespace {

using testsupport::Outcome;

// Adds nothing to the base fixture, which supplies the server, the client and finish(); it only
// gives these tests their own suite name.
class DocumentServer : public testsupport::NetworkTest { };

TEST_F(DocumentServer, PostedOrderIsTheDocumentAndAnEmptyPdfAddressStillMeansSuccess)
{
    // The answer is registered before the order is posted. Its empty url_pdf must read as no
    // address without turning the success into a failure.
    server.reply("POST", "/saveOrderURL", 200, R"({"url_pdf":"","url_order":"https://srv.example/o/91","order_id":91})");
    auto stored = makeJSONDecoder().decode<SaveBrochuresOrder>(testsupport::readFile(testsupport::fixturePath("brochure/order.json")));
    ASSERT_TRUE(stored.ok());

    Outcome<SaveBrochuresOrderResponse> outcome;
    manager.saveBrochureOrder<SaveBrochuresOrderResponse>(*stored, outcome.success(), outcome.failure());
    finish(outcome);

    ASSERT_TRUE(outcome.reply.has_value());
    EXPECT_EQ(outcome.reply->orderId, 91);
    EXPECT_FALSE(outcome.reply->urlPDF.has_value());
    ASSERT_TRUE(outcome.reply->urlOrder.has_value());
    const auto posted = server.requestsTo("/saveOrderURL");
    // Must stop the test when it fails, since the next step reads posted[0].
    ASSERT_EQ(posted.size(), 1u);
    auto body = makeJSONDecoder().decode<SaveBrochuresOrder>(posted[0].body);
    ASSERT_TRUE(body.ok()) << body.error().describe();
    // Equality of the two decoded documents shows that encoding for the request dropped or altered
    // no field that the comparison covers.
    EXPECT_TRUE(*body == *stored);
}

TEST_F(DocumentServer, DownloadedOrderAndCustomerLookupDecode)
{
    // The order number is part of the path, so this answer matches only a request for order 5120.
    server.reply("GET", "/retrieveBrochureOrderURL/5120", 200,
        testsupport::readFile(testsupport::fixturePath("brochure/retrieved_order.json")));
    server.reply("GET", "/getCustomerDataFromPoldCodeURL", 200, R"([{"name":"Bar Sol","cod_pold":"PO1"},{"name":"Bar Luna"}])");

    // Each request has its own outcome, typed for its reply, because both are started before
    // either is finished.
    Outcome<RetrieveBrochureOrderListResponse> order;
    Outcome<std::vector<Customer>> customers;
    manager.getBrochureOrder<RetrieveBrochureOrderListResponse>(5120, order.success(), order.failure());
    manager.getCustomerDataFromPoldCode<Customer>("PO1", customers.success(), customers.failure());
    // Both outcomes are finished before any check, so a failed assertion on the order cannot leave
    // the lookup still pending.
    finish(order);
    finish(customers);

    ASSERT_TRUE(order.reply.has_value());
    EXPECT_EQ(order.reply->orderInformation.id, 5120);
    ASSERT_TRUE(customers.reply.has_value());
    ASSERT_EQ(customers.reply->size(), 2u);
    EXPECT_EQ(customers.reply->at(0).pold, "PO1");
}

}
