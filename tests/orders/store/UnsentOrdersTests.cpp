#include <gtest/gtest.h>

#include <fstream>

#include "brochure/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "network/RequestBody.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/UnsentOrders.h"
#include "platform/foundation/DeviceFolders.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

SaveBrochuresOrder menuOf(const OrderKey& key, std::string name, std::string contact = "Ana")
{
    SaveBrochuresOrder order;
    order.menu.customer.pold = "100200";
    order.menu.customer.name = std::move(name);
    order.menu.customer.contact = std::move(contact);
    setOrderKey(order, key);
    return order;
}

class UnsentOrdersTest : public ::testing::Test {
protected:
    std::size_t outboxFiles() const { return store.listFiles<SaveBrochuresOrder>(Folder::outbox)->size(); }

    testsupport::DeviceHome home;
    OrderDiskManager store;
};

// Kept twice without network, an order is one outbox file; another order is a file of its own.
TEST_F(UnsentOrdersTest, AnOrderKeptAgainGoesOverItsOwnFile)
{
    const OrderKey sol = makeOrderKey();
    ASSERT_TRUE(keepUnsentOrder(store, std::optional(menuOf(sol, "Bar Sol")), Folder::outbox).result);
    const auto again = keepUnsentOrder(store, std::optional(menuOf(sol, "Bar Sol", "Luis")), Folder::outbox);
    EXPECT_EQ(again.name, "Sin enviar");
    EXPECT_EQ(outboxFiles(), 1u);
    EXPECT_EQ(store.load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox)->menu.customer.contact, "Luis");

    const auto other = keepUnsentOrder(store, std::optional(menuOf(makeOrderKey(), "Bar Luna")), Folder::outbox);
    EXPECT_EQ(other.name, "Sin enviar(1)");
    EXPECT_EQ(outboxFiles(), 2u);
    EXPECT_EQ(store.load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox)->menu.customer.name, "Bar Sol");
}

// A placed order leaves every outbox file that holds it; the drafts the user kept and other orders stay.
TEST_F(UnsentOrdersTest, APlacedOrderLeavesTheOutbox)
{
    const OrderKey sol = makeOrderKey();
    keepUnsentOrder(store, std::optional(menuOf(sol, "Bar Sol")), Folder::outbox);
    keepUnsentOrder(store, std::optional(menuOf(makeOrderKey(), "Bar Luna")), Folder::outbox);
    ASSERT_TRUE(store.saveNew("Plantilla", menuOf(sol, "Bar Sol"), Folder::draft));

    removeSentOrderFiles<SaveBrochuresOrder>(store, sol);
    EXPECT_EQ(outboxFiles(), 1u);
    EXPECT_TRUE(store.fileExists<SaveBrochuresOrder>("Sin enviar(1)", Folder::outbox));
    EXPECT_TRUE(store.fileExists<SaveBrochuresOrder>("Plantilla", Folder::draft));
}

// The key stays on the device, and a file written before keys reads with the same key every time.
TEST_F(UnsentOrdersTest, EveryStoredOrderHasAKeyThatNeverTravels)
{
    SaveBrochuresOrder order = menuOf(makeOrderKey(), "Bar Sol");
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
    std::string text = *makeJSONEncoder().encode(menuOf(makeOrderKey(), "Bar Sol"));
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
        (SendState{SendState::Kind::noReply, markedTime, markedTime}));

    const auto broken = store.load<SaveBrochuresOrder>("Roto.vdo", Folder::outbox);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->menu.customer.name, "Bar Sol");
    EXPECT_TRUE(orderKeyOf(*broken));
}

}
