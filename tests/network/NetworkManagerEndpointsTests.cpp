/*
 * Calls the operations of NetworkManager against a loopback server and checks both directions: the
 * request as the server recorded it, and the completion that the reply leads to. The fixture gives
 * a plain 200 reply to the paths used here, and a test replaces the replies it cares about.
 * Requests and completions move on while the test runs the dispatch loop, so a test starts its
 * calls, drains the loop and then looks at the results. Small order and reply types with their own
 * JSON descriptions serve the operations that are templates over the caller's types.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "network/NetworkTestFixture.h"
#include "platform/foundation/Bundle.h"
#include "platform/json/JsonCoding.h"

namespace {

// Stand-ins for the documents and replies of the order modules.
struct TestOrder {
    std::string name;
    double price = 0;
    // Travels as its integer, so sendPreview appears as 2 in the expected body.
    NetworkManager::OrderRequestType save = NetworkManager::OrderRequestType::sendToPrint;
    // When empty, its key is left out of the body instead of being sent as null.
    std::optional<std::string> comment;
};

// Its description names no members, so an object decodes into it whatever keys it holds. That
// makes it the strictest type for the refusal tests: nothing in it could notice "errors".
struct AnyReply {};

// An order reply.
struct OrderReply {
    // Optional, so a reply without "order_id" still decodes and cannot be taken for an unreadable
    // one.
    std::optional<std::int64_t> orderId;
};

struct TestCustomer {
    std::string name;
};

// Where its "msg" was decoded: records the thread instead of the text.
struct ThreadWitness {
    // Starts as true, the value the test rejects, so a decoder that never ran cannot pass for one
    // that ran in the background.
    bool decodedOnMainThread = true;
};

// A codec for one member that ignores the JSON value, notes the current thread and reports
// success. Decoding can then fail just because the member is absent, which the second half of the
// thread test uses.
struct ThreadOfDecoding {
    static bool decode(const json::Value&, bool& out, json::Error&)
    {
        out = dispatch::isMainThread();
        return true;
    }
    static void encode(json::Writer& writer, bool in) { writer.boolean(in); }
};

}

// A specialization must stand in a namespace that encloses json, so the unnamed namespace is
// closed above and opened again below. It also has to come before the first use that would
// instantiate the template for the type.
template <> struct json::Codable<TestOrder> {
    static void describe(json::Table<TestOrder>& table)
    {
        table.required("name", &TestOrder::name);
        table.required("price", &TestOrder::price);
        table.required("save", &TestOrder::save);
        table.optional("comment", &TestOrder::comment);
    }
};
template <> struct json::Codable<AnyReply> {
    static void describe(json::Table<AnyReply>&) {}
};
template <> struct json::Codable<OrderReply> {
    static void describe(json::Table<OrderReply>& table) { table.optional("order_id", &OrderReply::orderId); }
};
template <> struct json::Codable<TestCustomer> {
    static void describe(json::Table<TestCustomer>& table) { table.required("name", &TestCustomer::name); }
};
template <> struct json::Codable<ThreadWitness> {
    static void describe(json::Table<ThreadWitness>& table)
    {
        // The codec given here takes the place of the one for bool, which is how the text "ok" of
        // the default reply can fill a bool member.
        table.required("msg", &ThreadWitness::decodedOnMainThread, ThreadOfDecoding{});
    }
};
// Names the types that are encoded or decoded here. The customer lookup answers with an array, so
// it is the vector that is listed and not TestCustomer.
JSON_INSTANTIATE(TestOrder)
JSON_INSTANTIATE(ThreadWitness)
JSON_INSTANTIATE(AnyReply)
JSON_INSTANTIATE(OrderReply)
JSON_INSTANTIATE(std::vector<TestCustomer>)

namespace {

using testsupport::decodeFields;
using testsupport::NetworkTest;
using testsupport::Outcome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// JSON text in one canonical form, so bodies compare by keys and values only.
std::string canonical(const std::string& text)
{
    auto document = json::Document::parse(text);
    // Text that does not parse comes back with a mark around it, so it cannot equal a canonical
    // document and a failed comparison shows the raw body.
    return document ? json::write(document->root(), json::Output::prettySorted) : "<not JSON: " + text + ">";
}

// Gives the tests a server that already answers, completions that discard their argument, and the
// list of paths in use.
class Endpoints : public NetworkTest {
protected:
    Endpoints()
    {
        // Members are initialised before the constructor body runs, so paths is filled here
        // although it is declared last. The paths are answered under all three methods, so a call
        // with the wrong method still gets a reply and shows up in the comparison of methods.
        for (const char* method : {"GET", "POST", "DELETE"}) {
            for (const auto& request : paths)
                server.reply(method, request, 200, R"({"msg":"ok"})");
        }
    }

    // Tests that look at requests must not depend on how a call ends: the default reply is an
    // object, which for instance cannot fill the customer list, so that call ends in failure.
    FailureCompletion ignoreFailure()
    {
        return [](const NetworkError&, const ServerMessages&) {};
    }

    template <class Reply>
    SuccessCompletion<Reply> ignore()
    {
        return [](const Reply&) {};
    }

    // Paths are matched with the identifier they end in, hence the 42 and the -3, which the calls
    // below use. A call with another identifier needs its path here.
    const std::vector<std::string> paths{"/loginURL", "/getCustomerDataFromPoldCodeURL", "/priceRecommendationURL", "/searchMapsURL",
        "/saveOrderURL", "/retrieveBrochureOrderListURL", "/retrieveBrochureOrderURL/42", "/claimOrder", "/demandBrandQr",
        "/sellingSheetOrderDeleteURL", "/sellingSheetOrderSendURL", "/promotionOrderSendURL", "/activationOrderURL", "/createTextileOrder",
        "/retrieveTextileOrder/-3", "/sendRawOrder", "/deleteOrder", "/userInformation", "/appInformationURL", "/profileInformationURL",
        "/sellingSheetOrderListURL", "/activationUserQuota"};
};

// Each operation's method, address and parameters as the server receives them.
TEST_F(Endpoints, EveryOperationSendsItsMethodAddressAndParameters)
{
    // The absent comment must not appear in the expected body, and the non-ASCII letter checks
    // that the text arrives intact.
    const TestOrder order{"Carta Ñ", 2.5, NetworkManager::OrderRequestType::sendPreview, std::nullopt};
    const std::string orderBody = R"({"name":"Carta Ñ","price":2.5,"save":2})";
    // These three values reach requests without being passed to the calls: the first as
    // "terminal_code" of a login, the second as "application_type_id" of the customer lookup, the
    // third in the Authorization header.
    manager.setFcmToken("fcm-1");
    manager.setApplicationState({[] { return std::optional<std::int64_t>(8); }});
    manager.setAccessToken("tok-9", "ana@velko.test");

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string method;
        std::string path;
        // Lists of pairs, so the order of the fields is compared as well as their names and
        // values.
        Fields query;
        Fields form;
        std::string json; // expected JSON body; empty when none
    };
    // Values with blanks, accents, "&" and "=" check the escaping. If "se&creto" went out as it
    // is, the server would read the password "se" and a further field "creto". Several POST
    // operations, such as the address search and the claim, carry their parameters in the query
    // and leave the body empty, while the login and the order list send a form.
    const std::vector<Case> cases = {
        {"login with password", [&] { manager.login("ana@velko.test", "se&creto", std::nullopt, ignore<LoginResult>(), ignoreFailure()); },
            "POST", "/loginURL", {}, {{"login", "ana@velko.test"}, {"password", "se&creto"}, {"terminal_code", "fcm-1"}}, ""},
        {"login with a link token",
            [&] { manager.login("ana@velko.test", std::nullopt, "t0k", ignore<LoginResult>(), ignoreFailure()); }, "POST", "/loginURL", {},
            {{"login", "ana@velko.test"}, {"token", "t0k"}, {"terminal_code", "fcm-1"}}, ""},
        {"customer lookup",
            [&] { manager.getCustomerDataFromPoldCode<TestCustomer>("12 34", ignore<std::vector<TestCustomer>>(), ignoreFailure()); },
            "GET", "/getCustomerDataFromPoldCodeURL", {{"pold", "12 34"}, {"application_type_id", "8"}}, {}, ""},
        {"price recommendation",
            [&] { manager.getPriceRecommendation<AnyReply>(7, "28001", "Alcalá", ignore<AnyReply>(), ignoreFailure()); }, "POST",
            "/priceRecommendationURL", {{"product_id", "7"}, {"placePostalCode", "28001"}, {"placeLocality", "Alcalá"}}, {}, ""},
        {"address search", [&] { manager.searchMaps("Calle Mayor, 1", ignore<SearchMapsResponse>(), ignoreFailure()); }, "POST",
            "/searchMapsURL", {{"direction", "Calle Mayor, 1"}}, {}, ""},
        {"brochure upload",
            [&] { manager.saveBrochureOrder<AnyReply>(order, ignore<AnyReply>(), ignoreFailure(), MayLeave::always()); }, "POST",
            "/saveOrderURL", {}, {}, orderBody},
        {"order list without filters",
            [&] { manager.getOrderList<AnyReply>(std::nullopt, std::nullopt, 1, 0, std::nullopt, true, ignore<AnyReply>(), ignoreFailure()); },
            "POST", "/retrieveBrochureOrderListURL", {},
            {{"pold", ""}, {"pdv", ""}, {"sin_confirmar", "1"}, {"sin_completar", "0"}, {"cloud", "1"}}, ""},
        {"brochure order", [&] { manager.getBrochureOrder<AnyReply>(42, ignore<AnyReply>(), ignoreFailure()); }, "GET",
            "/retrieveBrochureOrderURL/42", {}, {}, ""},
        {"claim", [&] { manager.claimOrder(5, "Llegó roto", ignore<std::string>(), ignoreFailure()); }, "POST", "/claimOrder",
            {{"order_id", "5"}, {"comment", "Llegó roto"}}, {}, ""},
        {"brand QR demand",
            [&] {
                // Six different numbers, so two arguments passed in the wrong order would change
                // the query.
                manager.demandBrandQr(1, 2, 3, 4, 5, 6, "c", ignore<NetworkManager::DemandBrandQrErrorResponse>(), ignoreFailure());
            },
            "POST", "/demandBrandQr",
            {{"order_id", "1"}, {"brand_qr_id", "2"}, {"type", "3"}, {"quantity_qr", "4"}, {"quantity_qr_circular", "5"},
                {"quantity_qr_taco", "6"}, {"comment", "c"}},
            {}, ""},
        {"selling sheet deletion",
            [&] { manager.deleteSellingSheetOrder(9, "tok=1", ignore<NetworkManager::SimpleResponse>(), ignoreFailure()); }, "POST",
            "/sellingSheetOrderDeleteURL", {{"order_id", "9"}, {"order_token", "tok=1"}}, {}, ""},
        {"selling sheet upload", [&] { manager.saveSellingSheetOrder(order, ignore<GenericOrderResponse>(), ignoreFailure()); }, "POST",
            "/sellingSheetOrderSendURL", {}, {}, orderBody},
        {"poster upload", [&] { manager.savePromotionOrder(order, ignore<GenericOrderResponse>(), ignoreFailure()); }, "POST",
            "/promotionOrderSendURL", {}, {}, orderBody},
        {"activation upload", [&] { manager.saveActivationOrder<AnyReply>(order, ignore<AnyReply>(), ignoreFailure()); }, "POST",
            "/activationOrderURL", {}, {}, orderBody},
        {"textile upload",
            [&] { manager.saveTextileOrder<AnyReply>(order, ignore<AnyReply>(), ignoreFailure(), MayLeave::always()); }, "POST",
            "/createTextileOrder", {}, {}, orderBody},
        {"textile order", [&] { manager.getTextileOrder<AnyReply>(-3, ignore<AnyReply>(), ignoreFailure()); }, "GET",
            "/retrieveTextileOrder/-3", {}, {}, ""},
        {"raw order file",
            [&] {
                // The name given to the call replaces the "fileName" inside the document, "viejo"
                // here. The rest has to arrive unchanged, down to the null inside the list.
                manager.sendRawOrder("Sin enviar(2).vdo", R"({"fileName":"viejo","lines":[1,{"a":null}],"total":3.25})",
                    ignore<NetworkManager::SimpleResponse>(), ignoreFailure(), MayLeave::always());
            },
            "POST", "/sendRawOrder", {}, {}, R"({"lines":[1,{"a":null}],"total":3.25,"fileName":"Sin enviar(2).vdo"})"},
        {"order deletion",
            [&] {
                // The section becomes a number in the body, 21 for this textile type, and a DELETE
                // request carries that body as JSON.
                manager.deleteOrder(77, SectionIdentifier::Textile{ApplicationType::textilWine}, [] {}, ignoreFailure());
            },
            "DELETE", "/deleteOrder", {}, {}, R"({"id":77,"application_type_id":21})"},
        {"user information", [&] { manager.getUserInformation(ignore<LoginResult>(), ignoreFailure()); }, "GET", "/userInformation", {},
            {}, ""},
        {"catalogue", [&] { manager.getApplicationInformation(ignore<ApplicationInformation>(), ignoreFailure()); }, "GET",
            "/appInformationURL", {}, {}, ""},
        {"profile", [&] { manager.getProfileInformation(ignore<UserProfile>(), ignoreFailure()); }, "GET", "/profileInformationURL", {},
            {}, ""},
        {"selling sheet list", [&] { manager.getSellingSheetOrderList<AnyReply>(ignore<AnyReply>(), ignoreFailure()); }, "GET",
            "/sellingSheetOrderListURL", {}, {}, ""},
        {"activation quota", [&] { manager.getActivationUserQuota<AnyReply>(ignore<AnyReply>(), ignoreFailure()); }, "GET",
            "/activationUserQuota", {}, {}, ""},
    };

    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The server keeps the requests of earlier cases, so a new one is recognised by the count
        // going up.
        const std::size_t before = server.requests().size();
        item.call();
        ASSERT_TRUE(dispatch::runUntil([&] { return server.requests().size() > before; }));
        // Waiting for the arrival is not enough: draining the loop lets the completion run before
        // the next case and gives a surplus request the chance to be counted.
        dispatch::runUntilIdle();
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const testsupport::RecordedRequest& received = requests.back();
        EXPECT_EQ(received.method, item.method);
        EXPECT_EQ(received.path, item.path);
        EXPECT_EQ(received.header("version"), foundation::Bundle::main().shortVersion());
        EXPECT_EQ(received.header("compilation"), foundation::Bundle::main().buildNumber());
        EXPECT_EQ(received.header("Authorization"), "Bearer tok-9");
        // Compared in all cases, so parameters that slip into the query of a form or JSON request
        // are noticed too.
        EXPECT_EQ(decodeFields(received.query), item.query);
        if (!item.form.empty()) {
            // Finding the prefix at position 0 means that the type starts with it, which leaves
            // room for a charset after it.
            EXPECT_EQ(received.contentType.rfind("application/x-www-form-urlencoded", 0), 0u) << received.contentType;
            EXPECT_EQ(decodeFields(received.body), item.form);
        } else if (!item.json.empty()) {
            EXPECT_EQ(received.contentType.rfind("application/json", 0), 0u) << received.contentType;
            // Checked on the raw body, because the canonical form used next would hide line
            // breaks.
            EXPECT_EQ(received.body.find('\n'), std::string::npos) << "sent compactly";
            EXPECT_EQ(canonical(received.body), canonical(item.json));
        } else {
            // A case with neither form nor JSON expects no body at all, also for POST.
            EXPECT_EQ(received.body, "");
        }
    }
}

// Every request carries the version headers and the bearer token; before any login the token is empty.
TEST_F(Endpoints, EveryRequestCarriesVersionAndBearerHeaders)
{
    manager.getUserInformation(ignore<LoginResult>(), ignoreFailure());
    // The first request has to go out before a token is set; without draining the loop here, it
    // would not be certain to be number 0 in the list.
    dispatch::runUntilIdle();
    manager.setAccessToken("tok-1", "ana@velko.test");
    manager.login("ana@velko.test", "x", std::nullopt, ignore<LoginResult>(), ignoreFailure());
    manager.deleteOrder(1, SectionIdentifier::SellingSheet{}, [] {}, ignoreFailure());
    manager.saveBrochureOrder<AnyReply>(TestOrder{"a", 1, NetworkManager::OrderRequestType::saveCloud, "x"}, ignore<AnyReply>(),
        ignoreFailure(), MayLeave::always());
    dispatch::runUntilIdle();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // Just the first request is told apart by its position. The other three are in flight together
    // and share one expectation, so their order of arrival does not matter.
    for (std::size_t index = 0; index < requests.size(); ++index) {
        SCOPED_TRACE(requests[index].path);
        EXPECT_EQ(requests[index].header("version"), foundation::Bundle::main().shortVersion());
        EXPECT_EQ(requests[index].header("compilation"), foundation::Bundle::main().buildNumber());
        // The server's reader drops the blank after "Bearer" when nothing follows it.
        const std::string expected = index == 0 ? "Bearer" : "Bearer tok-1";
        EXPECT_EQ(requests[index].header("Authorization"), expected);
    }
}

TEST_F(Endpoints, AbsentOptionalsAreLeftOut)
{
    // No device token, application state, password or link token is set here, so the login shrinks
    // to one field and the lookup to its code. An absent value is left out, not sent empty.
    manager.login("ana@velko.test", std::nullopt, std::nullopt, ignore<LoginResult>(), ignoreFailure());
    manager.getCustomerDataFromPoldCode<TestCustomer>("1", ignore<std::vector<TestCustomer>>(), ignoreFailure());
    dispatch::runUntilIdle();
    EXPECT_EQ(decodeFields(server.requestsTo("/loginURL").at(0).body), (Fields{{"login", "ana@velko.test"}}));
    EXPECT_EQ(decodeFields(server.requestsTo("/getCustomerDataFromPoldCodeURL").at(0).query), (Fields{{"pold", "1"}}));
}

TEST_F(Endpoints, RepliesDecodeIntoTheirTypes)
{
    // Key names and member names differ: "show_cdc" fills showBeerBrochures and "url" fills
    // PDFURL. The unknown "otra" must not stop the login reply from decoding.
    server.reply("POST", "/loginURL", 200, R"({"msg":"Bienvenido","token":"nuevo","show_cdc":true,"otra":1})");
    server.reply("GET", "/getCustomerDataFromPoldCodeURL", 200, R"([{"name":"Bar Sol"},{"name":"Bar Luna"}])");
    server.reply("POST", "/claimOrder", 200, R"({"msg":"Reclamación registrada"})");
    server.reply("POST", "/sellingSheetOrderSendURL", 200, R"({"url":"https://velko.test/hoja.pdf","order_id":12})");
    server.reply("POST", "/demandBrandQr", 200, R"({"msg":"No"})");
    // The success completion of a deletion takes no argument, so the content of this object does
    // not matter.
    server.reply("DELETE", "/deleteOrder", 200, R"({"cualquier":"cosa"})");

    // The completions write into these locals, so the loop has to be drained before the test
    // returns.
    Outcome<LoginResult> login;
    Outcome<std::vector<TestCustomer>> customers;
    Outcome<std::string> claim;
    Outcome<GenericOrderResponse> sheet;
    Outcome<NetworkManager::DemandBrandQrErrorResponse> qr;
    int deleted = 0;
    manager.login("ana@velko.test", "x", std::nullopt, login.success(), login.failure());
    manager.getCustomerDataFromPoldCode<TestCustomer>("1", customers.success(), customers.failure());
    manager.claimOrder(1, "c", claim.success(), claim.failure());
    manager.saveSellingSheetOrder(TestOrder{}, sheet.success(), sheet.failure());
    manager.demandBrandQr(1, 1, 1, 1, 1, 1, "", qr.success(), qr.failure());
    manager.deleteOrder(1, SectionIdentifier::Activations{}, [&] { ++deleted; }, ignoreFailure());
    dispatch::runUntilIdle();

    ASSERT_TRUE(login.reply);
    EXPECT_EQ(login.reply->token, "nuevo");
    EXPECT_EQ(login.reply->showBeerBrochures, true);
    ASSERT_TRUE(customers.reply);
    ASSERT_EQ(customers.reply->size(), 2u);
    EXPECT_EQ(customers.reply->at(1).name, "Bar Luna");
    // A claim hands over the text under "msg" itself and not an object around it.
    EXPECT_EQ(claim.reply, "Reclamación registrada");
    ASSERT_TRUE(sheet.reply);
    EXPECT_EQ(sheet.reply->PDFURL->absoluteString(), "https://velko.test/hoja.pdf");
    EXPECT_EQ(sheet.reply->orderIdentifier, 12);
    ASSERT_TRUE(qr.reply);
    EXPECT_EQ(qr.reply->message, "No");
    // The key is absent from the reply, which is kept apart from an explicit false.
    EXPECT_FALSE(qr.reply->canDemandQr.has_value());
    EXPECT_EQ(deleted, 1);
}

// A 200 reply that carries "errors" did not do what was asked: it reaches the failure completion
// with the server's messages, whatever else it holds, and whatever reply type the caller named.
TEST_F(Endpoints, ErrorsInA200ReplyAreARefusal)
{
    using Messages = std::vector<std::string>;
    enum class Ending { success, refusal, unreadable };
    struct Case {
        const char* body;
        Ending ending;
        Messages messages;   // of a refusal
    };
    // The messages are joined in the order of their field names: "b" comes first in the text, yet
    // "a" gives "1" and "2" before the "3" of "b". An empty "errors" object is still a refusal,
    // just without messages, while a null one counts as absent and the order number is read.
    const Case cases[] = {
        {R"({"errors":{"b":["3"],"a":["1","2"]},"order_id":5})", Ending::refusal, {"1", "2", "3"}},
        {R"({"errors":{}})", Ending::refusal, {}},
        {R"({"errors":null,"order_id":5})", Ending::success, {}},
        {R"({"order_id":5})", Ending::success, {}},
        // "errors" that hold no messages: neither a success nor a refusal the user could read.
        {R"({"errors":{"a":"1"},"order_id":5})", Ending::unreadable, {}},
        {R"({"errors":"No","order_id":5})", Ending::unreadable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Replaces the reply of the same endpoint in each round, so the calls differ in nothing
        // but the body they get.
        server.reply("POST", "/saveOrderURL", 200, c.body);
        Outcome<OrderReply> order;
        manager.saveBrochureOrder<OrderReply>(TestOrder{}, order.success(), order.failure(), MayLeave::always());
        finish(order);
        // The assertions on reply and error come first in each branch because the lines after them
        // dereference the optional.
        switch (c.ending) {
        case Ending::success:
            ASSERT_TRUE(order.reply);
            EXPECT_EQ(order.reply->orderId, 5);
            break;
        case Ending::refusal:
            ASSERT_TRUE(order.error);
            EXPECT_TRUE(isRefusal(*order.error));
            // What the user reads when the server named no field.
            EXPECT_EQ(order.requestError()->description, "No se ha podido completar la operación.");
            EXPECT_EQ(order.messages, c.messages);
            break;
        case Ending::unreadable:
            ASSERT_TRUE(order.error);
            // An unreadable reply is reported as a decoding error and brings the support text in
            // place of anything from the server.
            EXPECT_EQ(order.requestError()->kind, RequestError::Kind::decoding);
            EXPECT_EQ(order.messages, Messages{NetworkManager::supportMessage});
            break;
        }
    }

    // The caller's reply type names no "errors": still a refusal.
    server.reply("POST", "/saveOrderURL", 200, R"({"errors":{"a":["1"]}})");
    Outcome<AnyReply> anyReply;
    manager.saveBrochureOrder<AnyReply>(TestOrder{}, anyReply.success(), anyReply.failure(), MayLeave::always());
    finish(anyReply);
    ASSERT_TRUE(anyReply.error);
    EXPECT_TRUE(isRefusal(*anyReply.error));

    // A request that changes no order reads its reply alone.
    server.reply("GET", "/retrieveBrochureOrderURL/42", 200, R"({"errors":{"a":["1"]}})");
    Outcome<AnyReply> read;
    manager.getBrochureOrder<AnyReply>(42, read.success(), read.failure());
    finish(read);
    EXPECT_TRUE(read.reply);
}

// Sends, deletions, claims and QR re-prints alike, also when the refusal lacks what a success holds.
TEST_F(Endpoints, EveryOrderRequestTakesErrorsAsARefusal)
{
    // Overrides all the default replies of the fixture, so whichever address an operation uses, it
    // is answered with the same refusal.
    for (const char* method : {"GET", "POST", "DELETE"}) {
        for (const auto& path : paths)
            server.reply(method, path, 200, R"({"errors":{"campo":["No válido"]}})");
    }
    int successes = 0;
    std::vector<ServerMessages> refusals;
    // Generic, so one counter serves completions with different reply types.
    const auto succeeded = [&](const auto&) { ++successes; };
    const auto failed = [&](const NetworkError& error, const ServerMessages& messages) {
        // Other failures are not collected: an operation that treated the reply as undecodable
        // would leave the list short and fail the comparison at the end.
        if (isRefusal(error))
            refusals.push_back(messages);
    };
    manager.saveBrochureOrder<OrderReply>(TestOrder{}, succeeded, failed, MayLeave::always());
    manager.saveActivationOrder<AnyReply>(TestOrder{}, succeeded, failed);
    manager.saveTextileOrder<AnyReply>(TestOrder{}, succeeded, failed, MayLeave::always());
    manager.saveSellingSheetOrder(TestOrder{}, succeeded, failed);
    manager.savePromotionOrder(TestOrder{}, succeeded, failed);
    manager.claimOrder(1, "c", succeeded, failed);
    manager.demandBrandQr(1, 1, 1, 1, 1, 1, "", succeeded, failed);
    manager.deleteOrder(1, SectionIdentifier::Activations{}, [&] { ++successes; }, failed);
    manager.deleteSellingSheetOrder(1, "t", succeeded, failed);
    manager.sendRawOrder("Sin enviar.vdo", "{}", succeeded, failed, MayLeave::always());
    dispatch::runUntilIdle();
    EXPECT_EQ(successes, 0);
    // Ten calls above, ten equal entries here; with the entries alike, the order in which the
    // replies arrive does not matter. An order operation added to the calls raises the number.
    EXPECT_EQ(refusals, std::vector<ServerMessages>(10, std::vector<std::string>{"No válido"}));
}

TEST_F(Endpoints, ServerCatalogueDecodes)
{
    // Sends a catalogue from the model fixtures through the whole path of request, reply and
    // decoding, not just through the decoder.
    server.reply("GET", "/appInformationURL", 200, testsupport::readFile(testsupport::fixturePath("models/catalogue.json")));
    Outcome<ApplicationInformation> catalogue;
    manager.getApplicationInformation(catalogue.success(), catalogue.failure());
    finish(catalogue);
    // On failure the error is described in the output, as a bare missing value would not tell
    // which key was at fault.
    EXPECT_TRUE(catalogue.reply.has_value()) << (catalogue.error ? describe(*catalogue.error) : "");
}

// The catalogue runs to megabytes: replies are decoded on a background queue, and the completions
// still come on the main loop, the failure one too when the reply does not decode.
TEST_F(Endpoints, RepliesAreDecodedOffTheMainLoop)
{
    // Decoding and delivery are observed separately: the member codec notes the thread on which
    // the reply is decoded, and the completion notes its own.
    Outcome<ThreadWitness> witness;
    bool deliveredOnMainThread = false;
    manager.getActivationUserQuota<ThreadWitness>(
        [&](const ThreadWitness& reply) {
            deliveredOnMainThread = dispatch::isMainThread();
            // Passes the reply on to the outcome, which is what the checks below read.
            witness.success()(reply);
        },
        witness.failure());
    finish(witness);
    ASSERT_TRUE(witness.reply);
    EXPECT_FALSE(witness.reply->decodedOnMainThread);
    EXPECT_TRUE(deliveredOnMainThread);

    // The key is "message" and not the required "msg", so decoding fails and the failure path is
    // taken on purpose.
    server.reply("GET", "/activationUserQuota", 200, R"({"message":"sin msg"})");
    Outcome<ThreadWitness> broken;
    bool failedOnMainThread = false;
    manager.getActivationUserQuota<ThreadWitness>(broken.success(), [&](const NetworkError& error, const ServerMessages& messages) {
        failedOnMainThread = dispatch::isMainThread();
        broken.failure()(error, messages);
    });
    finish(broken);
    EXPECT_TRUE(failedOnMainThread);
    // The pointer is null when the error is not a request error, so it is checked before its kind
    // is read.
    ASSERT_NE(broken.requestError(), nullptr);
    EXPECT_EQ(broken.requestError()->kind, RequestError::Kind::decoding);
    EXPECT_EQ(broken.messages, std::vector<std::string>{NetworkManager::supportMessage});
}

// A body that cannot be formed never reaches the server: the failure completion gets the
// support text, later, on the main queue.
TEST_F(Endpoints, UnencodableBodiesEndInTheFailureCompletion)
{
    // Four ways for a body to fail: NaN and infinity have no form in JSON, the array has no place
    // for a "fileName", and the last text breaks off after a colon.
    Outcome<AnyReply> notFinite;
    Outcome<GenericOrderResponse> infinite;
    Outcome<NetworkManager::SimpleResponse> notAnObject;
    Outcome<NetworkManager::SimpleResponse> notJSON;
    manager.saveBrochureOrder<AnyReply>(TestOrder{"a", std::nan(""), {}, {}}, notFinite.success(), notFinite.failure(), MayLeave::always());
    manager.savePromotionOrder(TestOrder{"a", std::numeric_limits<double>::infinity(), {}, {}}, infinite.success(), infinite.failure());
    manager.sendRawOrder("a.vdo", "[1, 2]", notAnObject.success(), notAnObject.failure(), MayLeave::always());
    manager.sendRawOrder("b.vdo", "{\"a\": ", notJSON.success(), notJSON.failure(), MayLeave::always());
    // None of the completions may run inside the call that caused it; callers can rely on their
    // own code after the call running first.
    EXPECT_EQ(notFinite.calls + infinite.calls + notAnObject.calls + notJSON.calls, 0);
    dispatch::runUntilIdle();

    const std::vector<std::string> support{NetworkManager::supportMessage};
    EXPECT_EQ(notFinite.calls, 1);
    EXPECT_EQ(notFinite.messages, support);
    EXPECT_EQ(infinite.messages, support);
    EXPECT_EQ(notAnObject.messages, support);
    EXPECT_EQ(notJSON.messages, support);
    ASSERT_NE(notJSON.requestError(), nullptr);
    EXPECT_EQ(notJSON.requestError()->kind, RequestError::Kind::encoding);
    // The counts above show that the callers were told, and this shows that nothing was sent in
    // spite of the failure.
    EXPECT_TRUE(server.requests().empty());
}

// The numbers are part of what the server reads, so reordering the enumerators must not change
// them. Values just outside the range, 0 and 4, give no enumerator instead of a nearby one.
TEST(OrderRequestType, TravelsAsItsInteger)
{
    using Traits = json::EnumTraits<NetworkManager::OrderRequestType>;
    EXPECT_EQ(Traits::fromRaw(1), NetworkManager::OrderRequestType::sendToPrint);
    EXPECT_EQ(Traits::fromRaw(2), NetworkManager::OrderRequestType::sendPreview);
    EXPECT_EQ(Traits::fromRaw(3), NetworkManager::OrderRequestType::saveCloud);
    EXPECT_FALSE(Traits::fromRaw(0));
    EXPECT_FALSE(Traits::fromRaw(4));
}

// A section that holds a type takes its number from that type: a beer brochure is 1 and a video
// brochure 11, though both are brochures. Selling sheets, activations and rrss hold no type and
// have one number each.
TEST(DeleteOrder, ApplicationTypeOfEachSection)
{
    const std::pair<SectionIdentifier, std::int64_t> cases[] = {
        {SectionIdentifier::Brochure{BrochureType::beer}, 1},
        {SectionIdentifier::Brochure{BrochureType::video}, 11},
        {SectionIdentifier::Brochure{BrochureType::mantel}, 13},
        {SectionIdentifier::Brochure{BrochureType::wineDipticoSmall}, 15},
        {SectionIdentifier::Brochure{BrochureType::wineA4}, 19},
        {SectionIdentifier::Brochure{BrochureType::digital}, 100},
        {SectionIdentifier::Promotion{PromotionType::carteleriaVino}, 3},
        {SectionIdentifier::Textile{ApplicationType::textil}, 8},
        {SectionIdentifier::SellingSheet{}, 7},
        {SectionIdentifier::Activations{}, 9},
        {SectionIdentifier::rrss{}, 10},
    };
    // The expected number is added to the output to tell which section failed.
    for (const auto& [section, expected] : cases)
        EXPECT_EQ(NetworkManager::applicationTypeIdentifier(section), expected) << expected;
}

}
