#pragma once
// The server's order list merged into the drafts rows: its sent orders apart, highest number
// first, and its cloud drafts as rows, each row paired with its counterpart, rows that stand for
// one pair once, newest first. Pure: the screen shows the result.
#include <vector>

#include "ordermanagement/DraftOrderRow.h"
#include "ordermanagement/OrderList.h"

struct MergedOrderList {
    std::vector<OrderList::Order> sentBrochureOrders;
    std::vector<OrderList::OrderTextile> sentTextileOrders;
    std::vector<DraftOrderRow> draftsOrderList;
};

// `rows` are the rows before the answer: the stored rows, and the cloud rows of an earlier answer
// when the caller kept them.
MergedOrderList mergeOrderList(std::vector<DraftOrderRow> rows, const OrderList& answer);

// The cloud draft's row, its record marked "Nube".
DraftOrderRow cloudDraftRow(const OrderList::Order& order);
DraftOrderRow cloudDraftRow(const OrderList::OrderTextile& order);
