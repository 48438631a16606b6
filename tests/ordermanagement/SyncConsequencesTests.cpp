// What the user meets after each way an upload of a stored drink menu, a delete of a cloud draft the
// device owes, or a send to print of a cloud draft can end: what the next run of the background task
// sends, and what «Pedidos» lists. Against the local server, which keeps the cloud drafts and lists
// them as the real one does.
#include "ordermanagement/OrdersScreenFixture.h"

#include <algorithm>
#include <filesystem>

#include "brochure/EditorTestSupport.h"
#include "devserver/DevServer.h"
#include "devserver/OrderLedger.h"
#include "network/AuthManager.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/store/BrochuresSyncTask.h"
#include "platform/services/BackgroundTaskScheduler.h"

namespace {

using namespace orderstest;
using Listed = std::vector<std::string>;

enum class Ending { success, noSuchDraft, sessionRefused, refused, tooManyRequests, serverError, gatewayTimeout, unreadable, noAnswer,
    processStopped };

// What the next run sends, and, when it sends nothing, what the next login has sent.
enum class Next { nothing, upload, remove, removeAfterLogin };

struct Consequence {
    const char* name;   // the draft's, and the test's
    Ending ending;
    Listed listed;      // the states «Pedidos» shows for the draft's rows, sorted
    Next next;
};

// The application type a delete of a beer menu's cloud draft names.
long long beerMenu()
{
    return NetworkManager::applicationTypeIdentifier(SectionIdentifier::Brochure { BrochureType::beer });
}

std::ostream& operator<<(std::ostream& out, const Consequence& consequence)
{
    return out << consequence.name;
}

// A process of the application on the device: its order store, the owner of the drafts' cloud
// links and the background task. A restart is a new one; the old one stays, idle: nothing asks it
// anything any more.
struct Process {
    Process(NetworkManager& network)
        : links(network, store)
        , task(network, links)
    {
    }
    OrderDiskManager store;
    DraftCloudLinks links;
    BrochuresSyncTask task;
};

class SyncConsequencesTest : public OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        ASSERT_TRUE(localServer->isRunning());
        network.emplace(std::get<NetworkConfiguration>(parseNetworkConfiguration(localServer->propertyList())), localAuth);
        // Logged in without the password remembered: a refused session cannot be renewed.
        ASSERT_TRUE(editor_test::logInAsDemoUser(*network));
        services::BackgroundTaskScheduler::shared().setNetworkCheck([] { return true; });
        start();
    }

    void TearDown() override
    {
        localServer->releaseHeldRequests();
        dispatch::runUntilIdle();
        OrdersScreenTest::TearDown();
        processes.clear();
    }

    // A start of the application: a scheduler as a new process finds it, empty.
    void start()
    {
        services::BackgroundTaskScheduler::shared().resetForTesting();
        services::BackgroundTaskScheduler::shared().setNetworkCheck([] { return true; });
        processes.push_back(std::make_unique<Process>(*network));
        ASSERT_TRUE(now().task.registerBackgroundTasks());
        registerOrdersManagementScenes(*network, now().links, [] {});
    }

    Process& now() { return *processes.back(); }

    void failNext(const std::string& endpoint, Ending ending)
    {
        DevServerFailure failure;
        failure.endpoint = endpoint;
        failure.times = 1;
        switch (ending) {
        case Ending::success:
            return;
        case Ending::noSuchDraft:
            failure.status = 404;
            break;
        case Ending::sessionRefused:
            failure.status = 401;
            break;
        case Ending::refused:
            failure.status = 422;
            break;
        case Ending::tooManyRequests:
            failure.status = 429;
            break;
        case Ending::serverError:
            failure.status = 500;
            break;
        case Ending::gatewayTimeout:
            failure.status = 504;
            break;
        case Ending::unreadable:
            failure.kind = DevServerFailure::Kind::badBody;
            break;
        case Ending::noAnswer:
        case Ending::processStopped:
            // Held until the test lets it go.
            failure.kind = DevServerFailure::Kind::delay;
            failure.delayMilliseconds = 60'000;
            break;
        }
        ASSERT_TRUE(localServer->addFailure(failure));
    }

    // The requests the server received on the endpoint.
    std::size_t received(const std::string& endpoint) const
    {
        const std::vector<std::string> all = localServer->received();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(),
            [&](const std::string& line) { return line.find("\"endpoint\":\"" + endpoint + "\"") != std::string::npos; }));
    }

    // The background task runs now, as the network's return or the foreground launch it.
    void run()
    {
        now().task.resumeBrochuresSync();
        services::BackgroundTaskScheduler::shared().launchWhenDue();
    }

    void runToItsEnd()
    {
        run();
        ASSERT_TRUE(dispatch::runUntilIdle());
    }

    // The client gives up on an answer after a second.
    void waitBriefly()
    {
        net::SessionConfiguration brief = NetworkManager::defaultSessionConfiguration();
        brief.timeoutIntervalForRequest = std::chrono::seconds(1);
        network->setupSession(brief);
    }

    // The client gave up on the held request; the server goes on with it all the same.
    void answerTooLate(const std::string& endpoint)
    {
        const std::size_t before = received(endpoint);
        ASSERT_TRUE(dispatch::runUntil([&] { return localServer->heldRequests() == 1; }));
        ASSERT_TRUE(dispatch::runUntilIdle());
        localServer->releaseHeldRequests();
        ASSERT_TRUE(dispatch::runUntil([&] { return received(endpoint) > before; }));
        network->setupSession(NetworkManager::defaultSessionConfiguration());
    }

    void storeDraft(const std::string& name)
    {
        SaveBrochuresOrder order = brochureDocument("Bar " + name);
        order.filename = name;
        ASSERT_TRUE(now().store.saveNew(name, order, Folder::draft));
    }

    // The states «Pedidos» shows for the rows of the draft, sorted.
    Listed listed(const std::string& name)
    {
        registerOrdersManagementScenes(*network, now().links, [] {});
        open();
        alerts();
        return listedNow(name);
    }

    // The same, on the screen as it is.
    Listed listedNow(const std::string& name)
    {
        Listed states;
        for (const std::string& row : drafts()) {
            if (row.starts_with(name + " | ")) {
                const std::size_t state = row.find(" | ", row.find(" | ", row.find(" | ") + 3) + 3) + 3;
                states.push_back(row.substr(state, row.find(" | ", state) - state));
            }
        }
        std::sort(states.begin(), states.end());
        return states;
    }

    // The number of the draft's cloud draft, as the server lists it.
    std::int64_t cloudDraftNumber(const std::string& name)
    {
        const std::optional<std::string> list = localServer->orders().list(OrderLedger::sampleOwner,
            [](const std::string& field) { return field == "cloud" ? std::string("1") : std::string(); });
        EXPECT_TRUE(list);
        const auto answer = makeJSONDecoder().decode<OrderList>(list.value_or(""));
        EXPECT_TRUE(answer);
        if (answer && answer->orders) {
            for (const OrderList::Order& order : *answer->orders) {
                if (order.filename == name && order.stateId == OrderState::cloud)
                    return order.id;
            }
        }
        ADD_FAILURE() << "no cloud draft " << name;
        return 0;
    }

    // What the next run sends; for a delete it sends nothing, what the next login sends.
    Next nextRun()
    {
        const std::size_t uploads = received("saveOrderURL");
        const std::size_t deletes = received("deleteOrder");
        runToItsEnd();
        if (received("saveOrderURL") > uploads)
            return Next::upload;
        if (received("deleteOrder") > deletes)
            return Next::remove;
        // A logout and a login.
        network->clearAccessToken();
        dispatch::runUntilIdle();
        EXPECT_TRUE(editor_test::logInAsDemoUser(*network));
        dispatch::runUntilIdle();
        return received("deleteOrder") > deletes ? Next::removeAfterLogin : Next::nothing;
    }

    AuthManager localAuth { [this] { return network ? network->networkConfiguration().activeBaseURL() : std::string(); } };
    // One server for every case, which each tells apart by its draft's name and by what the
    // server received since it began: stopping a server waits a second for its idle connections.
    DevServer* localServer = &editor_test::SharedDevServer::instance();
    std::optional<NetworkManager> network;
    std::vector<std::unique_ptr<Process>> processes;
};

// ---- How an upload of a new drink menu ends ----

class UploadEnds : public SyncConsequencesTest, public ::testing::WithParamInterface<Consequence> { };

TEST_P(UploadEnds, WhatTheNextRunSendsAndWhatPedidosLists)
{
    const Consequence& consequence = GetParam();
    storeDraft(consequence.name);
    failNext("saveOrderURL", consequence.ending);
    if (consequence.ending == Ending::noAnswer || consequence.ending == Ending::processStopped) {
        waitBriefly();
        run();
        answerTooLate("saveOrderURL");
        // A stop while the upload was on its way: what the process knew of it goes with it.
        if (consequence.ending == Ending::processStopped)
            start();
    } else {
        runToItsEnd();
    }
    EXPECT_EQ(listed(consequence.name), consequence.listed);
    EXPECT_EQ(nextRun(), consequence.next);
}

const Consequence uploadEndings[] = {
    { "Exito", Ending::success, { "Sincronizado" }, Next::nothing },
    { "NoExiste", Ending::noSuchDraft, { "Guardado local" }, Next::upload },
    { "SinSesion", Ending::sessionRefused, { "Guardado local" }, Next::upload },
    { "Rechazado", Ending::refused, { "Guardado local" }, Next::upload },
    { "Saturado", Ending::tooManyRequests, { "Guardado local" }, Next::upload },
    { "Caido", Ending::serverError, { "Guardado local" }, Next::upload },
    // No answer came: the server may have made the cloud draft (here it did not). Nothing uploads the
    // draft again until a list asked long enough after the upload (two time-outs) shows none.
    { "Pasarela", Ending::gatewayTimeout, { "Guardado local" }, Next::nothing },
    { "Ilegible", Ending::unreadable, { "Guardado local" }, Next::nothing },
    // The server made the cloud draft after the device stopped waiting: «Pedidos» lists it as the
    // draft's, once, and the device, which took its number, has nothing more to send.
    { "SinRespuesta", Ending::noAnswer, { "Sincronizado" }, Next::nothing },
    // The application stopped while the upload was on its way: the next start finds what it made.
    { "Parada", Ending::processStopped, { "Sincronizado" }, Next::nothing },
};

INSTANTIATE_TEST_SUITE_P(Endings, UploadEnds, ::testing::ValuesIn(uploadEndings),
    [](const ::testing::TestParamInfo<Consequence>& info) { return std::string(info.param.name); });

// ---- How a delete the device owes ends ----

// A drink menu deleted while its upload was on its way: the reply's cloud draft is deleted at once,
// which the server answers 500, so the device owes it. Then the delete the next run sends ends as
// the case says (no such draft: someone else deleted the cloud draft meanwhile); or the
// application stops before it goes. While its delete is owed, «Pedidos» lists that cloud draft
// nowhere, though the server still does.
class DeleteEnds : public SyncConsequencesTest, public ::testing::WithParamInterface<Consequence> { };

TEST_P(DeleteEnds, WhatTheNextRunSendsAndWhatPedidosLists)
{
    const Consequence& consequence = GetParam();
    const std::string fileName = std::string(consequence.name) + ".vdo";
    storeDraft(consequence.name);
    failNext("saveOrderURL", Ending::processStopped);
    run();
    ASSERT_TRUE(dispatch::runUntil([&] { return localServer->heldRequests() == 1; }));
    ASSERT_TRUE(now().store.deleteStoredOrderFile<SaveBrochuresOrder>(fileName, Folder::draft));
    failNext("deleteOrder", Ending::serverError);
    const std::size_t deletes = received("deleteOrder");
    localServer->releaseHeldRequests();
    ASSERT_TRUE(dispatch::runUntil([&] { return received("deleteOrder") == deletes + 1; }));
    ASSERT_TRUE(dispatch::runUntilIdle());

    if (consequence.ending == Ending::processStopped) {
        start();
    } else {
        if (consequence.ending == Ending::noSuchDraft) {
            const std::int64_t number = cloudDraftNumber(consequence.name);
            ASSERT_TRUE(localServer->orders().deleteCloudDraft(OrderLedger::sampleOwner, number, beerMenu()));
        }
        failNext("deleteOrder", consequence.ending);
        if (consequence.ending == Ending::noAnswer) {
            waitBriefly();
            run();
            answerTooLate("deleteOrder");
        } else {
            runToItsEnd();
        }
    }
    EXPECT_EQ(listed(consequence.name), consequence.listed);
    EXPECT_EQ(nextRun(), consequence.next);
}

const Consequence deleteEndings[] = {
    { "BorradoExito", Ending::success, {}, Next::nothing },
    { "BorradoNoExiste", Ending::noSuchDraft, {}, Next::nothing },
    // The session the server refused is never used again for it: the next login sends it.
    { "BorradoSinSesion", Ending::sessionRefused, {}, Next::removeAfterLogin },
    { "BorradoRechazado", Ending::refused, {}, Next::remove },
    { "BorradoSaturado", Ending::tooManyRequests, {}, Next::remove },
    { "BorradoCaido", Ending::serverError, {}, Next::remove },
    { "BorradoPasarela", Ending::gatewayTimeout, {}, Next::remove },
    { "BorradoIlegible", Ending::unreadable, {}, Next::remove },
    // The server deleted it after the device stopped waiting: the next delete finds no such draft.
    { "BorradoSinRespuesta", Ending::noAnswer, {}, Next::remove },
    // The application stopped with the delete owed: the next start sends it from the device's note.
    { "BorradoParada", Ending::processStopped, {}, Next::remove },
};

INSTANTIATE_TEST_SUITE_P(Endings, DeleteEnds, ::testing::ValuesIn(deleteEndings),
    [](const ::testing::TestParamInfo<Consequence>& info) { return std::string(info.param.name); });

// ---- What follows an upload the server took ----

// The server holds the saved version (its number written, or kept aside by a full disk): a new
// version saved over it, or its cloud draft deleted by the user, puts the server behind again, and
// the next run uploads the draft.
struct AfterSuccess {
    const char* name;
    bool diskRefusesTheNumber;
    bool cloudDraftDeleted;   // else a new version is saved
};

std::ostream& operator<<(std::ostream& out, const AfterSuccess& after)
{
    return out << after.name;
}

class AfterSuccessTest : public SyncConsequencesTest, public ::testing::WithParamInterface<AfterSuccess> { };

TEST_P(AfterSuccessTest, TheNextRunUploadsTheDraftAgain)
{
    const AfterSuccess& after = GetParam();
    const std::string fileName = std::string(after.name) + ".vdo";
    storeDraft(after.name);
    {
        // Smaller than the draft with its number, larger than the note of it.
        std::optional<testsupport::FileSizeLimit> full;
        if (after.diskRefusesTheNumber)
            full.emplace(std::filesystem::file_size(now().store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / fileName));
        runToItsEnd();
    }
    const std::int64_t number = cloudDraftNumber(after.name);
    // A number the disk refused counts all the same: the device keeps it aside.
    EXPECT_EQ(listed(after.name), Listed { "Sincronizado" });
    if (after.cloudDraftDeleted) {
        ASSERT_TRUE(localServer->orders().deleteCloudDraft(OrderLedger::sampleOwner, number, beerMenu()));
        now().links.cloudDraftDeleted(number, SectionIdentifier::Brochure { BrochureType::beer });
    } else {
        SaveBrochuresOrder newer = brochureDocument("Bar " + std::string(after.name) + " reformado");
        newer.filename = after.name;
        ASSERT_TRUE(now().store.overwrite(newer, fileName, Folder::draft));
    }
    EXPECT_EQ(nextRun(), Next::upload);
}

const AfterSuccess afterSuccess[] = {
    { "GuardadoOtraVez", false, false },
    { "GuardadoOtraVezSinNumero", true, false },
    { "NubeBorrada", false, true },
    { "NubeBorradaSinNumero", true, true },
};

INSTANTIATE_TEST_SUITE_P(Events, AfterSuccessTest, ::testing::ValuesIn(afterSuccess),
    [](const ::testing::TestParamInfo<AfterSuccess>& info) { return std::string(info.param.name); });

// ---- How a send to print of a cloud draft ends ----

// A drink menu kept in the cloud, and the same order waiting in the outbox with its cloud draft's
// number, as a cloud copy sent without network leaves it. Sent to print from «Pedidos», the send
// may make that cloud draft the order it places (this server does so). Only a refusal leaves the
// kept draft as it was; after any other end it is a local draft, and the next run uploads it as a
// new cloud draft, never with that number. `diskFull`: the disk refuses every write from the moment
// the request has left until its answer, and the application then starts again.
struct PrintEnd {
    const char* name;
    Ending ending;
    bool diskFull;
    Listed listed;
    Next next;
};

std::ostream& operator<<(std::ostream& out, const PrintEnd& end)
{
    return out << end.name;
}

class PrintSendEnds : public SyncConsequencesTest, public ::testing::WithParamInterface<PrintEnd> { };

TEST_P(PrintSendEnds, WhatTheNextRunSendsAndWhatPedidosLists)
{
    const PrintEnd& end = GetParam();
    const std::string fileName = std::string(end.name) + ".vdo";
    storeDraft(end.name);
    runToItsEnd();
    const std::int64_t number = cloudDraftNumber(end.name);
    const std::optional<SaveBrochuresOrder> kept = now().store.load<SaveBrochuresOrder>(fileName, Folder::draft);
    ASSERT_TRUE(kept && kept->orderIdentifier == number);
    ASSERT_TRUE(now().store.saveNew(end.name + std::string(" copia"), *kept, Folder::outbox));

    registerOrdersManagementScenes(*network, now().links, [] {});
    open();
    alerts();
    const auto row = std::ranges::find_if(screen->draftsOrderList, [&](const DraftOrderRow& each) { return each.state == Folder::outbox; });
    ASSERT_NE(row, screen->draftsOrderList.end());
    const std::string send = "tap sendButton@0." + std::to_string(row - screen->draftsOrderList.begin());
    failNext("saveOrderURL", end.diskFull ? Ending::processStopped : end.ending);
    if (end.ending == Ending::noAnswer) {
        waitBriefly();
        apptest::ConsoleUser::run(send);
        answerTooLate("saveOrderURL");
    } else if (end.ending == Ending::processStopped || end.diskFull) {
        // The stopped process gives up on its request a second later; the server holds it until the
        // test is over.
        if (!end.diskFull)
            waitBriefly();
        ASSERT_TRUE(console.carryOut(send).ok);
        ASSERT_TRUE(dispatch::runUntil([&] { return localServer->heldRequests() == 1; }));
        if (end.diskFull) {
            testsupport::FileSizeLimit full(16);
            localServer->releaseHeldRequests();
            ASSERT_TRUE(dispatch::runUntil([&] { return localServer->heldRequests() == 0; }));
            ASSERT_TRUE(dispatch::runUntilIdle());
        }
        // The application stops: the next start reads what the device holds.
        start();
    } else {
        apptest::ConsoleUser::run(send);
        ASSERT_TRUE(dispatch::runUntilIdle());
    }
    EXPECT_EQ(listed(end.name), end.listed);
    const std::size_t uploadsBefore = received("saveOrderURL");
    EXPECT_EQ(nextRun(), end.next);
    // No upload after the send carries the number it carried, but for a refused one's.
    const std::vector<std::string> all = localServer->received();
    std::size_t uploads = 0;
    for (const std::string& line : all) {
        if (line.find(R"("endpoint":"saveOrderURL")") == std::string::npos || ++uploads <= uploadsBefore)
            continue;
        EXPECT_EQ(line.find(R"("id":)" + std::to_string(number)), std::string::npos) << line;
    }
}

const PrintEnd printEndings[] = {
    { "ImpresoExito", Ending::success, false, { "Guardado local" }, Next::upload },
    { "ImpresoRechazado", Ending::refused, false, { "Sincronizado" }, Next::nothing },
    // The server placed it once the device had stopped waiting.
    { "ImpresoSinRespuesta", Ending::noAnswer, false, { "Guardado local" }, Next::upload },
    // The application stopped with the send on its way; the server has not placed it yet, and
    // still lists the cloud draft, apart.
    { "ImpresoParada", Ending::processStopped, false, { "En la nube", "Guardado local" }, Next::upload },
    // Placed while the disk refused to take the number out of the kept draft, or to note it.
    { "ImpresoDiscoLleno", Ending::success, true, { "Guardado local" }, Next::upload },
};

INSTANTIATE_TEST_SUITE_P(Endings, PrintSendEnds, ::testing::ValuesIn(printEndings),
    [](const ::testing::TestParamInfo<PrintEnd>& info) { return std::string(info.param.name); });

}

namespace {

// The same road, on the screen that sends: a send of the outbox copy that gets no answer may have
// used the cloud draft up, and the screen lists the kept draft as the local draft it is at once,
// without another list from the server (the cloud draft still shows apart, as the last list had it).
TEST_F(SyncConsequencesTest, AnUnansweredOutboxSendListsItsDraftAsItIsAtOnce)
{
    storeDraft("Pronto");
    runToItsEnd();
    const std::int64_t number = cloudDraftNumber("Pronto");
    const std::optional<SaveBrochuresOrder> kept = now().store.load<SaveBrochuresOrder>("Pronto.vdo", Folder::draft);
    ASSERT_TRUE(kept && kept->orderIdentifier == number);
    ASSERT_TRUE(now().store.saveNew("Pronto copia", *kept, Folder::outbox));
    registerOrdersManagementScenes(*network, now().links, [] {});
    open();
    alerts();
    ASSERT_EQ(listedNow("Pronto"), Listed { "Sincronizado" });
    const auto row = std::ranges::find_if(screen->draftsOrderList, [&](const DraftOrderRow& each) { return each.state == Folder::outbox; });
    ASSERT_NE(row, screen->draftsOrderList.end());
    failNext("saveOrderURL", Ending::noAnswer);
    waitBriefly();
    apptest::ConsoleUser::run("tap sendButton@0." + std::to_string(row - screen->draftsOrderList.begin()));
    answerTooLate("saveOrderURL");
    EXPECT_EQ(listedNow("Pronto"), (Listed { "En la nube", "Guardado local" }));
}

}
