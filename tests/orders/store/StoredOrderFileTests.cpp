#include <gtest/gtest.h>

#include "brochure/SaveBrochuresOrder.h"
#include "network/RequestBody.h"
#include "network/UnansweredSend.h"
#include "orders/store/DeviceHome.h"
#include "orders/store/OrderDeviceRecord.h"
#include "orders/store/StoredOrderFile.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

SaveBrochuresOrder menuFor(std::optional<std::string> code, std::string name, std::string contact = "Ana")
{
    SaveBrochuresOrder order;
    order.menu.customer.pold = std::move(code);
    order.menu.customer.name = std::move(name);
    order.menu.customer.contact = std::move(contact);
    return order;
}

class StoredOrderFileTest : public ::testing::Test {
protected:
    std::size_t outboxFiles() const { return store.listFiles<SaveBrochuresOrder>(Folder::outbox)->size(); }

    testsupport::DeviceHome home;
    OrderDiskManager store;
};

TEST(OrderedBar, OneBarIsOneCodeOrElseOneName)
{
    const struct {
        OrderedBar a;
        OrderedBar b;
        bool same;
    } cases[] = {
        {{"100200", "Bar Sol"}, {"100200", "Bar del Sol"}, true},   // the name corrected
        {{"100200", "Bar Sol"}, {"100300", "Bar Sol"}, false},
        {{std::nullopt, "Bar Sol"}, {std::nullopt, " Bar Sol "}, true},
        {{std::nullopt, "Bar Sol"}, {std::nullopt, "Bar Luna"}, false},
        {{"", "Bar Sol"}, {"100200", "Bar Sol"}, true},             // the code added later
        {{std::nullopt, ""}, {std::nullopt, ""}, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.a.name + " / " + item.b.name);
        EXPECT_EQ(isSameBar(item.a, item.b), item.same);
    }
}

// Kept twice without network for one bar, a menu is one outbox order; for another bar it is two.
TEST_F(StoredOrderFileTest, AnOrderKeptAgainForTheSameBarGoesOverItsOwnFile)
{
    std::optional<StoredOrderFile> source;
    ASSERT_TRUE(keepUnsentOrder(store, std::optional(menuFor("100200", "Bar Sol")), Folder::outbox, source).result);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->keptUnsent);

    const auto again = keepUnsentOrder(store, std::optional(menuFor("100200", "Bar Sol", "Luis")), Folder::outbox, source);
    EXPECT_EQ(again.name, "Sin enviar");
    EXPECT_EQ(outboxFiles(), 1u);
    EXPECT_EQ(store.load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox)->menu.customer.contact, "Luis");

    // The draft now stands for another bar: the first order stays, and this one is kept apart.
    const auto other = keepUnsentOrder(store, std::optional(menuFor("100300", "Bar Luna")), Folder::outbox, source);
    EXPECT_EQ(other.name, "Sin enviar(1)");
    EXPECT_EQ(outboxFiles(), 2u);
    EXPECT_EQ(source->fileName, "Sin enviar(1).vdo");
}

// Sent online, the order leaves the outbox file it was kept in; a file kept for another bar stays.
TEST_F(StoredOrderFileTest, ASentOrderLeavesTheOutboxFileThatHoldsIt)
{
    std::optional<StoredOrderFile> source;
    keepUnsentOrder(store, std::optional(menuFor("100200", "Bar Sol")), Folder::outbox, source);
    removeSentOrderFile(store, source, menuFor("100200", "Bar Sol", "Luis"));
    EXPECT_EQ(outboxFiles(), 0u);
    EXPECT_FALSE(source);

    keepUnsentOrder(store, std::optional(menuFor("100200", "Bar Sol")), Folder::outbox, source);
    removeSentOrderFile(store, source, menuFor("100300", "Bar Luna"));
    EXPECT_EQ(outboxFiles(), 1u);
    EXPECT_FALSE(source);

    // A file the order was opened from is that order, whatever the draft became.
    std::optional<StoredOrderFile> opened = StoredOrderFile{Folder::outbox, "Sin enviar.vdo"};
    removeSentOrderFile(store, opened, menuFor("100300", "Bar Luna"));
    EXPECT_EQ(outboxFiles(), 0u);
}

// The mark of a send without answer lives in the file beside the order, and never travels.
TEST_F(StoredOrderFileTest, TheUnansweredSendMarkStaysOnTheDevice)
{
    SaveBrochuresOrder order = menuFor("100200", "Bar Sol");
    ASSERT_TRUE(store.saveNew("Sin enviar", order, Folder::outbox));
    const StoredOrderFile file{Folder::outbox, "Sin enviar.vdo"};
    const json::Date sent{2026, 12, 13, 10, 15, 0};

    ASSERT_TRUE(markUnansweredSend<SaveBrochuresOrder>(store, file, sent));
    const std::optional<SaveBrochuresOrder> marked = store.load<SaveBrochuresOrder>(file.fileName, file.folder);
    ASSERT_TRUE(marked);
    EXPECT_EQ(unansweredSendOf(*marked), sent);
    EXPECT_EQ(marked->menu.customer.name, "Bar Sol");
    EXPECT_EQ(toJSONData(*marked), toJSONData(order));

    ASSERT_TRUE(markUnansweredSend<SaveBrochuresOrder>(store, file, std::nullopt));
    EXPECT_FALSE(store.load<SaveBrochuresOrder>(file.fileName, file.folder)->deviceOnly);
    EXPECT_EQ(markUnansweredSend<SaveBrochuresOrder>(store, {Folder::outbox, "Otro.vdo"}, sent).error,
        std::errc::no_such_file_or_directory);
    EXPECT_FALSE(store.fileExists<SaveBrochuresOrder>("Otro", Folder::outbox));
}

// Only the server's answer takes the mark away; a request that never left gives back the one before.
TEST(UnansweredSendMark, WhatTheOrderCarriesAfterTheSend)
{
    const json::Date earlier{2026, 12, 12, 9, 0, 0};
    const UnansweredSendMark mark{earlier, json::Date{2026, 12, 13, 10, 15, 0}};
    const NetworkError timedOut = RequestError{RequestError::Kind::transport, -1001, "timed out", true};
    const NetworkError refused = RequestError{RequestError::Kind::transport, -1004, "refused", false};
    const NetworkError status = RequestError{RequestError::Kind::status, 500, "status"};
    const NetworkError unreadable = RequestError{RequestError::Kind::decoding, 0, "reply"};
    EXPECT_EQ(mark.after(nullptr), std::nullopt);
    EXPECT_EQ(mark.after(&status), std::nullopt);
    EXPECT_EQ(mark.after(&timedOut), mark.sent);
    EXPECT_EQ(mark.after(&unreadable), mark.sent);
    EXPECT_EQ(mark.after(&refused), earlier);
}

}
