#include <gtest/gtest.h>

#include "common/NotificationNames.h"
#include "orders/store/SyncTestFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"

namespace {

using testsupport::OrderSyncTest;
using testsupport::saveOrderPath;
using Folder = OrderDiskManager::DirectoryName;
using RequestType = NetworkManager::OrderRequestType;
using Titles = std::vector<std::string>;

class OrderSyncManagerTest : public OrderSyncTest {
protected:
    // The draft the send screen saved in the drafts folder before it handed over.
    std::shared_ptr<BrochureIntermediateData> savedDraft(const std::string& fileName)
    {
        auto draft = BrochureIntermediateData::shared();
        draft->fileName = fileName;
        draft->heldDraftName = fileName;
        auto order = draft->makeOrder(RequestType::saveCloud, false, *brochure_draft_detail::currentKind());
        EXPECT_TRUE(order && store.saveNew(fileName, *order, Folder::draft));
        return draft;
    }

    // The user changes the draft and saves it again over its file, as the send screen does.
    void saveSecondVersion(BrochureIntermediateData& draft, const std::string& fileName)
    {
        draft.customerInformation = Customer {};
        draft.customerInformation->contact = "segunda versión";
        auto second = draft.makeOrder(RequestType::saveCloud, false, *brochure_draft_detail::currentKind());
        ASSERT_TRUE(second && store.overwrite(*second, fileName + ".vdo", Folder::draft));
    }

    bool uploadArrived(std::size_t count = 1)
    {
        return dispatch::runUntil([&] { return server.requestsTo(saveOrderPath).size() >= count; });
    }

    // "Bar Sol" synchronised, its upload held by the server, and a second version saved meanwhile
    // waiting for its turn; the held reply numbers the draft 5.
    void secondVersionWaitingBehindAHeldUpload()
    {
        auto draft = savedDraft("Bar Sol");
        holdReply("Bar Sol");
        replyWith("Bar Sol", R"({"order_id":5})");
        syncManager->startBrochureSync();
        ASSERT_TRUE(uploadArrived());
        saveSecondVersion(*draft, "Bar Sol");
        syncManager->startBrochureSync();
        ASSERT_TRUE(dispatch::runUntil([&] { return links.hasWaitingUpload({ DraftKind::brochure, "Bar Sol.vdo" }); }));
    }

    void expectSyncEnded() const
    {
        EXPECT_TRUE(services::ApplicationBackgroundTasks::shared().activeTaskNames().empty());
        EXPECT_EQ(syncManager->backgroundTaskID(), services::invalidBackgroundTask);
    }
};

TEST_F(OrderSyncManagerTest, ASuccessfulSyncNumbersTheStoredDraftAndTellsTheUserInOrder)
{
    ASSERT_TRUE(syncTask.registerBackgroundTasks());
    auto draft = savedDraft("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":4512,"url_pdf":""})");
    EXPECT_EQ(syncManager->backgroundTaskID(), std::nullopt);
    const auto started = dispatch::now();

    syncManager->startBrochureSync();
    const auto pending = scheduler().pendingTaskRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, "com.Velko.brochures");
    EXPECT_TRUE(pending[0].requiresNetworkConnectivity);
    EXPECT_EQ(pending[0].earliestBeginDate, started + std::chrono::seconds(1));
    ASSERT_TRUE(dispatch::runUntilIdle());

    ASSERT_EQ(postedNames(), Titles { "Bar Sol" });
    EXPECT_EQ(testsupport::postedOrder(server.requestsTo(saveOrderPath)[0].body)->save, RequestType::saveCloud);
    EXPECT_EQ(storedNumber("Bar Sol"), 4512);
    EXPECT_EQ(draft->orderIdentifier, 4512);

    const auto delivered = notifications().deliveredNotifications();
    ASSERT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Pedido guardado" }));
    EXPECT_EQ(delivered[0].request.content.body, "Su pedido Bar Sol se sincronizará con la nube cuando tenga conexión a internet.");
    EXPECT_TRUE(delivered[0].request.content.userInfo.empty());
    EXPECT_EQ(delivered[0].request.content.categoryIdentifier, std::nullopt);
    const auto& synced = delivered[1].request.content;
    EXPECT_EQ(synced.body, "Su pedido Bar Sol se ha sincronizado.");
    EXPECT_EQ(synced.categoryIdentifier, "orderBrochureResponse");
    EXPECT_EQ(synced.userInfo, (services::UserInfo { { "orderId", std::int64_t { 4512 } }, { "orderName", std::string("Bar Sol") } }));

    const auto categories = notifications().notificationCategories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].identifier, "orderBrochureResponse");
    ASSERT_EQ(categories[0].actions.size(), 1u);
    EXPECT_EQ(categories[0].actions[0].identifier, "show");
    EXPECT_EQ(categories[0].actions[0].title, "Ver pedido");
    EXPECT_TRUE(categories[0].actions[0].opensApplication);
    EXPECT_EQ(notifications().delegate(), syncManager);

    expectSyncEnded();
    // The run that request launched found nothing left to send.
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
}

TEST_F(OrderSyncManagerTest, UploadsTheDraftAsItWasWhenTheSyncStarted)
{
    savedDraft("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":77})");

    syncManager->startBrochureSync();
    // The editor moves on to another order before the upload step runs.
    auto other = std::make_shared<BrochureIntermediateData>();
    other->fileName = "Otro bar";
    other->heldDraftName = "Otro bar";
    BrochureIntermediateData::setShared(other);
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_EQ(postedNames(), Titles { "Bar Sol" });
    EXPECT_EQ(storedNumber("Bar Sol"), 77);
    EXPECT_EQ(other->orderIdentifier, std::nullopt);
    EXPECT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Pedido guardado" }));
}

TEST_F(OrderSyncManagerTest, AReplyWithoutNumberOrAFailureOnlyEndsTheSync)
{
    struct Case {
        const char* name;
        bool fails;
        const char* reply;
    };
    for (const Case& testCase : { Case { "Sin numero", false, "{}" }, Case { "Fallo", true, R"({"msg":"no"})" } }) {
        SCOPED_TRACE(testCase.name);
        notifications().removeAllDeliveredNotifications();
        auto draft = savedDraft(testCase.name);
        replyWith(testCase.name, testCase.reply);
        if (testCase.fails)
            failFor(testCase.name);

        syncManager->startBrochureSync();
        ASSERT_TRUE(dispatch::runUntilIdle());

        EXPECT_EQ(postedNames().back(), testCase.name);
        EXPECT_EQ(storedNumber(testCase.name), std::nullopt);
        EXPECT_EQ(draft->orderIdentifier, std::nullopt);
        EXPECT_EQ(shownTitles(), Titles { "Borrador Encolado" });
        expectSyncEnded();
        EXPECT_FALSE(isSending(links.state({ DraftKind::brochure, std::string(testCase.name) + ".vdo" })));
    }
}

// "Guardar como" twice on one name while the first upload is held by the server: the second version
// waits for the first and goes as an update of the order the first made; the file keeps it.
TEST_F(OrderSyncManagerTest, ASecondSyncOfADraftInFlightIsSentAfterItWithItsNumber)
{
    ASSERT_NO_FATAL_FAILURE(secondVersionWaitingBehindAHeldUpload());
    EXPECT_EQ(server.requestsTo(saveOrderPath).size(), 1u);   // it waits for the first

    gate.open("Bar Sol");
    ASSERT_TRUE(dispatch::runUntilIdle());
    const auto requests = server.requestsTo(saveOrderPath);
    ASSERT_EQ(requests.size(), 2u);
    const auto first = testsupport::postedOrder(requests[0].body);
    const auto update = testsupport::postedOrder(requests[1].body);
    EXPECT_NE(first->menu.customer.contact, "segunda versión");
    EXPECT_EQ(first->orderIdentifier, std::nullopt);
    EXPECT_EQ(update->menu.customer.contact, "segunda versión");
    EXPECT_EQ(update->orderIdentifier, 5);

    const auto stored = store.load<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft);
    EXPECT_EQ(stored->menu.customer.contact, "segunda versión");
    EXPECT_EQ(stored->orderIdentifier, 5);
    // The first reply is for a version replaced since: only the second says the order is synchronised.
    EXPECT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Borrador Encolado", "Pedido guardado" }));
    expectSyncEnded();
    EXPECT_FALSE(isSending(links.state({ DraftKind::brochure, "Bar Sol.vdo" })));
}

// The same, but the draft is deleted while its second version waits for its turn: that upload goes no
// more, the first one's cloud draft is deleted as its reply comes, and both syncs end.
TEST_F(OrderSyncManagerTest, AnUploadWaitingForItsTurnGoesNoMoreOnceItsDraftIsDeleted)
{
    ASSERT_NO_FATAL_FAILURE(secondVersionWaitingBehindAHeldUpload());

    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft));
    EXPECT_FALSE(links.hasWaitingUpload({ DraftKind::brochure, "Bar Sol.vdo" }));
    gate.open("Bar Sol");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(server.requestsTo(saveOrderPath).size(), 1u);
    const auto deletions = server.requestsTo(testsupport::deleteOrderPath);
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_NE(deletions[0].body.find("\"id\":5"), std::string::npos);
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Bar Sol", Folder::draft));
    expectSyncEnded();
}

// The server answers «too many requests»: the upload tries again ten seconds later. Its draft
// deleted meanwhile, that attempt never leaves, and the server has nothing of it to delete.
TEST_F(OrderSyncManagerTest, AnUploadWaitingToTryAgainLeavesNoMoreOnceItsDraftIsDeleted)
{
    savedDraft("Bar Sol");
    answerInTurn("Bar Sol", { 419 });
    syncManager->startBrochureSync();
    ASSERT_TRUE(uploadArrived());

    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft));
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(server.requestsTo(saveOrderPath).size(), 1u);
    EXPECT_TRUE(server.requestsTo(testsupport::deleteOrderPath).empty());
    EXPECT_EQ(links.state({ DraftKind::brochure, "Bar Sol.vdo" }), DraftSyncState::deleted);
    expectSyncEnded();
}

// An upload the server answers 504 (no answer came from behind its gateway) may have made its cloud
// draft: a sync of the draft sends nothing, and says it waits for the user's orders to show whether
// the server has it, not for a connection.
TEST_F(OrderSyncManagerTest, ASyncOfADraftWhoseUploadGotNoAnswerSendsNothing)
{
    savedDraft("Bar Sol");
    answerInTurn("Bar Sol", { 504 });
    syncManager->startBrochureSync();
    ASSERT_TRUE(uploadArrived());
    ASSERT_TRUE(dispatch::runUntil([&] { return !isSending(links.state({ DraftKind::brochure, "Bar Sol.vdo" })); }));
    ASSERT_EQ(links.state({ DraftKind::brochure, "Bar Sol.vdo" }), DraftSyncState::unanswered);
    ASSERT_TRUE(dispatch::runUntilIdle());

    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(server.requestsTo(saveOrderPath).size(), 1u);
    const auto delivered = notifications().deliveredNotifications();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered.back().request.content.body, "Su pedido Bar Sol se sincronizará con la nube cuando sus pedidos en el servidor "
                                                     "muestren si guardó el envío anterior, que quedó sin respuesta.");
    expectSyncEnded();
}

// The same, but the update with the newer version is answered 500. The first upload's number went
// into the file, whose version the server does not hold: nothing calls it synchronised, and with
// nothing but time passing the background task sends that version as the update of the same cloud
// draft.
TEST_F(OrderSyncManagerTest, ANewerVersionSavedOnTheWayIsSentUntilTheServerHasIt)
{
    ASSERT_TRUE(syncTask.registerBackgroundTasks());
    auto draft = savedDraft("Uno");
    holdReply("Uno");
    replyWith("Uno", R"({"order_id":1001})");
    answerInTurn("Uno", { 200, 500 });
    syncManager->startBrochureSync();
    ASSERT_TRUE(uploadArrived());

    saveSecondVersion(*draft, "Uno");
    EXPECT_EQ(links.state({ DraftKind::brochure, "Uno.vdo" }), DraftSyncState::sendingOutdated);
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntil([&] { return links.hasWaitingUpload({ DraftKind::brochure, "Uno.vdo" }); }));

    gate.open("Uno");
    ASSERT_TRUE(dispatch::runUntil([&] { return server.requestsTo(saveOrderPath).size() == 2 && !isSending(links.state({ DraftKind::brochure, "Uno.vdo" })); }));
    EXPECT_EQ(storedNumber("Uno"), 1001);
    EXPECT_EQ(links.state({ DraftKind::brochure, "Uno.vdo" }), DraftSyncState::pending);

    ASSERT_TRUE(dispatch::runUntilIdle());
    const auto requests = server.requestsTo(saveOrderPath);
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t update = 1; update < 3; ++update) {
        const auto order = testsupport::postedOrder(requests[update].body);
        EXPECT_EQ(order->orderIdentifier, 1001);
        EXPECT_EQ(order->menu.customer.contact, "segunda versión");
    }
    EXPECT_EQ(links.state({ DraftKind::brochure, "Uno.vdo" }), DraftSyncState::synchronised);
    EXPECT_EQ(store.load<SaveBrochuresOrder>("Uno.vdo", Folder::draft)->menu.customer.contact, "segunda versión");
    // Only the version the server holds at last is told as synchronised.
    EXPECT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Borrador Encolado", "Pedido guardado" }));
}

// Saved without network: the upload waits for it, and goes by itself once it is back.
TEST_F(OrderSyncManagerTest, WithoutNetworkTheUploadWaitsForItUpToTheResourceTimeOut)
{
    savedDraft("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":6})");
    net::setForcedOffline(true);
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntil([&] { return shownTitles().size() == 1; }));
    ASSERT_TRUE(dispatch::runUntil([&] { return isSending(links.state({ DraftKind::brochure, "Bar Sol.vdo" })); }));
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());

    net::setForcedOffline(false);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(postedNames(), Titles { "Bar Sol" });
    EXPECT_EQ(storedNumber("Bar Sol"), 6);
    expectSyncEnded();

    // Still without network 120 s later, the upload fails and the draft waits for the next run.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    savedDraft("Sin red");
    net::setForcedOffline(true);
    const auto started = dispatch::now();
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntilIdle());
    net::setForcedOffline(false);
    EXPECT_GE(dispatch::now() - started, std::chrono::seconds(120));
    EXPECT_EQ(postedNames(), Titles { "Bar Sol" });
    EXPECT_EQ(storedNumber("Sin red"), std::nullopt);
    expectSyncEnded();
}

// Saved for synchronisation with nobody logged in (the token dropped at logout): the uploads wait
// for a token in their turn, and the login sends them in the order they were saved.
TEST_F(OrderSyncManagerTest, WithoutATokenTheUploadsWaitForTheLoginInTheirTurn)
{
    network.clearAccessToken();
    auto draft = savedDraft("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":41})");
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntil([&] { return isSending(links.state({ DraftKind::brochure, "Bar Sol.vdo" })); }));
    saveSecondVersion(*draft, "Bar Sol");
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());
    EXPECT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Borrador Encolado" }));

    network.setAccessToken(testsupport::accessToken, "ana@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    const auto requests = server.requestsTo(saveOrderPath);
    ASSERT_EQ(requests.size(), 2u);
    const auto first = testsupport::postedOrder(requests[0].body);
    const auto second = testsupport::postedOrder(requests[1].body);
    EXPECT_EQ(first->orderIdentifier, std::nullopt);
    EXPECT_NE(first->menu.customer.contact, "segunda versión");
    EXPECT_EQ(second->orderIdentifier, 41);
    EXPECT_EQ(second->menu.customer.contact, "segunda versión");
    for (const auto& request : requests)
        EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + testsupport::accessToken);
    EXPECT_EQ(storedNumber("Bar Sol"), 41);
    expectSyncEnded();
}

// Saved while nobody is logged in; before the login the draft is deleted and another bar's menu is
// saved under its name. The upload taken before goes no more: its draft is gone, and the new file
// is another order, which it never numbers.
TEST_F(OrderSyncManagerTest, AnUploadWaitingForTheLoginGoesNoMoreOnceItsDraftIsDeleted)
{
    network.clearAccessToken();
    savedDraft("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":44})");
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntilIdle());

    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft));
    SaveBrochuresOrder other = draftDocument("Bar Sol");
    other.menu.customer.name = "Bar Luna";
    ASSERT_TRUE(store.saveNew("Bar Sol", other, Folder::draft));
    network.setAccessToken(testsupport::accessToken, "ana@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_TRUE(postedNames().empty());
    const auto stored = store.load<SaveBrochuresOrder>("Bar Sol.vdo", Folder::draft);
    EXPECT_EQ(stored->menu.customer.name, "Bar Luna");
    EXPECT_EQ(stored->orderIdentifier, std::nullopt);
    expectSyncEnded();
}

// The user who saved while nobody was logged in logs out: the upload ends there, its draft is free
// for a later run, and the next user's login sends nothing of it.
TEST_F(OrderSyncManagerTest, ALogoutEndsAnUploadThatWaitsForTheLogin)
{
    network.clearAccessToken();
    savedDraft("Bar Sol");
    syncManager->startBrochureSync();
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_TRUE(isSending(links.state({ DraftKind::brochure, "Bar Sol.vdo" })));

    network.clearAccessToken();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_FALSE(isSending(links.state({ DraftKind::brochure, "Bar Sol.vdo" })));
    expectSyncEnded();
    network.setAccessToken("token-de-luis", "luis@velko.test");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(server.requestsTo(saveOrderPath).empty());
    EXPECT_EQ(shownTitles(), Titles { "Borrador Encolado" });
}

TEST_F(OrderSyncManagerTest, ExpiryEndsTheSyncAndALaterReplyStillNumbersTheDraft)
{
    savedDraft("Bar Sol");
    holdReply("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":31})");

    syncManager->startBrochureSync();
    ASSERT_TRUE(uploadArrived());
    EXPECT_EQ(services::ApplicationBackgroundTasks::shared().activeTaskNames(), Titles { "Sync Brochure Task" });
    EXPECT_NE(syncManager->backgroundTaskID(), services::invalidBackgroundTask);

    testing::internal::CaptureStderr();
    services::ApplicationBackgroundTasks::shared().expireAll();
    ASSERT_TRUE(dispatch::runUntil([] { return services::ApplicationBackgroundTasks::shared().activeTaskNames().empty(); }));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("background sync expired\n"), std::string::npos);
    expectSyncEnded();
    EXPECT_EQ(storedNumber("Bar Sol"), std::nullopt);

    gate.open("Bar Sol");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(storedNumber("Bar Sol"), 31);
    EXPECT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Pedido guardado" }));
}

TEST_F(OrderSyncManagerTest, ATapOnASynchronisedOrderOpensTheAllOrdersScreen)
{
    int reloads = 0;
    int screens = 0;
    int observer = 0;
    foundation::NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::ReloadOrders,
        [&](const foundation::Notification&) { ++reloads; });
    syncManager->setShowAllOrdersScreen([&] { ++screens; });

    struct Case {
        const char* action;
        services::UserInfo userInfo;
        bool opens;
    };
    const Case cases[] = {
        { services::defaultActionIdentifier, { { "orderId", std::int64_t { 8 } }, { "orderName", std::string("a") } }, true },
        { "show", { { "orderId", std::int64_t { 8 } } }, true },
        { services::dismissActionIdentifier, { { "orderId", std::int64_t { 8 } } }, false },
        { services::defaultActionIdentifier, {}, false },
        { services::defaultActionIdentifier, { { "orderId", std::string("8") } }, false },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.action);
        reloads = screens = 0;
        services::NotificationResponse response;
        response.notification.request.content.userInfo = testCase.userInfo;
        response.actionIdentifier = testCase.action;
        int completions = 0;
        syncManager->didReceiveNotificationResponse(notifications(), response, [&] { ++completions; });
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(reloads, testCase.opens ? 1 : 0);
        EXPECT_EQ(screens, testCase.opens ? 1 : 0);
    }
    foundation::NotificationCenter::defaultCenter().removeObserver(&observer);

    unsigned options = 0;
    syncManager->willPresentNotification(notifications(), {}, [&](unsigned presented) { options = presented; });
    EXPECT_EQ(options, services::presentationAlert | services::presentationSound | services::presentationBadge);
}

}
