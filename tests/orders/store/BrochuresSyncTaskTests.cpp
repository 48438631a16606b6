#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "orders/store/SyncTestFixture.h"
#include "textile/data/SaveTextileOrder.h"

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
        return dispatch::runUntil([&] { return server.requestsTo(saveOrderPath).size() >= count; }, std::chrono::seconds(5));
    }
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
    BrochureIntermediateData::shared()->fileName = candidates[0];
    auto applicationDelegate = std::make_shared<NoticeDelegate>();
    syncTask.setApplicationNotificationDelegate(applicationDelegate);

    syncTask.scheduleBrochuresSync();
    auto task = launchRun();
    ASSERT_TRUE(task);
    ASSERT_TRUE(dispatch::runUntilIdle());

    // Two per run, in listing order. Having numbered its two, the run is followed by the next as
    // soon as that is due, which takes the other two; the one after finds nothing left.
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
    EXPECT_EQ(scheduler().pendingTaskRequests().size(), 1u);

    // The numbered, broken and outbox files never go.
    EXPECT_TRUE(fs::exists(store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Roto.vdo"));
    EXPECT_EQ(storedNumber("Salida", Folder::outbox), std::nullopt);
}

// A run whose uploads all failed is not followed at once: it would only try the same drafts again.
// The next launch, with the server back, sends them and the one they left behind.
TEST_F(BrochuresSyncTaskTest, ARunThatNumberedNothingWaitsForTheNextLaunch)
{
    for (const char* name : { "Alfa", "Beta", "Gamma" })
        storeDraft(name);
    const Names candidates = unnumberedInListingOrder();
    failFor(candidates[0]);
    failFor(candidates[1]);

    syncTask.scheduleBrochuresSync();
    auto failed = launchRun();
    ASSERT_TRUE(failed);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(failed->completedSuccessfully(), true);
    EXPECT_EQ(sorted(postedNames()), sorted({ candidates[0], candidates[1] }));
    EXPECT_TRUE(scheduler().runningTasks().empty());

    {
        std::lock_guard lock(repliesMutex);
        failing.clear();
    }
    ASSERT_TRUE(launchRun());
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(postedNames().size(), 5u);
    for (const std::string& name : candidates)
        EXPECT_EQ(storedNumber(name), 900) << name;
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
    EXPECT_FALSE(syncTask.isUploading("Alfa.vdo"));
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
    auto gone = std::make_unique<BrochuresSyncTask>(network, store);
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
    ASSERT_TRUE(launchRun());
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());
    network.setAccessToken(testsupport::accessToken, "ana@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(postedNames(), Names { "Alfa" });
    for (const auto& request : server.requestsTo(saveOrderPath))
        EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + testsupport::accessToken);
}

// "Alfa" is on its way when it is deleted, and a menu for another bar is saved under the name and
// held in the editor: the reply's number goes neither into that file nor into the editor, whichever
// upload brings it.
TEST_F(BrochuresSyncTaskTest, ANumberReachesNoOtherOrderSavedUnderTheName)
{
    struct Case {
        const char* fileName;
        std::function<void()> upload;
    };
    const Case cases[] = {
        { "Alfa", [&] {
             syncTask.scheduleBrochuresSync();
             EXPECT_TRUE(launchRun());
         } },
        { "Beta", [&] {
             BrochureIntermediateData::shared()->fileName = "Beta";
             syncManager->startBrochureSync();
         } },
    };
    std::int64_t number = 60;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.fileName);
        const std::string name = testCase.fileName;
        storeDraft(name);
        holdReply(name);
        replyWith(name, R"({"order_id":)" + std::to_string(++number) + "}");
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        testCase.upload();
        ASSERT_TRUE(dispatch::runUntil([&] {
            const auto posted = postedNames();
            return std::find(posted.begin(), posted.end(), name) != posted.end();
        }, std::chrono::seconds(5)));

        ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(name + ".vdo", Folder::draft));
        SaveBrochuresOrder other = draftDocument(name);
        other.menu.customer.name = "Bar de otro";
        ASSERT_TRUE(store.saveNew(name, other, Folder::draft));
        auto editor = std::make_shared<BrochureIntermediateData>();
        editor->fileName = name;
        BrochureIntermediateData::setShared(editor);

        gate.open(name);
        ASSERT_TRUE(dispatch::runUntilIdle());
        EXPECT_EQ(storedNumber(name), std::nullopt);
        EXPECT_EQ(store.load<SaveBrochuresOrder>(name + ".vdo", Folder::draft)->menu.customer.name, "Bar de otro");
        EXPECT_EQ(editor->orderIdentifier, std::nullopt);
    }
}

// A textile number the disk refused after a cloud save is written by the next run, as the drink
// menus' are: nothing else writes it, and it would die with the process.
TEST_F(BrochuresSyncTaskTest, ARunWritesTheKeptNumbersOfEveryKind)
{
    SaveTextileOrder textile;
    textile.filename = "Camisetas";
    ASSERT_TRUE(store.saveNew("Camisetas", textile, Folder::draft));
    const auto uploaded = store.loadWithIdentity<SaveTextileOrder>("Camisetas.vdo", Folder::draft)->fileIdentity;
    {
        testsupport::FileSizeLimit full(16);
        ASSERT_FALSE(store.recordOrderNumber<SaveTextileOrder>("Camisetas.vdo", 88, std::nullopt, uploaded, Folder::draft));
    }

    syncTask.scheduleBrochuresSync();
    ASSERT_TRUE(launchRun());
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(OrderDiskManager().load<SaveTextileOrder>("Camisetas.vdo", Folder::draft)->orderIdentifier, 88);
}

TEST_F(BrochuresSyncTaskTest, TheReplyForTheLastOrderCompletesTheRun)
{
    storeDraft("Alfa");
    storeDraft("Beta");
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
    EXPECT_TRUE(syncTask.isUploading(candidates[0] + ".vdo"));
    EXPECT_FALSE(syncTask.isUploading(candidates[1] + ".vdo"));

    // The first order's reply still runs its step.
    gate.open(candidates[0]);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(storedNumber(candidates[0]), 1);
    EXPECT_EQ(storedNumber(candidates[1]), std::nullopt);
    EXPECT_EQ(shownTitles(), Names { "Pedido guardado" });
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
    replyWith("Beta", R"({"order_id":2})");
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntil([&] { return notifications().deliveredNotifications().size() == 1; }));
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
