// Sending a stored order, and copying, previewing, claiming and re-printing a sent one.
#include "ordermanagement/OrdersScreenFixture.h"

#include <algorithm>
#include <filesystem>

#include "ordermanagement/ClaimOrderViewController.h"
#include "ordermanagement/DemandBrandQrController.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderCopies.h"
#include "platform/json/JsonCoding.h"
#include "platform/net/Reachability.h"
#include "ui/RoundedUITextView.h"

namespace {

using namespace orderstest;

// A reply that counts as placed: status 200, links and an order number, and no "errors" member.
// The status alone does not decide, as tests below answer 200 with "errors" and expect a refusal.
constexpr const char* savedReply = R"({"url_pdf":"http://x.test/1.pdf","url_order":"http://x.test/1","order_id":1})";

// Fixture for sending from the outbox. SetUp makes both save endpoints accept whatever is posted,
// so a test that needs a refusal registers its own reply afterwards, before it taps the button.
class SendOrderTest : public OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        server.reply("POST", saveBrochurePath, 200, savedReply);
        server.reply("POST", saveTextilePath, 200, savedReply);
    }

    // The outbox has one folder per document kind, so the same name can exist once in each. The
    // name passed here includes the extension: storeOrder("Sin enviar", ...) is looked up as "Sin
    // enviar.vdo".
    std::filesystem::path outboxFile(const std::string& kind, const std::string& name) const
    {
        return store->ordersDirectoryURL() / "outbox_orders" / kind / name;
    }

    // A drink menu whose own categories and drinks carry the device's negative numbers.
    static SaveBrochuresOrder menuWithOwnDrinks()
    {
        // The numbers cover both sides of the border: category -3 and drink -1 belong to the
        // device, drink 12 and category 0 do not, and the third drink keeps the id it was created
        // with. Zero matters, because a check for "not positive" instead of "negative" would
        // wrongly drop it.
        SaveBrochuresOrder order = brochureDocument("Taberna");
        SaveBrochuresOrder::Menu::OtherDrinkCategory own;
        own.id = -3;
        own.name = "Cócteles";
        own.elements.resize(3);
        own.elements[0].id = -1;
        own.elements[1].id = 12;
        SaveBrochuresOrder::Menu::OtherDrinkCategory catalogue;
        catalogue.id = 0;
        order.menu.otherDrinks = std::vector{own, catalogue};
        return order;
    }
};

TEST_F(SendOrderTest, AWaitingDrinkMenuIsSentToPrintWithoutTheDevicesNumbers)
{
    storeOrder("Sin enviar", menuWithOwnDrinks(), Folder::outbox);
    open();
    ASSERT_EQ(drafts().front(), "Sin enviar | Carta de cervezas | Taberna | Pendiente de envío | Enviar,Borrar");
    // Reading the alerts also empties the record, so this call discards what opening produced and
    // the later comparison sees just what the send causes.
    alerts();
    // The target after "@" is section and row, so 0.0 is the first row of the first section.
    run("tap sendButton@0.0");

    const auto posted = server.requestsTo(saveBrochurePath);
    ASSERT_EQ(posted.size(), 1u);
    const auto body = json::Document::parse(posted[0].body);
    EXPECT_EQ(body->root().member("save")->asInt64(), 1);
    // Comparing the written text, rather than single members, also proves absence: a leftover
    // "category_id":-3 or "product_format_id":-1 would change the string, while 12 and 0 must
    // still be there.
    const std::string drinks = json::write(body->root().member("menu")->member("other_drinks").value(), json::Output::compact);
    EXPECT_EQ(drinks, R"([{"category_name":"Cócteles","category_position":0,"other_products":[)"
                      R"({"product_format_position":0,"sub_item_prices":[]},)"
                      R"({"product_format_id":12,"product_format_position":0,"sub_item_prices":[]},)"
                      R"({"product_format_position":0,"sub_item_prices":[]}]},)"
                      R"({"category_id":0,"category_position":0,"other_products":[]}])");

    // Sent: the file goes, both lists reload before the message.
    EXPECT_FALSE(std::filesystem::exists(outboxFile("SaveBrochuresOrder", "Sin enviar.vdo")));
    // One request comes from opening the screen and one from the reload after the send; a send
    // that does not end in full success leaves the count at 1.
    EXPECT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Pedido realizado correctamente. | Aceptar"});
    EXPECT_EQ(drafts(), std::vector<std::string>{"-"});
    EXPECT_FALSE(veilShown());
}

TEST_F(SendOrderTest, ATextileOrderIsSentAsStoredExceptForPrinting)
{
    SaveTextileOrder order = textileDocument("Bar Sol");
    // Stored with a value other than the one a send needs, so that the test fails if the screen
    // posts the stored field untouched.
    order.save = NetworkManager::OrderRequestType::saveCloud;
    storeOrder("Sin enviar", order, Folder::outbox);
    open();
    run("tap sendButton@0.0");
    const auto posted = server.requestsTo(saveTextilePath);
    ASSERT_EQ(posted.size(), 1u);
    auto sentOrder = makeJSONDecoder().decode<SaveTextileOrder>(posted[0].body);
    ASSERT_TRUE(sentOrder);
    // The expected order is altered in this one field and then compared whole, so a change to some
    // other field on the way to the server fails the test.
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    EXPECT_EQ(sentOrder.value(), order);
    EXPECT_FALSE(std::filesystem::exists(outboxFile("SaveTextileOrder", "Sin enviar.vdo")));
}

// A status-200 answer that carries "errors" did not place the textile order: its file stays.
// A success here settles every other stored copy of the order, of either kind, as the list just
// read again holds it: sent later unchanged, the copy asks.
TEST_F(SendOrderTest, ASuccessSettlesTheOtherStoredCopiesOfItsOrder)
{
    // One template parameter for both arguments keeps the sent order and its copy of the same
    // kind. They are taken by value because each is given an identity here. A failed ASSERT leaves
    // just the lambda, so the next round still runs.
    const auto sendWithCopy = [this]<class Document>(Document sent, Document copy) {
        OrderIdentity order;
        const OrderKey key = order.key;
        // Both documents get the same identity while their customer names differ, so the identity
        // is what ties them together, not equal contents.
        setOrderIdentity(sent, order);
        setOrderIdentity(copy, order);
        storeOrder("Copia", copy, Folder::draft);
        storeOrder("Sin enviar", sent, Folder::outbox);
        open();
        const std::vector<std::string> rows = drafts();
        // The list shows the draft and the outbox file together, and the second round also finds
        // the first round's "Copia", so the row is searched for by name. Including the separator
        // keeps a longer name with the same beginning from matching.
        const auto row = std::ranges::find_if(rows, [](const std::string& each) { return each.starts_with("Sin enviar |"); });
        ASSERT_NE(row, rows.end());
        run("tap sendButton@0." + std::to_string(row - rows.begin()));
        run("alert Aceptar");
        OrderIdentity sentAgain = order;
        // The copy is asked about in the form it would have when sent to print, not as stored,
        // since the two can differ in the save field. The answer must be that the order was
        // already placed, and the key must come back unchanged.
        const OrderSendStates::Reading reading = OrderSendStates::shared().settleOrder(sentAgain, digestedOrderOf(documentToPrint(copy)));
        ASSERT_TRUE(reading.state);
        EXPECT_EQ(reading.state->question, SendQuestion::placed);
        EXPECT_EQ(sentAgain.key, key);
    };
    {
        SCOPED_TRACE("drink menus");
        sendWithCopy(brochureDocument("Taberna"), brochureDocument("Taberna, terraza"));
    }
    {
        SCOPED_TRACE("textile orders");
        sendWithCopy(textileDocument("Taberna"), textileDocument("Taberna, terraza"));
    }
}

TEST_F(SendOrderTest, ATextileOrderAnsweredWithErrorsKeepsItsFile)
{
    storeOrder("Sin enviar", textileDocument("Bar Sol"), Folder::outbox);
    // The answer still carries a link and an order number next to "errors", so neither of these
    // may be taken as proof that the order was placed.
    server.reply("POST", saveTextilePath, 200, R"({"errors":{"customer":["El cliente no existe."]},"url_order":"http://x.test/1","order_id":1})");
    open();
    alerts();
    run("tap sendButton@0.0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede realizar | El cliente no existe. | Cancelar, Editar pedido"});
    EXPECT_TRUE(std::filesystem::exists(outboxFile("SaveTextileOrder", "Sin enviar.vdo")));
    EXPECT_EQ(screen->draftsOrderList.size(), 1u);
    EXPECT_FALSE(veilShown());
}

// Three situations on one stored file: no network, network without a route to the server, and a
// send that works but whose file cannot be removed.
TEST_F(SendOrderTest, NothingIsSentOfflineAndAFileThatStaysIsReported)
{
    storeOrder("Sin enviar", brochureDocument("Taberna"), Folder::outbox);
    open();
    net::setForcedOffline(true);
    alerts();
    run("tap sendButton@0.0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"No se ha podido enviar el pedido | Sin conexión a internet | Aceptar"});
    EXPECT_FALSE(veilShown());
    EXPECT_TRUE(server.requestsTo(saveBrochurePath).empty());
    run("alert Aceptar");

    // With the network up but no way to the server, nothing leaves either: told the same way.
    net::setForcedOffline(false);
    // A separate switch from being offline: the network counts as up, so a check for connectivity
    // alone would let this send through. It is switched back right after the tap, before the
    // checks.
    net::setForcedWithoutRoute(true);
    run("tap sendButton@0.0");
    net::setForcedWithoutRoute(false);
    // The list holds one alert and not two, because the earlier check already took the first one
    // out of the record.
    EXPECT_EQ(alerts(), std::vector<std::string>{"No se ha podido enviar el pedido | Sin conexión a internet | Aceptar"});
    EXPECT_FALSE(veilShown());
    EXPECT_TRUE(std::filesystem::exists(outboxFile("SaveBrochuresOrder", "Sin enviar.vdo")));
    run("alert Aceptar");

    // Removed behind the screen's back. The row is still listed and its order can still be sent,
    // but the deletion that follows a successful send then finds nothing to delete.
    std::filesystem::remove(outboxFile("SaveBrochuresOrder", "Sin enviar.vdo"));
    run("tap sendButton@0.0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Enviado | El pedido se ha enviado correctamente pero no se ha podido borrar del dispositivo. | Aceptar"});
    // Still the one request made on opening: when the file could not be deleted, the lists are not
    // read again.
    EXPECT_EQ(listRequests().size(), 1u);
}

// A failed send keeps the file and offers to edit the very order that was sent.
TEST_F(SendOrderTest, AFailedOrRefusedSendKeepsTheFileAndOffersToEditThatOrder)
{
    storeOrder("Sin enviar", brochureDocument("Bar Uno"), Folder::outbox);
    open();
    // Both refusals under the one field must appear, joined by a line break, and they take
    // precedence over the general "msg", which is not shown.
    server.reply("POST", saveBrochurePath, 422, R"({"msg":"No válido","errors":{"pedido":["Falta el estilo.","Faltan marcas."]}})");
    alerts();
    run("tap sendButton@0.0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede realizar | Falta el estilo.\nFaltan marcas. | Cancelar, Editar pedido"});
    EXPECT_TRUE(std::filesystem::exists(outboxFile("SaveBrochuresOrder", "Sin enviar.vdo")));
    EXPECT_FALSE(veilShown());
    // Meanwhile another order takes the row's place.
    storeOrder("Otro", brochureDocument("Bar Dos"), Folder::outbox);
    // The list is rebuilt while the alert is still open, so row 0 may now be another order. The
    // edit button must therefore act on the order that was sent, not on whatever stands at the
    // tapped row.
    screen->loadLocalOrders();
    run("alert Editar pedido");
    EXPECT_NE(alerts().back().find("¿Deseas editar el pedido \"Sin enviar\"?"), std::string::npos);
    run("alert Sí");
    EXPECT_EQ(BrochureIntermediateData::shared()->customerInformation->name, "Bar Uno");
    // The editor holds that file's order: a send from there takes it out of the outbox.
    EXPECT_EQ(BrochureIntermediateData::shared()->orderIdentity.key, orderKeyOf(*store->load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox)));

    // A status-200 answer that names refused fields did not place the order either.
    navigation->popViewController(false);
    // Lets the work queued by closing the editor finish before the next reply is set and the list
    // is used again.
    dispatch::runUntilIdle();
    server.reply("POST", saveBrochurePath, 200, R"({"errors":{"estilo":["Elija un estilo."]}})");
    alerts();
    // Two files are in the outbox and their order is not assumed: if "Otro.vdo" is at row 0, the
    // wanted one is at row 1, otherwise at row 0.
    run("tap sendButton@0." + std::to_string(screen->draftsOrderList[0].filename == "Otro.vdo" ? 1 : 0));
    EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede realizar | Elija un estilo. | Cancelar, Editar pedido"});
    EXPECT_TRUE(std::filesystem::exists(outboxFile("SaveBrochuresOrder", "Sin enviar.vdo")));
}

class SentOrderActionsTest : public OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        retrieved = testsupport::readFile(testsupport::fixturePath("brochure/retrieved_order.json"));
        server.reply("GET", "/retrieveBrochureOrderURL/5120", 200, retrieved);
        // Three sent orders, one per case, addressed by position below: row 0 has a web link and a
        // brand QR, row 1 an ftp link, and row 2 a null "pdv" and no link. Changing their order
        // here breaks the row numbers in the tests.
        replyWithList({brochureRecord(5120, 9, R"(,"url":"http://127.0.0.1:9/pedidos/5120.pdf","brand_qr_id":55,"brand_qr_type":2)"),
            brochureRecord(7, 2, R"(,"url":"ftp://127.0.0.1/7.pdf")"), brochureRecord(6, 2, R"(,"pdv":null)")});
    }

    std::filesystem::path draftFile(const std::string& name) const
    {
        return store->ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / name;
    }

    // Goes through the whole naming dialog. An empty name types nothing and leaves the field as
    // the dialog opened it. Checking the prompt also takes it out of the record, so the caller's
    // next alerts() begins with the answer to "Guardar".
    void copyAs(const std::string& name)
    {
        run("tap copyOrderButton@0.0");
        EXPECT_EQ(alerts().back(), "Guardar como | Nombre: | Guardar, Cancelar");
        if (!name.empty())
            run("alert-type " + name);
        run("alert Guardar");
    }

    std::string retrieved;
};

TEST_F(SentOrderActionsTest, ACopyBecomesANewDraftUnderTheTypedName)
{
    AllOrdersManagementViewController& screen = open();
    alerts();
    copyAs("Copia Sol");
    EXPECT_EQ(alerts().back(), "Copiar pedido. | Su pedido ha sido copiado en local. | Aceptar");
    auto copy = store->load<SaveBrochuresOrder>("Copia Sol.vdo", Folder::draft);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->save, NetworkManager::OrderRequestType::saveCloud);
    // The copy is a new order: it has no cloud number or sync state of its own, and keeps the
    // number of the order it came from as its source, 5120.
    EXPECT_FALSE(copy->orderIdentifier);
    EXPECT_EQ(copy->sourceIdentifier, 5120);
    EXPECT_EQ(copy->filename, "Copia Sol");
    EXPECT_FALSE(copy->syncState);
    ASSERT_EQ(screen.draftsOrderList.size(), 1u);
    const DraftOrderRow& row = screen.draftsOrderList.back();
    EXPECT_EQ(row.filename, "Copia Sol.vdo");
    EXPECT_EQ(row.state, Folder::draft);
    EXPECT_EQ(row.syncState, OrderSyncState::savedLocally);
    EXPECT_EQ(shortDate(row.date), "31-12-20");
    EXPECT_FALSE(veilShown());
    run("alert Aceptar");

    // The same name again: "No" writes nothing, "Sí" overwrites and the file is listed once.
    copyAs("Copia Sol");
    EXPECT_EQ(alerts().back(), "Atención | Ya existe un archivo con ese nombre. ¿desea sobrescribirlo? | No, Sí");
    run("alert No");
    EXPECT_EQ(screen.draftsOrderList.size(), 1u);
    copyAs("Copia Sol");
    run("alert Sí");
    EXPECT_EQ(screen.draftsOrderList.size(), 1u);
    EXPECT_FALSE(veilShown());
    // A later copy under a new name still gets its row.
    copyAs("Copia Luna");
    run("alert Aceptar");
    EXPECT_EQ(screen.draftsOrderList.size(), 2u);
}

// Kept over a synchronised draft of its name, for the same bar and kind, a copy is that draft's order
// and takes its cloud draft, as "Guardar como" over it does: its upload updates that cloud draft, and
// no older version stays beside it in the cloud.
TEST_F(SentOrderActionsTest, ACopyKeptOverASynchronisedDraftUpdatesItsCloudDraft)
{
    manager.setAccessToken("token-de-ana", "ana@velko.test");
    AllOrdersManagementViewController& screen = open();
    copyAs("A");
    run("alert Aceptar");
    // Gives the stored draft cloud number 1002 under the logged-in account, as if it had been
    // uploaded. The access token must be set before this, as the account is read from it.
    ASSERT_TRUE(numberStoredDocument<SaveBrochuresOrder>(*store, "A.vdo", Folder::draft, 1002, manager.accessTokenAccount()));
    // Read before the second copy overwrites the file, since afterwards the draft's original key
    // could no longer be told from a new one.
    const std::optional<OrderKey> order = orderKeyOf(*store->load<SaveBrochuresOrder>("A.vdo", Folder::draft));

    copyAs("A");
    run("alert Sí");
    const auto kept = store->load<SaveBrochuresOrder>("A.vdo", Folder::draft);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->orderIdentifier, 1002);
    EXPECT_EQ(orderKeyOf(*kept), order);
    EXPECT_EQ(kept->sourceIdentifier, 5120);
    ASSERT_EQ(screen.draftsOrderList.size(), 1u);
    EXPECT_EQ(screen.draftsOrderList.back().brochureOrder->orderIdentifier, 1002);
    // What is handed over for upload must carry 1002 too, otherwise the upload would create a
    // second cloud draft instead of updating the first.
    const DraftCloudLinks::Batch taken = links->takeBrochureDrafts(2);
    ASSERT_EQ(taken.drafts.size(), 1u);
    EXPECT_EQ(taken.drafts[0].order.orderIdentifier, 1002);

    // Its row is the order its file holds, not the copy's own it began as: opened, the editor stands
    // for that draft's order, whose sends it asks about.
    EXPECT_EQ(orderKeyOf(*screen.draftsOrderList.back().brochureOrder), order);
    run("tap editButton@0.0");
    run("alert Sí");
    EXPECT_EQ(BrochureIntermediateData::shared()->orderIdentity.key, order);
}

TEST_F(SentOrderActionsTest, ANameThatWouldNotBeAFileOfTheDraftsFolderIsRefused)
{
    open();
    // Each name fails as a file of this folder in its own way: no name at all, the parent folder,
    // a path into a subfolder, and a bare separator.
    for (const std::string name : {"", "..", "a/b", "/"}) {
        alerts();
        copyAs(name);
        EXPECT_EQ(alerts().back(), "Copiar pedido. | El nombre no es válido: no puede estar vacío, ser «.» ni «..», ni contener «/». | Aceptar")
            << name;
        run("alert Aceptar");
    }
    // Too long for a file's name: said so, not as a name of another shape.
    alerts();
    // The stored name gets ".vdo" added, so the 251 characters in the message plus 4 make 255, a
    // common file system limit counted in bytes. That is why an accented letter, two bytes in
    // UTF-8, counts twice; 360 is well past it.
    copyAs(std::string(360, 'n'));
    EXPECT_EQ(alerts().back(), "Copiar pedido. | No se ha podido copiar el pedido en local: el nombre es demasiado largo para un nombre de "
                               "fichero (caben 251 caracteres; una letra con tilde o una ñ ocupa dos). | Aceptar");
    run("alert Aceptar");
    // An empty name gives the folder's path with a trailing separator, and parent_path() strips
    // that to the folder itself. Nothing may have been written by any of the refused names.
    EXPECT_TRUE(std::filesystem::is_empty(draftFile("").parent_path()));
    EXPECT_TRUE(screen->draftsOrderList.empty());
}

TEST_F(SentOrderActionsTest, ACopyThatCannotBeDownloadedOrWithoutNetworkLeavesNothing)
{
    open();
    net::setForcedOffline(true);
    alerts();
    run("tap copyOrderButton@0.0");
    // The whole record is compared, so the name dialog must not have appeared before the error.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
    run("alert Aceptar");
    net::setForcedOffline(false);
    // The order is downloaded before a name is asked for, so this failure shows straight after the
    // tap, with the server's "msg" as its text.
    server.reply("GET", "/retrieveBrochureOrderURL/5120", 500, R"({"msg":"Caído"})");
    run("tap copyOrderButton@0.0");
    EXPECT_EQ(alerts().back(), "El pedido no se puede replicar | Caído | Aceptar");
    EXPECT_FALSE(veilShown());
}

TEST_F(SentOrderActionsTest, APreviewOpensOnlyAWebAddress)
{
    open();
    alerts();
    run("tap orderNumber@0.0");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"http://127.0.0.1:9/pedidos/5120.pdf"});
    run("tap orderNumber@0.1");
    EXPECT_EQ(alerts().back(), "No se puede abrir el enlace. | Póngase en contacto con soporte. | Aceptar");
    run("alert Aceptar");
    run("tap orderNumber@0.2");
    EXPECT_EQ(alerts().back(), "No existe enlace para este pedido. | Póngase en contacto con soporte. | Aceptar");
    // Still the one address from the first row: neither the ftp link nor the missing one reached
    // the system.
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

TEST_F(SentOrderActionsTest, ClaimAndQrButtonsHandTheirOrderToTheirScreens)
{
    AllOrdersManagementViewController& screen = open();
    // Row 2 is the order with a null "pdv", so the claim screen must cope with no customer: the
    // name is empty and the title ends after its dash.
    run("tap claimOrderButton@0.2");
    EXPECT_EQ(screen.clainRowTag, 2);
    auto* claim = dynamic_cast<ClaimOrderViewController*>(navigation->topViewController());
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->orderId, 6);
    EXPECT_EQ(claim->customerName, "");
    EXPECT_EQ(claim->titleLabel->text(), "Nueva reclamación sobre el pedido 6 - ");
    // Returns to the orders list, which has to be on top again for the next tap to find its
    // button.
    run("tap closeButton");

    run("tap demandQrOrderButton@0.0");
    EXPECT_EQ(screen.demandBrandQrWowTag, 0);
    auto* demand = dynamic_cast<DemandBrandQrController*>(navigation->topViewController());
    ASSERT_NE(demand, nullptr);
    EXPECT_EQ(demand->orderId, 5120);
    // Type and number come from the record's "brand_qr_type" and "brand_qr_id"; as 2 and 55
    // differ, swapping them would be noticed.
    EXPECT_EQ(demand->brandQrType, 2);
    EXPECT_EQ(demand->brandQrId, 55);
    EXPECT_EQ(demand->customerName, "Bar 5120");
    EXPECT_EQ(demand->brochureType, BrochureType::beer);
}

}
