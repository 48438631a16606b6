#include <gtest/gtest.h>

#include <fstream>

#include "brochure/EditorTestSupport.h"
#include "brochure/document/BrochureOrderResponses.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "network/AuthManager.h"
#include "network/GenericOrderResponse.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/UnsentOrders.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "sellingsheet/SellingSheetModel.h"
#include "textile/document/SaveTextileOrder.h"
#include "textile/document/TextileOrderResponses.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

SaveBrochuresOrder menuOf(const OrderIdentity& identity, std::string name, std::string contact = "Ana")
{
    SaveBrochuresOrder order;
    order.menu.customer.pold = "100200";
    order.menu.customer.name = std::move(name);
    order.menu.customer.contact = std::move(contact);
    setOrderIdentity(order, identity);
    return order;
}

// Another editing copy of the same order: opened again from its cloud copy, say.
OrderIdentity anotherCopyOf(OrderIdentity identity)
{
    identity.copy = makeOrderCopy();
    return identity;
}

class UnsentOrdersTest : public ::testing::Test {
protected:
    // What is not there fails the test that asks, never the whole program.
    std::size_t outboxFiles() const
    {
        const auto files = store.listFiles<SaveBrochuresOrder>(Folder::outbox);
        if (!files) {
            ADD_FAILURE() << "the outbox cannot be listed";
            return 0;
        }
        return files->size();
    }
    std::string contactIn(const std::string& fileName) const
    {
        const auto order = store.load<SaveBrochuresOrder>(fileName, Folder::outbox);
        if (!order) {
            ADD_FAILURE() << fileName << " cannot be read from the outbox";
            return "<not read>";
        }
        return order->menu.customer.contact.value_or("");
    }

    ~UnsentOrdersTest() override { keychain::setCurrent(nullptr); }

    // Stores `order` in the outbox, reads it back with its key, and sends what was read through
    // `send` (the order, then its success and failure completions) to the local server, logged in.
    // The body the server received on `endpoint`.
    template <class Document, class Send>
    std::string sentAsStored(const Document& order, const std::string& endpoint, Send send)
    {
        keychain::setCurrent(keychainStore);
        DevServer& server = editor_test::SharedDevServer::instance();
        const NetworkConfiguration configuration = std::get<NetworkConfiguration>(parseNetworkConfiguration(server.propertyList()));
        AuthManager auth { [&] { return configuration.activeBaseURL(); } };
        NetworkManager network(configuration, auth);
        if (!editor_test::logInAsDemoUser(network) || !store.saveNew("Enviado", order, Folder::outbox))
            return "<not logged in, or not stored>";
        const std::optional<Document> stored = store.load<Document>("Enviado.vdo", Folder::outbox);
        if (!stored || orderKeyOf(*stored) != orderKeyOf(order))
            return "<not read back with its key>";
        const std::size_t before = server.received().size();
        bool ended = false;
        send(network, *stored, [&](const auto&) { ended = true; }, [&](const NetworkError&, const ServerMessages&) { ended = true; });
        EXPECT_TRUE(dispatch::runUntil([&] { return ended; })) << endpoint;
        dispatch::runUntilIdle();
        const std::vector<std::string> bodies = editor_test::receivedMembers(server, before, endpoint, "json");
        return bodies.size() == 1 ? bodies.front() : "<" + std::to_string(bodies.size()) + " requests>";
    }

    testsupport::DeviceHome home;
    OrderDiskManager store;
    std::shared_ptr<keychain::InMemoryKeychain> keychainStore = std::make_shared<keychain::InMemoryKeychain>();
};

// Kept twice without network from one editor, an order is one outbox file. Another order, or
// another copy of the same order, is a file of its own: what it holds is never written over.
TEST_F(UnsentOrdersTest, AnOrderKeptAgainGoesOverItsOwnFile)
{
    const OrderIdentity sol;
    ASSERT_TRUE(keepUnsentOrder(store, std::optional(menuOf(sol, "Bar Sol")), Folder::outbox).result);
    const auto again = keepUnsentOrder(store, std::optional(menuOf(sol, "Bar Sol", "Luis")), Folder::outbox);
    EXPECT_EQ(again.name, "Sin enviar");
    EXPECT_EQ(outboxFiles(), 1u);
    EXPECT_EQ(contactIn("Sin enviar.vdo"), "Luis");

    const auto other = keepUnsentOrder(store, std::optional(menuOf(OrderIdentity{}, "Bar Luna")), Folder::outbox);
    EXPECT_EQ(other.name, "Sin enviar(1)");
    const auto otherCopy = keepUnsentOrder(store, std::optional(menuOf(anotherCopyOf(sol), "Bar Sol", "Marta")), Folder::outbox);
    EXPECT_EQ(otherCopy.name, "Sin enviar(2)");
    EXPECT_EQ(outboxFiles(), 3u);
    EXPECT_EQ(contactIn("Sin enviar.vdo"), "Luis");
}

// A placed copy leaves the outbox files it was kept in. Another copy of the same order holds what
// was typed there and stays (its send asks), as do the drafts the user kept and other orders. A
// file written before copies had names goes with any such copy of its order.
TEST_F(UnsentOrdersTest, APlacedCopyLeavesTheOutboxAndOnlyIt)
{
    const OrderIdentity sol;
    keepUnsentOrder(store, std::optional(menuOf(sol, "Bar Sol")), Folder::outbox);
    keepUnsentOrder(store, std::optional(menuOf(OrderIdentity{}, "Bar Luna")), Folder::outbox);
    keepUnsentOrder(store, std::optional(menuOf(anotherCopyOf(sol), "Bar Sol", "Marta")), Folder::outbox);
    ASSERT_TRUE(store.saveNew("Plantilla", menuOf(sol, "Bar Sol"), Folder::draft));

    removeSentOrderFiles(store, menuOf(sol, "Bar Sol", "Luis"));
    EXPECT_EQ(outboxFiles(), 2u);
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Sin enviar", Folder::outbox));
    EXPECT_EQ(contactIn("Sin enviar(2).vdo"), "Marta");
    EXPECT_TRUE(store.fileExists<SaveBrochuresOrder>("Sin enviar(1)", Folder::outbox));
    EXPECT_TRUE(store.fileExists<SaveBrochuresOrder>("Plantilla", Folder::draft));

    SaveBrochuresOrder earlier = menuOf(sol, "Bar Sol");
    earlier.deviceOnly->copy.reset();
    ASSERT_TRUE(store.saveNew("Anterior", earlier, Folder::outbox));
    removeSentOrderFiles(store, menuOf(sol, "Bar Sol"));
    EXPECT_TRUE(store.fileExists<SaveBrochuresOrder>("Anterior", Folder::outbox));
    removeSentOrderFiles(store, earlier);
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Anterior", Folder::outbox));
}

// A bar typed by its name alone is the same bar for the questions, not on the disk: one editor's
// order kept for "Bar Pepe" and then for "Casa Luis" is two outbox files, and the success of one
// leaves the other. The same name written otherwise (case, blanks) is the same file.
TEST_F(UnsentOrdersTest, AFileKeptForAnotherBarAsWrittenStays)
{
    const OrderIdentity draft;
    const auto byName = [&](std::string name, std::string contact) {
        SaveBrochuresOrder order = menuOf(draft, std::move(name), std::move(contact));
        order.menu.customer.pold.reset();
        return order;
    };
    ASSERT_TRUE(keepUnsentOrder(store, std::optional(byName("Bar Pepe", "Lucía")), Folder::outbox).result);
    EXPECT_EQ(keepUnsentOrder(store, std::optional(byName("Casa Luis", "Luis")), Folder::outbox).name, "Sin enviar(1)");
    EXPECT_EQ(keepUnsentOrder(store, std::optional(byName(" bar  PEPE", "Marta")), Folder::outbox).name, "Sin enviar");
    SaveBrochuresOrder withCode = byName("Bar Pepe", "Ana");
    withCode.menu.customer.pold = "100200";
    EXPECT_EQ(keepUnsentOrder(store, std::optional(withCode), Folder::outbox).name, "Sin enviar(2)");
    EXPECT_EQ(contactIn("Sin enviar.vdo"), "Marta");

    removeSentOrderFiles(store, byName("Casa Luis", "Luis"));
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Sin enviar(1)", Folder::outbox));
    EXPECT_EQ(contactIn("Sin enviar.vdo"), "Marta");
    EXPECT_EQ(contactIn("Sin enviar(2).vdo"), "Ana");
}

// One draft made into two kinds of menu is two orders: kept without network, each is a file of its
// own, and placing one leaves the other, also for files that say no kind of their own (an earlier
// version's), and also when the draft's identity was settled as neither kind's yet.
TEST_F(UnsentOrdersTest, AnotherKindOfDocumentIsAnotherFile)
{
    OrderIdentity draft;
    draft.setKind(*orderKindOf(menuOf(draft, "Taberna")));
    const auto kindOf = [&](BrochureType type, std::string contact) {
        SaveBrochuresOrder order = menuOf(draft, "Taberna", std::move(contact));
        order.menu.orderType = type;
        return order;
    };
    ASSERT_TRUE(keepUnsentOrder(store, std::optional(kindOf(BrochureType::chalkboard, "Pizarra")), Folder::outbox).result);
    EXPECT_EQ(keepUnsentOrder(store, std::optional(kindOf(BrochureType::wineA4, "Vinos")), Folder::outbox).name, "Sin enviar(1)");
    SaveBrochuresOrder earlier = kindOf(BrochureType::menu, "Comida");
    earlier.deviceOnly->kind.reset();
    EXPECT_EQ(keepUnsentOrder(store, std::optional(earlier), Folder::outbox).name, "Sin enviar(2)");
    EXPECT_EQ(outboxFiles(), 3u);

    removeSentOrderFiles(store, kindOf(BrochureType::wineA4, "Vinos"));
    EXPECT_EQ(contactIn("Sin enviar.vdo"), "Pizarra");
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Sin enviar(1)", Folder::outbox));
    EXPECT_EQ(contactIn("Sin enviar(2).vdo"), "Comida");
}

// The key stays on the device: an order of every kind, stored and read back with it, reaches the
// local server without it. A file written before keys reads with the same key every time.
TEST_F(UnsentOrdersTest, EveryStoredOrderHasAKeyThatNeverTravels)
{
    const SaveBrochuresOrder order = menuOf(OrderIdentity{}, "Bar Sol");
    SaveTextileOrder textile;
    textile.customer = SaveTextileOrder::Customer {};
    textile.customer->name = "Bar Sol";
    setOrderIdentity(textile, OrderIdentity {});
    SellingSheetOrder sheet = SellingSheetOrder::emptySheet();
    sheet.title = "Bar Sol";

    const auto sendMenu = [](NetworkManager& network, const SaveBrochuresOrder& stored, auto placed, auto failed) {
        network.saveBrochureOrder<SaveBrochuresOrderResponse>(stored, placed, failed, MayLeave::always());
    };
    const auto sendTextile = [](NetworkManager& network, const SaveTextileOrder& stored, auto placed, auto failed) {
        network.saveTextileOrder<SaveTextileOrderResponse>(stored, placed, failed, MayLeave::always());
    };
    const auto sendSheet = [](NetworkManager& network, const SellingSheetOrder& stored, auto placed, auto failed) {
        network.saveSellingSheetOrder(stored, placed, failed);
    };
    const struct {
        const char* kind;
        std::optional<OrderKey> key;
        std::string body;
    } sent[] = {
        { "drink menu", orderKeyOf(order), sentAsStored(order, "saveOrderURL", sendMenu) },
        { "textile order", orderKeyOf(textile), sentAsStored(textile, "createTextileOrder", sendTextile) },
        { "selling sheet", orderKeyOf(sheet), sentAsStored(sheet, "sellingSheetOrderSendURL", sendSheet) },
    };
    for (const auto& each : sent) {
        ASSERT_TRUE(each.key) << each.kind;
        EXPECT_NE(each.body.find("Bar Sol"), std::string::npos) << each.kind << ": " << each.body;
        EXPECT_EQ(each.body.find("\"device\""), std::string::npos) << each.kind << ": " << each.body;
        EXPECT_EQ(each.body.find(*each.key), std::string::npos) << each.kind << ": " << each.body;
    }

    SaveBrochuresOrder old = order;
    old.deviceOnly.reset();
    ASSERT_TRUE(store.saveNew("Antiguo", old, Folder::outbox));
    const auto firstRead = store.load<SaveBrochuresOrder>("Antiguo.vdo", Folder::outbox);
    const auto secondRead = store.load<SaveBrochuresOrder>("Antiguo.vdo", Folder::outbox);
    ASSERT_TRUE(firstRead && orderKeyOf(*firstRead));
    EXPECT_EQ(orderKeyOf(*firstRead), orderKeyOf(*secondRead));
    EXPECT_NE(orderKeyOf(*firstRead), orderKeyOf(order));
}

// A file of the earlier form: its unanswered send joins the send states under the key it reads with,
// and a device record of the wrong shape is dropped without losing the order.
TEST_F(UnsentOrdersTest, EarlierFilesKeepTheirOrderAndTheirUnansweredSend)
{
    const std::filesystem::path folder = store.ordersDirectoryURL() / "outbox_orders" / "SaveBrochuresOrder";
    std::string text = *makeJSONEncoder().encode(menuOf(OrderIdentity{}, "Bar Sol"));
    const std::size_t device = text.find("\"device\":");
    ASSERT_NE(device, std::string::npos);
    const std::size_t end = text.find('}', device);
    const auto withDevice = [&](const std::string& record) { return text.substr(0, device) + "\"device\":" + record + text.substr(end + 1); };
    std::ofstream(folder / "Marcado.vdo") << withDevice(R"({"unanswered_send":"13-12-2026 10:15:00"})");
    std::ofstream(folder / "Roto.vdo") << withDevice(R"({"order_key":7,"unanswered_send":true})");

    // Reading it writes nothing; the start-up hands its mark to the send states.
    const auto marked = store.load<SaveBrochuresOrder>("Marcado.vdo", Folder::outbox);
    ASSERT_TRUE(marked && orderKeyOf(*marked));
    EXPECT_FALSE(OrderSendStates::shared().stateOf(*orderKeyOf(*marked)).state);
    const json::Date markedTime{2026, 12, 13, 10, 15, 0};
    const std::vector<OrderDiskManager::EarlierUnansweredSend> earlier = store.earlierUnansweredSends();
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_EQ(earlier.front().key, *orderKeyOf(*marked));
    EXPECT_EQ(earlier.front().time, markedTime);
    OrderSendStates::shared().adoptUnansweredSend(earlier.front().key, earlier.front().time);
    EXPECT_EQ(OrderSendStates::shared().stateOf(*orderKeyOf(*marked)).state,
        (SendState{SendQuestion::noReply, markedTime, markedTime, {}, false, std::nullopt}));

    const auto broken = store.load<SaveBrochuresOrder>("Roto.vdo", Folder::outbox);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->menu.customer.name, "Bar Sol");
    EXPECT_TRUE(orderKeyOf(*broken));
}

}
