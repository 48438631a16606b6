/*
 * Checks that a customer survives decoding and encoding without gaining or losing meaning, and
 * that a lookup answer decodes as a list of customers. Absent and empty values are kept apart: the
 * first are left out when encoding, the second are written. The last test repeats the lookup
 * through the network client against a canned answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "brochure/document/Customer.h"
#include "common/JSONCoders.h"
#include "network/NetworkTestFixture.h"

namespace {

TEST(DocumentCustomer, KeepsExactlyWhatItWasGiven)
{
    Customer onlyName;
    onlyName.name = "Bar";
    // Fields never set are left out altogether, not written as null or as empty text.
    EXPECT_EQ(makeJSONEncoder().encode(onlyName), R"({"name":"Bar"})");

    auto customer = makeJSONDecoder().decode<Customer>(
        R"({"name":"Bar","cod_pold":null,"email":"","brands":[],"place_postal_code":"28001","placeLocalityId":4,"image_logo":"data:image/png;base64,AAAA"})");
    ASSERT_TRUE(customer.ok()) << customer.error().describe();
    EXPECT_FALSE(customer->pold.has_value());
    EXPECT_EQ(customer->email, "") << "an empty text is a value";
    ASSERT_TRUE(customer->priorityBrandIdentifiers.has_value());
    EXPECT_TRUE(customer->priorityBrandIdentifiers->empty());
    EXPECT_FALSE(customer->placePostalCode.has_value()) << "the place keys are camel case";
    EXPECT_EQ(customer->placeLocalityId, 4);
    // The exact text also fixes the key order, which is the encoder's own: "brands" came before
    // "placeLocalityId" but is written last. The null cod_pold and the unread place_postal_code
    // disappear.
    EXPECT_EQ(makeJSONEncoder().encode(*customer),
        R"({"name":"Bar","email":"","placeLocalityId":4,"image_logo":"data:image/png;base64,AAAA","brands":[]})");
}

TEST(DocumentCustomer, LookupReplyIsAListThatFailsWhole)
{
    auto empty = makeJSONDecoder().decode<std::vector<Customer>>("[]");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
    auto two = makeJSONDecoder().decode<std::vector<Customer>>(R"([{"name":"A","id":1},{"name":"B"}])");
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two->at(1).name, "B");
    // The second entry lacks the required name, so the decode fails instead of returning a shorter
    // list with only "A".
    EXPECT_FALSE(makeJSONDecoder().decode<std::vector<Customer>>(R"([{"name":"A"},{"id":2}])").ok());
}


// The lookup as the server client receives it, against a loopback server.
class CustomerLookupOverTheWire : public testsupport::NetworkTest {
protected:
    template <class Reply>
    using Outcome = testsupport::Outcome<Reply>;
};

TEST_F(CustomerLookupOverTheWire, LookupReplyDecodes)
{
    server.reply("GET", "/getCustomerDataFromPoldCodeURL", 200, R"([{"name":"Bar Sol","cod_pold":"PO1"},{"name":"Bar Luna"}])");
    Outcome<std::vector<Customer>> customers;
    // The template argument is the type of one customer, while the outcome holds the vector of
    // them.
    manager.getCustomerDataFromPoldCode<Customer>("PO1", customers.success(), customers.failure());
    finish(customers);
    ASSERT_TRUE(customers.reply.has_value());
    // A fatal check, so the element access below runs only with both customers present.
    ASSERT_EQ(customers.reply->size(), 2u);
    EXPECT_EQ(customers.reply->at(0).pold, "PO1");
}
}
