#include <gtest/gtest.h>

#include "ordermanagement/OrderListMerge.h"
#include "ordermanagement/RowsFixture.h"

namespace {

using namespace rowstest;

// Each row as "file state", in list order.
std::vector<std::string> shown(const std::vector<DraftOrderRow>& rows)
{
    std::vector<std::string> lines;
    for (const DraftOrderRow& row : rows)
        lines.push_back(row.filename + " " + std::string(rawValue(row.syncState)));
    return lines;
}

OrderList answer(std::vector<OrderList::Order> brochures, std::vector<OrderList::OrderTextile> textiles = {})
{
    OrderList list;
    list.orders = std::move(brochures);
    list.textileOrders = std::move(textiles);
    return list;
}

TEST(OrderListMergeTest, WithoutListsTheRowsAreStillReconciledAndOrdered)
{
    const MergedOrderList merged = mergeOrderList({storedRow(brochureDocument("a"), "a.vdo", Folder::draft, 1),
                                                      storedRow(textileDocument("b"), "b.vdo", Folder::outbox, 2)},
        OrderList{});
    EXPECT_TRUE(merged.sentBrochureOrders.empty());
    EXPECT_TRUE(merged.sentTextileOrders.empty());
    EXPECT_EQ(shown(merged.draftsOrderList), (std::vector<std::string>{"b.vdo Pendiente de envío", "a.vdo Guardado"}));
    EXPECT_EQ(merged.draftsOrderList[1].brochureOrder->syncState, OrderSyncState::savedLocally);
}

TEST(OrderListMergeTest, SentOrdersGoApartHighestNumberFirstAndCloudDraftsBecomeRows)
{
    const MergedOrderList merged = mergeOrderList({storedRow(brochureDocument("a"), "a.vdo", Folder::draft, 3)},
        answer({serverBrochure(5, OrderState::sent), serverBrochure(12, OrderState::cloud, 3, BrochureType::menu, "Luna"),
                   serverBrochure(9, OrderState::canceled), serverBrochure(7, OrderState::withoutConfirm)},
            {serverTextile(40, OrderState::sent), serverTextile(41, OrderState::cloud, 3, ApplicationType::textilWine)}));
    std::vector<std::int64_t> sent;
    for (const auto& order : merged.sentBrochureOrders)
        sent.push_back(order.id);
    EXPECT_EQ(sent, (std::vector<std::int64_t>{9, 7, 5}));
    ASSERT_EQ(merged.sentTextileOrders.size(), 1u);
    EXPECT_EQ(merged.sentTextileOrders[0].id, 40);

    // Equal dates: the stored row, then the brochure cloud row, then the textile one.
    EXPECT_EQ(shown(merged.draftsOrderList), (std::vector<std::string>{"a.vdo Guardado", "Luna Nube", "Textil 41 Nube"}));
    const DraftOrderRow& luna = merged.draftsOrderList[1];
    EXPECT_EQ(luna.sectionIdentifier, SectionIdentifier(SectionIdentifier::Brochure{BrochureType::menu}));
    EXPECT_EQ(luna.brochureServerOrder->syncState, OrderSyncState::cloud);
    EXPECT_EQ(luna.date, day(3));
    EXPECT_FALSE(luna.state);
    const DraftOrderRow& garment = merged.draftsOrderList[2];
    EXPECT_EQ(garment.sectionIdentifier, SectionIdentifier(SectionIdentifier::Textile{ApplicationType::textilWine}));
    EXPECT_EQ(garment.textileServerOrder->id, 41);
}

TEST(OrderListMergeTest, APairedDraftIsListedOnceAsItsStoredRow)
{
    const auto cloud = [] { return serverBrochure(77, OrderState::cloud, 9, BrochureType::beer, "Servidor"); };
    // Drafts folder: one row stays, the stored one, synchronised.
    const MergedOrderList single = mergeOrderList({storedRow(brochureDocument("a", 77), "a.vdo", Folder::draft, 1)}, answer({cloud()}));
    EXPECT_EQ(shown(single.draftsOrderList), std::vector<std::string>{"a.vdo Sincronizado"});
    EXPECT_EQ(single.draftsOrderList[0].state, Folder::draft);
    EXPECT_EQ(single.draftsOrderList[0].brochureServerOrder->id, 77);

    // Outbox: an order waiting to be sent is no draft and pairs with nothing; the cloud row stays its own.
    const MergedOrderList outbox = mergeOrderList({storedRow(brochureDocument("a", 77), "a.vdo", Folder::outbox, 1)}, answer({cloud()}));
    EXPECT_EQ(shown(outbox.draftsOrderList), (std::vector<std::string>{"Servidor Nube", "a.vdo Pendiente de envío"}));
    // Beside the draft it was kept from: the draft pairs with its cloud draft, and the order waits.
    const MergedOrderList beside = mergeOrderList({storedRow(brochureDocument("a", 77), "a.vdo", Folder::draft, 1),
                                                       storedRow(brochureDocument("b", 77), "b.vdo", Folder::outbox, 2)},
        answer({cloud()}));
    EXPECT_EQ(shown(beside.draftsOrderList), (std::vector<std::string>{"b.vdo Pendiente de envío", "a.vdo Sincronizado"}));

    // A copy of a synchronised draft: the first of the three rows stays.
    const MergedOrderList copies = mergeOrderList({storedRow(brochureDocument("a", 77), "a.vdo", Folder::draft, 2),
                                                      storedRow(brochureDocument("b", 77), "b.vdo", Folder::draft, 1)},
        answer({cloud()}));
    EXPECT_EQ(shown(copies.draftsOrderList), std::vector<std::string>{"a.vdo Sincronizado"});

    // Another brochure kind is another section: both pair and both stay, the cloud row without a
    // file of its own.
    const MergedOrderList kinds = mergeOrderList({storedRow(brochureDocument("a", 77, BrochureType::menu), "a.vdo", Folder::draft, 1)},
        answer({cloud()}));
    EXPECT_EQ(shown(kinds.draftsOrderList), (std::vector<std::string>{"Servidor Sincronizado", "a.vdo Sincronizado"}));
    EXPECT_FALSE(kinds.draftsOrderList[0].state);
}

// A search merges without reading the files again: the stored rows are rebuilt first, so the
// cloud rows of the earlier answer do not stay beside those of the new one.
TEST(OrderListMergeTest, MergingAgainAfterRebuildingKeepsOneRowPerDraft)
{
    const OrderList first = answer({serverBrochure(77, OrderState::cloud, 1, BrochureType::beer, "Sol"), serverBrochure(80, OrderState::cloud, 2)});
    MergedOrderList merged = mergeOrderList({storedRow(brochureDocument("a", 77), "a.vdo", Folder::draft, 3)}, first);
    EXPECT_EQ(merged.draftsOrderList.size(), 2u);
    for (int again = 0; again < 2; ++again)
        merged = mergeOrderList(storedDraftRows(merged.draftsOrderList), first);
    EXPECT_EQ(shown(merged.draftsOrderList), (std::vector<std::string>{"a.vdo Sincronizado", " Nube"}));

    // The draft has left the cloud: the stored row is a local draft again.
    merged = mergeOrderList(storedDraftRows(merged.draftsOrderList), answer({}));
    EXPECT_EQ(shown(merged.draftsOrderList), std::vector<std::string>{"a.vdo Guardado"});
    EXPECT_FALSE(merged.draftsOrderList[0].brochureServerOrder);
}

}
