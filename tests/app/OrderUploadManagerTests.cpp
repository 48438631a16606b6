/*
 * Checks that stored brochure orders go to the server once the home screen's resource refresh has
 * ended. Most tests save orders to disk, show a home screen with its veil up, post the end of the
 * refresh from another thread and record the veil until it hides; the requests kept by the test
 * server then tell what was sent and in what order. The last two build an OrderUploadManager by
 * hand, start it with the UploadOrder notification and learn from a dispatch group when the batch
 * is over. A batch uses up the permission in the shared login result.
 */
#include "app/HomeScreenFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/OrderUploadManager.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/json/JsonCoding.h"
#include "platform/net/Reachability.h"

namespace {

using apptest::VeilState;
using Folder = OrderDiskManager::DirectoryName;

constexpr const char* rawOrderPath = "/sendRawOrder";

// The stored brochure order called `name`: the fixture order, marked with its own name.
SaveBrochuresOrder storedOrder(const std::string& name)
{
    // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void.
    auto decoded = makeJSONDecoder().decode<SaveBrochuresOrder>(testsupport::readFile(testsupport::fixturePath("brochure/order.json")));
    EXPECT_TRUE(decoded);
    SaveBrochuresOrder order = decoded.value();
    // This name comes back as name_archive_tablet in the uploaded body, which tells a test which
    // order a request carried.
    order.filename = name;
    return order;
}

std::string member(const json::Document& document, const char* key)
{
    // A missing key and a value that isn't a string both give "<absent>", so a comparison fails
    // with a readable text.
    auto value = document.root().member(key);
    return value && value->asString() ? std::string(*value->asString()) : "<absent>";
}

class UploadTest : public apptest::HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        server.reply("POST", rawOrderPath, 200, "{}");
    }

    void store(const std::string& name, Folder folder)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(OrderDiskManager::shared().saveNew(name, storedOrder(name), folder));
    }

    // The files of a folder in the order the store lists them.
    static std::vector<std::string> listed(Folder folder)
    {
        std::vector<std::string> names;
        // A listing without a value counts as an empty folder.
        for (const auto& file : OrderDiskManager::shared().listFiles<SaveBrochuresOrder>(folder).value_or(std::vector<StoredOrderFileInfo>{}))
            names.push_back(file.fileName);
        return names;
    }

    // A home screen whose veil is still up from the refresh, for a login result with the permission.
    WelcomeViewController& showRefreshingHome(std::optional<bool> permission)
    {
        LoginResult result = apptest::loginWithButtons(2);
        result.sendOrderInformation = permission;
        WelcomeViewController& screen = showHome(result);
        // The veil is raised by hand because no refresh runs here. Left hidden, it would satisfy
        // the wait for the end of the batch before anything was sent.
        screen.progressVeilView->setHidden(false);
        return screen;
    }

    // As the font download does: from a queue of its own.
    static void endRefreshFromBackground()
    {
        // The join means the post has returned before the test goes on to record the veil.
        std::thread([] { foundation::NotificationCenter::defaultCenter().post(NotificationName::UpdatingResourcesDidEnd); }).join();
    }

    // Names come in the order the server keeps its requests, including those of earlier batches in
    // the same test.
    std::vector<std::string> uploadedFileNames() const
    {
        std::vector<std::string> names;
        for (const auto& request : server.requestsTo(rawOrderPath)) {
            auto body = json::parseObject(request.body);
            EXPECT_TRUE(body);
            names.push_back(body ? member(body.value(), "fileName") : "<broken>");
        }
        return names;
    }

    // Reads the shared login result, so a home screen must have been shown first.
    static std::optional<bool> permission() { return AppSingleton::shared().loginResult->sendOrderInformation; }
};

TEST_F(UploadTest, OutboxGoesFirstAndEachFolderLastInFirstOut)
{
    store("d1", Folder::draft);
    store("d2", Folder::draft);
    store("o1", Folder::outbox);
    // The store's own listing order is taken as given and each folder is reversed: if the drafts
    // are listed as d1, d2, the expected uploads are o1, d2, d1.
    std::vector<std::string> expected;
    for (const auto folder : {Folder::outbox, Folder::draft}) {
        const auto names = listed(folder);
        expected.insert(expected.end(), names.rbegin(), names.rend());
    }
    // Without this, listings that came back empty would leave nothing to compare.
    ASSERT_EQ(expected.size(), 3u);
    showRefreshingHome(true);

    endRefreshFromBackground();
    const std::vector<VeilState> states = recordVeilUntil([&] { return home->progressVeilView->isHidden(); });

    // The text goes from 0/3 straight to 2/3, with the bar at two thirds as well; there is no 1/3
    // state. Hiding the veil leaves its last text and progress in place.
    const std::vector<VeilState> progress {
        {false, 0.0f, ""},
        {false, 0.0f, "Enviando pedidos 0/3"},
        {false, 2.0f / 3.0f, "Enviando pedidos 2/3"},
        {false, 1.0f, "Enviando pedidos 3/3"},
        {true, 1.0f, "Enviando pedidos 3/3"},
    };
    EXPECT_EQ(states, progress);
    EXPECT_EQ(uploadedFileNames(), expected);
    // Each body is the stored order's own JSON plus "fileName".
    for (const auto& request : server.requestsTo(rawOrderPath)) {
        auto body = json::parseObject(request.body);
        ASSERT_TRUE(body);
        const std::string fileName = member(body.value(), "fileName");
        const std::string name = member(body.value(), "name_archive_tablet");
        EXPECT_EQ(fileName, name + ".vdo");
        // Encoding the same order again gives the member count to compare with: the body has
        // exactly one more, the added fileName.
        auto order = json::parseObject(*makeJSONEncoder().encode(storedOrder(name)));
        EXPECT_EQ(body.value().root().size(), order.value().root().size() + 1);
    }
    // It was true when the screen was shown; the batch has used it up.
    EXPECT_EQ(permission(), false);
    // The files stay where they were.
    EXPECT_EQ(listed(Folder::draft).size(), 2u);
    EXPECT_EQ(listed(Folder::outbox).size(), 1u);
}

TEST_F(UploadTest, WithoutPermissionOrNetworkNothingIsSent)
{
    struct Case {
        const char* name;
        std::optional<bool> permission;
        bool offline;
        std::string message;
    };
    // A refused or unset permission still ends in an empty batch, which writes 0/0 and leaves the
    // bar at 0. Offline, the text stays empty.
    const Case cases[] = {
        {"refused", false, false, "Enviando pedidos 0/0"},
        {"not said", std::nullopt, false, "Enviando pedidos 0/0"},
        {"offline", true, true, ""},
    };
    store("d1", Folder::draft);
    store("o1", Folder::outbox);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::setForcedOffline(c.offline);
        // A new screen brings a new login result, needed because the previous pass left the
        // permission at false.
        showRefreshingHome(c.permission);
        endRefreshFromBackground();
        const std::vector<VeilState> states = recordVeilUntil([&] { return home->progressVeilView->isHidden(); });
        EXPECT_EQ(states.back(), (VeilState{true, 0.0f, c.message}));
        EXPECT_TRUE(server.requestsTo(rawOrderPath).empty());
        // Holds for the unset permission too, and for the offline case, where it started as true.
        EXPECT_EQ(permission(), false);
    }
}

// The user deletes a stored order, or deletes it and saves another under its name, while the batch
// sends the one before it: the order read before is not sent.
TEST_F(UploadTest, AnOrderDeletedBeforeItsTurnIsNotSent)
{
    for (const bool savedAfresh : {false, true}) {
        SCOPED_TRACE(savedAfresh ? "guardado de nuevo" : "borrado");
        store("d1", Folder::draft);
        store("d2", Folder::draft);
        const std::vector<std::string> files = listed(Folder::draft);
        // Last in, first out: the first listed is sent last.
        const std::string last = files.front();
        // Drops the four characters of ".vdo", so "d1.vdo" becomes "d1", the form saveNew takes.
        const std::string name = last.substr(0, last.size() - 4);
        // Runs while the first order of the batch is being answered, so the second one's file
        // changes before its turn. The fresh order is saved only if the delete succeeded. The
        // handler captures locals of this pass by reference and must not run after the pass ends.
        const auto route = server.on("POST", rawOrderPath, [&](const httplib::Request&, httplib::Response& response) {
            if (OrderDiskManager::shared().deleteStoredOrderFile<SaveBrochuresOrder>(last, Folder::draft) && savedAfresh)
                OrderDiskManager::shared().saveNew(name, storedOrder(name), Folder::draft);
            response.set_content("{}", "application/json");
        });
        // The server still holds the requests of the first pass, so the check below skips that
        // many names.
        const std::size_t before = server.requestsTo(rawOrderPath).size();
        showRefreshingHome(true);
        endRefreshFromBackground();
        const std::vector<VeilState> states = recordVeilUntil([&] { return home->progressVeilView->isHidden(); });
        // The skipped order counts as handled, so the batch ends at 2/2 with a single request
        // sent.
        EXPECT_EQ(states.back(), (VeilState{true, 1.0f, "Enviando pedidos 2/2"}));
        const std::vector<std::string> sent = uploadedFileNames();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
            std::vector<std::string>{files.back()});
        // Sent orders stay on disk, and so does the one saved afresh; clearing them gives the next
        // pass an empty folder.
        for (const std::string& file : listed(Folder::draft))
            OrderDiskManager::shared().deleteStoredOrderFile<SaveBrochuresOrder>(file, Folder::draft);
    }
}

TEST_F(UploadTest, OneBatchPerLoginResult)
{
    store("d1", Folder::draft);
    showRefreshingHome(true);
    endRefreshFromBackground();
    ASSERT_TRUE(dispatch::runUntil([&] { return home->progressVeilView->isHidden(); }));

    // The draft d1 is still stored, so a second batch would send it again if the permission had
    // not been used up. The veil must be up again for the wait to mean anything.
    home->progressVeilView->setHidden(false);
    endRefreshFromBackground();
    recordVeilUntil([&] { return home->progressVeilView->isHidden(); });
    EXPECT_EQ(server.requestsTo(rawOrderPath).size(), 1u);
    EXPECT_EQ(home->progressMessageLabel->text(), "Enviando pedidos 0/0");
}

TEST_F(UploadTest, FailedUploadsAndUnreadableFilesStillEndTheBatch)
{
    // Replaces the 200 reply from SetUp. A refused upload counts as handled like a successful one,
    // so the bar still reaches the end.
    server.reply("POST", rawOrderPath, 500, R"({"msg":"Error interno"})");
    store("d1", Folder::draft);
    store("o1", Folder::outbox);
    const auto draftFolder = OrderDiskManager::shared().ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder";
    // The folder exists by now because d1 was stored in it. The temporary stream closes at the end
    // of the statement, so the text is written before the batch lists the folder.
    std::ofstream(draftFolder / "roto.vdo") << "{ esto no es un pedido";
    showRefreshingHome(true);

    endRefreshFromBackground();
    const std::vector<VeilState> states = recordVeilUntil([&] { return home->progressVeilView->isHidden(); });
    // Three files but a total of two: the unreadable one is not counted.
    EXPECT_EQ(states.back(), (VeilState{true, 1.0f, "Enviando pedidos 2/2"}));
    EXPECT_EQ(uploadedFileNames(), (std::vector<std::string>{"o1.vdo", "d1.vdo"}));
    EXPECT_TRUE(std::filesystem::exists(draftFolder / "roto.vdo"));
}

TEST_F(UploadTest, OnlyRequestsThatStartHoldTheBatchOpen)
{
    SaveBrochuresOrder unsendable = storedOrder("nan");
    SaveBrochuresOrder::Menu::BeerBrand brand;
    brand.beers.push_back({});
    // JSON has no NaN, so this order can't be encoded and no request starts for it.
    brand.beers.back().prices.push_back({1, std::nan("")});
    unsendable.menu.beerBrands.push_back(brand);

    struct Case {
        std::vector<OrderUploadManager::QueuedOrder> orders;
        std::size_t requests;
    };
    // Not const, because the orders are moved out. In the second case nan stands last and so has
    // its turn first; d1 must still be sent after it.
    Case cases[] = {
        {{{"nan.vdo", unsendable, MayLeave::always()}}, 0},
        {{{"d1.vdo", storedOrder("d1"), MayLeave::always()}, {"nan.vdo", unsendable, MayLeave::always()}}, 1},
    };
    for (auto& c : cases) {
        const std::size_t before = server.requestsTo(rawOrderPath).size();
        auto group = std::make_shared<dispatch::Group>();
        auto queue = std::make_shared<OrderUploadManager>(std::move(c.orders), group, manager);
        bool ended = false;
        foundation::NotificationCenter::defaultCenter().post(NotificationName::UploadOrder);
        // Attached after the post, because a group with nothing in it notifies at once, as the
        // first case shows. An order that entered the group and did not leave it would keep ended
        // false.
        group->notify(dispatch::main(), [&ended] { ended = true; });
        ASSERT_TRUE(dispatch::runUntil([&] { return ended; }));
        EXPECT_EQ(server.requestsTo(rawOrderPath).size() - before, c.requests);
    }
}

TEST_F(UploadTest, AReleasedQueueStopsReacting)
{
    auto group = std::make_shared<dispatch::Group>();
    auto queue = std::make_shared<OrderUploadManager>(
        std::vector<OrderUploadManager::QueuedOrder>{{"d1.vdo", storedOrder("d1"), MayLeave::always()},
            {"d2.vdo", storedOrder("d2"), MayLeave::always()}},
        group, manager);
    foundation::NotificationCenter::defaultCenter().post(NotificationName::UploadOrder);
    // Drops the test's reference while d2, the last in and so the first out, is under way. Its
    // request still lets the group end, but d1 is not started.
    queue.reset();
    bool ended = false;
    group->notify(dispatch::main(), [&ended] { ended = true; });
    ASSERT_TRUE(dispatch::runUntil([&] { return ended; }));
    // Gives a late request for d1 the chance to show up before the check.
    dispatch::runUntilIdle();
    EXPECT_EQ(uploadedFileNames(), std::vector<std::string>{"d2.vdo"});
}

}
