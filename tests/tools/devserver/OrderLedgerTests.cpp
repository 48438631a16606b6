// The user's orders as the development server keeps them, through the real client and the
// application's own strict records.
#include "tools/devserver/DevServerFixture.h"

#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "devserver/OrderLedger.h"
#include "ordermanagement/OrderList.h"
#include "platform/foundation/FileIO.h"
#include "textile/document/SaveTextileOrder.h"
#include "textile/document/TextileOrderResponses.h"

namespace {

using devservertest::DevServerTest;
using testsupport::Outcome;
using Orders = std::vector<std::string>;

// Drives the development server through the real client. The helpers turn one asynchronous request
// into a plain value: they build a request, pass it an Outcome's callbacks, call finish(), then
// read the Outcome. list() is the main observer, so a test usually changes something and compares
// the next list() with the whole expected text.
class OrderLedgerTest : public DevServerTest {
protected:
    // The defaults ask for the widest list: no restriction, and cloud drafts included. A test that
    // wants drafts out has to set cloud to false itself, as the first test does for 7002 and
    // t8001, both in state 12.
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
        // ADD_FAILURE records the failure without leaving the function, so the early return is
        // what keeps the empty reply from being dereferenced below. The empty list then fails the
        // caller's comparison too.
        if (!answer.reply) {
            ADD_FAILURE() << (answer.error ? describe(*answer.error) : "no answer");
            return orders;
        }
        // Brochure orders come before textiles whatever their numbers, so an expected list has
        // 8003 ahead of t8001. Within each group the order is the server's own, and the comparison
        // depends on it.
        for (const auto& order : answer.reply->orders.value())
            orders.push_back(std::to_string(order.id) + ":" + std::to_string(rawValue(order.stateId)) + (order.canDemandQr ? "+qr" : ""));
        for (const auto& order : answer.reply->textileOrders.value())
            orders.push_back("t" + std::to_string(order.id) + ":" + std::to_string(rawValue(order.stateId)));
        const auto& summary = answer.reply->summary;
        // The counters describe the user's orders, not the filtered answer: the first test expects
        // "3/1/1" under every filter. The expected 3 fits the brochure orders 7001, 7003 and 7004;
        // cloud drafts do not count, as a user holding a single draft gets "0/0/0".
        orders.push_back(*summary.total + "/" + *summary.noConfirm + "/" + *summary.noComplete);
        return orders;
    }

    // Sends a small drink menu; `id` names the draft it is made from, or is empty for a new one.
    // Nothing is returned, since the tests read the effect from the next list(). The order type
    // set here is also the one remove() must name to delete such a draft.
    void upload(NetworkManager::OrderRequestType save, std::optional<std::int64_t> id, const std::string& name)
    {
        SaveBrochuresOrder order;
        order.save = save;
        order.orderIdentifier = id;
        order.filename = name;
        order.menu.orderType = BrochureType::menu;
        order.menu.customer.name = "Taberna";
        Outcome<NetworkManager::SimpleResponse> reply;
        manager->saveBrochureOrder<NetworkManager::SimpleResponse>(order, reply.success(), reply.failure(), MayLeave::always());
        finish(reply);
    }

    // True when the server accepted the delete. A refusal goes to the failure callback and leaves
    // the reply empty, which reads as false.
    bool remove(std::int64_t id, const SectionIdentifier& section)
    {
        Outcome<bool> reply;
        // The success callback of a delete carries no value, so the lambda does the bookkeeping
        // itself: it counts the call and stores a reply for the check below.
        manager->deleteOrder(id, section, [&reply] { ++reply.calls; reply.reply = true; }, reply.failure());
        finish(reply);
        return reply.reply.has_value();
    }

    // The status of a drink-menu upload (save 3) that names the cloud draft `id`.
    int update(std::int64_t id)
    {
        SaveBrochuresOrder order;
        order.save = NetworkManager::OrderRequestType::saveCloud;
        order.orderIdentifier = id;
        order.filename = "Otra";
        order.menu.orderType = BrochureType::menu;
        Outcome<NetworkManager::SimpleResponse> reply;
        manager->saveBrochureOrder<NetworkManager::SimpleResponse>(order, reply.success(), reply.failure(), MayLeave::always());
        finish(reply);
        // The error is a variant, and the status code is taken from its RequestError alternative.
        // Without one the function returns 200, so the tests compare against 404 and 200.
        const auto* failed = reply.error ? std::get_if<RequestError>(&*reply.error) : nullptr;
        return failed ? static_cast<int>(failed->code) : 200;
    }
};

TEST_F(OrderLedgerTest, TheListIsFilteredAsAsked)
{
    logIn();
    EXPECT_EQ(list({}), (Orders{"7001:2+qr", "7002:12", "7003:9", "7004:8", "t8001:12", "t8002:5", "3/1/1"}));
    // State 2 is the one unconfirmed order among the samples. Drafts are switched off here so that
    // the flag alone decides what remains.
    EXPECT_EQ(list({.unconfirmed = 1, .cloud = false, .pdv = {}}), (Orders{"7001:2+qr", "3/1/1"}));
    EXPECT_EQ(list({.incomplete = 1, .cloud = false, .pdv = {}}), (Orders{"7004:8", "3/1/1"}));
    // 7003 drops out because its date lies in another year; 7002 and t8001 are missing because
    // they are drafts and cloud is false.
    EXPECT_EQ(list({.currentYear = 1, .cloud = false, .pdv = {}}), (Orders{"7001:2+qr", "7004:8", "t8002:5", "3/1/1"}));
    // Cloud keeps its default of true, which is why the draft t8001 may appear. 7003 belongs to
    // "Taberna del Puerto" and does not match "sol".
    EXPECT_EQ(list({.pdv = "sol"}), (Orders{"7001:2+qr", "t8001:12", "t8002:5", "3/1/1"}));
}

// What the application sends, deletes, claims and asks QR material for is what the next list shows.
TEST_F(OrderLedgerTest, TheListFollowsWhatTheApplicationDoes)
{
    logIn();
    // The cloud draft 7002 sent to print; a new draft kept in the cloud; a preview.
    upload(NetworkManager::OrderRequestType::sendToPrint, 7002, "Borrador Luna");
    // The order of these uploads fixes the numbers below: the print order took 8003 and removed
    // draft 7002, so this draft becomes 8004. Swapping the two would swap their numbers.
    upload(NetworkManager::OrderRequestType::saveCloud, std::nullopt, "Puerto");
    upload(NetworkManager::OrderRequestType::sendPreview, std::nullopt, "Vista");
    // The server numbers its orders after the highest it holds (its samples end at 8002); the
    // preview made none.
    EXPECT_EQ(list({}), (Orders{"7001:2+qr", "7003:9", "7004:8", "8003:2+qr", "8004:12", "t8001:12", "t8002:5", "4/2/2"}));

    // A cloud draft goes only under its own application type, and only once.
    EXPECT_FALSE(remove(8001, SectionIdentifier::Textile{ApplicationType::textilWine}));
    EXPECT_TRUE(remove(8001, SectionIdentifier::Textile{ApplicationType::textil}));
    EXPECT_FALSE(remove(8001, SectionIdentifier::Textile{ApplicationType::textil}));
    // 8004 is the "Puerto" draft, which upload() created as a drink menu, hence the menu type
    // here.
    EXPECT_TRUE(remove(8004, SectionIdentifier::Brochure{BrochureType::menu}));

    // A claim marks an incidence; a QR request uses the right up.
    Outcome<std::string> claim;
    // Acts on 7001, whose state moves from 2 to 6 in the next list. That also takes it out of the
    // unconfirmed counter.
    manager->claimOrder(7001, "No llegó", claim.success(), claim.failure());
    finish(claim);
    Outcome<NetworkManager::DemandBrandQrErrorResponse> demand;
    manager->demandBrandQr(7001, 55, 1, 5, 1, 0, "", demand.success(), demand.failure());
    finish(demand);
    // Compared with the list before: 7001 is now in state 6 and has lost "+qr", and drafts t8001
    // and 8004 are gone. The counters go from 4/2/2 to 4/1/2: the claim lowers unconfirmed by one,
    // while deleting drafts changes nothing.
    EXPECT_EQ(list({}), (Orders{"7001:6", "7003:9", "7004:8", "8003:2+qr", "t8002:5", "4/1/2"}));
    // The list shows the new state but not the wording, so the text is read from the ledger
    // itself, which keeps the claims of an order as a list under its number.
    EXPECT_EQ(server->orders().claims().at(7001), std::vector<std::string>{"No llegó"});

    Outcome<NetworkManager::SimpleResponse> raw;
    manager->sendRawOrder("Puerto.vdo", R"({"save":3})", raw.success(), raw.failure(), MayLeave::always());
    finish(raw);
    // A raw order is looked up by its file name, not by a number.
    EXPECT_EQ(server->orders().rawOrders().count("Puerto.vdo"), 1u);
}

// Each user's orders and cloud drafts are that user's, as on the real server: another user lists
// none of them, and an update or a delete of one finds no such draft, leaving it as it was. What a
// user sends is that user's.
TEST_F(OrderLedgerTest, EachUsersOrdersAreKeptApart)
{
    // Any account other than the default one will do, as the sample orders belong to the user that
    // logIn() without arguments signs in.
    logIn("otra@velko.test", "velko-otra");
    EXPECT_EQ(list({}), (Orders{"0/0/0"}));
    EXPECT_EQ(update(7002), 404);
    EXPECT_FALSE(remove(7002, SectionIdentifier::Brochure{BrochureType::menu}));
    EXPECT_FALSE(remove(8001, SectionIdentifier::Textile{ApplicationType::textil}));
    upload(NetworkManager::OrderRequestType::saveCloud, std::nullopt, "Otra");
    // Numbering is shared between users: this user had no orders, yet the first draft is 8003,
    // following the samples' 8002. The counters stay at zero because it is a draft.
    EXPECT_EQ(list({}), (Orders{"8003:12", "0/0/0"}));

    logIn();
    // The full sample list again, which proves that the refused update and deletes above altered
    // nothing, and that the other user's 8003 does not show here.
    EXPECT_EQ(list({}), (Orders{"7001:2+qr", "7002:12", "7003:9", "7004:8", "t8001:12", "t8002:5", "3/1/1"}));
    EXPECT_EQ(update(8003), 404);
    EXPECT_FALSE(remove(8003, SectionIdentifier::Brochure{BrochureType::menu}));
    // Demo's own update replaces its cloud draft.
    EXPECT_EQ(update(7002), 200);
    // The update removes 7002 and stores the new version under a fresh number. That is 8004, since
    // 8003 is taken by the other user, and the counters stay the same because one draft replaced
    // another.
    EXPECT_EQ(list({}), (Orders{"7001:2+qr", "7003:9", "7004:8", "8004:12", "t8001:12", "t8002:5", "3/1/1"}));
}

TEST_F(OrderLedgerTest, EachListedOrderIsFetchedAsListed)
{
    logIn();
    Outcome<RetrieveBrochureOrderListResponse> brochure;
    Outcome<RetrieveBrochureOrderListResponse> unlisted;
    Outcome<RetrieveTextileOrderResponse> textile;
    // The three requests are started before the first finish(), so each needs an Outcome of its
    // own.
    manager->getBrochureOrder<RetrieveBrochureOrderListResponse>(7003, brochure.success(), brochure.failure());
    manager->getBrochureOrder<RetrieveBrochureOrderListResponse>(9999, unlisted.success(), unlisted.failure());
    manager->getTextileOrder<RetrieveTextileOrderResponse>(8002, textile.success(), textile.failure());
    finish(brochure);
    finish(unlisted);
    finish(textile);
    // ASSERT rather than EXPECT, because the lines after it dereference the reply and must not run
    // without one.
    ASSERT_TRUE(brochure.reply) << (brochure.error ? describe(*brochure.error) : "");
    EXPECT_EQ(brochure.reply->orderInformation.id, 7003);
    EXPECT_EQ(brochure.reply->orderInformation.pdv, "Taberna del Puerto");
    EXPECT_EQ(brochure.reply->customerInformation.name, "Taberna del Puerto");
    ASSERT_TRUE(unlisted.reply);
    // A number missing from the list is still answered, and the answer carries the number that was
    // asked for.
    EXPECT_EQ(unlisted.reply->orderInformation.id, 9999);
    ASSERT_TRUE(textile.reply) << (textile.error ? describe(*textile.error) : "");
    EXPECT_EQ(textile.reply->orderInformation.id, 8002);
    // The textual form of state 5, which the list shows for t8002.
    EXPECT_EQ(textile.reply->orderInformation.state, "Enviado");
    EXPECT_FALSE(textile.reply->orderInformation.filename);
}

// A drink menu of every part the document has, of catalogue brands; as the download gives it back
// once converted (a number of its own, made from itself, the working flags as the flags).
SaveBrochuresOrder fullMenu()
{
    using Menu = SaveBrochuresOrder::Menu;
    SaveBrochuresOrder order;
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    order.filename = "Sol de marzo";
    order.orderLines = {{PriceType::main, 25}, {PriceType::night, 4}};
    // Each flag and its Tmp twin must hold the same value. The download returns the working flags
    // as the flags, so a differing pair would not compare equal after the round trip.
    order.includeDigitalBrochure = order.includeDigitalBrochureTmp = false;
    order.printDigitalBrochure = order.printDigitalBrochureTmp = false;
    order.printedMyself = true;
    Menu& menu = order.menu;
    menu.orderType = BrochureType::beer;
    menu.style = 11;
    menu.orderSheetIdentifier = 13;
    menu.formatVisualizeId = 14;
    // The first beer of the brand below, so the highlighted product is one the menu really
    // contains.
    menu.highlightedProductIdentifier = 1001;
    menu.language1Id = 1;
    menu.language2Id = 2;
    menu.brandQrId = 55;
    menu.brandQrTableQuantity = 3;
    menu.showQrOtherMenu = false;
    menu.withoutPriceBeer = false;
    menu.menuStyleAttributes = std::vector<Menu::MenuStyleAttribute>{{5, 11, "Terraza", std::nullopt}};
    menu.customer.name = "Bar El Sol";
    menu.customer.contact = "Lucía";
    menu.customer.email = "elsol@example.test";
    menu.customer.pold = "100200";
    Menu::BeerBrand brand;
    brand.brand = 101;
    brand.segment = 11;
    brand.typology = 12;
    brand.taste = 14;
    brand.name = "Cerveza Álamo Especial";
    brand.description = "Especial de la casa";
    // Two shapes of beer on purpose for the round trip: 1001 has a volume of 33 and two price
    // entries, 1002 has no volume and a single price. The missing volume must come back missing,
    // not as zero.
    brand.beers = {{1001, 3, false, 33, {{1, 2.5}, {5, 3.1}}}, {1002, 4, false, std::nullopt, {{1, 3.0}}}};
    menu.beerBrands = {brand};
    menu.selectedLogoIdentifiersList = std::vector<Menu::SelectedLogoIdentifiers>{{21, 2}};
    Menu::OtherDrinkCategory cocktails;
    cocktails.name = "Cócteles";
    cocktails.position = 1;
    cocktails.elements = {{std::nullopt, "Mojito", 0, "De la casa", {{PriceType::main, 9}}}};
    menu.otherDrinks = std::vector<Menu::OtherDrinkCategory>{cocktails};
    return order;
}

// Orders are compared as JSON text, which covers the fields the encoder writes and lets a failed
// comparison print both sides.
std::string encoded(const SaveBrochuresOrder& order)
{
    return json::encode(order).value_or("no se pudo escribir");
}

// What the application sent is what the download of that number gives: editing or copying an order
// the server numbered brings that order back, not the sample's.
TEST_F(OrderLedgerTest, AnOrderTheApplicationSentIsFetchedAsItWasSent)
{
    // The three uploads below must keep their order, because the downloads ask for fixed numbers:
    // the menu becomes 8003, the textile 8004 and the order with the hand-added brand 8005.
    logIn();
    const SaveBrochuresOrder menu = fullMenu();
    Outcome<NetworkManager::SimpleResponse> menuSent;
    manager->saveBrochureOrder<NetworkManager::SimpleResponse>(menu, menuSent.success(), menuSent.failure(), MayLeave::always());
    finish(menuSent);
    SaveTextileOrder textile;
    textile.save = NetworkManager::OrderRequestType::saveCloud;
    textile.filename = "Polos feria";
    textile.orderInformation = {"Feria de abril", ApplicationType::textil, 642, "Tallas grandes primero", {{651, 6}, {652, 2}}};
    textile.customer = SaveTextileOrder::Customer{};
    textile.customer->name = "Taberna del Puerto";
    textile.customer->contactName = "Andrés";
    Outcome<NetworkManager::SimpleResponse> textileSent;
    manager->saveTextileOrder<NetworkManager::SimpleResponse>(textile, textileSent.success(), textileSent.failure(), MayLeave::always());
    finish(textileSent);
    // A brand the user added by hand, known from the order alone.
    SaveBrochuresOrder ownBrand;
    ownBrand.menu.customer.name = "Bar Mar";
    SaveBrochuresOrder::Menu::BeerBrand added;
    // -1 stands in both the brand and its beer, so neither can be found in the catalogue. Name and
    // volume therefore have to come from the order that was sent.
    added.brand = -1;
    added.segment = 11;
    added.typology = 12;
    added.taste = 14;
    added.name = "Cerveza del Mar";
    added.beers = {{-1, 3, false, 25, {{1, 2.0}}}};
    ownBrand.menu.beerBrands = {added};
    Outcome<NetworkManager::SimpleResponse> ownBrandSent;
    manager->saveBrochureOrder<NetworkManager::SimpleResponse>(ownBrand, ownBrandSent.success(), ownBrandSent.failure(), MayLeave::always());
    finish(ownBrandSent);

    // Converting a downloaded menu back into a saveable order takes the catalogue as well, so it
    // is fetched along with the orders.
    Outcome<ApplicationInformation> catalogue;
    manager->getApplicationInformation(catalogue.success(), catalogue.failure());
    Outcome<RetrieveBrochureOrderListResponse> menuBack;
    manager->getBrochureOrder<RetrieveBrochureOrderListResponse>(8003, menuBack.success(), menuBack.failure());
    Outcome<RetrieveTextileOrderResponse> textileBack;
    manager->getTextileOrder<RetrieveTextileOrderResponse>(8004, textileBack.success(), textileBack.failure());
    Outcome<RetrieveBrochureOrderListResponse> ownBrandBack;
    manager->getBrochureOrder<RetrieveBrochureOrderListResponse>(8005, ownBrandBack.success(), ownBrandBack.failure());
    finish(catalogue);
    finish(menuBack);
    finish(textileBack);
    finish(ownBrandBack);
    ASSERT_TRUE(catalogue.reply && menuBack.reply && textileBack.reply && ownBrandBack.reply)
        << (menuBack.error ? describe(*menuBack.error) : "") << (textileBack.error ? describe(*textileBack.error) : "")
        << (ownBrandBack.error ? describe(*ownBrandBack.error) : "");

    // The count is taken before the conversion, which receives the catalogue itself. Comparing it
    // afterwards shows that converting this menu adds no products to it.
    const std::size_t products = catalogue.reply->products.size();
    const std::optional<SaveBrochuresOrder> converted = menuBack.reply->makeSaveBrochuresOrder(8003, *catalogue.reply);
    ASSERT_TRUE(converted);
    SaveBrochuresOrder expected = menu;
    // A sent order has no number; the converted one carries 8003 both as its own number and as its
    // source. Every other field must match what was sent.
    expected.orderIdentifier = 8003;
    expected.sourceIdentifier = 8003;
    EXPECT_EQ(encoded(*converted), encoded(expected));
    EXPECT_EQ(catalogue.reply->products.size(), products);
    EXPECT_EQ(menuBack.reply->orderInformation.pdv, "Bar El Sol");

    SaveTextileOrder textileExpected = textile;
    // The textile was sent with saveCloud, but the conversion yields sendToPrint, so the expected
    // copy is changed before comparing. That the server still holds it as a draft is checked
    // through its state below.
    textileExpected.save = NetworkManager::OrderRequestType::sendToPrint;
    textileExpected.orderIdentifier = 8004;
    EXPECT_EQ(json::encode(textileBack.reply->makeSaveTextileOrder()), json::encode(textileExpected));
    EXPECT_EQ(textileBack.reply->orderInformation.state, "Nube");

    // This order is checked on the download directly, without converting it.
    const auto& own = ownBrandBack.reply->orderInformation.beerList.brands;
    // ASSERT, because own[0] is read next and would be out of range in an empty list.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].name, "Cerveza del Mar");
    ASSERT_TRUE(own[0].category);
    EXPECT_EQ(own[0].category->propertyId, 4);
    ASSERT_EQ(own[0].products.size(), 1u);
    EXPECT_EQ(own[0].products[0].volume, 25);
}

}

namespace {

// The current year is the year of the server's clock, and an order's year the year of the date the
// server recorded for it: orders taken on the last evening of a year leave the filter at midnight.
TEST(OrderLedgerYearTest, TheCurrentYearFilterKeepsOnlyTheOrdersOfTheClocksYear)
{
    // Builds a time from calendar values. std::tm counts years from 1900 and months from 0, so
    // December 2030 is stored as 130 and 11.
    const auto localTime = [](int year, int month, int day, int hour, int minute) {
        std::tm date {};
        date.tm_year = year - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        date.tm_hour = hour;
        date.tm_min = minute;
        // A negative value lets mktime work out whether daylight saving applies on that date.
        date.tm_isdst = -1;
        return std::mktime(&date);
    };
    // The ledger's clock lambda captures this variable by reference, so assigning to it later
    // moves the ledger's time without building a new one.
    std::time_t now = localTime(2030, 12, 31, 23, 59);
    const std::filesystem::path data = devservertest::sourceDirectory() / "tools" / "devserver" / "data";
    // The ledger is used directly, with no server or client: one function reads the sample files,
    // the other tells the time.
    OrderLedger ledger([&](const std::string& name) { return foundation::readFile(data / name); }, [&] { return now; });
    const auto send = [&](long long number) {
        // The ledger gets the request body together with the answer to it, and the order's number
        // comes from that answer: send(1001) passes {"order_id":1001}.
        ledger.uploaded(OrderLedger::sampleOwner, OrderLedger::Kind::brochure, R"({"save":1,"menu":{"order_type":1,"customer":{"name":"Bar"}}})",
            R"({"order_id":)" + std::to_string(number) + "}");
    };
    const auto listed = [&](const char* currentYear) {
        // Stands in for the query of a list request: current_year gets the given text and any
        // other field is empty.
        const std::string list = ledger.list(OrderLedger::sampleOwner, [&](const std::string& field) { return std::string(field == "current_year" ? currentYear : ""); }).value();
        std::vector<long long> numbers;
        // Looks for known numbers in the raw JSON, so the result follows the order of this array
        // and other orders go unnoticed. The closing comma belongs to the pattern: without it 7001
        // would also match 70010.
        for (long long number : {1001, 1002, 7001, 7003, 7004})
            if (list.find("\"id\":" + std::to_string(number) + ",") != std::string::npos)
                numbers.push_back(number);
        return numbers;
    };
    send(1001);
    // One minute before midnight 1001 was recorded in 2030, as the clock says. Of the samples,
    // 7001 and 7004 count as this year's and 7003 does not.
    EXPECT_EQ(listed("1"), (std::vector<long long>{1001, 7001, 7004}));
    // Two minutes later by the clock, but in the next year. Order 1002 is recorded after the
    // change and so gets a 2031 date.
    now = localTime(2031, 1, 1, 0, 1);
    send(1002);
    // 1001 has not been touched; it leaves the list because its recorded year is now compared with
    // 2031.
    EXPECT_EQ(listed("1"), std::vector<long long>{1002});
    // With the filter off all five return, so the orders were hidden and not dropped.
    EXPECT_EQ(listed("0"), (std::vector<long long>{1001, 1002, 7001, 7003, 7004}));
}

}
