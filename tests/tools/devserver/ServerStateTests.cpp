// What the development server keeps in its state file from one start to the next.
#include "tools/devserver/DevServerFixture.h"

#include <httplib.h>
#include <sys/stat.h>

#include "devserver/ActivationLedger.h"
#include "devserver/OrderLedger.h"
#include "devserver/SellingSheetLedger.h"
#include "platform/foundation/FileIO.h"

namespace {

using devservertest::DevServerTest;
using testsupport::Outcome;

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ServerStateTest : public DevServerTest {
protected:
    ServerStateTest()
    {
        stopServer();
        options.stateFile = stateFolder.path() / "velko.servidor.json";
        startServer();
    }

    // The server writes into the state folder until it stops: it stops before the folder goes.
    ~ServerStateTest() override { stopServer(); }

    // A request as the application sends it, with the session of logIn(); the answer's status.
    int send(const std::string& method, const std::string& path, const std::string& body, const char* type = "application/json")
    {
        httplib::Client client(server->baseURL());
        const httplib::Headers headers {{"Authorization", "Bearer " + token}};
        const httplib::Result result = method == "DELETE" ? client.Delete(path, headers, body, type) : client.Post(path, headers, body, type);
        return result ? result->status : 0;
    }

    std::string form(const std::string& path, const std::string& fields)
    {
        return std::to_string(send("POST", path, fields, "application/x-www-form-urlencoded"));
    }

    // Everything the server keeps, its own address written as BASE.
    std::string records()
    {
        const auto withCloud = [](const std::string& field) { return std::string(field == "cloud" ? "1" : ""); };
        std::string text = server->orders().list(OrderLedger::sampleOwner, withCloud).value_or("no list") + "\n" + server->sellingSheets().list().value_or("no sheets")
            + "\n" + server->activations().answer().value_or("no quota") + "\n";
        for (const auto& [id, comments] : server->orders().claims())
            text += std::to_string(id) + ":" + comments.front() + "\n";
        for (const auto& [name, document] : server->orders().rawOrders())
            text += name + "=" + document + "\n";
        for (const std::string& order : server->orders().unlistedOrders())
            text += order + "\n";
        return replacedAll(text, server->baseURL(), "BASE");
    }

    const NetworkConfiguration::ServerURLs urls = devservertest::bundledConfiguration().urls;
    testsupport::TemporaryFolder stateFolder;
};

// Every kind of record the application changes is there again after a restart, and the numbers
// of new orders go on from the last one rather than number a second order alike.
TEST_F(ServerStateTest, WhatTheApplicationChangedSurvivesARestart)
{
    logIn();
    const std::string sent[] = {
        form(urls.claimOrder, "order_id=7001&comment=No+lleg%C3%B3"),
        form(urls.demandBrandQr, "order_id=7001&brand_qr_id=55&type=1&quantity_qr=5"),
        std::to_string(send("DELETE", urls.deleteOrder, R"({"id":8001,"application_type_id":8})")),
        std::to_string(send("POST", urls.saveOrderURL, R"({"save":1,"name_archive_tablet":"Sol","menu":{"order_type":1,"customer":{"name":"Bar El Sol"}}})")),
        std::to_string(send("POST", urls.createTextileOrder, R"({"save":3,"name_archive_tablet":"Polos","order":{"application_type_id":8},"customer":{"name":"Bar Mar"}})")),
        std::to_string(send("POST", urls.sendRawOrder, R"({"fileName":"Sol.vdo","save":1})")),
        std::to_string(send("POST", urls.sellingSheetOrderSendURL, R"({"save":true,"name":"Bar Luna"})")),
        std::to_string(send("POST", urls.activationOrderURL, R"({"activation":{"activation_id":511}})")),
        std::to_string(send("POST", urls.promotionOrderSendURL, R"({"save":true,"promotion_id":302,"supports":[{"id":1,"language_id":92}]})")),
    };
    for (const std::string& status : sent)
        EXPECT_EQ(status, "200");
    const std::string before = records();
    for (const char* kept : {"7001:No llegó", "Sol.vdo=", "\"Polos\"", "Bar Luna", R"("kind":"poster")", R"("kind":"activation")"})
        EXPECT_NE(before.find(kept), std::string::npos) << kept;
    EXPECT_EQ(before.find("\"id\":8001"), std::string::npos);

    stopServer();
    struct stat status {};
    ASSERT_EQ(::stat(options.stateFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The next start may listen on another port: the file names none.
    const std::string file = foundation::readFile(options.stateFile).value_or("");
    EXPECT_NE(file.find("{{BASE}}/cdn/pedidos/"), std::string::npos);
    EXPECT_EQ(file.find("http://127.0.0.1:"), std::string::npos);

    startServer();
    logIn();
    EXPECT_EQ(records(), before);
    // The documents the application sent are downloaded as they were sent.
    httplib::Client client(server->baseURL());
    const httplib::Headers session {{"Authorization", "Bearer " + token}};
    const httplib::Result menu = client.Get(urls.retrieveBrochureOrderURL + "/8003", session);
    const httplib::Result polos = client.Get(urls.retrieveTextileOrder + "/8004", session);
    ASSERT_TRUE(menu && polos);
    EXPECT_NE(menu->body.find(R"("customer":{"name":"Bar El Sol"})"), std::string::npos) << menu->body;
    EXPECT_NE(polos->body.find(R"("customer":{"name":"Bar Mar"})"), std::string::npos) << polos->body;
    const std::string list = server->orders().list(OrderLedger::sampleOwner, [](const std::string&) { return std::string(); }).value_or("");
    EXPECT_NE(list.find(server->baseURL() + "/cdn/pedidos/7001.pdf"), std::string::npos);
    // Five orders were numbered before the restart, after the samples (8003 to 8007); the next is 8008.
    EXPECT_EQ(send("POST", urls.saveOrderURL, R"({"save":1,"menu":{"order_type":1,"customer":{"name":"Bar Nuevo"}}})"), 200);
    EXPECT_NE(records().find(R"({"id":8008,)"), std::string::npos);

    // Each order stays its user's: another user's cloud draft is that user's after a restart too.
    logIn("otra@velko.test", "velko-otra");
    EXPECT_EQ(send("POST", urls.saveOrderURL, R"({"save":3,"name_archive_tablet":"De otra","menu":{"order_type":1,"customer":{"name":"Bar Otro"}}})"), 200);
    stopServer();
    startServer();
    const auto withCloud = [](const std::string& field) { return std::string(field == "cloud" ? "1" : ""); };
    EXPECT_NE(server->orders().list("otra@velko.test", withCloud).value_or("").find("De otra"), std::string::npos);
    EXPECT_EQ(server->orders().list(OrderLedger::sampleOwner, withCloud).value_or("").find("De otra"), std::string::npos);
}

// A file the server cannot read as its records, or cannot write to, stops the start with the
// reason and the way to start afresh; the file stays as it was.
TEST_F(ServerStateTest, AStateThatCannotBeUsedIsSaidAtStart)
{
    stopServer();
    const std::filesystem::path folder = stateFolder.path() / "casos";
    const struct {
        const char* name;
        std::optional<std::string> contents;   // nothing: a folder stands there
        const char* reason;
    } cases[] = {
        {"roto.json", "{\"version\":1,\"nextOrderNumber\":", "están dañados"},
        {"otra-version.json", R"({"version":2,"nextOrderNumber":1000,"orders":{},"sellingSheets":[],"activations":{}})", "otra versión"},
        {"mal-pedido.json",
            R"({"version":1,"nextOrderNumber":1000,"orders":{"orders":[{"kind":"carta","record":{"id":1}}],"claims":{},"rawOrders":{},"unlistedOrders":[]},"sellingSheets":[],"activations":{"activations":[]}})",
            "están dañados"},
        {"carpeta.json", std::nullopt, "no es un fichero que se pueda leer"},
    };
    ASSERT_FALSE(foundation::createOwnerOnlyDirectories(folder));
    for (const auto& test : cases) {
        DevServerOptions broken = options;
        broken.stateFile = folder / test.name;
        if (test.contents)
            ASSERT_TRUE(foundation::writeFileAtomically(broken.stateFile, *test.contents));
        else
            std::filesystem::create_directory(broken.stateFile);
        DevServer server(devservertest::bundledConfiguration(), broken);
        ASSERT_TRUE(server.bind(0));
        const std::optional<std::string> why = server.openState();
        ASSERT_TRUE(why) << test.name;
        EXPECT_NE(why->find(broken.stateFile.string()), std::string::npos) << *why;
        EXPECT_NE(why->find(test.reason), std::string::npos) << *why;
        EXPECT_NE(why->find("bórrelo"), std::string::npos) << *why;
        if (test.contents) {
            EXPECT_EQ(foundation::readFile(broken.stateFile), test.contents);
        }
    }

    // A folder that takes no writes is said before any order is taken, naming that folder: it is
    // not the device's.
    server.reset();
    const struct {
        std::errc error;
        std::string cause;
    } refusals[] = {
        {std::errc::read_only_file_system, "carpeta de solo lectura"},
        {std::errc::permission_denied, "la carpeta " + stateFolder.path().string() + " no permite escribir (permisos)"},
    };
    for (const auto& refusal : refusals) {
        foundation::simulateWriteFailure(std::make_error_code(refusal.error));
        DevServer server(devservertest::bundledConfiguration(), options);
        ASSERT_TRUE(server.bind(0));
        const std::optional<std::string> why = server.openState();
        foundation::simulateWriteFailure({});
        ASSERT_TRUE(why);
        EXPECT_EQ(*why, "no se pueden guardar los registros del servidor en " + options.stateFile.string() + ": " + refusal.cause);
    }
}

// Two servers on one records file would number their orders alike and each write its own records
// over the other's: the second is refused while the first lives, and the file is free once it is
// gone. Another file in the same folder is another server's.
TEST_F(ServerStateTest, OneServerPerRecordsFile)
{
    auto opened = [](const DevServerOptions& chosen) {
        DevServer other(devservertest::bundledConfiguration(), chosen);
        EXPECT_TRUE(other.bind(0));
        return other.openState();
    };
    EXPECT_EQ(opened(options),
        "otro servidor local ya guarda sus registros en " + options.stateFile.string() + "; párelo antes, o use otro fichero (--state)");
    DevServerOptions elsewhere = options;
    elsewhere.stateFile = stateFolder.path() / "otro.servidor.json";
    EXPECT_EQ(opened(elsewhere), std::nullopt);

    stopServer();
    server.reset();
    EXPECT_EQ(opened(options), std::nullopt);
}

// A save that fails keeps the server going on what it holds, says so, and the next save that
// works writes everything, the earlier change included.
TEST_F(ServerStateTest, AFailedSaveLosesNothingOnceTheDiskHasRoom)
{
    logIn();
    foundation::simulateWriteFailure(std::make_error_code(std::errc::no_space_on_device));
    testing::internal::CaptureStderr();
    EXPECT_EQ(form(urls.claimOrder, "order_id=7001&comment=Primera"), "200");
    const std::string said = testing::internal::GetCapturedStderr();
    foundation::simulateWriteFailure({});
    EXPECT_NE(said.find("devserver: aviso: no se pudieron guardar los registros en " + options.stateFile.string()), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(options.stateFile));

    EXPECT_EQ(form(urls.claimOrder, "order_id=7003&comment=Segunda"), "200");
    stopServer();
    startServer();
    EXPECT_EQ(server->orders().claims().size(), 2u);
}

// Without a state file every start begins with the fixtures' records.
TEST_F(DevServerTest, WithoutAStateFileEachStartBeginsAfresh)
{
    logIn();
    Outcome<std::string> claim;
    manager->claimOrder(7001, "No llegó", claim.success(), claim.failure());
    finish(claim);
    stopServer();
    startServer();
    EXPECT_TRUE(server->orders().claims().empty());
}

}
