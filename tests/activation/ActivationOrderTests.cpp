/*
 * Pins the JSON an ActivationOrder turns into. Each test starts from a bare order with only the
 * activation id, date and hours set, adds optional values and compares the text: a value that is
 * absent leaves no key, and a list that is present but empty is written as []. toJSONData gives
 * the request body, with sorted keys and a looser layout than the compact form.
 */
#include <gtest/gtest.h>

#include "activation/ActivationOrder.h"
#include "network/RequestBody.h"

namespace {

std::string compact(const ActivationOrder& order)
{
    // A failed encoding becomes a text that is not JSON, so the comparison fails and shows it
    // instead of value() throwing.
    return json::encode(order, json::Output::compact).value_or("<not encoded>");
}

ActivationOrder bareOrder()
{
    ActivationOrder order;
    order.activationInfo.activationId = 512;
    order.activationInfo.dateEvent = "15-06-2099";
    order.activationInfo.hourFrom = "12:00";
    order.activationInfo.hourTo = "14:30";
    return order;
}

TEST(ActivationOrderTest, OnlyPresentFieldsAreWrittenAndNeverAsNull)
{
    const std::string bareActivation = R"("activation":{"activation_id":512,"date_event":"15-06-2099","time_from":"12:00","time_to":"14:30"})";
    EXPECT_EQ(compact(bareOrder()), R"({"customer":{"name":"","full_address":""},)" + bareActivation + "}");

    ActivationOrder full = bareOrder();
    full.customer = {"Bar La Plaza", 12345, "plaza@example.test", "954111222", "Ana", "Calle Mayor, 1", "41001", "Sevilla"};
    ActivationOrder::ActivationInfo& info = full.activationInfo;
    info.comment = "Con escenario";
    info.favoriteSteward = "Lucía";
    info.localInformation = "Terraza";
    info.otherActivationRelationIdentifier = 1001;
    info.itemList = std::vector<ActivationOrder::ActivationInfo::Item>{{532}, {534}};
    info.attributesList = std::vector<ActivationOrder::ActivationInfo::Attributes>{{522, "80"}, {523, "2.5"}};
    EXPECT_EQ(compact(full),
        R"({"customer":{"name":"Bar La Plaza","cod_pold":12345,"email":"plaza@example.test","telephone":"954111222","contact":"Ana",)"
        R"("full_address":"Calle Mayor, 1","placePostalCode":"41001","placeLocality":"Sevilla"},)"
        R"("activation":{"activation_id":512,"date_event":"15-06-2099","time_from":"12:00","time_to":"14:30","comment":"Con escenario",)"
        R"("favorite_steward":"Lucía","local_information":"Terraza","activation_relation_id":1001,"items":[{"id":532},{"id":534}],)"
        R"("attributes":[{"id":522,"value":"80"},{"id":523,"value":"2.5"}]}})");
}

TEST(ActivationOrderTest, PresentEmptyListsAreWrittenEmpty)
{
    ActivationOrder order = bareOrder();
    // emplace() gives the optional a value, an empty vector; in the bare order it has none and the
    // key is left out.
    order.activationInfo.itemList.emplace();
    order.activationInfo.attributesList.emplace();
    EXPECT_NE(compact(order).find(R"("items":[],"attributes":[])"), std::string::npos);
    // The request body the server receives: the same document, keys sorted.
    const std::optional<std::string> body = toJSONData(order);
    ASSERT_TRUE(body);
    // The compact text puts customer first, so this order shows the sorting; a missing activation
    // key gives npos, the largest position, and fails too.
    EXPECT_LT(body->find("\"activation\""), body->find("\"customer\""));
    EXPECT_NE(body->find("\"items\" : []"), std::string::npos);
}

}
