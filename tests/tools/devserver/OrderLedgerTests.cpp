// The user's orders as the development server keeps them, through the real client and the
// application's own strict records.
#include "tools/devserver/DevServerFixture.h"

#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "brochure/SaveBrochuresOrder.h"
#include "devserver/OrderLedger.h"
#include "orders/management/OrderList.h"
#include "platform/foundation/FileIO.h"
#include "textile/data/TextileOrderResponses.h"

namespace {

using devservertest::DevServerTest;
using testsupport::Outcome;
using Orders = std::vector<std::string>;

class OrderLedgerTest : public DevServerTest {
protected:
    struct Filter {
        std::int64_t unconfirmed = 0;
        std::int64_t incomplete = 0;
        std::int64_t currentYear = 0;
        bool cloud = true;
        std::string pdv;
    };

    // Each listed order as "number:state", "+qr" when it may ask for QR material, textiles with a
    // "t", and last the counters "total/unconfirmed/incomplete".
    Orders list(const Filter& filter)
    {
        Outcome<OrderList> answer;
        manager->getOrderList<OrderList>("", filter.pdv, filter.unconfirmed, filter.incomplete, filter.currentYear, filter.cloud,
            answer.success(), answer.failure());
        finish(answer);
        Orders orders;
        if (!answer.reply) {
            ADD_FAILURE() << (answer.error ? describe(*answer.error) : "no answer");
            return orders;
        }
        for (const auto& order : answer.reply->orders.value())
            orders.push_back(std::to_string(order.id) + ":" + std::to_string(rawValue(order.stateId)) + (order.canDemandQr ? "+qr" : ""));
        for (const auto& order : answer.reply->textileOrders.value())
            orders.push_back("t" + std::to_string(order.id) + ":" + std::to_string(rawValue(order.stateId)));
        const auto& summary = answer.reply->summary;
        orders.push_back(*summary.total + "/" + *summary.noConfirm + "/" + *summary.noComplete);
        return orders;
    }

    void upload(NetworkManager::OrderRequestType save, std::optional<std::int64_t> id, const std::string& name)
    {
        SaveBrochuresOrder order;
        order.save = save;
        order.orderIdentifier = id;
        order.filename = name;
        order.menu.orderType = BrochureType::menu;
        order.menu.customer.name = "Taberna";
        Outcome<NetworkManager::SimpleResponse> reply;
        manager->saveBrochureOrder<NetworkManager::SimpleResponse>(order, reply.success(), reply.failure());
        finish(reply);
    }

    bool remove(std::int64_t id, const SectionIdentifier& section)
    {
        Outcome<bool> reply;
        manager->deleteOrder(id, section, [&reply] { ++reply.calls; reply.reply = true; }, reply.failure());
        finish(reply);
        return reply.reply.has_value();
    }
};

TEST_F(OrderLedgerTest, TheListIsFilteredAsAsked)
{
    logIn();
    EXPECT_EQ(list({}), (Orders{"7001:2+qr", "7002:12", "7003:9", "7004:8", "t8001:12", "t8002:5", "3/1/1"}));
    EXPECT_EQ(list({.unconfirmed = 1, .cloud = false, .pdv = {}}), (Orders{"7001:2+qr", "3/1/1"}));
    EXPECT_EQ(list({.incomplete = 1, .cloud = false, .pdv = {}}), (Orders{"7004:8", "3/1/1"}));
    EXPECT_EQ(list({.currentYear = 1, .cloud = false, .pdv = {}}), (Orders{"7001:2+qr", "7004:8", "t8002:5", "3/1/1"}));
    EXPECT_EQ(list({.pdv = "sol"}), (Orders{"7001:2+qr", "t8001:12", "t8002:5", "3/1/1"}));
}

// What the application sends, deletes, claims and asks QR material for is what the next list shows.
TEST_F(OrderLedgerTest, TheListFollowsWhatTheApplicationDoes)
{
    logIn();
    // The cloud draft 7002 sent to print; a new draft kept in the cloud; a preview.
    upload(NetworkManager::OrderRequestType::sendToPrint, 7002, "Borrador Luna");
    upload(NetworkManager::OrderRequestType::saveCloud, std::nullopt, "Puerto");
    upload(NetworkManager::OrderRequestType::sendPreview, std::nullopt, "Vista");
    // The server numbers its orders from 1001 on; the preview made none.
    EXPECT_EQ(list({}), (Orders{"7001:2+qr", "7003:9", "7004:8", "1001:2+qr", "1002:12", "t8001:12", "t8002:5", "4/2/2"}));

    // A cloud draft goes only under its own application type, and only once.
    EXPECT_FALSE(remove(8001, SectionIdentifier::Textile{ApplicationType::textilWine}));
    EXPECT_TRUE(remove(8001, SectionIdentifier::Textile{ApplicationType::textil}));
    EXPECT_FALSE(remove(8001, SectionIdentifier::Textile{ApplicationType::textil}));
    EXPECT_TRUE(remove(1002, SectionIdentifier::Brochure{BrochureType::menu}));

    // A claim marks an incidence; a QR request uses the right up.
    Outcome<std::string> claim;
    manager->claimOrder(7001, "No llegó", claim.success(), claim.failure());
    finish(claim);
    Outcome<NetworkManager::DemandBrandQrErrorResponse> demand;
    manager->demandBrandQr(7001, 55, 1, 5, 1, 0, "", demand.success(), demand.failure());
    finish(demand);
    EXPECT_EQ(list({}), (Orders{"7001:6", "7003:9", "7004:8", "1001:2+qr", "t8002:5", "4/1/2"}));
    EXPECT_EQ(server->orders().claims().at(7001), std::vector<std::string>{"No llegó"});

    Outcome<NetworkManager::SimpleResponse> raw;
    manager->sendRawOrder("Puerto.vdo", R"({"save":3})", raw.success(), raw.failure());
    finish(raw);
    EXPECT_EQ(server->orders().rawOrders().count("Puerto.vdo"), 1u);
}

TEST_F(OrderLedgerTest, EachListedOrderIsFetchedAsListed)
{
    logIn();
    Outcome<RetrieveBrochureOrderListResponse> brochure;
    Outcome<RetrieveBrochureOrderListResponse> unlisted;
    Outcome<RetrieveTextileOrderResponse> textile;
    manager->getBrochureOrder<RetrieveBrochureOrderListResponse>(7003, brochure.success(), brochure.failure());
    manager->getBrochureOrder<RetrieveBrochureOrderListResponse>(9999, unlisted.success(), unlisted.failure());
    manager->getTextileOrder<RetrieveTextileOrderResponse>(8002, textile.success(), textile.failure());
    finish(brochure);
    finish(unlisted);
    finish(textile);
    ASSERT_TRUE(brochure.reply) << (brochure.error ? describe(*brochure.error) : "");
    EXPECT_EQ(brochure.reply->orderInformation.id, 7003);
    EXPECT_EQ(brochure.reply->orderInformation.pdv, "Taberna del Puerto");
    EXPECT_EQ(brochure.reply->customerInformation.name, "Taberna del Puerto");
    ASSERT_TRUE(unlisted.reply);
    EXPECT_EQ(unlisted.reply->orderInformation.id, 9999);
    ASSERT_TRUE(textile.reply) << (textile.error ? describe(*textile.error) : "");
    EXPECT_EQ(textile.reply->orderInformation.id, 8002);
    EXPECT_EQ(textile.reply->orderInformation.state, "Enviado");
    EXPECT_FALSE(textile.reply->orderInformation.filename);
}

}

namespace {

// The current year is the year of the server's clock, and an order's year the year of the date the
// server recorded for it: orders taken on the last evening of a year leave the filter at midnight.
TEST(OrderLedgerYearTest, TheCurrentYearFilterKeepsOnlyTheOrdersOfTheClocksYear)
{
    const auto localTime = [](int year, int month, int day, int hour, int minute) {
        std::tm date {};
        date.tm_year = year - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        date.tm_hour = hour;
        date.tm_min = minute;
        date.tm_isdst = -1;
        return std::mktime(&date);
    };
    std::time_t now = localTime(2030, 12, 31, 23, 59);
    const std::filesystem::path data = devservertest::sourceDirectory() / "tools" / "devserver" / "data";
    OrderLedger ledger([&](const std::string& name) { return foundation::readFile(data / name); }, [&] { return now; });
    const auto send = [&](long long number) {
        ledger.uploaded(OrderLedger::Kind::brochure, R"({"save":1,"menu":{"order_type":1,"customer":{"name":"Bar"}}})",
            R"({"order_id":)" + std::to_string(number) + "}");
    };
    const auto listed = [&](const char* currentYear) {
        const std::string list = ledger.list([&](const std::string& field) { return std::string(field == "current_year" ? currentYear : ""); }).value();
        std::vector<long long> numbers;
        for (long long number : {1001, 1002, 7001, 7003, 7004})
            if (list.find("\"id\":" + std::to_string(number) + ",") != std::string::npos)
                numbers.push_back(number);
        return numbers;
    };
    send(1001);
    EXPECT_EQ(listed("1"), (std::vector<long long>{1001, 7001, 7004}));
    now = localTime(2031, 1, 1, 0, 1);
    send(1002);
    EXPECT_EQ(listed("1"), std::vector<long long>{1002});
    EXPECT_EQ(listed("0"), (std::vector<long long>{1001, 1002, 7001, 7003, 7004}));
}

}
