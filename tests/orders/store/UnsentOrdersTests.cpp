#include <gtest/gtest.h>

#include <fstream>

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "network/RequestBody.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/UnsentOrders.h"
#include "platform/foundation/DeviceFolders.h"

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
    std::size_t outboxFiles() const { return store.listFiles<SaveBrochuresOrder>(Folder::outbox)->size(); }
    std::string contactIn(const std::string& fileName) const
    {
        return store.load<SaveBrochuresOrder>(fileName, Folder::outbox)->menu.customer.contact.value_or("");
    }

    testsupport::DeviceHome home;
    OrderDiskManager store;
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

// The key stays on the device, and a file written before keys reads with the same key every time.
TEST_F(UnsentOrdersTest, EveryStoredOrderHasAKeyThatNeverTravels)
{
    SaveBrochuresOrder order = menuOf(OrderIdentity{}, "Bar Sol");
    ASSERT_TRUE(store.saveNew("Sin enviar", order, Folder::outbox));
    const std::optional<SaveBrochuresOrder> stored = store.load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox);
    ASSERT_TRUE(stored);
    EXPECT_EQ(orderKeyOf(*stored), orderKeyOf(order));
    EXPECT_EQ(toJSONData(*stored)->find("device"), std::string::npos);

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
        (SendState{SendQuestion::noReply, markedTime, markedTime, {}}));

    const auto broken = store.load<SaveBrochuresOrder>("Roto.vdo", Folder::outbox);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->menu.customer.name, "Bar Sol");
    EXPECT_TRUE(orderKeyOf(*broken));
}

}
