#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "orders/store/SyncTestFixture.h"
#include "textile/document/SaveTextileOrder.h"

namespace {

using testsupport::OrderSyncTest;
using testsupport::saveOrderPath;
using Folder = OrderDiskManager::DirectoryName;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// Uploads of one run go side by side: they may reach the server in either order.
Names sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class NoticeDelegate final : public services::UserNotificationCenterDelegate {
public:
    void willPresentNotification(services::UserNotificationCenter&, const services::DeliveredNotification&,
        std::function<void(unsigned)> completion) override
    {
        completion(services::presentationAlert);
    }
    void didReceiveNotificationResponse(services::UserNotificationCenter&, const services::NotificationResponse&,
        std::function<void()> completion) override
    {
        completion();
    }
};

class BrochuresSyncTaskTest : public OrderSyncTest {
protected:
    BrochuresSyncTaskTest() { EXPECT_TRUE(syncTask.registerBackgroundTasks()); }

    // Lets the scheduler launch the pending run, as the platform would once the network is there.
    std::shared_ptr<services::BackgroundTask> launchRun()
    {
        clock->advance(std::chrono::seconds(1));
        EXPECT_EQ(scheduler().runDueTasks(), 1u);
        auto running = scheduler().runningTasks();
        return running.size() == 1 ? running[0] : nullptr;
    }

    // The drafts without number in the order the folder lists them: the order a run takes them.
    Names unnumberedInListingOrder()
    {
        Names names;
        const auto files = store.listFiles<SaveBrochuresOrder>(Folder::draft);
        for (const StoredOrderFileInfo& file : files.value()) {
            auto order = store.load<SaveBrochuresOrder>(file.fileName, Folder::draft);
            if (order && !order->orderIdentifier)
                names.push_back(*order->filename);
        }
        return names;
    }

    bool uploadsArrived(std::size_t count)
    {
        return dispatch::runUntil([&] { return server.requestsTo(saveOrderPath).size() >= count; });
    }

    // A run's upload of a new draft `name`, which the server holds until the test opens its gate and
    // then numbers `number`.
    void heldUpload(const std::string& name, std::int64_t number)
    {
        storeDraft(name);
        holdReply(name);
        replyWith(name, R"({"order_id":)" + std::to_string(number) + "}");
        syncTask.scheduleBrochuresSync();
        ASSERT_TRUE(launchRun());
        ASSERT_TRUE(uploadsArrived(1));
    }

    // An upload of the drink menu stored as `fileName` is on its way.
    bool uploading(const std::string& fileName) const { return isSending(stateOf(fileName)); }
    DraftSyncState stateOf(const std::string& fileName) const { return links.state({ DraftKind::brochure, fileName }); }
};

TEST_F(BrochuresSyncTaskTest, ARunUploadsTheFirstTwoDraftsWithoutNumberAndNumbersTheirFiles)
{
    for (const char* name : { "Alfa", "Beta", "Gamma", "Delta" })
        storeDraft(name);
    storeDraft("Numerado", 70);
    std::ofstream(store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Roto.vdo") << "{\"menu\": [";
    ASSERT_TRUE(store.saveNew("Salida", draftDocument("Salida"), Folder::outbox));
    const Names candidates = unnumberedInListingOrder();
    ASSERT_EQ(candidates.size(), 4u);
    replyWith(candidates[0], R"({"order_id":101})");
    replyWith(candidates[1], R"({"order_id":102})");
    // The editor holds the first of them; the second is not the editor's order.
    BrochureIntermediateData::shared()->heldDraftName = candidates[0];
    auto applicationDelegate = std::make_shared<NoticeDelegate>();
    syncTask.setApplicationNotificationDelegate(applicationDelegate);

    syncTask.scheduleBrochuresSync();
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(dispatch::runUntilIdle());

    // Two per run, in listing order while none was tried. Having got its two through, the run is
    // followed by the next as soon as that is due, which takes the other two; the one after finds
    // nothing left.
    const Names posted = postedNames();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(sorted({ posted[0], posted[1] }), sorted({ candidates[0], candidates[1] }));
    EXPECT_EQ(sorted({ posted[2], posted[3] }), sorted({ candidates[2], candidates[3] }));
    EXPECT_EQ(task->completedSuccessfully(), true);
    EXPECT_TRUE(scheduler().runningTasks().empty());
    EXPECT_EQ(storedNumber(candidates[0]), 101);
    EXPECT_EQ(storedNumber(candidates[1]), 102);
    EXPECT_EQ(storedNumber(candidates[2]), 900);
    EXPECT_EQ(BrochureIntermediateData::shared()->orderIdentifier, 101);
    EXPECT_EQ(shownTitles(), Names(4, "Pedido guardado"));
    for (const auto& shown : notifications().deliveredNotifications()) {
        EXPECT_EQ(shown.request.content.categoryIdentifier, std::nullopt);
        const std::string& name = std::get<std::string>(shown.request.content.userInfo.at("orderName"));
        EXPECT_EQ(std::get<std::int64_t>(shown.request.content.userInfo.at("orderId")),
            name == candidates[0] ? 101 : name == candidates[1] ? 102 : 900);
    }
    EXPECT_EQ(notifications().delegate(), applicationDelegate);
    // Nothing is left: no run waits to go.
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());

    // The numbered, broken and outbox files never go.
    EXPECT_TRUE(fs::exists(store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Roto.vdo"));
    EXPECT_EQ(storedNumber("Salida", Folder::outbox), std::nullopt);
}

// A server that fails every upload, and nothing else happens (no change of network, no return to
// the foreground): the runs try again by themselves, one minute after the first that got nothing
// through, doubling, at most fifteen. Once the server is back the draft goes, and with nothing
// left no run stays pending.
TEST_F(BrochuresSyncTaskTest, RunsThatGetNothingThroughTryAgainAfterAGrowingDelay)
{
    storeDraft("Alfa");
    failFor("Alfa");

    syncTask.scheduleBrochuresSync();
    ASSERT_TRUE(launchRun());
    std::vector<std::chrono::minutes> delays;
    for (std::size_t attempt = 1; attempt <= 6; ++attempt) {
        ASSERT_TRUE(dispatch::runUntil(
            [&] { return server.requestsTo(saveOrderPath).size() == attempt && !uploading("Alfa.vdo"); }))
            << attempt;
        const auto pending = scheduler().pendingTaskRequests();
        ASSERT_EQ(pending.size(), 1u);
        delays.push_back(std::chrono::duration_cast<std::chrono::minutes>(*pending[0].earliestBeginDate - dispatch::now()));
    }
    using std::chrono::minutes;
    EXPECT_EQ(delays, (std::vector<minutes> { minutes(1), minutes(2), minutes(4), minutes(8), minutes(15), minutes(15) }));

    stopFailing();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(server.requestsTo(saveOrderPath).size(), 7u);
    EXPECT_EQ(storedNumber("Alfa"), 900);
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
}

// Drafts the server keeps refusing (a logo over 1 MB) never hold the others back: once refused they
// go after the drafts not yet tried, and are tried again later, least recently tried first.
TEST_F(BrochuresSyncTaskTest, DraftsTheServerRefusesGoAfterTheOthers)
{
    for (const char* name : { "Uno", "Dos", "Tres", "Cuatro", "Cinco" })
        storeDraft(name);
    const Names candidates = unnumberedInListingOrder();
    failFor(candidates[0], 422);
    failFor(candidates[1], 422);

    syncTask.scheduleBrochuresSync();
    ASSERT_TRUE(launchRun());
    // Nothing but time passes: the runs follow one another by themselves.
    ASSERT_TRUE(dispatch::runUntil([&] {
        return storedNumber(candidates[2]) && storedNumber(candidates[3]) && storedNumber(candidates[4])
            && !uploading(candidates[0] + ".vdo");
    }));

    const Names posted = postedNames();
    ASSERT_GE(posted.size(), 6u);
    EXPECT_EQ(sorted({ posted[0], posted[1] }), sorted({ candidates[0], candidates[1] }));
    EXPECT_EQ(sorted({ posted[2], posted[3] }), sorted({ candidates[2], candidates[3] }));
    EXPECT_EQ(sorted({ posted[4], posted[5] }), sorted({ candidates[4], candidates[0] }));
    for (const std::size_t refused : { 0, 1 }) {
        EXPECT_EQ(storedNumber(candidates[refused]), std::nullopt);
        EXPECT_EQ(stateOf(candidates[refused] + ".vdo"), DraftSyncState::pending);
    }
}

TEST_F(BrochuresSyncTaskTest, ARunWithNothingToSendCompletesAtOnce)
{
    storeDraft("Numerado", 70);
    ASSERT_TRUE(store.saveNew("Salida", draftDocument("Salida"), Folder::outbox));

    syncTask.scheduleBrochuresSync();
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_EQ(task->completedSuccessfully(), true);
    EXPECT_TRUE(postedNames().empty());
    EXPECT_TRUE(notifications().deliveredNotifications().empty());
}

// The start with stored drafts and nobody logged in: the run that starts at once sends nothing,
// and the login launches the next one, which carries the token.
TEST_F(BrochuresSyncTaskTest, BeforeTheLoginNothingIsSentAndTheLoginLetsTheDraftsGo)
{
    network.clearAccessToken();
    storeDraft("Alfa");
    storeDraft("Beta");

    syncTask.resumeBrochuresSync();
    scheduler().launchWhenDue();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());
    EXPECT_TRUE(scheduler().runningTasks().empty());
    EXPECT_FALSE(uploading("Alfa.vdo"));
    // Later launches (the foreground, the network's return) find no token either.
    scheduler().launchWhenDue();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());

    replyWith("Alfa", R"({"order_id":31})");
    replyWith("Beta", R"({"order_id":32})");
    network.setAccessToken(testsupport::accessToken, "ana@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(sorted(postedNames()), (Names { "Alfa", "Beta" }));
    for (const auto& request : server.requestsTo(saveOrderPath))
        EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + testsupport::accessToken);
    EXPECT_EQ(storedNumber("Alfa"), 31);
    EXPECT_EQ(storedNumber("Beta"), 32);
}

// A wait for the login belongs to the task and to the user who had none: a task that is gone is
// not reached by a later login, and a logout drops the wait, so the next user's login launches
// nothing of it. A later run without a token waits again.
TEST_F(BrochuresSyncTaskTest, AWaitForTheLoginEndsWithTheTaskOrALogout)
{
    network.clearAccessToken();
    storeDraft("Alfa");
    auto gone = std::make_unique<BrochuresSyncTask>(network, links);
    gone->handleBrochuresSyncTask(std::make_shared<services::BackgroundTask>(BrochuresSyncTask::taskIdentifier));
    ASSERT_TRUE(dispatch::runUntilIdle());
    gone.reset();
    network.setAccessToken(testsupport::accessToken, "ana@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());

    network.clearAccessToken();
    syncTask.resumeBrochuresSync();
    scheduler().launchWhenDue();
    ASSERT_TRUE(dispatch::runUntilIdle());
    network.clearAccessToken();   // the logout
    ASSERT_TRUE(dispatch::runUntilIdle());
    network.setAccessToken("token-de-luis", "luis@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());

    network.clearAccessToken();
    syncTask.scheduleBrochuresSync();
    ASSERT_TRUE(launchRun());
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());
    network.setAccessToken(testsupport::accessToken, "ana@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(postedNames(), Names { "Alfa" });
    for (const auto& request : server.requestsTo(saveOrderPath))
        EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + testsupport::accessToken);
}

// A draft deleted while its upload is on its way stays deleted, whichever upload brings the reply:
// the reply's number goes neither into the file nor into the editor, even when a menu for another
// bar was saved under the name and is held in the editor, and the cloud draft the upload made, or
// the one an update brought back, is deleted.
TEST_F(BrochuresSyncTaskTest, ADraftDeletedOnItsWayStaysDeleted)
{
    struct Case {
        const char* fileName;
        bool byTheSyncManager;
        bool savedAfresh;                          // another bar's menu saved under the name
        std::optional<std::int64_t> numberBefore;  // the upload is an update of that cloud draft
    };
    const Case cases[] = {
        { "Alfa", false, true, std::nullopt },
        { "Beta", true, true, std::nullopt },
        { "Gamma", true, false, std::nullopt },
        { "Delta", false, false, 70 },
    };
    std::int64_t number = 60;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.fileName);
        const std::string name = testCase.fileName;
        storeDraft(name, testCase.numberBefore);
        // Saved again since its number went in: the server is behind on it.
        if (testCase.numberBefore) {
            ASSERT_TRUE(store.overwrite(draftDocument(name, testCase.numberBefore), name + ".vdo", Folder::draft));
        }
        holdReply(name);
        const std::int64_t replied = testCase.numberBefore.value_or(++number);
        replyWith(name, R"({"order_id":)" + std::to_string(replied) + "}");
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        if (testCase.byTheSyncManager) {
            BrochureIntermediateData::shared()->fileName = name;
            BrochureIntermediateData::shared()->heldDraftName = name;
            syncManager->startBrochureSync();
        } else {
            syncTask.scheduleBrochuresSync();
            ASSERT_TRUE(launchRun());
        }
        ASSERT_TRUE(dispatch::runUntil([&] {
            const auto posted = postedNames();
            return std::find(posted.begin(), posted.end(), name) != posted.end();
        }));
        const std::size_t deletionsBefore = server.requestsTo(testsupport::deleteOrderPath).size();

        ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(name + ".vdo", Folder::draft));
        auto editor = std::make_shared<BrochureIntermediateData>();
        if (testCase.savedAfresh) {
            SaveBrochuresOrder other = draftDocument(name);
            other.menu.customer.name = "Bar de otro";
            ASSERT_TRUE(store.saveNew(name, other, Folder::draft));
            editor->fileName = name;
            editor->heldDraftName = name;
        }
        BrochureIntermediateData::setShared(editor);

        gate.open(name);
        ASSERT_TRUE(dispatch::runUntil([&] { return !uploading(name + ".vdo"); }));
        // What the reply did, before a later run takes the menu saved afresh, which is its own order.
        EXPECT_EQ(editor->orderIdentifier, std::nullopt);
        if (testCase.savedAfresh) {
            EXPECT_EQ(storedNumber(name), std::nullopt);
            EXPECT_EQ(store.load<SaveBrochuresOrder>(name + ".vdo", Folder::draft)->menu.customer.name, "Bar de otro");
        } else {
            EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>(name, Folder::draft));
            EXPECT_EQ(stateOf(name + ".vdo"), DraftSyncState::deleted);
        }
        ASSERT_TRUE(dispatch::runUntilIdle());
        const auto deletions = server.requestsTo(testsupport::deleteOrderPath);
        ASSERT_EQ(deletions.size(), deletionsBefore + 1);
        EXPECT_NE(deletions.back().body.find("\"id\":" + std::to_string(replied)), std::string::npos) << deletions.back().body;
    }
}

// A run's upload the server answered «too many requests» waits ten seconds to try again. Its draft
// deleted meanwhile, the upload leaves no more: the server hears nothing more of it, and has nothing
// of it to delete.
TEST_F(BrochuresSyncTaskTest, AnUploadWaitingToTryAgainLeavesNoMoreOnceItsDraftIsDeleted)
{
    storeDraft("Uno");
    answerInTurn("Uno", { 419 });
    syncTask.scheduleBrochuresSync();
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(uploadsArrived(1));

    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Uno.vdo", Folder::draft));
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(postedNames(), Names { "Uno" });
    EXPECT_TRUE(server.requestsTo(testsupport::deleteOrderPath).empty());
    EXPECT_EQ(stateOf("Uno.vdo"), DraftSyncState::deleted);
    EXPECT_EQ(task->completedSuccessfully(), true);
}

// A run's upload the server answers 504 (no answer came from behind its gateway): the server may have
// made its cloud draft. The runs send nothing of the draft until the user's list shows what that
// upload made: while the list fails they wait, each only asking for it; the list that holds it gives
// the draft its number, and nothing is uploaded a second time.
TEST_F(BrochuresSyncTaskTest, AfterAnUploadThatGotNoAnswerTheRunsLookForWhatItMadeBeforeAnythingElse)
{
    using testsupport::orderListPath;
    storeDraft("Uno");
    answerInTurn("Uno", { 504 });
    server.reply("POST", orderListPath, 500, "{}");
    syncTask.scheduleBrochuresSync();
    ASSERT_TRUE(launchRun());
    ASSERT_TRUE(uploadsArrived(1));
    ASSERT_TRUE(dispatch::runUntil([&] { return !uploading("Uno.vdo"); }));
    ASSERT_EQ(stateOf("Uno.vdo"), DraftSyncState::unanswered);
    ASSERT_TRUE(dispatch::runUntil([&] { return server.requestsTo(orderListPath).size() >= 2; }));
    EXPECT_EQ(postedNames(), Names { "Uno" });
    EXPECT_EQ(stateOf("Uno.vdo"), DraftSyncState::unanswered);

    server.reply("POST", orderListPath, 200, testsupport::cloudDraftList(8003, "Uno"));
    ASSERT_TRUE(dispatch::runUntil([&] { return !links.unansweredUploads().now; }));
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(stateOf("Uno.vdo"), DraftSyncState::synchronised);
    EXPECT_EQ(postedNames(), Names { "Uno" });
    EXPECT_EQ(storedNumber("Uno"), 8003);
}

// A textile number the disk refused after a cloud save is written by the next run, as the drink
// menus' are: nothing else writes it.
TEST_F(BrochuresSyncTaskTest, ARunWritesTheOwedNumbersOfEveryKind)
{
    SaveTextileOrder textile;
    textile.filename = "Camisetas";
    ASSERT_TRUE(store.saveNew("Camisetas", textile, Folder::draft));
    const auto uploaded = store.loadWithIdentity<SaveTextileOrder>("Camisetas.vdo", Folder::draft)->version();
    auto upload = links.beginUpload({ DraftKind::textile, "Camisetas.vdo", uploaded, SectionIdentifier::Textile { ApplicationType::textil }, {} }).upload;
    ASSERT_TRUE(upload);
    {
        testsupport::FileSizeLimit full(16);
        ASSERT_FALSE(upload->replied(88).written);
    }

    syncTask.scheduleBrochuresSync();
    ASSERT_TRUE(launchRun());
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(OrderDiskManager().load<SaveTextileOrder>("Camisetas.vdo", Folder::draft)->orderIdentifier, 88);
}

// The task is completed by the report of the batch's last order; the run is over only once every
// upload it began has ended: then, having got the first through, it is followed by the next, which
// takes the draft it left.
TEST_F(BrochuresSyncTaskTest, TheReplyForTheLastOrderCompletesTheRun)
{
    storeDraft("Alfa");
    storeDraft("Beta");
    storeDraft("Gamma");
    const Names candidates = unnumberedInListingOrder();
    holdReply(candidates[0]);
    replyWith(candidates[0], R"({"order_id":1})");
    failFor(candidates[1]);

    syncTask.scheduleBrochuresSync();
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(dispatch::runUntil([&] { return task->isCompleted(); }));
    EXPECT_EQ(task->completedSuccessfully(), true);
    EXPECT_EQ(storedNumber(candidates[0]), std::nullopt);
    EXPECT_TRUE(uploading(candidates[0] + ".vdo"));
    EXPECT_FALSE(uploading(candidates[1] + ".vdo"));

    // The first order's reply still runs its step, and ends the run. The next takes the draft not
    // yet tried and the failed one.
    gate.open(candidates[0]);
    ASSERT_TRUE(dispatch::runUntil([&] {
        return storedNumber(candidates[2]) && postedNames().size() == 4 && !uploading(candidates[1] + ".vdo");
    }));
    EXPECT_EQ(storedNumber(candidates[0]), 1);
    EXPECT_EQ(storedNumber(candidates[1]), std::nullopt);
    EXPECT_EQ(storedNumber(candidates[2]), 900);
    const Names posted = postedNames();
    EXPECT_EQ(sorted({ posted[2], posted[3] }), sorted({ candidates[1], candidates[2] }));
}

// The disk refuses the draft's number when a run's reply comes, but takes the small note the device
// keeps of it: the notification says that the number could not be written yet, and why, never that
// the order is synchronised. The promise holds across a restart: the next start's run writes the
// number once there is room, and the draft is not uploaded a second time.
TEST_F(BrochuresSyncTaskTest, ANumberTheDiskRefusedIsToldAndWrittenOnceThereIsRoomEvenAfterARestart)
{
    heldUpload("Alfa", 44);
    const fs::path file = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Alfa.vdo";
    {
        testsupport::FileSizeLimit full(fs::file_size(file));
        gate.open("Alfa");
        ASSERT_TRUE(dispatch::runUntil([&] { return !uploading("Alfa.vdo"); }));
        EXPECT_EQ(stateOf("Alfa.vdo"), DraftSyncState::unrecorded);
        EXPECT_EQ(OrderDiskManager().load<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->orderIdentifier, std::nullopt);
        ASSERT_TRUE(dispatch::runUntil([&] { return notifications().deliveredNotifications().size() == 1; }));
    }
    const auto told = notifications().deliveredNotifications()[0].request.content;
    EXPECT_EQ(told.title, "Pedido guardado");
    EXPECT_EQ(told.body, "Su pedido Alfa ha llegado al servidor, pero el dispositivo no ha podido anotar su número "
                         "(sin espacio en el dispositivo); lo anotará en cuanto pueda.");
    EXPECT_EQ(std::get<std::int64_t>(told.userInfo.at("orderId")), 44);

    // The application stops before there is room; the next start's run writes the number.
    scheduler().resetForTesting();
    OrderDiskManager restartedStore;
    DraftCloudLinks restartedLinks(network, restartedStore);
    BrochuresSyncTask restartedTask(network, restartedLinks);
    EXPECT_EQ(restartedLinks.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::unrecorded);
    ASSERT_TRUE(restartedTask.registerBackgroundTasks());
    restartedTask.resumeBrochuresSync();
    scheduler().launchWhenDue();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(OrderDiskManager().load<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->orderIdentifier, 44);
    EXPECT_EQ(restartedLinks.state({ DraftKind::brochure, "Alfa.vdo" }), DraftSyncState::synchronised);
    EXPECT_EQ(postedNames(), Names { "Alfa" });
    EXPECT_FALSE(fs::exists(store.ordersDirectoryURL().parent_path() / DraftCloudLinks::recordFileName));
}

// When the disk refuses even the note, the number lives only while the application runs, and the
// user is told so. Once there is room it goes in all the same.
TEST_F(BrochuresSyncTaskTest, ANumberNothingCouldKeepIsToldAsLostAtAStop)
{
    heldUpload("Alfa", 45);
    {
        testsupport::FileSizeLimit full(16);
        gate.open("Alfa");
        ASSERT_TRUE(dispatch::runUntil([&] { return !uploading("Alfa.vdo"); }));
        EXPECT_EQ(stateOf("Alfa.vdo"), DraftSyncState::unrecordedUntilStop);
        ASSERT_TRUE(dispatch::runUntil([&] { return notifications().deliveredNotifications().size() == 1; }));
    }
    EXPECT_EQ(notifications().deliveredNotifications()[0].request.content.body,
        "Su pedido Alfa ha llegado al servidor, pero el dispositivo no ha podido anotar su número (sin espacio en el dispositivo); "
        "lo anotará en cuanto pueda mientras la aplicación siga abierta: si se cierra antes, el pedido se subirá de nuevo como "
        "otro borrador en la nube.");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(OrderDiskManager().load<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->orderIdentifier, 45);
    EXPECT_EQ(postedNames(), Names { "Alfa" });
}

TEST_F(BrochuresSyncTaskTest, ExpiryCompletesTheRunWithoutSuccessAndLaterRepliesStillCount)
{
    storeDraft("Alfa");
    holdReply("Alfa");
    replyWith("Alfa", R"({"order_id":12})");

    syncTask.scheduleBrochuresSync();
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(uploadsArrived(1));
    scheduler().expireRunningTasks();
    ASSERT_TRUE(dispatch::runUntil([&] { return task->isCompleted(); }));
    EXPECT_EQ(task->completedSuccessfully(), false);
    EXPECT_EQ(scheduler().pendingTaskRequests().size(), 1u);

    // The late reply writes its number into the file as it is now: a version saved meanwhile stays.
    SaveBrochuresOrder newer = draftDocument("Alfa");
    newer.menu.customer.name = "Bar Alfa, versión nueva";
    ASSERT_TRUE(store.overwrite(newer, "Alfa.vdo", Folder::draft));
    gate.open("Alfa");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(storedNumber("Alfa"), 12);
    EXPECT_EQ(store.load<SaveBrochuresOrder>("Alfa.vdo", Folder::draft)->menu.customer.name, "Bar Alfa, versión nueva");
    EXPECT_EQ(task->completedSuccessfully(), false);
}

TEST_F(BrochuresSyncTaskTest, NeverUploadsADraftWhoseUploadIsInFlight)
{
    storeDraft("Alfa");
    storeDraft("Beta");
    storeDraft("Gamma");

    // The sync manager is uploading the editor's draft when the run starts.
    auto draft = BrochureIntermediateData::shared();
    draft->fileName = "Alfa";
    draft->heldDraftName = "Alfa";
    holdReply("Alfa");
    replyWith("Alfa", R"({"order_id":1})");
    syncManager->startBrochureSync();
    ASSERT_TRUE(uploadsArrived(1));

    holdReply("Beta");
    holdReply("Gamma");
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(uploadsArrived(3));
    // And the user saves for synchronisation a draft the run is uploading: it waits for the run's
    // upload, and then goes as an update of the order that upload made.
    draft->fileName = "Beta";
    draft->heldDraftName = "Beta";
    ASSERT_TRUE(store.overwrite(*draft->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, *brochure_draft_detail::currentKind()), "Beta.vdo", Folder::draft));
    replyWith("Beta", R"({"order_id":2})");
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntil([&] { return links.hasWaitingUpload({ DraftKind::brochure, "Beta.vdo" }); }));
    EXPECT_EQ(server.requestsTo(testsupport::saveOrderPath).size(), 3u);

    for (const char* name : { "Alfa", "Beta", "Gamma" })
        gate.open(name);
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_EQ(sorted(postedNames()), (Names { "Alfa", "Beta", "Beta", "Gamma" }));
    std::vector<std::optional<std::int64_t>> betaNumbers;
    for (const auto& request : server.requestsTo(testsupport::saveOrderPath)) {
        if (testsupport::postedFileName(request.body) == "Beta")
            betaNumbers.push_back(testsupport::postedOrder(request.body)->orderIdentifier);
    }
    EXPECT_EQ(betaNumbers, (std::vector<std::optional<std::int64_t>> { std::nullopt, 2 }));
    EXPECT_EQ(task->completedSuccessfully(), true);
    EXPECT_EQ(storedNumber("Alfa"), 1);
    EXPECT_EQ(storedNumber("Beta"), 2);
}

}
