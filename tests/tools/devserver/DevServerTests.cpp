// The development server's own handlers, run in-process, spoken to by the real client.
#include "tools/devserver/DevServerFixture.h"

#include <httplib.h>

#include "devserver/OrderLedger.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/json/JsonCoding.h"

namespace {

using testsupport::Outcome;
using devservertest::DevServerTest;
using devservertest::sourceDirectory;

// The customer lookup is a template over the record it decodes, so this one lists just what the
// test needs: the name must be in the reply, the code may be missing.
struct Customer {
    std::string name;
    std::optional<std::string> pold;
};

// What both order fetches answer: a code, a message and the order under its number.
struct FetchedOrder {
    struct Order {
        std::int64_t id = 0;
    };
    std::int64_t code = 0;
    std::string msg;
    Order order;
};

}

// A specialization must stand in a namespace that encloses json::Codable's own, which the
// anonymous namespace does not. It is therefore closed before each group of tables and opened
// again after it.
template <> struct json::Codable<FetchedOrder::Order> {
    static void describe(json::Table<FetchedOrder::Order>& table) { table.required("id", &FetchedOrder::Order::id); }
};
// Decoding the member "order" goes through the specialization above, so the nested record has to
// be described first.
template <> struct json::Codable<FetchedOrder> {
    static void describe(json::Table<FetchedOrder>& table)
    {
        table.required("code", &FetchedOrder::code);
        table.required("msg", &FetchedOrder::msg);
        table.required("order", &FetchedOrder::order);
    }
};
JSON_INSTANTIATE(FetchedOrder)

template <> struct json::Codable<Customer> {
    static void describe(json::Table<Customer>& table)
    {
        table.required("name", &Customer::name);
        table.optional("cod_pold", &Customer::pold);
    }
};
JSON_INSTANTIATE(Customer)
JSON_INSTANTIATE(std::vector<Customer>)

namespace {

// What the selling-sheet test reads of a sheet and of the list.
struct Sheet {
    // The same record is sent as a new sheet, with id 0, and read back from the list, where the id
    // is the number the server gave.
    std::int64_t id = 0;
    // Sent as true for a sheet that goes to print and false for a preview; optional, so a listed
    // sheet without it still decodes.
    std::optional<bool> save;
    std::string name;
};

struct SheetList {
    std::vector<Sheet> orders;
};

}

template <> struct json::Codable<Sheet> {
    static void describe(json::Table<Sheet>& table)
    {
        table.required("id", &Sheet::id);
        table.optional("save", &Sheet::save);
        table.required("name_order", &Sheet::name);
    }
};
template <> struct json::Codable<SheetList> {
    static void describe(json::Table<SheetList>& table) { table.required("orders", &SheetList::orders); }
};
JSON_INSTANTIATE(Sheet)
JSON_INSTANTIATE(SheetList)

namespace {

// What the activation test sends and reads.
struct ActivationEvent {
    // Wrapped in ActivationRequest, this encodes as {"activation":{"activation_id":512}}, the
    // shape that the record check of the quota test expects.
    std::int64_t activationId = 0;
};

struct ActivationRequest {
    ActivationEvent activation;
};

// The reply counts the request it answers: the first one accepted for an unused activation has
// numberMade 1.
struct ActivationReply {
    std::int64_t orderId = 0;
    std::int64_t quota = 0;
    std::int64_t numberMade = 0;
};

// The quota answer's count for one activation, under the same key "number_made" as in the reply
// above.
struct QuotaEntry {
    std::int64_t id = 0;
    std::int64_t numberMade = 0;
};

struct QuotaAnswer {
    std::vector<QuotaEntry> activations;
};

// What the poster check reads of a poster order.
struct PosterOrder {
    // One format of the poster in one language: {1, 82} asks for format 1 in language 82.
    struct Support {
        std::int64_t id = 0;
        std::int64_t languageId = 0;
    };
    std::int64_t promotionId = 0;
    std::vector<Support> supports;
};

}

template <> struct json::Codable<ActivationEvent> {
    static void describe(json::Table<ActivationEvent>& table) { table.required("activation_id", &ActivationEvent::activationId); }
};
template <> struct json::Codable<ActivationRequest> {
    static void describe(json::Table<ActivationRequest>& table) { table.required("activation", &ActivationRequest::activation); }
};
template <> struct json::Codable<ActivationReply> {
    static void describe(json::Table<ActivationReply>& table)
    {
        table.required("order_id", &ActivationReply::orderId);
        table.required("quota", &ActivationReply::quota);
        table.required("number_made", &ActivationReply::numberMade);
    }
};
template <> struct json::Codable<QuotaEntry> {
    static void describe(json::Table<QuotaEntry>& table)
    {
        table.required("id", &QuotaEntry::id);
        table.required("number_made", &QuotaEntry::numberMade);
    }
};
template <> struct json::Codable<QuotaAnswer> {
    static void describe(json::Table<QuotaAnswer>& table) { table.required("activations", &QuotaAnswer::activations); }
};
JSON_INSTANTIATE(ActivationRequest)
JSON_INSTANTIATE(ActivationReply)
JSON_INSTANTIATE(QuotaAnswer)

template <> struct json::Codable<PosterOrder::Support> {
    static void describe(json::Table<PosterOrder::Support>& table)
    {
        table.required("id", &PosterOrder::Support::id);
        table.required("language_id", &PosterOrder::Support::languageId);
    }
};
template <> struct json::Codable<PosterOrder> {
    // These keys are what the server checks against its catalogue; a poster without supports
    // encodes as an empty list and is refused with a message of its own.
    static void describe(json::Table<PosterOrder>& table)
    {
        table.required("promotion_id", &PosterOrder::promotionId);
        table.required("supports", &PosterOrder::supports);
    }
};
JSON_INSTANTIATE(PosterOrder)

namespace {

TEST_F(DevServerTest, PropertyListPointsAtTheServer)
{
    // The list is parsed the way the fixture does it for its client, so a server whose list did
    // not lead back to itself would fail here first.
    auto configuration = parseNetworkConfiguration(server->propertyList());
    ASSERT_TRUE(std::holds_alternative<NetworkConfiguration>(configuration));
    EXPECT_TRUE(std::get<NetworkConfiguration>(configuration).urls.IsDevelopment);
    EXPECT_EQ(std::get<NetworkConfiguration>(configuration).activeBaseURL(), server->baseURL());
}

TEST_F(DevServerTest, RefusesWithoutTokenAndWithAWrongPassword)
{
    // No logIn() has run, so the client has no session and the request is refused with the
    // expired-session message.
    Outcome<LoginResult> information;
    manager->getUserInformation(information.success(), information.failure());
    finish(information);
    EXPECT_EQ(information.messages, std::vector<std::string>{"Sesión caducada. Vuelva a iniciar sesión."});

    Outcome<LoginResult> login;
    manager->login("demo@velko.test", "otra", std::nullopt, login.success(), login.failure());
    finish(login);
    EXPECT_EQ(login.messages, std::vector<std::string>{"Usuario o contraseña incorrectos."});
}

TEST_F(DevServerTest, APortInUseIsRefused)
{
    auto paths = loadNetworkConfiguration(sourceDirectory() / "resources" / "NetworkConfiguration.plist");
    // A server that is bound but not run is enough for this check; its options are the defaults.
    DevServer second(std::get<NetworkConfiguration>(paths), {});
    const std::string base = server->baseURL();
    // The port follows the last colon of the address, since the scheme has a colon too. A refused
    // bind answers nullopt.
    EXPECT_EQ(second.bind(std::stoi(base.substr(base.rfind(':') + 1))), std::nullopt);
}

// The token of the URL scheme's login link (users.json) logs its own user in, and no other; the
// record hides it like a password.
TEST_F(DevServerTest, TheLinkTokenLogsInItsOwnUserOnly)
{
    const std::string linkToken = "7d1f3c2a-5b8e-4f60-9a14-2c6e8b0d3f95";
    Outcome<LoginResult> byLink;
    Outcome<LoginResult> otherUser;
    Outcome<LoginResult> wrongToken;
    // The link token takes the place of the password, which is left out.
    manager->login("demo@velko.test", std::nullopt, linkToken, byLink.success(), byLink.failure());
    finish(byLink);
    manager->login("otro@velko.test", std::nullopt, linkToken, otherUser.success(), otherUser.failure());
    finish(otherUser);
    manager->login("demo@velko.test", std::nullopt, "inventado", wrongToken.success(), wrongToken.failure());
    finish(wrongToken);
    ASSERT_TRUE(byLink.reply && byLink.reply->token);
    // The link token only opens the session; the requests that follow use a different token,
    // issued by the server.
    EXPECT_NE(*byLink.reply->token, linkToken);
    EXPECT_EQ(otherUser.messages, std::vector<std::string>{"Usuario o contraseña incorrectos."});
    EXPECT_EQ(wrongToken.messages, std::vector<std::string>{"Usuario o contraseña incorrectos."});
    // Two of the three logins sent the link token, so the record had two chances to leak it.
    for (const std::string& line : server->received())
        EXPECT_EQ(line.find(linkToken), std::string::npos) << line;
}

// Each user logs in as an account of its own, the reply's "id" that user's. A login typed with other
// capitals is nobody's, unless the server takes e-mail logins without case (--case-blind-logins):
// then it is that user's session, with that user's identifier, and the record names that user.
TEST_F(DevServerTest, EachUserLogsInAsTheAccountTheServerKnows)
{
    Outcome<LoginResult> demo;
    Outcome<LoginResult> otra;
    Outcome<LoginResult> capitals;
    manager->login("demo@velko.test", "velko-demo", std::nullopt, demo.success(), demo.failure());
    finish(demo);
    manager->login("otra@velko.test", "velko-otra", std::nullopt, otra.success(), otra.failure());
    finish(otra);
    manager->login("Demo@velko.test", "velko-demo", std::nullopt, capitals.success(), capitals.failure());
    finish(capitals);
    ASSERT_TRUE(demo.reply && otra.reply);
    EXPECT_EQ(demo.reply->userIdentifier, 4711);
    EXPECT_EQ(otra.reply->userIdentifier, 4712);
    EXPECT_EQ(capitals.messages, std::vector<std::string>{"Usuario o contraseña incorrectos."});

    // The options are read when a server is built, so the running one has to go before the new
    // setting can take effect. The client is replaced with it, and the sessions opened above are
    // not carried over.
    stopServer();
    options.caseBlindLogins = true;
    startServer();
    Outcome<LoginResult> caseBlind;
    manager->login("Demo@velko.test", "velko-demo", std::nullopt, caseBlind.success(), caseBlind.failure());
    finish(caseBlind);
    ASSERT_TRUE(caseBlind.reply && caseBlind.reply->token);
    EXPECT_EQ(caseBlind.reply->userIdentifier, 4711);
    // The session is stored under the name as typed, so the lower-case user in the record below
    // can come only from the server's own lookup.
    manager->setAccessToken(*caseBlind.reply->token, "Demo@velko.test");
    Outcome<LoginResult> information;
    manager->getUserInformation(information.success(), information.failure());
    finish(information);
    ASSERT_TRUE(information.reply);
    EXPECT_EQ(information.reply->userIdentifier, 4711);
    // The last line recorded is the user information request just finished.
    EXPECT_NE(server->received().back().find(R"("user":"demo@velko.test")"), std::string::npos) << server->received().back();
}

// The fixtures decode into the application's own records once logged in.
TEST_F(DevServerTest, LoggedInUserGetsEveryFixture)
{
    logIn();
    Outcome<ApplicationInformation> catalogue;
    Outcome<LoginResult> information;
    Outcome<UserProfile> profile;
    Outcome<SearchMapsResponse> addresses;
    Outcome<std::vector<Customer>> customers;
    Outcome<GenericOrderResponse> poster;
    Outcome<std::string> claim;
    // The seven requests are started together and the loop then runs until nothing is left. The
    // outcomes must stay alive until then, as the callbacks write into them.
    manager->getApplicationInformation(catalogue.success(), catalogue.failure());
    manager->getUserInformation(information.success(), information.failure());
    manager->getProfileInformation(profile.success(), profile.failure());
    manager->searchMaps("Calle Mayor", addresses.success(), addresses.failure());
    manager->getCustomerDataFromPoldCode<Customer>("100300", customers.success(), customers.failure());
    manager->savePromotionOrder(PosterOrder{301, {{1, 82}}}, poster.success(), poster.failure());
    manager->claimOrder(1001, "No llegó", claim.success(), claim.failure());
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_TRUE(catalogue.reply) << (catalogue.error ? describe(*catalogue.error) : "");
    ASSERT_TRUE(information.reply);
    // Asking for the user's information gives back the token of the current session, not a new
    // one.
    EXPECT_EQ(information.reply->token, manager->accessToken());
    EXPECT_TRUE(profile.reply);
    ASSERT_TRUE(addresses.reply);
    EXPECT_EQ(addresses.reply->addresses.size(), 1u);
    ASSERT_TRUE(customers.reply);
    ASSERT_EQ(customers.reply->size(), 1u);
    EXPECT_EQ(customers.reply->front().name, "Cervecería La Luna");
    ASSERT_TRUE(poster.reply);
    EXPECT_TRUE(poster.reply->orderIdentifier.has_value());
    EXPECT_EQ(claim.reply, "Reclamación registrada para el pedido 1001.");
}

// Each user of the server has a profile of its own.
TEST_F(DevServerTest, EachUserGetsItsOwnProfile)
{
    const struct {
        const char* user;
        const char* password;
        const char* name;
    } cases[] = {
        {"demo@velko.test", "velko-demo", "Usuario de demostración"},
        {"otra@velko.test", "velko-otra", "Usuaria de pruebas"},
    };
    for (const auto& test : cases) {
        // Each login replaces the token in the same client, so the profile has to follow the
        // session and not the first user seen.
        logIn(test.user, test.password);
        Outcome<UserProfile> profile;
        manager->getProfileInformation(profile.success(), profile.failure());
        finish(profile);
        // A failed ASSERT inside finish() leaves just that function, so the reply is tested again
        // here before it is read.
        ASSERT_TRUE(profile.reply) << test.user;
        EXPECT_EQ(profile.reply->user.name, test.name);
        EXPECT_EQ(profile.reply->user.email, test.user);
    }
}

class LargeIdentifierDevServerTest : public DevServerTest {
protected:
    // The base constructor already starts the server, so the replacement file has to be passed
    // through it; a change to the options in this body would come too late.
    LargeIdentifierDevServerTest() : DevServerTest({{"catalogue.json", "catalogue-large-ids.json"}}) {}
};

// The catalogue that the end-to-end scripts choose with --fixture: textile, activation and
// selling-sheet identifiers beyond 32 bits, each of which cut to 32 bits is another's.
TEST_F(LargeIdentifierDevServerTest, TheCatalogueOfLargeIdentifiersIsServedInPlaceOfTheOther)
{
    logIn();
    Outcome<ApplicationInformation> catalogue;
    manager->getApplicationInformation(catalogue.success(), catalogue.failure());
    finish(catalogue);
    ASSERT_TRUE(catalogue.reply && catalogue.reply->textile && catalogue.reply->activations && catalogue.reply->sellingSheet);
    // This is 2^32, so beyond + 621 cut to 32 bits is 621 again, another colour's identifier. The
    // additions below all follow this pattern.
    constexpr std::int64_t beyond = std::int64_t{1} << 32;
    const Textile& textile = *catalogue.reply->textile;
    EXPECT_TRUE(std::any_of(textile.colors.begin(), textile.colors.end(), [](const auto& color) { return color.identifier == beyond + 621; }));
    EXPECT_TRUE(std::any_of(textile.sizes.begin(), textile.sizes.end(), [](const auto& size) { return size.identifier == beyond + 631; }));
    EXPECT_TRUE(std::any_of(textile.items.begin(), textile.items.end(), [](const auto& item) { return item.identifier == beyond + 652; }));
    // at() throws when the list is too short, which fails the test instead of reading past the
    // end.
    EXPECT_EQ(catalogue.reply->activations->definitionsList.at(1).id, beyond + 501);
    EXPECT_EQ(catalogue.reply->activations->definitionsList.at(0).activationsList.at(1).id, beyond + 511);
    EXPECT_EQ(catalogue.reply->sellingSheet->styles.at(1).id, beyond + 401);
}

// A poster order must name a catalogue poster and some of its formats, each in one of its languages.
TEST_F(DevServerTest, PosterOrdersAreCheckedAgainstTheCatalogue)
{
    logIn();
    // Poster 302 has formats 1 and 2 in language 91. The refused rows each break one thing: an
    // unknown poster, no format, a format it lacks, and language 82, which the server accepts for
    // poster 301 but not for this one.
    const struct {
        PosterOrder order;
        const char* refusal;   // the server's message; none when the order is taken
    } cases[] = {
        {{302, {{1, 91}, {2, 91}}}, nullptr},
        {{999, {{1, 91}}}, "El cartel no existe."},
        {{302, {}}, "Debe elegir al menos un formato."},
        {{302, {{3, 91}}}, "El formato o el idioma no corresponde al cartel."},
        {{302, {{1, 82}}}, "El formato o el idioma no corresponde al cartel."},
    };
    for (const auto& c : cases) {
        Outcome<GenericOrderResponse> reply;
        manager->savePromotionOrder(c.order, reply.success(), reply.failure());
        finish(reply);
        if (!c.refusal) {
            ASSERT_TRUE(reply.reply);
            // An accepted order also comes with the address of its document.
            EXPECT_TRUE(reply.reply->PDFURL);
            continue;
        }
        // Refused field by field with status 200.
        ASSERT_TRUE(reply.error) << c.refusal;
        // The server did answer, so the client must report a refusal by the server and not a
        // failed connection.
        EXPECT_TRUE(isRefusal(*reply.error));
        EXPECT_EQ(reply.messages, std::vector<std::string>{c.refusal});
    }
}

// The brochure and textile order fetches answer with their fixture, under the number asked for.
TEST_F(DevServerTest, OrderFetchesAnswerTheOrderAskedFor)
{
    logIn();
    Outcome<FetchedOrder> brochure;
    Outcome<FetchedOrder> textile;
    // Both fetches are under way at once, with different numbers, so an answer given the other's
    // number would show.
    manager->getBrochureOrder<FetchedOrder>(1001, brochure.success(), brochure.failure());
    manager->getTextileOrder<FetchedOrder>(2002, textile.success(), textile.failure());
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_TRUE(brochure.reply) << (brochure.error ? describe(*brochure.error) : "");
    EXPECT_EQ(brochure.reply->order.id, 1001);
    ASSERT_TRUE(textile.reply) << (textile.error ? describe(*textile.error) : "");
    EXPECT_EQ(textile.reply->code, 200);
    EXPECT_EQ(textile.reply->order.id, 2002);
}

// A failure answers its endpoint the given number of times; the record shows what was sent,
// without the password.
TEST_F(DevServerTest, InjectedFailuresAnswerTheirEndpointAndRequestsAreRecorded)
{
    // Status 503, once. The failure is tied to its endpoint, so the login that follows is not
    // affected by it.
    server->addFailure(*DevServerFailure::parse("claimOrder=503x1"));
    logIn();
    Outcome<std::string> first;
    Outcome<std::string> second;
    manager->claimOrder(77, "No llegó", first.success(), first.failure());
    finish(first);
    manager->claimOrder(77, "No llegó", second.success(), second.failure());
    finish(second);
    EXPECT_EQ(first.messages, std::vector<std::string>{"Error simulado del servidor de desarrollo."});
    // The single use is spent, so the same claim now reaches the normal handler.
    EXPECT_TRUE(second.reply);

    const std::vector<std::string> received = server->received();
    // The login and the two claims: the failed one is recorded too.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_NE(received[0].find(R"("password":"***")"), std::string::npos);
    EXPECT_EQ(received[0].find("velko-demo"), std::string::npos);
    std::string record;
    for (const std::string& line : received)
        record += line + "\n";
    // A pattern names just the members it cares about, and the patterns must match in this order:
    // the injected 503 first, then the claim that succeeded. The order number is a string here
    // because it travelled as a form parameter. No value means that everything matched.
    EXPECT_EQ(DevServer::checkRecord(record, R"({"endpoint":"claimOrder","status":503,"params":{"order_id":"77"}})" "\n"
                                              R"({"endpoint":"claimOrder","status":200})"),
        std::nullopt);
}

// Waits, bounded, until the server holds a request.
void waitUntilHeld(const DevServer& server)
{
    // Running out of time is not reported, so each caller checks heldRequests() itself. The loop
    // sleeps without running the dispatcher, so no answer is delivered to the test in the
    // meantime.
    const auto deadline = std::chrono::steady_clock::now() + dispatch::defaultWait();
    while (server.heldRequests() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A stop answers a request that a delay holds at once, rather than wait the delay out.
TEST_F(DevServerTest, AStopDoesNotWaitOutADelay)
{
    // Almost 17 minutes, far beyond the patience of a test, so it can pass only if the stop cuts
    // the delay short.
    ASSERT_TRUE(server->addFailure(*DevServerFailure::parse("claimOrder=delay:999999")));
    // The text parses, but the server has no endpoint of that name and refuses the failure.
    EXPECT_FALSE(server->addFailure(*DevServerFailure::parse("claim=500")));
    logIn();
    Outcome<std::string> claim;
    manager->claimOrder(7001, "Tarde", claim.success(), claim.failure());
    waitUntilHeld(*server);
    ASSERT_EQ(server->heldRequests(), 1u);
    // This ends the serving thread alone. stopServer() would first run the dispatcher until idle,
    // with the request still held, and would then destroy the client whose answer is awaited.
    serving.reset();
    finish(claim);
    // The held request gets its ordinary answer, not an error.
    EXPECT_TRUE(claim.reply);
}

// A late answer: the request is done, and recorded as done, at once; only its answer waits.
TEST_F(DevServerTest, ALateAnswerComesAfterTheRequestIsDone)
{
    ASSERT_TRUE(server->addFailure(*DevServerFailure::parse("claimOrder=late:999999x1")));
    logIn();
    Outcome<std::string> claim;
    manager->claimOrder(7001, "Tarde", claim.success(), claim.failure());
    waitUntilHeld(*server);
    ASSERT_EQ(server->heldRequests(), 1u);
    // The claim is already in the ledger although the client has heard nothing, the situation of a
    // client that gives up waiting on a request that succeeded.
    EXPECT_EQ(server->orders().claims().count(7001), 1u);
    EXPECT_NE(server->received().back().find(R"("status":200)"), std::string::npos) << server->received().back();
    EXPECT_FALSE(claim.reply);
    // The wait ends here on demand, so the test does not depend on the length of the delay.
    server->releaseHeldRequests();
    finish(claim);
    EXPECT_TRUE(claim.reply);
}

// An answer without one member of its object, or with it null, once each; then the usual answer.
TEST_F(DevServerTest, AnAnswerMayLackAMemberOrHaveItNull)
{
    // Both failures sit on the same endpoint with one use each, and they are spent in the order
    // they were added: the first answer lacks a member, the second has a null one.
    ASSERT_TRUE(server->addFailure(*DevServerFailure::parse("retrieveBrochureOrderListURL=without:pedidos_textilx1")));
    ASSERT_TRUE(server->addFailure(*DevServerFailure::parse("retrieveBrochureOrderListURL=null:pedidosx1")));
    logIn();
    // A bare HTTP client shows the raw JSON. Decoding into a record could hide the difference
    // between an absent member and a null one.
    httplib::Client client(server->baseURL());
    // The bare client has no session of its own, so it borrows the token that logIn() gave the
    // manager.
    const httplib::Headers session { { "Authorization", "Bearer " + manager->accessToken() } };
    const auto list = [&] {
        const httplib::Result result = client.Post(devservertest::bundledConfiguration().urls.retrieveBrochureOrderListURL, session,
            httplib::Params { { "cloud", "1" } });
        EXPECT_TRUE(result && result->status == 200);
        auto document = json::parseObject(result ? result->body : std::string());
        EXPECT_TRUE(document);
        const json::Value root = document ? document->root() : json::Value {};
        // Reduces a member to "absent", "null" or its number of elements, so that an answer with 4
        // orders and no textile list reads "4 absent".
        const auto shape = [&](std::string_view member) -> std::string {
            const std::optional<json::Value> value = root.member(member);
            return !value ? "absent" : value->isNull() ? "null" : std::to_string(value->size());
        };
        return shape("pedidos") + " " + shape("pedidos_textil");
    };
    EXPECT_EQ(list(), "4 absent");
    EXPECT_EQ(list(), "null 2");
    // Both failures are used up, and the two lists are back at their full size.
    EXPECT_EQ(list(), "4 2");
}

// A sheet sent to print joins the list until it is cancelled; a preview does not.
TEST_F(DevServerTest, SentSellingSheetsAreListedUntilCancelled)
{
    logIn();
    // Gives each listed sheet as "name:number", so one comparison covers the content and the order
    // of the list.
    const auto names = [this] {
        Outcome<SheetList> list;
        manager->getSellingSheetOrderList<SheetList>(list.success(), list.failure());
        finish(list);
        std::vector<std::string> listed;
        // ASSERT macros cannot be used in a lambda that returns a value; value() throws on a
        // missing reply instead, which fails the test.
        for (const Sheet& sheet : list.reply.value().orders)
            listed.push_back(sheet.name + ":" + std::to_string(sheet.id));
        return listed;
    };
    const auto send = [this](bool save, const std::string& name) {
        Outcome<GenericOrderResponse> reply;
        // The id sent is 0, and the number returned is the one the server assigned.
        manager->saveSellingSheetOrder(Sheet{0, save, name}, reply.success(), reply.failure());
        finish(reply);
        return reply.reply.value().orderIdentifier.value();
    };
    EXPECT_EQ(names(), std::vector<std::string>{"Bar Central:5001"});
    // The preview gets a number as well, which is ignored here; the list below must not show it.
    send(false, "Vista");
    const std::int64_t number = send(true, "Bar Sol");
    EXPECT_EQ(names(), (std::vector<std::string>{"Bar Central:5001", "Bar Sol:" + std::to_string(number)}));

    Outcome<NetworkManager::SimpleResponse> wrongToken;
    manager->deleteSellingSheetOrder(number, "otro", wrongToken.success(), wrongToken.failure());
    finish(wrongToken);
    // The wrong token gets the same message as a sheet that does not exist, and the sheet stays
    // listed until the next call cancels it.
    EXPECT_EQ(wrongToken.messages, std::vector<std::string>{"La hoja no existe o ya se canceló."});
    Outcome<NetworkManager::SimpleResponse> cancel;
    // The server's token for a sheet is "tk-" followed by its number.
    manager->deleteSellingSheetOrder(number, "tk-" + std::to_string(number), cancel.success(), cancel.failure());
    finish(cancel);
    EXPECT_TRUE(cancel.reply);
    EXPECT_EQ(names(), std::vector<std::string>{"Bar Central:5001"});
}

// The address the server gives an order's document answers with it: for the orders of its sample
// data and for every number it gave, a preview's too; anything else is not found.
TEST_F(DevServerTest, EveryOrderItKnowsHasItsDocumentAtTheAddressItGives)
{
    logIn();
    Outcome<GenericOrderResponse> preview;
    manager->saveSellingSheetOrder(Sheet{0, false, "Vista"}, preview.success(), preview.failure());
    finish(preview);
    // Numbered after every number the server holds: its sample orders go to 8002.
    ASSERT_EQ(preview.reply.value().PDFURL.value().absoluteString(), server->baseURL() + "/cdn/pedidos/8003.pdf");

    // A link is opened outside the application: no session goes with it.
    httplib::Client client(server->baseURL());
    // A number without an extension gives the PDF, and .html gives a page. 8004 is merely the next
    // number to be given, and 1001 is one the order fetch answers without the server holding such
    // an order; neither has a document.
    const struct {
        const char* path;
        int status;
        const char* type;
        const char* holds;
    } cases[] = {
        {"/cdn/pedidos/8003.pdf", 200, "application/pdf", "(Pedido 8003)"},
        {"/cdn/pedidos/7001.pdf", 200, "application/pdf", "(Pedido 7001)"},
        {"/cdn/pedidos/8002.pdf", 200, "application/pdf", "(Pedido 8002)"},
        {"/cdn/pedidos/5001.pdf", 200, "application/pdf", "(Pedido 5001)"},
        {"/cdn/pedidos/8003", 200, "application/pdf", "(Pedido 8003)"},
        {"/cdn/pedidos/8003.html", 200, "text/html; charset=utf-8", "<h1>Pedido 8003</h1>"},
        {"/cdn/pedidos/8004.pdf", 404, "application/json", "No hay ningún pedido"},
        {"/cdn/pedidos/1001.pdf", 404, "application/json", "No hay ningún pedido"},
        {"/cdn/pedidos/9999.pdf", 404, "application/json", "No hay ningún pedido"},
        {"/cdn/pedidos/8003.txt", 404, "application/json", "No hay ningún pedido"},
        {"/cdn/pedidos/.pdf", 404, "application/json", "No hay ningún pedido"},
    };
    for (const auto& test : cases) {
        const httplib::Result result = client.Get(test.path);
        ASSERT_TRUE(result) << test.path;
        EXPECT_EQ(result->status, test.status) << test.path;
        EXPECT_EQ(result->get_header_value("Content-Type"), test.type) << test.path;
        EXPECT_NE(result->body.find(test.holds), std::string::npos) << test.path << ": " << result->body;
    }

    // A viewer finds the cross-reference table, and each object, where the document says.
    const std::string pdf = client.Get("/cdn/pedidos/7001.pdf")->body;
    ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n") && pdf.ends_with("%%EOF\n"));
    // The marker "startxref" and its line break take 10 characters, after which stoul reads the
    // digits and stops at the end of the line.
    const std::size_t table = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    // The table covers 6 entries starting at number 0; the first of them is the reserved free
    // entry, hence the zeros.
    ASSERT_EQ(pdf.compare(table, 12, "xref\n0 6\n000"), 0);
    for (int object = 1; object <= 5; ++object) {
        // "xref\n" and "0 6\n" take 9 bytes and each entry 20, so object 1 has its entry at table
        // + 29. Its first 10 digits are the position of that object in the file, and a changed
        // line ending would shift all of them.
        const std::size_t entry = table + 9 + 20 * static_cast<std::size_t>(object);
        const std::string expected = std::to_string(object) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(std::stoul(pdf.substr(entry, 10)), expected.size(), expected), 0) << object;
    }
}

TEST(DevServerFailureTest, ParsesEachKindAndRefusesTheRest)
{
    const auto errors = DevServerFailure::parse("saveOrderURL=errors:cod_pold");
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->kind, DevServerFailure::Kind::errors);
    EXPECT_EQ(errors->field, "cod_pold");
    // Without a count at the end, times is -1.
    EXPECT_EQ(errors->times, -1);
    // The x separates the value from the count: 250 milliseconds, twice.
    const auto delayed = DevServerFailure::parse("loginURL=delay:250x2");
    ASSERT_TRUE(delayed);
    EXPECT_EQ(delayed->kind, DevServerFailure::Kind::delay);
    EXPECT_EQ(delayed->delayMilliseconds, 250);
    EXPECT_EQ(delayed->times, 2);
    EXPECT_EQ(DevServerFailure::parse("saveOrderURL=late:9000")->kind, DevServerFailure::Kind::lateAnswer);
    EXPECT_EQ(DevServerFailure::parse("saveOrderURL=late:9000")->delayMilliseconds, 9000);
    EXPECT_EQ(DevServerFailure::parse("saveOrderURL=badjson")->kind, DevServerFailure::Kind::badBody);
    // The largest count accepted; 1000000 is among the refused texts below.
    EXPECT_EQ(DevServerFailure::parse("saveOrderURL=500x999999")->times, 999999);
    // A count that never fires, or one past the limit, is refused rather than taken or thrown on.
    const auto without = DevServerFailure::parse("retrieveBrochureOrderListURL=without:pedidos_textil");
    ASSERT_TRUE(without);
    EXPECT_EQ(without->kind, DevServerFailure::Kind::withoutMember);
    EXPECT_EQ(without->field, "pedidos_textil");
    EXPECT_EQ(without->times, -1);
    EXPECT_EQ(DevServerFailure::parse("retrieveBrochureOrderListURL=null:pedidosx2")->kind, DevServerFailure::Kind::nullMember);
    EXPECT_EQ(DevServerFailure::parse("retrieveBrochureOrderListURL=null:pedidosx2")->times, 2);
    // These lack an endpoint, a known kind or a value, or have a count out of range. In
    // "errors:x2" the x2 is read as the count, which leaves the field name empty. The 11-digit
    // count must give a refusal, not an exception from the number conversion.
    for (const char* bad : {"saveOrderURL", "=500", "saveOrderURL=99", "saveOrderURL=nada", "saveOrderURL=delay:", "saveOrderURL=late:", "saveOrderURL=500x0",
             "saveOrderURL=500x1000000", "saveOrderURL=500x99999999999", "saveOrderURL=errors:", "saveOrderURL=errors:x2", "saveOrderURL=without:",
             "saveOrderURL=null:x2"})
        EXPECT_FALSE(DevServerFailure::parse(bad)) << bad;
}

TEST(DevServerCheckTest, PatternsMatchLaterRequestsInOrder)
{
    // The record has one JSON object per line, in the order the requests arrived.
    const std::string record = R"({"endpoint":"loginURL","status":200})" "\n"
                               R"({"endpoint":"saveOrderURL","json":{"lines":[{"id":1},{"id":2}],"total":2.5},"status":200})" "\n";
    // Members may come in any order and unnamed ones are ignored, but a list must match in length:
    // [{"id":1}] does not match two lines, while [{"id":1},"*"] does. "*" accepts any value yet
    // needs the member to be there, and the text "2.5" is not the number 2.5. A count is exact, so
    // "0 " fails when one request matches, and it must be followed by a space.
    struct Case {
        const char* expectations;
        bool met;
    } cases[] = {
        {R"({"endpoint":"saveOrderURL","json":{"total":2.5,"lines":[{"id":1},"*"]}})", true},
        {R"({"endpoint":"loginURL"})" "\n" R"({"endpoint":"saveOrderURL"})", true},
        {R"({"endpoint":"saveOrderURL"})" "\n" R"({"endpoint":"loginURL"})", false},
        {R"({"endpoint":"saveOrderURL","json":{"lines":[{"id":1}]}})", false},
        {R"({"endpoint":"saveOrderURL","json":{"total":"2.5"}})", false},
        {R"({"endpoint":"saveOrderURL","json":{"missing":"*"}})", false},
        // Counted patterns look at the whole record, whatever the order.
        {"1 " R"({"endpoint":"saveOrderURL"})" "\n" R"({"endpoint":"loginURL"})", true},
        {"2 " R"({"endpoint":"*"})", true},
        {"2 " R"({"endpoint":"saveOrderURL"})", false},
        {"0 " R"({"endpoint":"saveOrderURL"})", false},
        {"1" R"({"endpoint":"saveOrderURL"})", false},
    };
    // checkRecord answers with a description of the problem, so an empty result means that the
    // expectations were met.
    for (const Case& test : cases)
        EXPECT_EQ(!DevServer::checkRecord(record, test.expectations), test.met) << test.expectations;
    // No request has status 422, and the message then points to the recorded request that comes
    // closest.
    EXPECT_NE(DevServer::checkRecord(record, R"({"endpoint":"saveOrderURL","status":422})")->find("la más parecida"), std::string::npos);
}

// Each accepted request counts against its activation's quota, which the quota answer shows; a
// spent quota or an unknown activation is refused.
TEST_F(DevServerTest, ActivationRequestsSpendTheQuota)
{
    logIn();
    // Returns the whole outcome, so a call can be checked for its reply or for the refusal's
    // message.
    const auto send = [this](std::int64_t activation) {
        Outcome<ActivationReply> reply;
        manager->saveActivationOrder<ActivationReply>(ActivationRequest{{activation}}, reply.success(), reply.failure());
        finish(reply);
        return reply;
    };
    const auto first = send(512);
    ASSERT_TRUE(first.reply);
    // The quota is the fixed limit of 2; numberMade is the part that grows with each accepted
    // request.
    EXPECT_EQ(first.reply->quota, 2);
    EXPECT_EQ(first.reply->numberMade, 1);
    const auto second = send(512);
    ASSERT_TRUE(second.reply);
    EXPECT_EQ(second.reply->numberMade, 2);
    EXPECT_GT(second.reply->orderId, first.reply->orderId);
    // Two of two are spent, so the third is refused.
    EXPECT_EQ(send(512).messages, std::vector<std::string>{"No dispones de cupo para realizar más activaciones de este tipo"});
    EXPECT_EQ(send(999).messages, std::vector<std::string>{"La activación no existe."});
    Outcome<QuotaAnswer> quota;
    manager->getActivationUserQuota<QuotaAnswer>(quota.success(), quota.failure());
    finish(quota);
    ASSERT_TRUE(quota.reply);
    std::vector<std::pair<std::int64_t, std::int64_t>> made;
    for (const QuotaEntry& entry : quota.reply->activations)
        made.emplace_back(entry.id, entry.numberMade);
    // The refused third request was not counted, so 512 stays at 2. 511 starts at 1 in the
    // server's data, without a request from this test. The last identifier is 2^32 + 511: cut to
    // 32 bits it would be mistaken for 511, and its count of 0 shows that the two are kept apart.
    EXPECT_EQ(made, (std::vector<std::pair<std::int64_t, std::int64_t>>{{511, 1}, {512, 2}, {513, 0}, {4294967807, 0}}));

    const std::vector<std::string> received = server->received();
    std::string record;
    for (const std::string& line : received)
        record += line + "\n";
    // The patterns match the two accepted requests and then a refused one, in that order. The
    // login and the quota request in the record match none of them and are passed over.
    EXPECT_EQ(DevServer::checkRecord(record, R"({"endpoint":"activationOrderURL","status":200,"json":{"activation":{"activation_id":512}}})" "\n"
                                              R"({"endpoint":"activationOrderURL","status":200})" "\n"
                                              R"({"endpoint":"activationOrderURL","status":422})"),
        std::nullopt);
}

}
