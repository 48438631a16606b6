#include <gtest/gtest.h>

#include "common/NotificationNames.h"
#include "orders/store/SyncTestFixture.h"
#include "platform/foundation/NotificationCenter.h"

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
        auto order = draft->makeOrder(RequestType::saveCloud, false);
        EXPECT_TRUE(order && store.saveNew(fileName, *order, Folder::draft));
        return draft;
    }

    bool uploadArrived(std::size_t count = 1)
    {
        return dispatch::runUntil([&] { return server.requestsTo(saveOrderPath).size() >= count; }, std::chrono::seconds(5));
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
    const auto pending = scheduler().pendingTaskRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, "com.Velko.brochures");
    EXPECT_TRUE(pending[0].requiresNetworkConnectivity);
    EXPECT_EQ(pending[0].earliestBeginDate, started + std::chrono::seconds(1));
}

TEST_F(OrderSyncManagerTest, UploadsTheDraftAsItWasWhenTheSyncStarted)
{
    savedDraft("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":77})");

    syncManager->startBrochureSync();
    // The editor moves on to another order before the upload step runs.
    auto other = std::make_shared<BrochureIntermediateData>();
    other->fileName = "Otro bar";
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
        EXPECT_FALSE(syncTask.isUploading(std::string(testCase.name) + ".vdo"));
    }
}

TEST_F(OrderSyncManagerTest, ADraftWithAnUploadInFlightIsNotSentAgain)
{
    savedDraft("Bar Sol");
    holdReply("Bar Sol");
    replyWith("Bar Sol", R"({"order_id":5})");

    syncManager->startBrochureSync();
    ASSERT_TRUE(uploadArrived());
    syncManager->startBrochureSync();
    gate.open("Bar Sol");
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_EQ(postedNames(), Titles { "Bar Sol" });
    EXPECT_EQ(shownTitles(), (Titles { "Borrador Encolado", "Pedido guardado" }));
    EXPECT_EQ(storedNumber("Bar Sol"), 5);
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
