#include <gtest/gtest.h>

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "sellingsheet/SellingSheetModel.h"
#include "textile/document/SaveTextileOrder.h"

namespace {

using Request = NetworkManager::OrderRequestType;

SaveBrochuresOrder menu()
{
    SaveBrochuresOrder order;
    order.menu.customer.pold = "100400";
    order.menu.customer.name = "Taberna del Puerto";
    order.orderLines.push_back({PriceType::main, 2});
    setOrderIdentity(order, OrderIdentity{});
    return order;
}

SaveTextileOrder textile()
{
    SaveTextileOrder order;
    order.orderInformation.message = "Feria 2024";
    order.orderInformation.orderLines.push_back({702, 6});
    setOrderIdentity(order, OrderIdentity{});
    return order;
}

template <class Document>
struct Variant {
    const char* what;
    void (*change)(Document&);
    bool sameOrder;
};

template <class Document>
void expectDigests(const Document& base, std::initializer_list<Variant<Document>> variants)
{
    for (const Variant<Document>& variant : variants) {
        Document changed = base;
        variant.change(changed);
        EXPECT_EQ(orderDigestOf(changed) == orderDigestOf(base), variant.sameOrder) << variant.what;
    }
}

// What an order holds is what the server receives, without what says nothing of the order: the
// device's identity, the file name, the server's numbers, the kind of request, the send button, and
// the editor's memory of its switches. Anything else the server receives is another order.
TEST(OrderDigest, WhatSaysNothingOfTheOrderIsLeftOut)
{
    expectDigests<SaveBrochuresOrder>(menu(), {
        {"another identity", [](SaveBrochuresOrder& order) { setOrderIdentity(order, OrderIdentity{}); }, true},
        {"a file name", [](SaveBrochuresOrder& order) { order.filename = "Verano"; }, true},
        {"the server's number", [](SaveBrochuresOrder& order) { order.orderIdentifier = 1001; }, true},
        {"copied from a server order", [](SaveBrochuresOrder& order) { order.sourceIdentifier = 1001; }, true},
        {"a preview", [](SaveBrochuresOrder& order) { order.save = Request::sendPreview; }, true},
        {"printed by the bar", [](SaveBrochuresOrder& order) { order.printedMyself = !order.printedMyself; }, true},
        {"the printed menu's switch remembered", [](SaveBrochuresOrder& order) { order.includePaperBrochureTmp = !order.includePaperBrochureTmp; }, true},
        {"the printed menu asked for", [](SaveBrochuresOrder& order) { order.includePaperBrochure = !order.includePaperBrochure; }, false},
        {"three boards", [](SaveBrochuresOrder& order) { order.orderLines.front().quantity = 3; }, false},
        {"another contact", [](SaveBrochuresOrder& order) { order.menu.customer.contact = "Luis"; }, false},
    });
    expectDigests<SaveTextileOrder>(textile(), {
        {"a file name and a number", [](SaveTextileOrder& order) { order.filename = "Feria", order.orderIdentifier = 8001; }, true},
        {"kept in the cloud", [](SaveTextileOrder& order) { order.save = Request::saveCloud; }, true},
        {"another text", [](SaveTextileOrder& order) { order.orderInformation.message = "Feria 2025"; }, false},
    });
    expectDigests<SellingSheetOrder>(SellingSheetOrder::emptySheet(), {
        {"for a preview", [](SellingSheetOrder& sheet) { sheet.save = false; }, true},
        {"another title", [](SellingSheetOrder& sheet) { sheet.title = "Ofertas"; }, false},
    });
    EXPECT_NE(orderDigestOf(menu()), orderDigestOf(textile()));
}

}
