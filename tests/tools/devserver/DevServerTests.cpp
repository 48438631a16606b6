// The development server's own handlers, run in-process, spoken to by the real client.
#include "devserver/DevServer.h"
#include "platform/json/JsonCoding.h"

#include "network/NetworkTestFixture.h"

namespace {

using testsupport::Outcome;

std::filesystem::path sourceDirectory()
{
    const char* source = std::getenv("VELKO_SOURCE_DIR");
    return source ? source : ".";
}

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

template <> struct json::Codable<FetchedOrder::Order> {
    static void describe(json::Table<FetchedOrder::Order>& table) { table.required("id", &FetchedOrder::Order::id); }
};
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

class DevServerTest : public ::testing::Test {
protected:
    DevServerTest()
    {
        foundation::setDeviceHome(home.path());
        keychain::setCurrent(store);
        auto paths = loadNetworkConfiguration(sourceDirectory() / "resources" / "NetworkConfiguration.plist");
        server = std::make_unique<DevServer>(std::get<NetworkConfiguration>(paths),
            DevServerOptions{sourceDirectory() / "tools" / "devserver" / "data", std::chrono::seconds(0), false});
        EXPECT_TRUE(server->bind(0));
        thread = std::thread([this] { server->run(); });
        // A stop before the accept loop runs would be lost; the bound only keeps a broken server
        // from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!server->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto configuration = parseNetworkConfiguration(server->propertyList());
        manager = std::make_unique<NetworkManager>(std::get<NetworkConfiguration>(configuration), auth);
    }

    ~DevServerTest() override
    {
        dispatch::runUntilIdle();
        manager.reset();
        server->stop();
        thread.join();
        dispatch::resetForTesting();
        keychain::setCurrent(nullptr);
    }

    template <class Reply>
    void finish(const Outcome<Reply>& outcome)
    {
        ASSERT_TRUE(dispatch::runUntil([&] { return outcome.calls > 0; }));
        dispatch::runUntilIdle();
        ASSERT_EQ(outcome.calls, 1);
    }

    void logIn()
    {
        Outcome<LoginResult> login;
        manager->login("demo@velko.test", "velko-demo", std::nullopt, login.success(), login.failure());
        finish(login);
        ASSERT_TRUE(login.reply && login.reply->token);
        manager->setAccessToken(*login.reply->token, "demo@velko.test");
    }

    testsupport::TemporaryFolder home;
    std::shared_ptr<keychain::InMemoryKeychain> store = std::make_shared<keychain::InMemoryKeychain>();
    AuthManager auth{[this] { return manager->networkConfiguration().activeBaseURL(); }};
    std::unique_ptr<DevServer> server;
    std::thread thread;
    std::unique_ptr<NetworkManager> manager;
};

TEST_F(DevServerTest, PropertyListPointsAtTheServer)
{
    auto configuration = parseNetworkConfiguration(server->propertyList());
    ASSERT_TRUE(std::holds_alternative<NetworkConfiguration>(configuration));
    EXPECT_TRUE(std::get<NetworkConfiguration>(configuration).urls.IsDevelopment);
    EXPECT_EQ(std::get<NetworkConfiguration>(configuration).activeBaseURL(), server->baseURL());
}

TEST_F(DevServerTest, RefusesWithoutTokenAndWithAWrongPassword)
{
    Outcome<LoginResult> information;
    manager->getUserInformation(information.success(), information.failure());
    finish(information);
    EXPECT_EQ(information.messages, std::vector<std::string>{"Sesión caducada. Vuelva a iniciar sesión."});

    Outcome<LoginResult> login;
    manager->login("demo@velko.test", "otra", std::nullopt, login.success(), login.failure());
    finish(login);
    EXPECT_EQ(login.messages, std::vector<std::string>{"Usuario o contraseña incorrectos."});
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
    manager->getApplicationInformation(catalogue.success(), catalogue.failure());
    manager->getUserInformation(information.success(), information.failure());
    manager->getProfileInformation(profile.success(), profile.failure());
    manager->searchMaps("Calle Mayor", addresses.success(), addresses.failure());
    manager->getCustomerDataFromPoldCode<Customer>("100300", customers.success(), customers.failure());
    manager->savePromotionOrder(Customer{"Bar", std::nullopt}, poster.success(), poster.failure());
    manager->claimOrder(1001, "No llegó", claim.success(), claim.failure());
    dispatch::runUntilIdle();

    EXPECT_TRUE(catalogue.reply) << (catalogue.error ? describe(*catalogue.error) : "");
    ASSERT_TRUE(information.reply);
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

// The brochure and textile order fetches answer with their fixture, under the number asked for.
TEST_F(DevServerTest, OrderFetchesAnswerTheOrderAskedFor)
{
    logIn();
    Outcome<FetchedOrder> brochure;
    Outcome<FetchedOrder> textile;
    manager->getBrochureOrder<FetchedOrder>(1001, brochure.success(), brochure.failure());
    manager->getTextileOrder<FetchedOrder>(2002, textile.success(), textile.failure());
    dispatch::runUntilIdle();
    ASSERT_TRUE(brochure.reply) << (brochure.error ? describe(*brochure.error) : "");
    EXPECT_EQ(brochure.reply->order.id, 1001);
    ASSERT_TRUE(textile.reply) << (textile.error ? describe(*textile.error) : "");
    EXPECT_EQ(textile.reply->code, 200);
    EXPECT_EQ(textile.reply->order.id, 2002);
}

}
