#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "brochure/document/BrochureOrderResponses.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinksNote.h"
#include "orders/store/KeepNamedDraft.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/SyncTestFixture.h"
#include "platform/foundation/FileIO.h"

namespace {

using testsupport::deleteOrderPath;
using Folder = OrderDiskManager::DirectoryName;
namespace fs = std::filesystem;

class DraftCloudLinksTest : public testsupport::OrderSyncTest {
protected:
    static fs::path note() { return foundation::documentsDirectory() / DraftCloudLinks::recordFileName; }

    // A drink menu deleted while its upload was on its way: the reply that comes then has the
    // links delete the cloud draft `number` it made. `fileSizeLimit`: the disk's room meanwhile.
    void deleteWhileUploading(const std::string& name, std::int64_t number, std::optional<std::uintmax_t> fileSizeLimit = std::nullopt)
    {
        storeDraft(name);
        const auto stored = store.loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", Folder::draft);
        ASSERT_TRUE(stored);
        DraftCloudLinks::UploadHandle upload = links.beginUpload({ DraftKind::brochure, name + ".vdo", stored->version(),
            SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
        ASSERT_TRUE(upload);
        ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(name + ".vdo", Folder::draft));
        std::optional<testsupport::FileSizeLimit> full;
        if (fileSizeLimit)
            full.emplace(*fileSizeLimit);
        EXPECT_EQ(upload->replied(number).state, DraftSyncState::deleted);
        ASSERT_TRUE(dispatch::runUntilIdle());
    }

    // Sends the deletions owed once more and waits for their answers.
    static void retry(DraftCloudLinks& owner)
    {
        bool answered = false;
        owner.retryOwedDeletions([&](bool, bool) { answered = true; });
        ASSERT_TRUE(dispatch::runUntil([&] { return answered; }));
    }

    // The stored drink menu `name` uploaded, and numbered `number` by the server's reply.
    void uploadAnswered(const std::string& name, std::int64_t number)
    {
        DraftCloudLinks::UploadHandle upload = links.beginUpload({ DraftKind::brochure, name + ".vdo",
            store.loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", OrderDiskManager::DirectoryName::draft)->version(),
            SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
        ASSERT_TRUE(upload);
        upload->leave().number;
        ASSERT_TRUE(upload->replied(number).written);
    }

    // The stored beer menu `name` for the bar `bar`, whose upload left and got no answer while the
    // device knew numbers up to `known`.
    void uploadUnanswered(const std::string& name, const std::string& bar, std::int64_t known)
    {
        SaveBrochuresOrder document = draftDocument(name);
        document.menu.customer.name = bar;
        ASSERT_TRUE(store.saveNew(name, document, Folder::draft));
        links.cloudDraftsListed({ { DraftKind::brochure, { known } } });
        const auto stored = store.loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", Folder::draft);
        DraftCloudLinks::UploadHandle upload
            = links.beginUpload(DraftCloudLinks::uploadOf(name + ".vdo", stored->version(), stored->document)).upload;
        ASSERT_TRUE(upload);
        ASSERT_TRUE(DraftCloudLinks::requestMayLeave(upload)());
        upload->failed(RequestError { RequestError::Kind::transport, -1001, "timed out", true });
        ASSERT_EQ(links.state({ DraftKind::brochure, name + ".vdo" }), DraftSyncState::unanswered);
    }

    static void logIn(NetworkManager& network, const std::string& token, const std::string& account)
    {
        network.clearAccessToken();
        network.setAccessToken(token, account);
    }

    // With Berta logged in, the delete `owner` owes of Ana's cloud draft waits: after Ana's login it
    // goes, with her session. `before`: the deletes the server had received.
    void expectDeleteWaitsForAna(DraftCloudLinks& owner, std::size_t before)
    {
        retry(owner);
        EXPECT_TRUE(owner.deletionsWaitForLogin());
        EXPECT_EQ(server.requestsTo(deleteOrderPath).size(), before);
        logIn(network, testsupport::accessToken, "ana@velko.test");
        retry(owner);
        EXPECT_FALSE(owner.owesWork());
        const auto deletions = server.requestsTo(deleteOrderPath);
        ASSERT_EQ(deletions.size(), before + 1);
        EXPECT_EQ(deletions.back().header("Authorization"), std::string("Bearer ") + testsupport::accessToken);
    }
};

// A cloud-draft delete the server does not answer is kept on the device, owner-only, and a new start
// sends it again, as many times as it takes: only an answer (done, or no such draft) ends it.
TEST_F(DraftCloudLinksTest, ACloudDeleteOwedIsKeptAcrossRestartsUntilTheServerAnswers)
{
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Alfa", 61);
    EXPECT_TRUE(links.owesWork());
    struct stat status { };
    ASSERT_EQ(::stat(note().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_TRUE(restarted.owesWork());
    retry(restarted);
    EXPECT_TRUE(restarted.owesWork());
    server.reply("DELETE", deleteOrderPath, 404, R"({"msg":"El borrador no existe o ya se eliminó."})");
    retry(restarted);
    EXPECT_FALSE(restarted.owesWork());
    EXPECT_FALSE(fs::exists(note()));

    const auto deletions = server.requestsTo(deleteOrderPath);
    ASSERT_EQ(deletions.size(), 3u);
    for (const auto& deletion : deletions)
        EXPECT_NE(deletion.body.find("\"id\":61"), std::string::npos) << deletion.body;
}

// A cloud-draft delete the device owes but cannot note (a full disk) would be forgotten at a stop:
// once the server has answered it with anything but done, the user is told so, once, with why. One
// done at once tells nothing. Told or not, it stays owed while the application runs.
TEST_F(DraftCloudLinksTest, ADeleteOwedThatTheDiskCannotNoteIsTold)
{
    deleteWhileUploading("Alfa", 61, 16);
    EXPECT_TRUE(shownTitles().empty());

    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Beta", 62, 16);
    {
        testsupport::FileSizeLimit full(16);
        retry(links);
        ASSERT_TRUE(dispatch::runUntilIdle());
    }
    EXPECT_FALSE(fs::exists(note()));
    ASSERT_EQ(shownTitles(), std::vector<std::string> { "Borrador no borrado en la nube" });
    EXPECT_EQ(notifications().deliveredNotifications()[0].request.content.body,
        "El borrador Beta se ha borrado del dispositivo, pero no se ha podido borrar todavía en la nube, y el dispositivo no ha podido "
        "anotar que falta hacerlo (sin espacio en el dispositivo): lo intentará de nuevo mientras la aplicación siga abierta; si se "
        "cierra antes, seguirá en la nube y habrá que borrarlo en Pedidos.");

    server.reply("DELETE", deleteOrderPath, 200, "{}");
    retry(links);
    EXPECT_FALSE(links.owesWork());
    EXPECT_EQ(server.requestsTo(deleteOrderPath).size(), 4u);
}

// How a cloud-draft delete the device owes ends, by the server's answer: only a success or "no such
// draft" settles it; a refused session (401, the password not remembered) sends it again only after
// the next login; anything else leaves it on the device, and the next run of the background task
// sends it again.
struct DeleteAnswer {
    const char* what;
    int status;
    const char* body;
    bool settled;
    bool waitsForLogin;
};

const DeleteAnswer deleteAnswers[] = {
    { "done", 200, "{}", true, false },
    { "no such draft", 404, R"({"msg":"El borrador no existe o ya se eliminó."})", true, false },
    { "session refused", 401, R"({"msg":"No autorizado"})", false, true },
    { "refused", 422, R"({"msg":"Petición no válida","errors":{"id":["Falta el pedido."]}})", false, false },
    { "too many requests", 429, R"({"msg":"Demasiadas peticiones"})", false, false },
    { "server error", 500, R"({"msg":"Error"})", false, false },
    { "no answer from behind the gateway", 504, "", false, false },
    { "a reply that cannot be read", 200, "<html>", false, false },
    { "no answer in time", 0, "", false, false },
};

std::ostream& operator<<(std::ostream& out, const DeleteAnswer& answer)
{
    return out << answer.what;
}

class DeleteAnswerTest : public DraftCloudLinksTest, public ::testing::WithParamInterface<DeleteAnswer> { };

TEST_P(DeleteAnswerTest, OnlyASuccessOrNoSuchDraftSettlesADeleteOwed)
{
    const DeleteAnswer& answer = GetParam();
    EXPECT_TRUE(syncTask.registerBackgroundTasks());
    // The first delete gets the answer; every later one is done. Each records whether the device
    // held the delete in its note when it came.
    std::mutex mutex;
    std::vector<bool> heldInNote;
    testsupport::Gate stalled;
    const auto deletes = server.on("DELETE", deleteOrderPath, [&](const httplib::Request&, httplib::Response& response) {
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex);
            heldInNote.push_back(fs::exists(note()));
            count = heldInNote.size();
        }
        if (count == 1 && answer.status == 0)
            stalled.waitUntilOpen();
        response.status = count == 1 && answer.status ? answer.status : 200;
        response.set_content(count == 1 ? answer.body : "{}", "application/json");
    });
    if (answer.status == 0) {
        net::SessionConfiguration shortWait = NetworkManager::defaultSessionConfiguration();
        shortWait.timeoutIntervalForRequest = std::chrono::seconds(1);
        network.setupSession(shortWait);
    }
    const auto deletesSent = [&] {
        std::lock_guard lock(mutex);
        return heldInNote.size();
    };

    // The delete goes as the reply comes; the runs that follow are over once idle.
    deleteWhileUploading("Alfa", 61);
    stalled.open();
    if (answer.settled) {
        EXPECT_EQ(deletesSent(), 1u);
        EXPECT_FALSE(links.owesWork());
        EXPECT_FALSE(fs::exists(note()));
        return;
    }
    if (answer.waitsForLogin) {
        // Runs come and go (the network back, the foreground): none sends it with the refused session.
        syncTask.resumeBrochuresSync();
        scheduler().launchWhenDue();
        ASSERT_TRUE(dispatch::runUntilIdle());
        EXPECT_EQ(deletesSent(), 1u);
        EXPECT_TRUE(links.deletionsWaitForLogin());
        EXPECT_TRUE(fs::exists(note()));
        // A logout and the next login.
        network.clearAccessToken();
        ASSERT_TRUE(dispatch::runUntilIdle());
        network.setAccessToken("token-nuevo", "ana@velko.test");
        ASSERT_TRUE(dispatch::runUntilIdle());
    }
    ASSERT_EQ(deletesSent(), 2u);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(heldInNote[1]);
    EXPECT_FALSE(links.owesWork());
    EXPECT_FALSE(fs::exists(note()));
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAnswerTest, ::testing::ValuesIn(deleteAnswers),
    [](const ::testing::TestParamInfo<DeleteAnswer>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The note is obeyed only for cloud drafts that uploads of the device's own drafts made: one that
// names another number as well (7001, a placed menu) sends no delete of it, and keeps it no more.
TEST_F(DraftCloudLinksTest, ANoteDeletesOnlyCloudDraftsTheDevicesUploadsMade)
{
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Alfa", 61);
    std::string noted = testsupport::readFile(note());
    const std::size_t entry = noted.find(R"({"id":61)");
    ASSERT_NE(entry, std::string::npos) << noted;
    const std::size_t end = noted.find('}', entry);
    noted.insert(entry, R"({"id":7001)" + noted.substr(entry + 8, end - entry - 7) + ",");
    std::ofstream(note()) << noted;

    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    server.reply("DELETE", deleteOrderPath, 200, "{}");
    retry(restarted);
    EXPECT_FALSE(restarted.owesWork());
    const auto deletions = server.requestsTo(deleteOrderPath);
    ASSERT_EQ(deletions.size(), 2u);
    for (const auto& deletion : deletions)
        EXPECT_NE(deletion.body.find("\"id\":61"), std::string::npos) << deletion.body;
    EXPECT_FALSE(fs::exists(note()));
}

// A delete owed while one user was logged in goes only with that user's session: another user's
// login leaves it owed, across a restart too, and the first user's next login sends it.
TEST_F(DraftCloudLinksTest, ADeleteOwedGoesOnlyWithTheSessionOfTheUserWhoseDraftItWas)
{
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Alfa", 61);
    server.reply("DELETE", deleteOrderPath, 200, "{}");
    logIn(network, "token-de-berta", "berta@velko.test");
    retry(links);
    EXPECT_TRUE(links.deletionsWaitForLogin());
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    expectDeleteWaitsForAna(restarted, 1);
}

// The note itself says which cloud drafts the device's uploads made: a delete owed outlives a record
// of sends that is lost.
TEST_F(DraftCloudLinksTest, ADeleteOwedOutlivesALostRecordOfSends)
{
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    deleteWhileUploading("Alfa", 61);
    fs::remove(foundation::documentsDirectory() / OrderSendStates::fileName);
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_TRUE(restarted.owesWork());
    server.reply("DELETE", deleteOrderPath, 200, "{}");
    retry(restarted);
    EXPECT_FALSE(restarted.owesWork());
    ASSERT_EQ(server.requestsTo(deleteOrderPath).size(), 2u);
    EXPECT_NE(server.requestsTo(deleteOrderPath)[1].body.find("\"id\":61"), std::string::npos);
}

// A send to print that may use a cloud draft up is noted before it leaves: when the note cannot
// be written, the send must not leave, and the user is told why. One that names no cloud draft
// needs no note.
TEST_F(DraftCloudLinksTest, ASendToPrintThatCannotBeNotedMustNotLeave)
{
    links.openedFromTheCloud(61, SectionIdentifier::Brochure { BrochureType::beer }, "ana@velko.test");
    SaveBrochuresOrder naming = draftDocument("Alfa", 61);
    foundation::simulateWriteFailure(std::make_error_code(std::errc::read_only_file_system));
    const DraftCloudLinks::PrintSendNoted noted = links.printSendLeaves(naming);
    SaveBrochuresOrder namingNone = draftDocument("Beta");
    EXPECT_FALSE(links.printSendLeaves(namingNone).notNoted);
    foundation::simulateWriteFailure({});
    ASSERT_TRUE(noted.notNoted);
    EXPECT_EQ(noted.notNoted->error, std::errc::read_only_file_system);
    EXPECT_FALSE(links.mayBeUsedUp(61, SectionIdentifier::Brochure { BrochureType::beer }));
}

// A note that cannot serve never fails open, nor stops the device for good: one that cannot be
// decoded, or cannot be read at all (here a folder stands in its place), is kept aside, a new one
// starts beside it, and the owner says why, for the user to be told once (on the orders screen).
TEST_F(DraftCloudLinksTest, ANoteThatCannotServeIsKeptAsideAndTold)
{
    std::ofstream(note()) << R"({"numbers":[)";
    {
        OrderDiskManager restartedStore;
        DraftCloudLinks damaged(network, restartedStore);
        const auto problem = damaged.recordProblem();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->setAside, fs::path(note().string() + ".ilegible"));
        EXPECT_FALSE(problem->unreadable);
        EXPECT_EQ(testsupport::readFile(problem->setAside), R"({"numbers":[)");
    }

    fs::create_directories(note() / "algo");
    OrderDiskManager restartedStore;
    DraftCloudLinks unreadable(network, restartedStore);
    const auto problem = unreadable.recordProblemToTell();
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->unreadable);
    EXPECT_EQ(problem->error, std::errc::is_a_directory);
    EXPECT_EQ(problem->setAside, fs::path(note().string() + ".ilegible-2"));
    EXPECT_TRUE(fs::is_directory(problem->setAside));
    EXPECT_FALSE(unreadable.recordProblemToTell());

    // What is owed from then on is noted again.
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    storeDraft("Beta");
    auto upload = unreadable.beginUpload({ DraftKind::brochure, "Beta.vdo",
        restartedStore.loadWithIdentity<SaveBrochuresOrder>("Beta.vdo", Folder::draft)->version(), SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
    ASSERT_TRUE(upload);
    ASSERT_TRUE(restartedStore.deleteStoredOrderFile<SaveBrochuresOrder>("Beta.vdo", Folder::draft));
    upload->replied(63);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(unreadable.owesWork());
    EXPECT_NE(testsupport::readFile(note()).find(R"("id":63)"), std::string::npos);
}

// Every number the uploads of a stored draft received is the draft's order: a cloud draft a later
// save left behind too, also when the disk refused the number. The number of an upload whose draft
// was deleted and saved afresh under its name is the deleted draft's while the device owes its
// delete, no order of the new one; deleted, it is nobody's.
TEST_F(DraftCloudLinksTest, EveryNumberADraftsUploadsReceivedIsThatDraftsOrder)
{
    const auto keyOfServerOrder = [](std::int64_t number) { return OrderSendStates::shared().orderKeyOfServerOrder(brochureServerKind, number); };
    const auto upload = [&] {
        return links.beginUpload({ DraftKind::brochure, "Uno.vdo", store.loadWithIdentity<SaveBrochuresOrder>("Uno.vdo", Folder::draft)->version(),
            SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
    };
    SaveBrochuresOrder order;
    setOrderIdentity(order, OrderIdentity {});
    const OrderKey key = *orderKeyOf(order);
    ASSERT_TRUE(store.saveNew("Uno", order, Folder::draft));
    DraftCloudLinks::UploadHandle first = upload();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->replied(61).written);
    first.reset();
    // "Guardar como" again over the same name: saved without the number, uploaded as a new cloud draft.
    ASSERT_TRUE(store.overwrite(order, "Uno.vdo", Folder::draft));
    DraftCloudLinks::UploadHandle second = upload();
    ASSERT_TRUE(second);
    {
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(second->replied(62).written);
    }
    second.reset();
    EXPECT_EQ(keyOfServerOrder(61), key);
    EXPECT_EQ(keyOfServerOrder(62), key);
    EXPECT_EQ(OrderSendStates().orderKeyOfServerOrder(brochureServerKind, 61), key);

    ASSERT_TRUE(store.overwrite(order, "Uno.vdo", Folder::draft));
    DraftCloudLinks::UploadHandle third = upload();
    ASSERT_TRUE(third);
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Uno.vdo", Folder::draft));
    ASSERT_TRUE(store.saveNew("Uno", SaveBrochuresOrder {}, Folder::draft));
    server.reply("DELETE", deleteOrderPath, 500, "{}");
    third->replied(63);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(keyOfServerOrder(63), key);
    EXPECT_NE(keyOfServerOrder(63), orderKeyOf(*store.load<SaveBrochuresOrder>("Uno.vdo", Folder::draft)));
    // Once the server deleted it, that cloud draft is nobody's order.
    server.reply("DELETE", deleteOrderPath, 200, "{}");
    links.retryOwedDeletions([](bool, bool) {});
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(keyOfServerOrder(63), serverOrderKey(brochureServerKind, 63));
}

}

namespace {

// Two orders from one cloud draft (61) wait in the outbox: one for each bar, as a cloud copy sent
// without network twice leaves them. Once the first one's send may have used the cloud draft up (on
// its way, then no answer), no other order carries the number: the other one's file loses it, it
// reads without it, and its send goes as a new order. The first, sent again (after its question),
// is the same request, and carries it; also after a restart.
TEST_F(DraftCloudLinksTest, ACloudDraftASendMayHaveUsedUpIsNoOtherOrders)
{
    using Folder = OrderDiskManager::DirectoryName;
    storeDraft("Feria", 61);
    const auto outboxOrder = [](const std::string& bar) {
        SaveBrochuresOrder order = draftDocument("Feria", 61);
        order.menu.customer.name = bar;
        setOrderIdentity(order, OrderIdentity {});
        return order;
    };
    const SaveBrochuresOrder sol = outboxOrder("Bar El Sol");
    const SaveBrochuresOrder puerto = outboxOrder("Taberna del Puerto");
    ASSERT_TRUE(store.saveNew("Sin enviar", sol, Folder::outbox));
    ASSERT_TRUE(store.saveNew("Sin enviar(1)", puerto, Folder::outbox));
    const auto numberSent = [](DraftCloudLinks& owner, SaveBrochuresOrder sent, std::deque<DraftCloudLinks::PrintSend>& sends) {
        DraftCloudLinks::PrintSendNoted noted = owner.printSendLeaves(sent);
        EXPECT_FALSE(noted.notNoted);
        sends.push_back(std::move(noted.send));
        return sent.orderIdentifier;
    };

    std::deque<DraftCloudLinks::PrintSend> sends;
    EXPECT_EQ(numberSent(links, sol, sends), 61);
    // While it is on its way, another order goes without the number.
    EXPECT_EQ(numberSent(links, puerto, sends), std::nullopt);
    sends.front().ended(SendEnd::noReply);
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_EQ(storedNumber("Feria"), std::nullopt);
    EXPECT_EQ(storedNumber("Sin enviar", Folder::outbox), 61);
    EXPECT_EQ(storedNumber("Sin enviar(1)", Folder::outbox), std::nullopt);
    EXPECT_EQ(links.loadOutboxOrder<SaveBrochuresOrder>("Sin enviar.vdo")->document.orderIdentifier, 61);
    EXPECT_EQ(numberSent(links, puerto, sends), std::nullopt);
    EXPECT_EQ(numberSent(links, sol, sends), 61);

    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(numberSent(restarted, puerto, sends), std::nullopt);
    EXPECT_EQ(numberSent(restarted, sol, sends), 61);
    EXPECT_TRUE(restarted.mayBeUsedUp(61, SectionIdentifier::Brochure { BrochureType::beer }));
}

// The device's note is found damaged after the process was killed with a send to print of a cloud
// draft on its way. The record of sends says the order of that cloud draft has a send that may have
// placed it: the number counts as used up, leaves the draft, and no delete names it.
TEST_F(DraftCloudLinksTest, ANoteLostAfterAStoppedSendLeavesItsCloudDraftUsedUp)
{
    using Folder = OrderDiskManager::DirectoryName;
    SaveBrochuresOrder draft = draftDocument("Alfa");
    setOrderIdentity(draft, OrderIdentity {});
    ASSERT_TRUE(store.saveNew("Alfa", draft, Folder::draft));
    uploadAnswered("Alfa", 61);

    // The editor sends it to print; the process is killed on the way.
    SaveBrochuresOrder sent = *store.load<SaveBrochuresOrder>("Alfa.vdo", Folder::draft);
    const OrderKey key = *orderKeyOf(sent);
    ASSERT_FALSE(OrderSendStates::shared().beginSend(key, makeSendId(), json::Date::fromTimePoint(std::chrono::system_clock::now())));
    DraftCloudLinks::PrintSendNoted noted = links.printSendLeaves(sent);
    ASSERT_FALSE(noted.notNoted);
    std::ofstream(note()) << R"({"numbers":[)";

    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    ASSERT_TRUE(restarted.recordProblem());
    EXPECT_TRUE(restarted.mayBeUsedUp(61, SectionIdentifier::Brochure { BrochureType::beer }));
    EXPECT_EQ(storedNumber("Alfa"), std::nullopt);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::pending);
    EXPECT_EQ(restarted.heldCloudDraft({ DraftKind::brochure, "Alfa.vdo" }), std::nullopt);
    EXPECT_TRUE(restarted.oweCloudDelete(61, SectionIdentifier::Brochure { BrochureType::beer }, "Alfa.vdo").kept);
    retry(restarted);
    EXPECT_TRUE(server.requestsTo(deleteOrderPath).empty());
}

// A delete owed goes with the session of the user whose upload made the cloud draft, as the draft's
// file says, also when another user deletes it without network after a restart: it waits for that
// user's next login.
TEST_F(DraftCloudLinksTest, ADeleteOwedGoesWithTheSessionOfTheUserWhoseUploadMadeIt)
{
    using Folder = OrderDiskManager::DirectoryName;
    storeDraft("Alfa");
    uploadAnswered("Alfa", 61);
    logIn(network, "token-de-berta", "berta@velko.test");

    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    ASSERT_EQ(restarted.heldCloudDraft({ DraftKind::brochure, "Alfa.vdo" }), 61);
    ASSERT_TRUE(restartedStore.deleteStoredOrderFile<SaveBrochuresOrder>("Alfa.vdo", Folder::draft));
    EXPECT_TRUE(restarted.oweCloudDelete(61, SectionIdentifier::Brochure { BrochureType::beer }, "Alfa.vdo").kept);
    expectDeleteWaitsForAna(restarted, 0);
}

// The cloud draft an upload makes is the user's whose session the request left with, also when
// another user has logged in by the time its answer comes: its delete goes with that user's session.
TEST_F(DraftCloudLinksTest, ACloudDraftIsTheUserWhoseSessionItsUploadLeftWith)
{
    using Folder = OrderDiskManager::DirectoryName;
    storeDraft("Alfa");
    DraftCloudLinks::UploadHandle upload = links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
    ASSERT_TRUE(upload);
    upload->leave().number;
    logIn(network, "token-de-berta", "berta@velko.test");
    ASSERT_TRUE(upload->replied(61).written);
    EXPECT_EQ(store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->cloud.owner, "ana@velko.test");
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Alfa.vdo", Folder::draft));
    EXPECT_TRUE(links.oweCloudDelete(61, SectionIdentifier::Brochure { BrochureType::beer }, "Alfa.vdo").kept);
    expectDeleteWaitsForAna(links, 0);
}

// A cloud draft the server deleted, or whose delete is owed, is no copy's any more: an order kept in
// the outbox from it reads without its number and is sent as a new order, as the stored draft loses
// it, however the delete went; where the disk refused to clear it, the next start does.
struct DeletedCloudDraft {
    const char* how;
    int status;               // the server's answer to the deletes owed
    bool owedOnly = false;    // deleted from the orders screen, else owed by a deleted draft
    bool diskFull = false;    // the disk refuses the files meanwhile
};

const DeletedCloudDraft deletedCloudDrafts[] = {
    { "deleted from the orders screen", 200 },
    { "deleted from the orders screen while the disk is full", 200, false, true },
    { "its delete owed and done", 200, true },
    { "its delete owed and not done yet", 500, true },
};

std::ostream& operator<<(std::ostream& out, const DeletedCloudDraft& deleted)
{
    return out << deleted.how;
}

class DeletedCloudDraftTest : public DraftCloudLinksTest, public ::testing::WithParamInterface<DeletedCloudDraft> { };

TEST_P(DeletedCloudDraftTest, ADeletedNumberLeavesEveryCopy)
{
    using Folder = OrderDiskManager::DirectoryName;
    const DeletedCloudDraft& deleted = GetParam();
    const SectionIdentifier menu = SectionIdentifier::Brochure { BrochureType::beer };
    storeDraft("Feria", 61);
    SaveBrochuresOrder outbox = draftDocument("Feria", 61);
    outbox.menu.customer.name = "Taberna del Puerto";
    setOrderIdentity(outbox, OrderIdentity {});
    ASSERT_TRUE(store.saveNew("Sin enviar", outbox, Folder::outbox));
    server.reply("DELETE", deleteOrderPath, deleted.status, "{}");
    // The orders screen's delete, noted before it leaves; its answer is taken below.
    std::optional<DraftCloudLinks::UserDeleteOutcome> ended;
    if (!deleted.owedOnly)
        links.deleteCloudDraft({ .number = 61, .section = menu, .draft = std::nullopt }, [&](const DraftCloudLinks::UserDeleteOutcome& outcome) { ended = outcome; });
    {
        std::optional<testsupport::FileSizeLimit> full;
        if (deleted.diskFull)
            full.emplace(16);
        if (deleted.owedOnly) {
            EXPECT_TRUE(links.oweCloudDelete(61, menu, "Otra.vdo").kept);
            retry(links);
        } else {
            ASSERT_TRUE(dispatch::runUntil([&] { return ended.has_value(); }));
            EXPECT_EQ(ended->end, DraftCloudLinks::UserDeleteEnd::deleted);
        }
        ASSERT_TRUE(dispatch::runUntilIdle());
    }
    // The outbox order as read for its row, and its send as the file stands.
    const auto numberSent = [&](DraftCloudLinks& owner) {
        EXPECT_EQ(owner.loadOutboxOrder<SaveBrochuresOrder>("Sin enviar.vdo")->document.orderIdentifier, std::nullopt);
        SaveBrochuresOrder sent = *store.load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox);
        EXPECT_FALSE(owner.printSendLeaves(sent).notNoted);
        return sent.orderIdentifier;
    };
    EXPECT_EQ(numberSent(links), std::nullopt);
    EXPECT_EQ(links.heldCloudDraft({ DraftKind::brochure, "Feria.vdo" }), std::nullopt);
    const bool cleared = deleted.status == 200 && !deleted.diskFull;
    EXPECT_EQ(storedNumber("Sin enviar", Folder::outbox), cleared ? std::nullopt : std::optional<std::int64_t>(61));
    EXPECT_EQ(storedNumber("Feria"), cleared ? std::nullopt : std::optional<std::int64_t>(61));

    // The next start: what the device still owes goes.
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(numberSent(restarted), std::nullopt);
    EXPECT_EQ(restarted.heldCloudDraft({ DraftKind::brochure, "Feria.vdo" }), std::nullopt);
    retry(restarted);
    if (deleted.status == 200) {
        EXPECT_EQ(storedNumber("Sin enviar", Folder::outbox), std::nullopt);
        EXPECT_EQ(storedNumber("Feria"), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Deletes, DeletedCloudDraftTest, ::testing::ValuesIn(deletedCloudDrafts),
    [](const ::testing::TestParamInfo<DeletedCloudDraft>& info) {
        std::string name;
        for (const char* c = info.param.how; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The cloud draft `number` an editor holds that a "Guardar como" of the editor's draft `saved` may keep.
std::optional<std::int64_t> editorMayKeep(const DraftCloudLinks& links, std::optional<std::int64_t> number, const SaveBrochuresOrder& saved)
{
    const auto kept = links.cloudDraftEditorMayKeep<SaveBrochuresOrder>(number, *orderKeyOf(saved));
    return kept ? std::optional(kept->number) : std::nullopt;
}

// What a "Guardar como" may keep of the cloud draft an editor holds (61, a menu opened from Ana's
// list as "Luna"): that cloud draft, as that cloud draft's order only (not made into another kind of
// menu, nor switched to another bar), while it is one (not used up, not deleted, its delete not
// owed), and only once the device knows it is Ana's.
TEST_F(DraftCloudLinksTest, KeptAsItselfACloudDraftTheEditorHoldsIsKept)
{
    const SectionIdentifier menu = SectionIdentifier::Brochure { BrochureType::beer };
    // The cloud draft `number` as the editor opened it, its draft made into `kind`, for `pold`.
    const auto opened = [](std::int64_t number, BrochureType kind = BrochureType::menu, std::string pold = "700300") {
        SaveBrochuresOrder saved = draftDocument("Luna");
        saved.menu.orderType = BrochureType::menu;
        OrderIdentity identity;
        identity.key = serverOrderKey(brochureServerKind, number);
        identity.kind = orderKindOf(saved);
        identity.setBar({ "700300", "" });
        identity.setBar({ pold, "" }, { "700300", "" });
        saved.menu.orderType = kind;
        saved.menu.customer.pold = pold;
        setOrderIdentity(saved, identity);
        return saved;
    };
    EXPECT_EQ(editorMayKeep(links, 61, opened(61)), std::nullopt);
    for (const std::int64_t number : { 61, 62, 63 })
        links.openedFromTheCloud(number, menu, "ana@velko.test");
    EXPECT_EQ(editorMayKeep(links, 61, opened(61)), 61);
    EXPECT_EQ(links.cloudDraftEditorMayKeep<SaveBrochuresOrder>(61, *orderKeyOf(opened(61)))->owner, "ana@velko.test");
    EXPECT_EQ(editorMayKeep(links, std::nullopt, opened(61)), std::nullopt);
    EXPECT_EQ(editorMayKeep(links, 61, opened(61, BrochureType::beer)), std::nullopt);
    EXPECT_EQ(editorMayKeep(links, 61, opened(61, BrochureType::menu, "100200")), std::nullopt);
    EXPECT_EQ(editorMayKeep(links, 61, draftDocument("Luna")), std::nullopt);

    links.cloudDraftDeleted(61, menu);
    EXPECT_EQ(editorMayKeep(links, 61, opened(61)), std::nullopt);
    links.oweCloudDelete(62, menu, "Luna.vdo");
    EXPECT_EQ(editorMayKeep(links, 62, opened(62)), std::nullopt);
    SaveBrochuresOrder placing = draftDocument("Luna", 63);
    const DraftCloudLinks::PrintSendNoted onItsWay = links.printSendLeaves(placing);
    ASSERT_FALSE(onItsWay.notNoted);
    EXPECT_EQ(editorMayKeep(links, 63, opened(63)), std::nullopt);
}

// What an editor holds of the named draft it stands for, as the editors' drafts have it.
struct Editor {
    OrderIdentity orderIdentity;
    std::optional<std::string> heldDraftName;
    std::optional<std::int64_t> orderIdentifier;
};

// One editor's draft kept as "A" (its cloud draft 61), as "B", and over "A" again: the draft is A's
// order again (its key, its editing copy) and keeps A's cloud draft, and the editor holds them.
TEST_F(DraftCloudLinksTest, KeptBackOverANamedDraftsFileTheDraftIsThatDraft)
{
    Editor editor;
    const auto kept = [&] {
        SaveBrochuresOrder menu = draftDocument("");
        setOrderIdentity(menu, editor.orderIdentity);
        return menu;
    };
    ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, editor, kept(), "A", false));
    const OrderIdentity a = editor.orderIdentity;
    ASSERT_TRUE(numberStoredDocument<SaveBrochuresOrder>(store, "A.vdo", Folder::draft, 61, "ana@velko.test"));
    ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, editor, kept(), "B", false));
    EXPECT_NE(editor.orderIdentity.key, a.key);
    EXPECT_EQ(editor.heldDraftName, "B");

    ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, editor, kept(), "A", true));
    EXPECT_EQ(editor.orderIdentity.key, a.key);
    EXPECT_EQ(editor.orderIdentity.copy, a.copy);
    EXPECT_EQ(editor.heldDraftName, "A");
    EXPECT_EQ(editor.orderIdentifier, 61);
    const auto stored = store.load<SaveBrochuresOrder>("A.vdo", Folder::draft);
    ASSERT_TRUE(stored);
    EXPECT_EQ(orderKeyOf(*stored), a.key);
    EXPECT_EQ(stored->orderIdentifier, 61);
    EXPECT_NE(orderKeyOf(*store.load<SaveBrochuresOrder>("B.vdo", Folder::draft)), a.key);
}

}

namespace {

using testsupport::deleteOrderPath;
using Folder = OrderDiskManager::DirectoryName;
namespace fs = std::filesystem;

const SectionIdentifier beerMenu = SectionIdentifier::Brochure { BrochureType::beer };

// Every request about a cloud draft goes only with the session of the user whose upload made it.

// The reply of an upload that left with Ana's session comes once Berta has logged in, for a draft
// deleted meanwhile: the cloud draft it made is Ana's to delete, and it waits for her login.
TEST_F(DraftCloudLinksTest, TheCloudDraftOfADraftDeletedOnItsWayWaitsForItsUsersSession)
{
    storeDraft("Alfa");
    DraftCloudLinks::UploadHandle upload = links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), beerMenu, {} }).upload;
    ASSERT_TRUE(upload);
    upload->leave().number;
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Alfa.vdo", Folder::draft));
    logIn(network, "token-de-berta", "berta@velko.test");
    EXPECT_EQ(upload->replied(61).state, DraftSyncState::deleted);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(deleteOrderPath).empty());
    EXPECT_FALSE(links.owesWork());
    expectDeleteWaitsForAna(links, 0);
}

// Berta deletes from "Pedidos" the stored draft whose cloud draft Ana's upload made: nothing leaves.
// The links owe its delete to Ana's session themselves, noted with the draft's file to go (across a
// stop too); the screen only deletes the file.
TEST_F(DraftCloudLinksTest, AUsersDeleteOfAnotherUsersCloudDraftIsOwedToThatUser)
{
    storeDraft("Alfa");
    uploadAnswered("Alfa", 61);
    logIn(network, "token-de-berta", "berta@velko.test");
    std::optional<DraftCloudLinks::UserDeleteOutcome> ended;
    links.deleteCloudDraft({ .number = 61, .section = beerMenu, .draft = DraftCloudLinks::DraftFile { DraftKind::brochure, "Alfa.vdo" } },
        [&](const DraftCloudLinks::UserDeleteOutcome& outcome) { ended = outcome; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->end, DraftCloudLinks::UserDeleteEnd::anotherUsers);
    EXPECT_FALSE(ended->noteFailure);
    EXPECT_TRUE(server.requestsTo(deleteOrderPath).empty());
    const DraftCloudLinksNoteRead noted = readDraftCloudLinksNote(note());
    ASSERT_EQ(noted.note.deletions.size(), 1u);
    EXPECT_EQ(noted.note.deletions[0].account, "ana@velko.test");
    ASSERT_EQ(noted.note.removals.size(), 1u);
    EXPECT_EQ(noted.note.removals[0].file, "Alfa.vdo");
    EXPECT_EQ(links.heldCloudDraft({ DraftKind::brochure, "Alfa.vdo" }), std::nullopt);
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Alfa.vdo", Folder::draft));
    expectDeleteWaitsForAna(links, 0);
}

// Ana's stored draft, saved again since its upload, is behind its cloud draft. With Berta logged in
// no run takes it, and an upload of it goes nowhere: its update waits for Ana.
TEST_F(DraftCloudLinksTest, AnUpdateOfAnotherUsersCloudDraftWaitsForThatUser)
{
    storeDraft("Alfa");
    uploadAnswered("Alfa", 61);
    ASSERT_TRUE(store.overwrite(draftDocument("Alfa", 61), "Alfa.vdo", Folder::draft));
    logIn(network, "token-de-berta", "berta@velko.test");
    DraftCloudLinks::Batch batch = links.takeBrochureDrafts(2);
    EXPECT_TRUE(batch.drafts.empty());
    EXPECT_TRUE(batch.waitForTheirUsers);
    const DraftCloudLinks::BegunUpload begun = links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), beerMenu, {} });
    EXPECT_FALSE(begun.upload);
    EXPECT_EQ(begun.leaving.number, 61);
    EXPECT_EQ(begun.leaving.waits, DraftCloudLinks::WaitsFor::itsUser);
    EXPECT_EQ(links.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::pending);

    logIn(network, testsupport::accessToken, "ana@velko.test");
    batch = links.takeBrochureDrafts(2);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.orderIdentifier, 61);
    EXPECT_FALSE(batch.drafts[0].upload->leave().waitsForItsUser());
    EXPECT_FALSE(batch.waitForTheirUsers);
}

// oweCloudDelete marks told the delete it owes, which the caller tells; never another delete owed
// beside it (Beta's, the cloud draft of a draft deleted on its way, on its way itself), whose
// failure is still told when it comes.
TEST_F(DraftCloudLinksTest, ADeleteOwedAgainIsTheOneMarkedTold)
{
    testsupport::Gate held;
    std::atomic<int> arrived = 0;
    const auto deletes = server.on("DELETE", deleteOrderPath, [&](const httplib::Request&, httplib::Response& response) {
        ++arrived;
        held.waitUntilOpen();
        response.status = 500;
        response.set_content("{}", "application/json");
    });
    {
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(links.oweCloudDelete(61, beerMenu, "Alfa.vdo").kept);
    }
    storeDraft("Beta");
    DraftCloudLinks::UploadHandle upload = links.beginUpload({ DraftKind::brochure, "Beta.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Beta.vdo", Folder::draft)->version(), beerMenu, {} }).upload;
    ASSERT_TRUE(upload);
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Beta.vdo", Folder::draft));
    {
        testsupport::FileSizeLimit full(16);
        upload->replied(62);
        ASSERT_TRUE(dispatch::runUntil([&] { return arrived == 1; }));
        EXPECT_FALSE(links.oweCloudDelete(61, beerMenu, "Alfa.vdo").kept);
        held.open();
        ASSERT_TRUE(dispatch::runUntilIdle());
    }
    ASSERT_EQ(shownTitles(), std::vector<std::string> { "Borrador no borrado en la nube" });
    EXPECT_NE(notifications().deliveredNotifications()[0].request.content.body.find("El borrador Beta "), std::string::npos);
}

// A cloud draft deleted while the drink-menu autosave names it (the editor was closed on it) stays
// deleted across a start: the editor restored from that autosave keeps it with "Guardar como" as a
// new cloud draft. Once the autosave names it no more, the device forgets it.
TEST_F(DraftCloudLinksTest, ACloudDraftDeletedWhileTheAutosaveNamesItStaysDeletedAcrossAStart)
{
    const fs::path autosave = foundation::documentsDirectory() / "temporalBrochure";
    std::ofstream(autosave) << R"({"id":61,"name_archive_tablet":"Luna"})";
    // The editor restored from it holds the cloud draft's own order.
    SaveBrochuresOrder saved = draftDocument("Luna");
    OrderIdentity identity;
    identity.key = serverOrderKey(brochureServerKind, 61);
    identity.kind = orderKindOf(saved);
    setOrderIdentity(saved, identity);
    links.openedFromTheCloud(61, beerMenu, "ana@velko.test");
    links.cloudDraftDeleted(61, beerMenu);
    // What the rule keeps: the note names the number as deleted while the autosave names it.
    const auto notedDeleted = [] {
        const DraftCloudLinksNoteRead read = readDraftCloudLinksNote(note());
        return std::ranges::any_of(read.note.spent, [](const DraftCloudLinksNote::Spent& spent) { return spent.number == 61 && spent.deleted; });
    };
    EXPECT_TRUE(notedDeleted());
    {
        OrderDiskManager restartedStore;
        DraftCloudLinks restarted(network, restartedStore);
        // Opened again from a list that still held it, it is no cloud draft to keep.
        restarted.openedFromTheCloud(61, beerMenu, "ana@velko.test");
        EXPECT_EQ(editorMayKeep(restarted, 61, saved), std::nullopt);
    }
    EXPECT_TRUE(notedDeleted());
    std::ofstream(autosave) << R"({"name_archive_tablet":"Luna"})";
    {
        OrderDiskManager restartedStore;
        DraftCloudLinks restarted(network, restartedStore);
    }
    EXPECT_FALSE(fs::exists(note()));
}

// The whole list of Ana's orders no longer holds the cloud draft of her synchronised draft (replaced
// or deleted from another device, or by a delete whose note was lost): the draft's number goes, and
// the draft stays on the device as its own, which no run uploads, across a start too, until Ana keeps
// it again: then it goes as a new cloud draft. The file says so. Not while the list may be older than
// a number written since, nor from another user's list (whichever session is there when it comes),
// nor from a list without drink menus, nor for a draft whose cloud draft is listed.
TEST_F(DraftCloudLinksTest, ADraftWhoseCloudDraftTheServerNoLongerListsStaysTheDevicesOwn)
{
    storeDraft("Alfa");
    uploadAnswered("Alfa", 61);
    storeDraft("Beta");
    uploadAnswered("Beta", 62);
    const std::vector<DraftCloudLinks::DraftFile> named { { DraftKind::brochure, "Alfa.vdo" }, { DraftKind::brochure, "Beta.vdo" } };
    const std::map<DraftKind, std::set<std::int64_t>> listed { { DraftKind::brochure, { 62, 7001 } } };
    EXPECT_FALSE(links.serverListed("ana@velko.test", listed, named, links.changes() - 1).cloudDraftsGone);
    EXPECT_FALSE(links.serverListed("berta@velko.test", { { DraftKind::brochure, {} } }, named, links.changes()).cloudDraftsGone);
    EXPECT_FALSE(links.serverListed("ana@velko.test", { { DraftKind::textile, {} } }, named, links.changes()).cloudDraftsGone);
    EXPECT_EQ(storedNumber("Alfa"), 61);

    // Berta's session when Ana's list comes.
    logIn(network, "token-de-berta", "berta@velko.test");
    EXPECT_TRUE(links.serverListed("ana@velko.test", listed, named, links.changes()).cloudDraftsGone);
    logIn(network, testsupport::accessToken, "ana@velko.test");
    EXPECT_EQ(storedNumber("Alfa"), std::nullopt);
    EXPECT_EQ(storedNumber("Beta"), 62);
    EXPECT_EQ(links.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::localOnly);
    EXPECT_TRUE(store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->cloud.wentElsewhere);
    EXPECT_TRUE(links.takeBrochureDrafts(2).drafts.empty());
    EXPECT_FALSE(links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), beerMenu, {} }).upload);
    {
        OrderDiskManager restartedStore;
        DraftCloudLinks restarted(network, restartedStore);
        EXPECT_EQ(restarted.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::localOnly);
        EXPECT_TRUE(restarted.takeBrochureDrafts(2).drafts.empty());
    }

    ASSERT_TRUE(store.overwrite(draftDocument("Alfa"), "Alfa.vdo", Folder::draft));
    EXPECT_FALSE(store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->cloud.wentElsewhere);
    const DraftCloudLinks::Batch batch = links.takeBrochureDrafts(2);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.filename, "Alfa");
    EXPECT_EQ(batch.drafts[0].order.orderIdentifier, std::nullopt);
    // The new version is no longer the device's own after a start either: it goes.
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::pending);
    EXPECT_EQ(restarted.takeBrochureDrafts(2).drafts.size(), 1u);
}

// An upload answered that the server has no such cloud draft as the one it went with (404: deleted
// or replaced elsewhere) is no failure of the network: that cloud draft is no more for every copy.
// The draft the user saved goes as a new cloud draft at the next upload; another stored draft that
// named it stays the device's own.
TEST_F(DraftCloudLinksTest, AnUploadAnsweredNoSuchDraftLeavesItsCloudDraftEverywhere)
{
    storeDraft("Alfa", 61);
    storeDraft("Copia", 61);
    ASSERT_EQ(links.state({ DraftKind::brochure, "Copia.vdo" }), DraftSyncState::synchronised);
    ASSERT_TRUE(store.overwrite(draftDocument("Alfa", 61), "Alfa.vdo", Folder::draft));
    const DraftCloudLinks::BegunUpload begun = links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), beerMenu, {} });
    ASSERT_TRUE(begun.upload);
    EXPECT_EQ(begun.leaving.number, 61);
    EXPECT_EQ(begun.upload->failed(RequestError { RequestError::Kind::status, 404, "No encontrado", true }), DraftSyncState::pending);
    EXPECT_EQ(storedNumber("Alfa"), std::nullopt);
    EXPECT_EQ(storedNumber("Copia"), std::nullopt);
    EXPECT_EQ(links.state({ DraftKind::brochure, "Copia.vdo" }), DraftSyncState::localOnly);
    const DraftCloudLinks::Batch batch = links.takeBrochureDrafts(2);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.filename, "Alfa");
    EXPECT_EQ(batch.drafts[0].order.orderIdentifier, std::nullopt);
    EXPECT_TRUE(server.requestsTo(deleteOrderPath).empty());
}

// A cloud draft opened from Ana's list is Ana's, across a start too: with Berta logged in, an editor's
// "Guardar como" of it under its name is Berta's new cloud draft, a send to print that carries its
// number goes as Berta's new order, and a draft Ana kept from it on the device (by a version that
// wrote no owner into the file) waits for her login.
TEST_F(DraftCloudLinksTest, ACloudDraftOpenedFromAUsersListIsThatUsers)
{
    SaveBrochuresOrder opened = draftDocument("Luna");
    OrderIdentity identity;
    identity.key = serverOrderKey(brochureServerKind, 7002);
    identity.kind = orderKindOf(opened);
    setOrderIdentity(opened, identity);
    links.openedFromTheCloud(7002, beerMenu, "ana@velko.test");
    EXPECT_EQ(editorMayKeep(links, 7002, opened), 7002);
    storeDraft("Guardado");
    ASSERT_TRUE(store.overwrite(draftDocument("Guardado", 7002), "Guardado.vdo", Folder::draft));

    logIn(network, "token-de-berta", "berta@velko.test");
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(editorMayKeep(restarted, 7002, opened), std::nullopt);
    SaveBrochuresOrder sent = draftDocument("Luna", 7002);
    EXPECT_FALSE(restarted.printSendLeaves(sent).notNoted);
    EXPECT_EQ(sent.orderIdentifier, std::nullopt);
    DraftCloudLinks::Batch batch = restarted.takeBrochureDrafts(2);
    EXPECT_TRUE(batch.drafts.empty());
    EXPECT_TRUE(batch.waitForTheirUsers);

    logIn(network, testsupport::accessToken, "ana@velko.test");
    EXPECT_EQ(editorMayKeep(restarted, 7002, opened), 7002);
    batch = restarted.takeBrochureDrafts(2);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.orderIdentifier, 7002);
}

// The user's delete of a synchronised draft's cloud draft gets no answer (504): the links themselves
// owe it, noted on the device with the draft's file to go, whatever the screen does next. Read anew
// over the same note (the next start), they send the DELETE again and remove the file.
TEST_F(DraftCloudLinksTest, AUsersDeleteThatGotNoAnswerGoesAgainFromTheNote)
{
    storeDraft("Alfa");
    uploadAnswered("Alfa", 61);
    server.reply("DELETE", deleteOrderPath, 504, "");
    std::optional<DraftCloudLinks::UserDeleteOutcome> ended;
    links.deleteCloudDraft({ .number = 61, .section = beerMenu, .draft = DraftCloudLinks::DraftFile { DraftKind::brochure, "Alfa.vdo" } },
        [&](const DraftCloudLinks::UserDeleteOutcome& outcome) { ended = outcome; });
    ASSERT_TRUE(dispatch::runUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(ended->end, DraftCloudLinks::UserDeleteEnd::unanswered);
    ASSERT_EQ(server.requestsTo(deleteOrderPath).size(), 1u);

    server.reply("DELETE", deleteOrderPath, 200, "{}");
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_FALSE(store.load<SaveBrochuresOrder>("Alfa.vdo", Folder::draft));
    EXPECT_TRUE(restarted.owesWork());
    retry(restarted);
    ASSERT_EQ(server.requestsTo(deleteOrderPath).size(), 2u);
    EXPECT_NE(server.requestsTo(deleteOrderPath)[1].body.find("\"id\":61"), std::string::npos);
    EXPECT_FALSE(restarted.owesWork());
    EXPECT_FALSE(fs::exists(note()));
}

// The numbers the server was asked to delete, in the order asked.
std::vector<std::int64_t> deletedNumbers(const testsupport::LoopbackServer& server)
{
    std::vector<std::int64_t> numbers;
    for (const testsupport::RecordedRequest& request : server.requestsTo(deleteOrderPath)) {
        const std::string::size_type at = request.body.find("\"id\":");
        numbers.push_back(at == std::string::npos ? 0 : std::stoll(request.body.substr(at + 5)));
    }
    return numbers;
}

// The numbers whose delete the device's note owes, in its order; none without a note.
std::vector<std::int64_t> notedDeletions(const fs::path& path)
{
    std::vector<std::int64_t> numbers;
    if (!fs::exists(path))
        return numbers;
    for (const DraftCloudLinksNote::Deletion& deletion : readDraftCloudLinksNote(path).note.deletions)
        numbers.push_back(deletion.number);
    return numbers;
}

// Ana deletes from the device alone (its row said «Guardado local») a draft saved again since its
// upload (cloud draft 61): its update waits, is on its way, or was answered (62) while the disk
// refused the number, which the device keeps aside; or the application stops before anything goes.
// Before the file goes, the note owes the delete of every cloud draft the draft has, with the file to
// go; the cloud draft the update on its way brings back (62) is deleted as soon as its reply comes; a
// run sends what is owed, after a restart too. Nothing of the draft is left in the cloud.
TEST_F(DraftCloudLinksTest, ADraftDeletedFromTheDeviceTakesItsCloudDraftsWithIt)
{
    enum class Update { waiting, onItsWay, answeredOnAFullDisk };
    const struct {
        const char* road;
        Update update;
        bool restart;
    } roads[] = {
        { "update waiting", Update::waiting, false },
        { "update on its way", Update::onItsWay, false },
        { "update answered, its number kept aside", Update::answeredOnAFullDisk, false },
        { "update waiting, then a restart", Update::waiting, true },
    };
    std::int64_t number = 61;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const std::string name = "Alfa" + std::to_string(number);
        const std::string fileName = name + ".vdo";
        storeDraft(name);
        uploadAnswered(name, number);
        ASSERT_TRUE(store.overwrite(draftDocument(name, number), fileName, Folder::draft));
        DraftCloudLinks::UploadHandle update;
        if (road.update != Update::waiting) {
            update = links.beginUpload({ DraftKind::brochure, fileName, store.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft)->version(),
                beerMenu, {} }).upload;
            ASSERT_TRUE(update);
            ASSERT_EQ(update->leave().number, number);
        }
        std::vector<std::int64_t> owes { number };
        if (road.update == Update::answeredOnAFullDisk) {
            const std::uintmax_t size = fs::file_size(store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / fileName);
            testsupport::FileSizeLimit full(size - 1);
            ASSERT_TRUE(update->replied(number + 1).keptAside);
            update.reset();
            owes.push_back(number + 1);
        }
        const std::size_t before = server.requestsTo(deleteOrderPath).size();

        const std::optional<DraftCloudLinks::OwedDelete> owed = links.userDeletesDraft({ DraftKind::brochure, fileName });
        ASSERT_TRUE(owed);
        EXPECT_TRUE(owed->kept);
        EXPECT_EQ(notedDeletions(note()), owes);
        const DraftCloudLinksNoteRead noted = readDraftCloudLinksNote(note());
        ASSERT_EQ(noted.note.removals.size(), 1u);
        EXPECT_EQ(noted.note.removals[0].file, fileName);
        ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(fileName, Folder::draft));
        std::vector<std::int64_t> expected;
        if (update) {
            EXPECT_EQ(update->replied(number + 1).state, DraftSyncState::deleted);
            // Its reply handled: the note owes it no more.
            ASSERT_TRUE(dispatch::runUntil([&] {
                return server.requestsTo(deleteOrderPath).size() == before + 1 && std::ranges::count(notedDeletions(note()), number + 1) == 0;
            }));
            EXPECT_EQ(deletedNumbers(server).back(), number + 1);
            expected.push_back(number + 1);
        }
        EXPECT_EQ(server.requestsTo(deleteOrderPath).size(), before + expected.size()) << "the deletes owed wait for a run";

        std::optional<OrderDiskManager> restartedStore;
        std::optional<DraftCloudLinks> restarted;
        if (road.restart) {
            restartedStore.emplace();
            restarted.emplace(network, *restartedStore);
        }
        DraftCloudLinks& owner = restarted ? *restarted : links;
        retry(owner);
        const std::vector<std::int64_t> deleted = deletedNumbers(server);
        std::vector<std::int64_t> sentByTheRun(deleted.begin() + static_cast<std::ptrdiff_t>(before + expected.size()), deleted.end());
        std::ranges::sort(sentByTheRun);
        EXPECT_EQ(sentByTheRun, owes);
        EXPECT_FALSE(owner.owesWork());
        EXPECT_FALSE(fs::exists(note()));
        number += 10;
    }
}

// A draft put back on the device from an older copy of its file (here its first version) while the
// application runs, and kept over again: whatever revision the file counts, that save is a version
// the server does not hold, and its upload begins at once.
TEST_F(DraftCloudLinksTest, AVersionSavedOverAnOlderCopyPutBackIsANewVersion)
{
    storeDraft("Alfa");
    const fs::path path = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Alfa.vdo";
    const std::optional<std::string> first = foundation::readFile(path);
    ASSERT_TRUE(first);
    uploadAnswered("Alfa", 61);
    ASSERT_TRUE(store.overwrite(draftDocument("Alfa", 61), "Alfa.vdo", Folder::draft));
    uploadAnswered("Alfa", 62);
    ASSERT_EQ(links.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::synchronised);

    ASSERT_TRUE(foundation::writeFileAtomically(path, *first));
    ASSERT_TRUE(store.overwrite(draftDocument("Alfa", 62), "Alfa.vdo", Folder::draft));
    EXPECT_EQ(links.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::pending);
    const DraftCloudLinks::BegunUpload begun = links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), beerMenu, {} });
    ASSERT_TRUE(begun.upload);
    EXPECT_EQ(begun.leaving.number, 62);
    // Another save meanwhile waits for that upload, and says so.
    const DraftCloudLinks::BegunUpload behind = links.beginUpload({ DraftKind::brochure, "Alfa.vdo",
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->version(), beerMenu, {} });
    EXPECT_FALSE(behind.upload);
    EXPECT_TRUE(behind.behindAnotherUpload);
}

}

namespace {

// The cloud draft an editor holds (7002, opened from Ana's list as "A"), kept as "A" over the stored
// draft "A", which names no cloud draft since its own (61) went from elsewhere: the file is that cloud
// draft's order and takes its number, saying whose it is, and its upload updates it, with Ana's
// session only. Kept as "B" instead, it is a copy, a new cloud draft.
TEST_F(DraftCloudLinksTest, ACloudDraftKeptUnderItsNameOverADraftThatNamesNoneUpdatesIt)
{
    storeDraft("A");
    uploadAnswered("A", 61);
    ASSERT_TRUE(links.serverListed("ana@velko.test", { { DraftKind::brochure, { 7002 } } }, { { DraftKind::brochure, "A.vdo" } }, links.changes())
                    .cloudDraftsGone);
    ASSERT_EQ(links.state({ DraftKind::brochure, "A.vdo" }), DraftSyncState::localOnly);
    links.openedFromTheCloud(7002, beerMenu, "ana@velko.test");
    // The editor's draft of the cloud draft 7002, opened from Ana's list as "A".
    const auto openedCloudDraft = [](Editor& editor) {
        editor.orderIdentity.key = serverOrderKey(brochureServerKind, 7002);
        editor.heldDraftName = "A";
        editor.orderIdentifier = 7002;
        SaveBrochuresOrder menu = draftDocument("A");
        editor.orderIdentity.kind = orderKindOf(menu);
        setOrderIdentity(menu, editor.orderIdentity);
        return menu;
    };

    Editor copy;
    ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, copy, openedCloudDraft(copy), "B", false));
    EXPECT_EQ(copy.orderIdentifier, std::nullopt);
    EXPECT_NE(copy.orderIdentity.key, serverOrderKey(brochureServerKind, 7002));
    EXPECT_EQ(store.load<SaveBrochuresOrder>("B.vdo", Folder::draft)->orderIdentifier, std::nullopt);

    Editor editor;
    const SaveBrochuresOrder kept = openedCloudDraft(editor);
    const OrderIdentity opened = editor.orderIdentity;
    ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, editor, kept, "A", true));
    EXPECT_EQ(editor.orderIdentity, opened);
    EXPECT_EQ(editor.orderIdentifier, 7002);
    const auto stored = store.loadWithIdentity<SaveBrochuresOrder>("A.vdo", Folder::draft);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->document.orderIdentifier, 7002);
    EXPECT_EQ(orderKeyOf(stored->document), opened.key);
    EXPECT_EQ(stored->cloud.owner, "ana@velko.test");
    EXPECT_FALSE(stored->cloud.wentElsewhere);
    EXPECT_EQ(links.state({ DraftKind::brochure, "A.vdo" }), DraftSyncState::pending);

    logIn(network, "token-de-berta", "berta@velko.test");
    DraftCloudLinks::Batch batch = links.takeBrochureDrafts(2);
    EXPECT_TRUE(batch.waitForTheirUsers);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.filename, "B");
    logIn(network, testsupport::accessToken, "ana@velko.test");
    const DraftCloudLinks::BegunUpload begun = links.beginUpload({ DraftKind::brochure, "A.vdo", stored->version(), beerMenu, {} });
    ASSERT_TRUE(begun.upload);
    EXPECT_EQ(begun.leaving.number, 7002);
}

// A stored draft that names a cloud draft says whose in its own file: with the drafts' note lost, its
// update waits for that user's session. One whose owner nothing says (a file of an earlier version
// with the note lost) waits too, until a whole list of a user's holds it: then it is that user's,
// which its file says from then on.
TEST_F(DraftCloudLinksTest, AnUpdateOfACloudDraftWhoseOwnerIsNotKnownWaits)
{
    storeDraft("Luna");
    ASSERT_TRUE(store.overwrite(draftDocument("Luna", 7002), "Luna.vdo", Folder::draft, "ana@velko.test"));
    storeDraft("Sol");
    ASSERT_TRUE(store.overwrite(draftDocument("Sol", 7003), "Sol.vdo", Folder::draft));
    logIn(network, "token-de-berta", "berta@velko.test");
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    DraftCloudLinks::Batch batch = restarted.takeBrochureDrafts(2);
    EXPECT_TRUE(batch.drafts.empty());
    EXPECT_TRUE(batch.waitForTheirUsers);

    logIn(network, testsupport::accessToken, "ana@velko.test");
    EXPECT_EQ(restarted.beginUpload({ DraftKind::brochure, "Sol.vdo", store.loadWithIdentity<SaveBrochuresOrder>("Sol.vdo", Folder::draft)->version(),
                                        beerMenu, {} })
                  .leaving.waits,
        DraftCloudLinks::WaitsFor::itsUserToBeKnown);
    batch = restarted.takeBrochureDrafts(2);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.filename, "Luna");
    EXPECT_EQ(batch.drafts[0].order.orderIdentifier, 7002);
    EXPECT_TRUE(batch.waitForTheirUsers);
    batch = {};

    // A list that may be older than the drafts says nothing of it; Ana's, which holds it, does.
    const std::vector<DraftCloudLinks::DraftFile> named { { DraftKind::brochure, "Sol.vdo" } };
    EXPECT_FALSE(restarted.serverListed("ana@velko.test", { { DraftKind::brochure, {} } }, named, restarted.changes() - 1).cloudDraftsGone);
    EXPECT_EQ(storedNumber("Sol"), 7003);
    EXPECT_TRUE(restarted.serverListed("ana@velko.test", { { DraftKind::brochure, { 7003 } } }, named, restarted.changes()).ownersLearned);
    EXPECT_EQ(store.loadWithIdentity<SaveBrochuresOrder>("Sol.vdo", Folder::draft)->cloud.owner, "ana@velko.test");
    batch = restarted.takeBrochureDrafts(2);
    EXPECT_FALSE(batch.waitForTheirUsers);
    const auto sol = std::ranges::find(batch.drafts, std::optional<std::string>("Sol"),
        [](const DraftCloudLinks::Taken& taken) { return taken.order.filename; });
    ASSERT_NE(sol, batch.drafts.end());
    EXPECT_EQ(sol->order.orderIdentifier, 7003);
}

// Two stored drafts whose cloud drafts nobody's file says whose they are (kept by an earlier version),
// deleted or replaced from another device: "Sol", as the server held it, and "Luna", saved since. The
// whole list of the user logged in, which would hold them were they that user's, holds neither: they
// are the device's own as any draft whose cloud draft went elsewhere, their numbers gone. "Sol" is
// uploaded by nothing until kept again; "Luna"'s new version goes as a new cloud draft, once. Not from
// a list that may be older than the drafts, nor for a kind the answer does not list.
TEST_F(DraftCloudLinksTest, ADraftOfUnknownOwnerWhoseCloudDraftTheUsersListDoesNotHoldIsTheDevicesOwn)
{
    storeDraft("Sol");
    ASSERT_TRUE(store.overwrite(draftDocument("Sol", 7003), "Sol.vdo", Folder::draft));
    ASSERT_TRUE(numberStoredDocument<SaveBrochuresOrder>(store, "Sol.vdo", Folder::draft, 7003, std::nullopt));
    storeDraft("Luna");
    ASSERT_TRUE(store.overwrite(draftDocument("Luna", 7004), "Luna.vdo", Folder::draft));
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Sol.vdo" }), DraftSyncState::synchronised);
    EXPECT_TRUE(restarted.takeBrochureDrafts(2).drafts.empty());

    const std::vector<DraftCloudLinks::DraftFile> named { { DraftKind::brochure, "Sol.vdo" }, { DraftKind::brochure, "Luna.vdo" } };
    EXPECT_FALSE(restarted.serverListed("ana@velko.test", { { DraftKind::brochure, { 7001 } } }, named, restarted.changes() - 1).cloudDraftsGone);
    EXPECT_FALSE(restarted.serverListed("ana@velko.test", { { DraftKind::textile, {} } }, named, restarted.changes()).cloudDraftsGone);
    EXPECT_EQ(storedNumber("Sol"), 7003);
    EXPECT_EQ(storedNumber("Luna"), 7004);

    EXPECT_TRUE(restarted.serverListed("ana@velko.test", { { DraftKind::brochure, { 7001 } } }, named, restarted.changes()).cloudDraftsGone);
    EXPECT_EQ(storedNumber("Sol"), std::nullopt);
    EXPECT_EQ(storedNumber("Luna"), std::nullopt);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Sol.vdo" }), DraftSyncState::localOnly);
    EXPECT_TRUE(store.loadWithIdentity<SaveBrochuresOrder>("Sol.vdo", Folder::draft)->cloud.wentElsewhere);
    DraftCloudLinks::Batch batch = restarted.takeBrochureDrafts(2);
    EXPECT_FALSE(batch.waitForTheirUsers);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.filename, "Luna");
    EXPECT_EQ(batch.drafts[0].order.orderIdentifier, std::nullopt);
    EXPECT_EQ(batch.drafts[0].upload->leave().number, std::nullopt);
    ASSERT_TRUE(batch.drafts[0].upload->replied(71).written);
    batch = {};
    EXPECT_TRUE(restarted.takeBrochureDrafts(2).drafts.empty());
    OrderDiskManager startedAgainStore;
    DraftCloudLinks startedAgain(network, startedAgainStore);
    EXPECT_EQ(startedAgain.state({ DraftKind::brochure, "Sol.vdo" }), DraftSyncState::localOnly);
    EXPECT_TRUE(startedAgain.takeBrochureDrafts(2).drafts.empty());
}

// Two stored drafts claim one file's identity: a hand copy of "Alfa" as "Beta", or a file-sync tool's
// duplicate, saved again since. They are two drafts: each is uploaded once and takes its own number,
// and nothing uploads either again, across a start too, until the user saves one of them again.
TEST_F(DraftCloudLinksTest, TwoFilesThatClaimOneIdentityAreTwoDrafts)
{
    storeDraft("Alfa");
    const fs::path drafts = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder";
    fs::copy_file(drafts / "Alfa.vdo", drafts / "Beta.vdo");
    ASSERT_TRUE(store.overwrite(draftDocument("Beta"), "Beta.vdo", Folder::draft));
    ASSERT_EQ(store.loadWithIdentity<SaveBrochuresOrder>("Beta.vdo", Folder::draft)->fileIdentity,
        store.loadWithIdentity<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->fileIdentity);

    // Each run answers what it took; a draft taken again would take another number.
    std::int64_t next = 61;
    std::vector<std::string> uploaded;
    const auto runAll = [&](DraftCloudLinks& owner) {
        for (int run = 0; run < 4; ++run) {
            DraftCloudLinks::Batch batch = owner.takeBrochureDrafts(2);
            for (DraftCloudLinks::Taken& taken : batch.drafts) {
                uploaded.push_back(taken.order.filename.value_or(""));
                taken.upload->leave();
                ASSERT_TRUE(taken.upload->replied(next++).written);
            }
        }
    };
    runAll(links);
    std::ranges::sort(uploaded);
    EXPECT_EQ(uploaded, (std::vector<std::string> { "Alfa", "Beta" }));
    EXPECT_EQ(links.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::synchronised);
    EXPECT_EQ(links.state({ DraftKind::brochure, "Beta.vdo" }), DraftSyncState::synchronised);
    ASSERT_TRUE(storedNumber("Alfa"));
    ASSERT_TRUE(storedNumber("Beta"));
    EXPECT_NE(storedNumber("Alfa"), storedNumber("Beta"));
    {
        OrderDiskManager restartedStore;
        DraftCloudLinks restarted(network, restartedStore);
        runAll(restarted);
        EXPECT_EQ(uploaded.size(), 2u);
    }

    // Saved again, "Beta" updates its own cloud draft, once; "Alfa" stays as it was.
    const std::optional<std::int64_t> alfa = storedNumber("Alfa");
    const std::optional<std::int64_t> beta = storedNumber("Beta");
    ASSERT_TRUE(store.overwrite(draftDocument("Beta", beta), "Beta.vdo", Folder::draft));
    DraftCloudLinks::Batch batch = links.takeBrochureDrafts(2);
    ASSERT_EQ(batch.drafts.size(), 1u);
    EXPECT_EQ(batch.drafts[0].order.filename, "Beta");
    EXPECT_EQ(batch.drafts[0].upload->leave().number, beta);
    ASSERT_TRUE(batch.drafts[0].upload->replied(next++).written);
    batch = {};
    runAll(links);
    EXPECT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(storedNumber("Alfa"), alfa);
    EXPECT_EQ(links.state({ DraftKind::brochure, "Beta.vdo" }), DraftSyncState::synchronised);
}

// Whose a stored draft's cloud draft is, its file says, and the device knows it from the start, before
// any list or keep reads that draft: an editor restored with that cloud draft (7002, the autosave of
// Ana's "Luna") keeps it with Ana's session as that cloud draft, and with Berta's as a new one.
TEST_F(DraftCloudLinksTest, WhoseACloudDraftIsIsKnownFromTheStart)
{
    ASSERT_TRUE(store.saveNew("Luna", draftDocument("Luna", 7002), Folder::draft, ServerAccount("ana@velko.test")));
    const OrderKey order = serverOrderKey(brochureServerKind, 7002);
    for (const char* user : { "ana@velko.test", "berta@velko.test" }) {
        SCOPED_TRACE(user);
        logIn(network, std::string("token-de-") + user, user);
        OrderDiskManager restartedStore;
        DraftCloudLinks restarted(network, restartedStore);
        const auto kept = restarted.cloudDraftEditorMayKeep<SaveBrochuresOrder>(7002, order);
        if (std::string(user) == "ana@velko.test") {
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->number, 7002);
            EXPECT_EQ(kept->owner, "ana@velko.test");
        } else {
            EXPECT_FALSE(kept);
        }
    }
}

// A delete owed for a cloud draft whose owner the device does not know (its draft kept by an earlier
// version, which did not say whose) is the user's who deleted it: after a logout, Berta's session
// never sends it; Ana's does.
TEST_F(DraftCloudLinksTest, ADeleteOwedOfACloudDraftOfUnknownOwnerIsTheDeletingUsers)
{
    storeDraft("Alfa");
    ASSERT_TRUE(store.overwrite(draftDocument("Alfa", 61), "Alfa.vdo", Folder::draft));
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Alfa.vdo", Folder::draft));
    EXPECT_TRUE(links.oweCloudDelete(61, beerMenu, "Alfa.vdo").kept);
    logIn(network, "token-de-berta", "berta@velko.test");
    expectDeleteWaitsForAna(links, 0);
}

// The user's delete of a synchronised draft's cloud draft, which the device's note cannot hold (a full
// disk): nothing leaves and nothing moves. The draft stays synchronised with its file, across a start
// too, and no delete is owed.
TEST_F(DraftCloudLinksTest, AUsersDeleteTheNoteCannotHoldMovesNothingAndSendsNothing)
{
    storeDraft("Alfa");
    uploadAnswered("Alfa", 61);
    std::optional<DraftCloudLinks::UserDeleteOutcome> ended;
    {
        testsupport::FileSizeLimit full(16);
        links.deleteCloudDraft({ .number = 61, .section = beerMenu, .draft = DraftCloudLinks::DraftFile { DraftKind::brochure, "Alfa.vdo" } },
            [&](const DraftCloudLinks::UserDeleteOutcome& outcome) { ended = outcome; });
        ASSERT_TRUE(dispatch::runUntil([&] { return ended.has_value(); }));
    }
    EXPECT_EQ(ended->end, DraftCloudLinks::UserDeleteEnd::notNoted);
    EXPECT_TRUE(ended->noteFailure);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(deleteOrderPath).empty());
    EXPECT_FALSE(links.owesWork());
    EXPECT_EQ(links.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::synchronised);
    // The note is written again (something else to keep), and read at the next start.
    links.openedFromTheCloud(7002, beerMenu, "ana@velko.test");
    ASSERT_TRUE(fs::exists(note()));
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(storedNumber("Alfa"), 61);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::synchronised);
    EXPECT_FALSE(restarted.owesWork());
    retry(restarted);
    EXPECT_TRUE(server.requestsTo(deleteOrderPath).empty());
}

// Whose a stored draft's cloud draft is, as its file says, against the session there is: the account
// the server knows (its identifier where both carry one, else the e-mail without capitals or blanks
// around), not the login as typed. An update of the session's own account goes; another account's
// waits for that account; one whose account nothing says waits until a list tells.
TEST_F(DraftCloudLinksTest, AnUpdateGoesWithTheSessionOfItsAccountHoweverItsLoginWasTyped)
{
    using WaitsFor = DraftCloudLinks::WaitsFor;
    struct Case {
        const char* what;
        std::optional<ServerAccount> owner;
        const char* login;
        std::optional<std::int64_t> identifier;
        WaitsFor waits;
    };
    const Case cases[] = {
        { "kept by a login typed with a capital", ServerAccount("Ana@velko.test"), "ana@velko.test", 7, WaitsFor::nobody },
        { "a session typed with a capital", ServerAccount("ana@velko.test"), " Ana@Velko.test", std::nullopt, WaitsFor::nobody },
        { "the same account under an address changed since", ServerAccount("ana@velko.test", 7), "ana.nueva@velko.test", 7, WaitsFor::nobody },
        { "another account the server gives that address", ServerAccount("ana@velko.test", 7), "ana@velko.test", 8, WaitsFor::itsUser },
        { "another user's", ServerAccount("berta@velko.test"), "ana@velko.test", 7, WaitsFor::itsUser },
        { "nobody's known", std::nullopt, "ana@velko.test", 7, WaitsFor::itsUserToBeKnown },
    };
    std::int64_t number = 60;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string name = "Alfa" + std::to_string(++number);
        storeDraft(name);
        ASSERT_TRUE(store.overwrite(draftDocument(name, number), name + ".vdo", Folder::draft, each.owner));
        network.clearAccessToken();
        network.setAccessToken(testsupport::accessToken, each.login, each.identifier);
        const DraftCloudLinks::BegunUpload begun = links.beginUpload({ DraftKind::brochure, name + ".vdo",
            store.loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", Folder::draft)->version(), beerMenu, {} });
        EXPECT_EQ(begun.leaving.number, number);
        EXPECT_EQ(begun.leaving.waits, each.waits);
        EXPECT_EQ(begun.upload != nullptr, each.waits == WaitsFor::nobody);
    }
}

// Ana's device keeps "A" (61). Another device replaced 61 with 62, "A" too, which this device opens
// from a list and keeps as "A" over its own "A": the keep updates 62, the cloud draft the editor
// holds, whichever list the device took last: a whole one (61 is gone from elsewhere), a search that
// held 62 and not 61, or none since the one 62 was opened from (a list of the sent orders alone
// holds no cloud draft). Only where a list since held 61 beside 62, two cloud drafts of one name,
// does the stored draft's own go: one name, one cloud draft.
TEST_F(DraftCloudLinksTest, ACloudDraftKeptUnderItsNameUpdatesItOverADraftWhoseCloudDraftItReplaced)
{
    enum class LastList { whole, searchWithoutTheFiles, none, bothListed };
    struct Case {
        const char* what;
        LastList list;
        bool filesKept;
    };
    const Case cases[] = {
        { "a whole list", LastList::whole, false },
        { "a search that held the editor's alone", LastList::searchWithoutTheFiles, false },
        { "no list since", LastList::none, false },
        { "a list that held both", LastList::bothListed, true },
    };
    std::int64_t number = 60;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string name = "A" + std::to_string(number);
        const std::int64_t files = ++number;
        const std::int64_t editors = ++number;
        storeDraft(name);
        uploadAnswered(name, files);
        const std::map<DraftKind, std::set<std::int64_t>> editorsAlone { { DraftKind::brochure, { editors } } };
        links.cloudDraftsListed(editorsAlone);
        links.openedFromTheCloud(editors, beerMenu, "ana@velko.test");
        switch (each.list) {
        case LastList::whole:
            links.cloudDraftsListed(editorsAlone);
            ASSERT_TRUE(links.serverListed("ana@velko.test", editorsAlone, { { DraftKind::brochure, name + ".vdo" } }, links.changes())
                            .cloudDraftsGone);
            break;
        case LastList::searchWithoutTheFiles:
            links.cloudDraftsListed(editorsAlone);
            break;
        case LastList::none:
            break;
        case LastList::bothListed:
            links.cloudDraftsListed({ { DraftKind::brochure, { files, editors } } });
            break;
        }
        Editor editor;
        editor.orderIdentity.key = serverOrderKey(brochureServerKind, editors);
        editor.heldDraftName = name;
        editor.orderIdentifier = editors;
        SaveBrochuresOrder kept = draftDocument(name);
        editor.orderIdentity.kind = orderKindOf(kept);
        setOrderIdentity(kept, editor.orderIdentity);

        ASSERT_TRUE(keepNamedDraft(OrderSendStates::shared(), links, editor, kept, name, true));
        const std::int64_t updated = each.filesKept ? files : editors;
        EXPECT_EQ(editor.orderIdentifier, updated);
        EXPECT_EQ(storedNumber(name), updated);
        const DraftCloudLinks::BegunUpload begun = links.beginUpload({ DraftKind::brochure, name + ".vdo",
            store.loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", Folder::draft)->version(), beerMenu, {} });
        ASSERT_TRUE(begun.upload);
        EXPECT_EQ(begun.leaving.number, updated);
    }
}

// Whose a cloud draft is lives in the stored draft's file, read at the start: the device's note keeps
// only the owners no file says (a cloud draft opened from a list and not kept yet), and takes one
// back when the last file that said it goes.
TEST_F(DraftCloudLinksTest, TheNoteKeepsOnlyTheOwnersNoStoredDraftSays)
{
    const auto notedOwners = [] {
        std::vector<std::int64_t> numbers;
        for (const DraftCloudLinksNote::Owner& owner : readDraftCloudLinksNote(note()).note.owners)
            numbers.push_back(owner.number);
        return numbers;
    };
    links.openedFromTheCloud(7002, beerMenu, "ana@velko.test");
    EXPECT_EQ(notedOwners(), std::vector<std::int64_t> { 7002 });
    ASSERT_TRUE(store.saveNew("Luna", draftDocument("Luna", 7002), Folder::draft, ServerAccount("ana@velko.test")));
    EXPECT_TRUE(notedOwners().empty());
    {
        logIn(network, "token-de-berta", "berta@velko.test");
        OrderDiskManager restartedStore;
        DraftCloudLinks restarted(network, restartedStore);
        EXPECT_EQ(restarted.beginUpload({ DraftKind::brochure, "Luna.vdo",
                                            store.loadWithIdentity<SaveBrochuresOrder>("Luna.vdo", Folder::draft)->version(), beerMenu, {} })
                      .leaving.waits,
            DraftCloudLinks::WaitsFor::itsUser);
    }
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Luna.vdo", Folder::draft));
    EXPECT_EQ(notedOwners(), std::vector<std::int64_t> { 7002 });
}

}

namespace {

// What an upload that got no answer made is the one cloud draft of the user's list of its name, kind
// of menu and bar (capitals and blanks aside), numbered above what the device knew when it left and
// named by no other stored draft: the lowest of several. The draft takes it as a reply's number.
// Any other list decides nothing, but a whole one asked long enough after the upload left: that one,
// holding none, says it made none, and the draft goes again.
TEST_F(DraftCloudLinksTest, WhatAnUploadThatGotNoAnswerMadeIsFoundByItsNameKindAndBar)
{
    struct Listed {
        std::int64_t above;   // what the device knew
        bool ownName;
        const char* bar;
        BrochureType kind;
    };
    struct Case {
        const char* what;
        std::vector<Listed> listed;
        std::optional<std::int64_t> namedByAnother;
        bool whole;
        bool late;
        const char* account;
        DraftSyncState state;
        std::optional<std::int64_t> taken;
    };
    const BrochureType beer = BrochureType::beer;
    const char* ana = "ana@velko.test";
    const Case cases[] = {
        { "su borrador", { { 1, true, "Bar Lento", beer } }, std::nullopt, false, false, ana, DraftSyncState::synchronised, 1 },
        { "el bar sin mayúsculas ni blancos", { { 1, true, "  bar  LENTO ", beer } }, std::nullopt, false, false, ana,
            DraftSyncState::synchronised, 1 },
        { "el menor de dos", { { 3, true, "Bar Lento", beer }, { 2, true, "Bar Lento", beer } }, std::nullopt, false, false, ana,
            DraftSyncState::synchronised, 2 },
        { "no el de otro borrador guardado", { { 1, true, "Bar Lento", beer }, { 2, true, "Bar Lento", beer } }, 1, false, false, ana,
            DraftSyncState::synchronised, 2 },
        { "nada de lo que ya conocía", { { 0, true, "Bar Lento", beer } }, std::nullopt, false, false, ana, DraftSyncState::unanswered,
            std::nullopt },
        { "otro nombre", { { 1, false, "Bar Lento", beer } }, std::nullopt, false, false, ana, DraftSyncState::unanswered, std::nullopt },
        { "otro bar", { { 1, true, "Bar Rápido", beer } }, std::nullopt, false, false, ana, DraftSyncState::unanswered, std::nullopt },
        { "otra clase de carta", { { 1, true, "Bar Lento", BrochureType::menu } }, std::nullopt, false, false, ana,
            DraftSyncState::unanswered, std::nullopt },
        { "la lista de otro usuario", { { 1, true, "Bar Lento", beer } }, std::nullopt, true, true, "berta@velko.test",
            DraftSyncState::unanswered, std::nullopt },
        { "una búsqueda, tarde", {}, std::nullopt, false, true, ana, DraftSyncState::unanswered, std::nullopt },
        { "la lista entera, pronto", {}, std::nullopt, true, false, ana, DraftSyncState::unanswered, std::nullopt },
        { "la lista entera, tarde", {}, std::nullopt, true, true, ana, DraftSyncState::pending, std::nullopt },
    };
    std::int64_t known = 0;
    int index = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string name = "Lento" + std::to_string(++index);
        known += 1000;
        uploadUnanswered(name, "Bar Lento", known);
        if (each.namedByAnother) {
            storeDraft("Otro" + std::to_string(index), known + *each.namedByAnother);
        }
        DraftCloudLinks::CloudDraftsListed listed { .account = ServerAccount(each.account),
            .kinds = { DraftKind::brochure },
            .cloudDrafts = {},
            .whole = each.whole,
            .askedAt = links.now() + (each.late ? DraftCloudLinks::answerWait() : std::chrono::milliseconds(0)) };
        for (const Listed& cloudDraft : each.listed)
            listed.cloudDrafts.push_back({ DraftKind::brochure, known + cloudDraft.above, SectionIdentifier::Brochure { cloudDraft.kind },
                { cloudDraft.ownName ? name : std::string("Otro"), { std::nullopt, cloudDraft.bar } } });
        const DraftCloudLinks::Looked looked = links.unansweredUploadsListed(listed);
        EXPECT_EQ(describe(links.state({ DraftKind::brochure, name + ".vdo" })), describe(each.state));
        EXPECT_EQ(storedNumber(name), each.taken ? std::optional(known + *each.taken) : std::nullopt);
        EXPECT_EQ(looked.numbered, each.taken.has_value());
        // Settled or not, nothing is left to look for but what waits.
        EXPECT_EQ(links.unansweredUploads().now, each.state == DraftSyncState::unanswered);
        // Each case settled, for the next.
        links.unansweredUploadsListed({ .account = ServerAccount(ana),
            .kinds = { DraftKind::brochure },
            .cloudDrafts = {},
            .whole = true,
            .askedAt = links.now() + DraftCloudLinks::answerWait() });
        known += 10;
    }
}

// The upload is noted on the device before its request leaves: a stop while it waits for its answer
// leaves the next start knowing that it may have made a cloud draft. That start sends nothing of the
// draft while the user's list cannot be had, and takes the cloud draft the list shows it made.
TEST_F(DraftCloudLinksTest, AnUploadStoppedOnItsWayIsLookedForAtTheNextStart)
{
    using testsupport::orderListPath;
    storeDraft("Lento");
    holdReply("Lento");
    replyWith("Lento", R"({"order_id":8003})");
    const auto stored = store.loadWithIdentity<SaveBrochuresOrder>("Lento.vdo", Folder::draft);
    DraftCloudLinks::UploadHandle upload
        = links.beginUpload(DraftCloudLinks::uploadOf("Lento.vdo", stored->version(), stored->document)).upload;
    ASSERT_TRUE(upload);
    network.saveBrochureOrder<SaveBrochuresOrderResponse>(stored->document, [upload](const SaveBrochuresOrderResponse&) { },
        [upload](const NetworkError&, const ServerMessages&) { }, DraftCloudLinks::requestMayLeave(upload));
    ASSERT_TRUE(dispatch::runUntil([&] { return server.requestsTo(testsupport::saveOrderPath).size() == 1; }));

    // The process stops with the upload on its way; the next one reads the device.
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(network, restartedStore);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Lento.vdo" }), DraftSyncState::unanswered);
    EXPECT_TRUE(restarted.takeBrochureDrafts(2).drafts.empty());

    const auto look = [&] {
        std::optional<DraftCloudLinks::Looked> looked;
        restarted.lookForUnansweredUploads([&](DraftCloudLinks::Looked answer) { looked = answer; });
        EXPECT_TRUE(dispatch::runUntil([&] { return looked.has_value(); }));
        return looked.value_or(DraftCloudLinks::Looked {});
    };
    server.reply("POST", orderListPath, 500, "{}");
    EXPECT_TRUE(look().asked);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Lento.vdo" }), DraftSyncState::unanswered);

    server.reply("POST", orderListPath, 200, testsupport::cloudDraftList(8003, "Lento"));
    EXPECT_TRUE(look().numbered);
    EXPECT_EQ(restarted.state({ DraftKind::brochure, "Lento.vdo" }), DraftSyncState::synchronised);
    EXPECT_EQ(storedNumber("Lento"), 8003);
    EXPECT_EQ(server.requestsTo(testsupport::saveOrderPath).size(), 1u);
    EXPECT_TRUE(restarted.takeBrochureDrafts(2).drafts.empty());
}

}
