#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

#include <thread>

#include "network/AuthManager.h"
#include "network/LoopbackServer.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrderListMerge.h"
#include "ordermanagement/RowsFixture.h"
#include "orders/store/DeviceHome.h"
#include "platform/foundation/DeviceFolders.h"
#include "support/RefusingAddress.h"
#include "support/TestSupport.h"

namespace {

using namespace rowstest;

// A device folder with its order store, and the drafts' cloud links on them (their client reaches
// no server: no test here sends anything).
struct DeviceDrafts {
    testsupport::DeviceHome home;
    NetworkConfiguration configuration = testsupport::configurationFor(testsupport::refusingURL());
    AuthManager auth { [this] { return configuration.activeBaseURL(); } };
    NetworkManager network { configuration, auth };
    OrderDiskManager store;
    DraftCloudLinks links { network, store };

    // Ana's session: the cloud drafts her uploads make are hers.
    DeviceDrafts() { network.setAccessToken("token-de-ana", "ana@velko.test"); }

    DraftCloudLinks::UploadHandle upload(const std::string& fileName)
    {
        const auto stored = store.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft);
        return links.beginUpload({ DraftKind::brochure, fileName, stored->version(), SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
    }
};

TEST(DraftRowsTest, StoredOrdersOfBothKindsAndFoldersBecomeRows)
{
    DeviceDrafts device;
    OrderDiskManager& store = device.store;
    ASSERT_TRUE(store.saveNew("Puerto", brochureDocument("Taberna del Puerto", 77, BrochureType::menu), Folder::draft));
    ASSERT_TRUE(store.saveNew("Puerto", brochureDocument("Taberna del Puerto"), Folder::outbox));
    ASSERT_TRUE(store.saveNew("Camisetas", textileDocument("Bar Sol", std::nullopt, ApplicationType::textilWine), Folder::draft));
    ASSERT_TRUE(store.saveNew("Sin enviar", textileDocument(std::nullopt), Folder::outbox));
    // Neither a selling sheet, nor a file of another extension, nor one that does not read.
    std::ofstream(store.ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder" / "Hoja.vdo") << "{}";
    const auto brochures = store.ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder";
    std::ofstream(brochures / "roto.vdo") << "{";
    std::ofstream(brochures / "otro.VDO") << "{}";

    std::vector<DraftOrderRow> rows = loadStoredDraftRows(device.links);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t index = 1; index < rows.size(); ++index)
        EXPECT_GE(rows[index - 1].date, rows[index].date);
    // The files share their creation second more often than not: the order is checked above.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return std::tie(a.filename, a.state) < std::tie(b.filename, b.state); });

    const DraftOrderRow& camisetas = rows[0];
    EXPECT_EQ(camisetas.filename, "Camisetas.vdo");
    EXPECT_EQ(camisetas.state, Folder::draft);
    EXPECT_EQ(camisetas.syncState, OrderSyncState::savedLocally);
    EXPECT_EQ(camisetas.textileOrder->syncState, OrderSyncState::savedLocally);
    EXPECT_EQ(camisetas.sectionIdentifier, SectionIdentifier(SectionIdentifier::Textile{ApplicationType::textilWine}));
    EXPECT_FALSE(camisetas.brochureOrder || camisetas.brochureServerOrder || camisetas.textileServerOrder);

    const DraftOrderRow& puertoDraft = rows[1];
    const DraftOrderRow& puertoOutbox = rows[2];
    EXPECT_EQ(puertoDraft.filename, "Puerto.vdo");
    EXPECT_EQ(puertoDraft.state, Folder::draft);
    EXPECT_EQ(puertoDraft.syncState, OrderSyncState::savedLocally);
    EXPECT_EQ(puertoDraft.brochureOrder->orderIdentifier, 77);
    EXPECT_EQ(puertoDraft.sectionIdentifier, SectionIdentifier(SectionIdentifier::Brochure{BrochureType::menu}));
    EXPECT_EQ(puertoOutbox.state, Folder::outbox);
    EXPECT_EQ(puertoOutbox.syncState, OrderSyncState::pendingToSend);
    EXPECT_EQ(puertoOutbox.brochureOrder->syncState, OrderSyncState::pendingToSend);

    EXPECT_EQ(rows[3].filename, "Sin enviar.vdo");
    EXPECT_EQ(rows[3].syncState, OrderSyncState::pendingToSend);
}

TEST(DraftRowsTest, NewestFirstAndEqualDatesKeepTheirOrder)
{
    std::vector<DraftOrderRow> rows {
        storedRow(brochureDocument("a"), "a.vdo", Folder::draft, 1),
        storedRow(brochureDocument("b"), "b.vdo", Folder::outbox, 3),
        storedRow(textileDocument("c"), "c.vdo", Folder::draft, 1),
        storedRow(textileDocument("d"), "d.vdo", Folder::outbox, 2),
        storedRow(brochureDocument("e"), "e.vdo", Folder::draft, 1),
    };
    sortDraftRows(rows);
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.filename);
    EXPECT_EQ(names, (std::vector<std::string>{"b.vdo", "d.vdo", "a.vdo", "c.vdo", "e.vdo"}));
}

DraftOrderRow behind(DraftOrderRow row)
{
    row.serverHoldsStoredVersion = false;
    return row;
}

// The cases of the pairing, each on a fresh list of rows.
TEST(DraftRowsTest, ReconcilePairsByNumberWithinOneKind)
{
    const std::vector<OrderList::Order> brochures {serverBrochure(77, OrderState::cloud), serverBrochure(78, OrderState::sent),
        serverBrochure(79, OrderState::cloud)};
    const std::vector<OrderList::OrderTextile> textiles {serverTextile(90, OrderState::cloud)};
    const struct {
        const char* why;
        DraftOrderRow row;
        OrderSyncState expected;
        bool paired;
    } cases[] = {
        {"a draft with the number of a cloud draft", storedRow(brochureDocument("a", 77), "a.vdo", Folder::draft), OrderSyncState::synced, true},
        {"a draft without number", storedRow(brochureDocument("a"), "a.vdo", Folder::draft), OrderSyncState::savedLocally, false},
        {"a draft whose number was sent since", storedRow(brochureDocument("a", 78), "a.vdo", Folder::draft), OrderSyncState::savedLocally, false},
        // Nothing says the server holds its version (saved since, or built without saying).
        {"a draft the server may be behind on", behind(storedRow(brochureDocument("a", 77), "a.vdo", Folder::draft)), OrderSyncState::savedLocally, false},
        // A send waiting for the network, never a cloud draft: the number names what its send may use up.
        {"an outbox order with the number of a cloud draft", storedRow(brochureDocument("a", 79), "a.vdo", Folder::outbox), OrderSyncState::pendingToSend, false},
        {"a brochure with a textile draft's number", storedRow(brochureDocument("a", 90), "a.vdo", Folder::draft), OrderSyncState::savedLocally, false},
        {"a textile draft with its number", storedRow(textileDocument("a", 90), "a.vdo", Folder::draft), OrderSyncState::synced, true},
        {"a textile draft with a brochure's number", storedRow(textileDocument("a", 77), "a.vdo", Folder::draft), OrderSyncState::savedLocally, false},
    };
    for (const auto& c : cases) {
        const std::vector<DraftOrderRow> rows {c.row};
        const DraftLookupLists lists(brochures, textiles, rows);
        const DraftOrderRow result = reconcileDraftRow(rows[0], lists);
        EXPECT_EQ(result.syncState, c.expected) << c.why;
        const auto stored = result.brochureOrder ? result.brochureOrder->syncState : result.textileOrder->syncState;
        EXPECT_EQ(stored, c.expected) << c.why;
        const bool paired = result.brochureServerOrder || result.textileServerOrder;
        EXPECT_EQ(paired, c.paired) << c.why;
        if (result.brochureServerOrder) {
            EXPECT_EQ(result.brochureServerOrder->syncState, OrderSyncState::synced) << c.why;
        }
        EXPECT_EQ(result.filename, "a.vdo");
        EXPECT_EQ(result.state, c.row.state);
    }
}

TEST(DraftRowsTest, CloudRowsBorrowOnlyFromUnpairedDraftsOfTheDraftsFolder)
{
    const std::vector<OrderList::Order> brochures {serverBrochure(77, OrderState::cloud)};
    DraftOrderRow cloud;
    cloud.brochureServerOrder = brochures[0];
    cloud.syncState = OrderSyncState::cloud;
    cloud.filename = "a";

    // The first of two stored drafts with the number lends its order.
    std::vector<DraftOrderRow> rows {storedRow(brochureDocument("primero", 77), "a.vdo", Folder::draft),
        storedRow(brochureDocument("segundo", 77), "b.vdo", Folder::draft), cloud};
    const DraftLookupLists lists(brochures, {}, rows);
    const DraftOrderRow paired = reconcileDraftRow(rows[2], lists);
    EXPECT_EQ(paired.syncState, OrderSyncState::synced);
    EXPECT_EQ(paired.brochureOrder->menu.customer.name, "primero");
    EXPECT_EQ(paired.brochureOrder->syncState, OrderSyncState::synced);
    EXPECT_EQ(paired.brochureServerOrder->syncState, OrderSyncState::synced);
    EXPECT_FALSE(paired.state);
    // The lists are not touched.
    EXPECT_EQ(rows[0].brochureOrder->syncState, OrderSyncState::savedLocally);

    // An outbox order or an already paired draft lends nothing.
    for (DraftOrderRow lender : {storedRow(brochureDocument("x", 77), "x.vdo", Folder::outbox), storedRow(brochureDocument("x", 77), "x.vdo", Folder::draft)}) {
        if (lender.state == Folder::draft)
            lender.syncState = OrderSyncState::synced;
        const std::vector<DraftOrderRow> alone {lender, cloud};
        const DraftOrderRow result = reconcileDraftRow(alone[1], DraftLookupLists(brochures, {}, alone));
        EXPECT_EQ(result.syncState, OrderSyncState::cloud);
        EXPECT_EQ(result.brochureServerOrder->syncState, OrderSyncState::cloud);
        EXPECT_FALSE(result.brochureOrder);
    }
}

// A stored draft saved again while its upload was on its way: the cloud draft holds an older
// version, so the two do not pair, nothing calls the draft synchronised, and the cloud draft shows
// on its own. Once the server has taken the version saved, they are one synchronised row again.
TEST(DraftRowsTest, ADraftTheServerIsBehindOnPairsWithNoCloudDraft)
{
    DeviceDrafts device;
    ASSERT_TRUE(device.store.saveNew("Uno", brochureDocument("Bar Uno"), Folder::draft));
    auto first = device.upload("Uno.vdo");
    ASSERT_TRUE(device.store.overwrite(brochureDocument("Bar Uno, segunda versión"), "Uno.vdo", Folder::draft));
    ASSERT_TRUE(first->replied(1001).written);
    OrderList answer;
    answer.orders = std::vector<OrderList::Order>{serverBrochure(1001, OrderState::cloud)};

    const std::vector<DraftOrderRow> behind = mergeOrderList(loadStoredDraftRows(device.links), answer).draftsOrderList;
    ASSERT_EQ(behind.size(), 2u);
    for (const DraftOrderRow& row : behind) {
        EXPECT_EQ(row.syncState, row.state ? OrderSyncState::savedLocally : OrderSyncState::cloud);
        EXPECT_FALSE(row.brochureOrder && row.brochureServerOrder);
    }

    auto second = device.upload("Uno.vdo");
    EXPECT_EQ(second->leave().number, 1001);
    ASSERT_TRUE(second->replied(1001).written);
    const std::vector<DraftOrderRow> held = mergeOrderList(loadStoredDraftRows(device.links), answer).draftsOrderList;
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].syncState, OrderSyncState::synced);
    EXPECT_EQ(held[0].brochureOrder->menu.customer.name, "Bar Uno, segunda versión");
}

// A draft's row is dated the day it was made: a reply's number that went into an older draft later
// (a write that replaces its file) neither moves it to the top nor gives it the day of the sync.
TEST(DraftRowsTest, ADraftKeepsTheDayItWasMade)
{
    DeviceDrafts device;
    ASSERT_TRUE(device.store.saveNew("Viejo", brochureDocument("Bar Viejo"), Folder::draft));
    const auto made = loadStoredDraftRows(device.links).at(0).date;
    ASSERT_TRUE(device.store.saveNew("Nuevo", brochureDocument("Bar Nuevo"), Folder::draft));
    auto upload = device.upload("Viejo.vdo");
    // Long enough for the file system to date a new file otherwise.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(upload->replied(1001).written);

    const std::vector<DraftOrderRow> rows = loadStoredDraftRows(device.links);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].filename, "Nuevo.vdo");
    EXPECT_EQ(rows[1].filename, "Viejo.vdo");
    EXPECT_EQ(rows[1].date, made);
}

TEST(DraftRowsTest, SameRowMeansBothSynchronisedWithOnePairInOneSection)
{
    const auto synced = [](BrochureType kind, std::optional<std::int64_t> stored, std::int64_t server) {
        DraftOrderRow row = storedRow(brochureDocument("a", stored, kind), "a.vdo", Folder::draft);
        row.brochureServerOrder = serverBrochure(server, OrderState::cloud, 1, kind);
        row.syncState = OrderSyncState::synced;
        return row;
    };
    const DraftOrderRow kept = synced(BrochureType::beer, 77, 77);
    EXPECT_TRUE(isSameDraftRow(synced(BrochureType::beer, 77, 77), kept));
    EXPECT_FALSE(isSameDraftRow(synced(BrochureType::menu, 77, 77), kept));
    EXPECT_FALSE(isSameDraftRow(synced(BrochureType::beer, std::nullopt, 77), kept));
    EXPECT_FALSE(isSameDraftRow(synced(BrochureType::beer, 77, 78), kept));
    DraftOrderRow unpaired = synced(BrochureType::beer, 77, 77);
    unpaired.syncState = OrderSyncState::savedLocally;
    EXPECT_FALSE(isSameDraftRow(unpaired, kept));
    EXPECT_FALSE(isSameDraftRow(kept, unpaired));

    DraftOrderRow textile = storedRow(textileDocument("a", 90), "t.vdo", Folder::draft);
    textile.textileServerOrder = serverTextile(90, OrderState::cloud);
    textile.syncState = OrderSyncState::synced;
    EXPECT_TRUE(isSameDraftRow(textile, textile));
    EXPECT_FALSE(isSameDraftRow(textile, kept));
}

TEST(DraftRowsTest, StoredRowsComeBackFromAMergedList)
{
    DraftOrderRow synced = storedRow(brochureDocument("a", 77), "a.vdo", Folder::outbox);
    synced.brochureServerOrder = serverBrochure(77, OrderState::cloud);
    synced.syncState = OrderSyncState::synced;
    synced.brochureOrder->syncState = OrderSyncState::synced;
    DraftOrderRow cloud;
    cloud.brochureServerOrder = serverBrochure(79, OrderState::cloud);
    cloud.syncState = OrderSyncState::cloud;

    DraftOrderRow replaced = storedRow(textileDocument("b"), "b.vdo", Folder::draft);
    replaced.cloudDraftGone = true;
    replaced.replacedInCloud = true;

    const std::vector<DraftOrderRow> rows = storedDraftRows({synced, cloud, replaced});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].syncState, OrderSyncState::pendingToSend);
    EXPECT_EQ(rows[0].brochureOrder->syncState, OrderSyncState::pendingToSend);
    EXPECT_FALSE(rows[0].brochureServerOrder);
    EXPECT_EQ(rows[1].filename, "b.vdo");
    // What its file says stays; what the list said of the cloud draft that took its place goes.
    EXPECT_TRUE(rows[1].cloudDraftGone);
    EXPECT_FALSE(rows[1].replacedInCloud);
}

}
