/*
 * Writes server replies as JSON text, decodes them into an `OrderList` and checks either the
 * resulting values or that decoding fails. The record helpers make one order each, `list` wraps
 * arrays of them with the summary, and `decode` hands the whole text to the project's JSON
 * decoder. A test changes a record by appending keys, passing another state or swapping a piece of
 * text, so the rest of the record keeps its valid form.
 */
#include <gtest/gtest.h>

#include "common/JSONCoders.h"
#include "ordermanagement/OrderList.h"

namespace {

json::Result<OrderList> decode(const std::string& document)
{
    return makeJSONDecoder().decode<OrderList>(document);
}

// `extra` lands between the token and the closing brace, so it must start with its own comma.
// `state` is pasted unquoted and so reaches the decoder as a number; the default 2 decodes to
// `OrderState::withoutConfirm`.
std::string brochure(const std::string& extra = "", const std::string& state = "2")
{
    return R"({"id":57,"fecha":"01-05-2019 10:00:00","can_demand_qr":true,"tipo":"Carta de cervezas","tipoId":1,)"
           R"("estado":"Sin confirmar","estadoId":)" + state + R"(,"token":"t57")" + extra + "}";
}

// Passing `extra` replaces the default, typography included. A caller adding other keys must
// therefore repeat `typography_id`, while `textile("")` gives a record that lacks it.
std::string textile(const std::string& extra = R"(,"typography_id":641)")
{
    return R"({"id":80,"application_type_id":21,"fecha":"02-05-2019 11:00:00","token":"t80","estado":"Nube","estadoId":12)" + extra + "}";
}

// Changes the first occurrence only, in its own copy of the text. `from` must occur: otherwise
// `find` returns `npos` and `std::string::replace` throws `std::out_of_range`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

// Both arguments are complete JSON arrays, brackets included. The counters are quoted because the
// summary takes them as text.
std::string list(const std::string& orders, const std::string& textileOrders = "[]")
{
    return R"({"resumen":{"total":"5","sin_confirmar":"0","sin_completar":""},"pedidos":)" + orders + R"(,"pedidos_textil":)" + textileOrders + "}";
}

TEST(OrderListTest, DecodesEveryFieldOfBothKinds)
{
    // `otra` is a key the list does not know, holding a nested object; decoding has to succeed in
    // spite of it.
    const auto decoded = decode(list("[" + brochure(R"(,"brand_qr_id":7,"brand_qr_type":2,"pdv":"Bar Sol","nota":"n","url":"http://x.test/57.pdf","pendiente":true,"name_archive_tablet":"Sol","otra":{"a":1})") + "]",
        "[" + textile(R"(,"order_copy_id":9,"pdv":"Bar Mar","pold":"100200","typography_id":641,"name_archive_tablet":"Camisetas")") + "]"));
    ASSERT_TRUE(decoded) << decoded.error().describe();
    EXPECT_EQ(decoded->summary.total, "5");
    EXPECT_EQ(decoded->summary.noConfirm, "0");
    EXPECT_EQ(decoded->summary.noComplete, "");
    const OrderList::Order& order = decoded->orders->at(0);
    EXPECT_EQ(order.id, 57);
    // The day comes first on the wire: `01-05-2019` is 1 May, not 5 January.
    EXPECT_EQ(order.date, (json::Date{2019, 5, 1, 10, 0, 0}));
    EXPECT_TRUE(order.canDemandQr);
    EXPECT_EQ(order.brandQrId, 7);
    EXPECT_EQ(order.brandQrType, 2);
    EXPECT_EQ(order.typeId, BrochureType::beer);
    EXPECT_EQ(order.pdv, "Bar Sol");
    EXPECT_EQ(order.stateId, OrderState::withoutConfirm);
    EXPECT_EQ(order.url->absoluteString(), "http://x.test/57.pdf");
    EXPECT_EQ(order.pending, true);
    EXPECT_EQ(order.filename, "Sol");
    // No key of the reply fills the sync state, so it is still unset after decoding.
    EXPECT_FALSE(order.syncState);
    const OrderList::OrderTextile& garment = decoded->textileOrders->at(0);
    EXPECT_EQ(garment.applicationType, ApplicationType::textilWine);
    EXPECT_EQ(garment.sourceIdentifier, 9);
    EXPECT_EQ(garment.pold, "100200");
    EXPECT_EQ(garment.stateId, OrderState::cloud);
    EXPECT_EQ(garment.typographyIdentifier, 641);
    EXPECT_EQ(garment.filename, "Camisetas");
}

TEST(OrderListTest, OptionalFieldsMayBeAbsentOrNull)
{
    const auto bare = decode(R"({"resumen":{}})");
    ASSERT_TRUE(bare) << bare.error().describe();
    EXPECT_FALSE(bare->summary.total || bare->summary.noConfirm || bare->summary.noComplete);
    // An absent list stays unset instead of turning into an empty one, so readers must check
    // before dereferencing.
    EXPECT_FALSE(bare->orders || bare->textileOrders);

    const auto nulls = decode(R"({"resumen":{"total":null},"pedidos":null,"pedidos_textil":null})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->orders || nulls->summary.total);

    const auto order = decode(list("[" + brochure(R"(,"pendiente":null,"pdv":null)") + "]"));
    ASSERT_TRUE(order) << order.error().describe();
    const OrderList::Order& first = order->orders->at(0);
    EXPECT_FALSE(first.brandQrId || first.brandQrType || first.pdv || first.note || first.url || first.pending || first.filename);
}

// Any broken rule fails the whole list.
TEST(OrderListTest, RefusesWhatBreaksTheRules)
{
    // `why` is printed when a document is wrongly accepted. States 1 and 13 lie just outside the 2
    // and 12 that the valid records use.
    const struct {
        const char* why;
        std::string document;
    } cases[] = {
        {"no summary", R"({"pedidos":[]})"},
        {"a counter sent as a number", R"({"resumen":{"total":5}})"},
        {"a state that is no case (1)", list("[" + brochure("", "1") + "]")},
        {"a state that is no case (13)", list("[" + brochure("", "13") + "]")},
        {"a brochure kind that is no case", list("[" + replaced(brochure(), R"("tipoId":1)", R"("tipoId":13)") + "]")},
        {"a textile order without typography", list("[]", "[" + textile("") + "]")},
        {"an application type that is no case", list("[]", "[" + replaced(textile(), "_id\":21", "_id\":99") + "]")},
        {"a date in another form", list("[" + replaced(brochure(), "01-05-2019 10:00:00", "2019-05-01") + "]")},
        {"an identifier sent as text", list("[" + brochure(R"(,"brand_qr_id":"7")") + "]")},
        {"an address that is no address", list("[" + brochure(R"(,"url":"no es una dirección")") + "]")},
        {"a required key missing", list(R"([{"id":1,"fecha":"01-05-2019 10:00:00"}])")},
    };
    // `EXPECT` instead of `ASSERT` lets the loop go on, so one run reports every document that was
    // accepted.
    for (const auto& c : cases)
        EXPECT_FALSE(decode(c.document)) << c.why;
}

}
