/*
 * Drives the list of selling sheets, with drafts from the device in section 0 and sheets from the
 * server in section 1, through taps and alert answers. A test stores drafts and sets server
 * replies first, because open shows the screen and lets both lists load. It then runs commands and
 * checks what the user sees (rows, alerts, top screen) against what really happened (draft files,
 * requests received). Replies may be changed between commands, so that a later load, send or
 * deletion gets another answer than the first.
 */
#include "sellingsheet/SheetScreenFixture.h"

#include "app/HomeScreenFixture.h"

#include <fstream>

#include "orders/sendstates/OrderSendStates.h"
#include "platform/foundation/Base64.h"
#include "platform/json/JsonCoding.h"
#include "sellingsheet/OrderSheetFatherController.h"
#include "sellingsheet/SellingSheetOrderListManagerViewController.h"
#include "sellingsheet/StyleSelectorOrderSheet.h"
#include "ui/WebPreviewViewController.h"

namespace {

using sheettest::validSheet;

// The paths under which the tests set replies and count the requests that arrived.
constexpr const char* listPath = "/sellingSheetOrderListURL";
constexpr const char* sendPath = "/sellingSheetOrderSendURL";
constexpr const char* deletePath = "/sellingSheetOrderDeleteURL";

// Adds sample sheets, loading and reading of the list screen to the shared fixture. A reply set
// again for the same method and path replaces the earlier one, which the tests use to turn a
// failure into a success halfway through.
class SheetListTest : public sheettest::SheetScreenTest {
protected:
    void SetUp() override
    {
        // The base sets up first, then the server gets an empty list, so a test that is only about
        // drafts still sees a successful load.
        SheetScreenTest::SetUp();
        replyWithSent({});
    }

    // Builds one entry of the server's list; id 71 gives the token tk-71 and a PDF at /pdf/71.pdf
    // on the test server. The name goes into the JSON as it is, so it must not hold quotes or
    // backslashes. Extra is placed after the items and has to begin with its own comma.
    std::string sentSheet(std::int64_t id, const std::string& name, const std::string& extra = "") const
    {
        return R"({"id":)" + std::to_string(id) + R"(,"token":"tk-)" + std::to_string(id) + R"(","created_at":"2024-04-15 09:30:00",)"
            R"("style_id":401,"name_order":")" + name + R"(","title":"Primavera","taxes_included":true,"date_from":"",)"
            R"("date_to":"","include_logo_zuz":false,"show_one_module_per_page":false,"url_pdf":")" + server.baseURL() + "/pdf/"
            + std::to_string(id) + R"(.pdf","email_to_send1":"a@bar.test","items":[])" + extra + "}";
    }

    // Sets what the next load of the list will receive. A screen already open shows nothing of it
    // until it asks again.
    void replyWithSent(const std::vector<std::string>& sheets)
    {
        std::string list = R"({"orders":[)";
        // The comma goes before each entry but the first, so no sheets give {"orders":[]} and two
        // give one comma.
        for (std::size_t index = 0; index < sheets.size(); ++index)
            list += (index ? "," : "") + sheets[index];
        server.reply("GET", listPath, 200, list + "]}");
    }

    // The name is given without its extension; the store adds .vdo. A failed ASSERT here leaves
    // just this helper, not the test that called it.
    void storeDraft(const std::string& name, const SellingSheetOrder& sheet)
    {
        ASSERT_TRUE(store->saveNew(name, sheet, Folder::draft));
    }

    // Shows the screen and runs the event loop until the lists are in, so drafts and replies have
    // to be ready before this call. The reference returned is good for as long as the screen
    // lives, which the list member ensures.
    SellingSheetOrderListManagerViewController& open()
    {
        list = std::make_shared<SellingSheetOrderListManagerViewController>(manager, *store);
        push(list);
        dispatch::runUntilIdle();
        return *list;
    }

    // What each row of a section shows: the sheet's name, or "-" for the placeholder row.
    std::vector<std::string> rows(int section) const
    {
        std::vector<std::string> names;
        ui::TableView& table = *list->invoiceTableView;
        for (int row = 0; row < table.numberOfRows(section); ++row) {
            // The placeholder is another kind of cell, so the cast gives null and the row is read
            // as "-". An empty section therefore has one row, not none.
            auto* cell = dynamic_cast<MyTypeCell*>(table.cellForRow({section, row}));
            names.push_back(cell ? cell->orderDescription->text() : "-");
        }
        return names;
    }

    // Every button of every row carries the row it is in.
    void expectButtonsKnowTheirRows() const
    {
        // A handler such as sendOrder is handed a button and no row. If the path in a button were
        // out of date after an insertion or a removal, the tap would reach another sheet.
        ui::TableView& table = *list->invoiceTableView;
        for (int section = 0; section < 2; ++section) {
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                auto* cell = dynamic_cast<MyTypeCell*>(table.cellForRow({section, row}));
                if (!cell)
                    continue;
                for (const auto* button : {&cell->copyButton, &cell->viewButton, &cell->editButton, &cell->sendButton, &cell->removeButton}) {
                    // A cell need not have all five buttons, so those it lacks are passed over.
                    if (*button) {
                        EXPECT_EQ((*button)->indexPath, (ui::IndexPath{section, row}));
                    }
                }
            }
        }
    }

    std::vector<SellingSheetOrder> uploads() const
    {
        std::vector<SellingSheetOrder> sheets;
        for (const auto& request : server.requestsTo(sendPath)) {
            auto document = json::parseObject(request.body);
            SellingSheetOrder sheet = makeJSONDecoder().decode<SellingSheetOrder>(request.body).value();
            // Decoding never fills in save, so it is taken from the raw request body. It tells a
            // preview (false) from a real send (true).
            sheet.save = document->root().member("save")->asBool();
            sheets.push_back(sheet);
        }
        return sheets;
    }

    // Each entry reads "title | message | buttons", with the buttons separated by commas. Entries
    // stay after the alert is answered, until clearHistory is called.
    static std::vector<std::string> alerts() { return ui::AlertController::history(); }

    // Shares ownership of the screen with the window, so a test that wants the screen gone must
    // release both.
    std::shared_ptr<SellingSheetOrderListManagerViewController> list;
};

TEST_F(SheetListTest, EachSectionShowsAPlaceholderUnderItsHeaderWhenEmpty)
{
    SellingSheetOrderListManagerViewController& screen = open();
    EXPECT_EQ(rows(0), std::vector<std::string>{"-"});
    EXPECT_EQ(rows(1), std::vector<std::string>{"-"});
    const auto* drafts = dynamic_cast<ui::Label*>(screen.invoiceTableView->headerView(0));
    const auto* sent = dynamic_cast<ui::Label*>(screen.invoiceTableView->headerView(1));
    ASSERT_TRUE(drafts && sent);
    EXPECT_EQ(drafts->text(), "Hojas borrador");
    EXPECT_EQ(sent->text(), "Hojas realizadas");
    EXPECT_EQ(drafts->font(), (ui::Font{"Montserrat-Regular", 25}));
    EXPECT_EQ(drafts->textColor(), (ui::Color{0.3, 1.0, 0.53, 1.0}));
    // The placeholder row must have a height, or the user would see an empty section without
    // explanation.
    EXPECT_EQ(screen.invoiceTableView->heightOfRow({0, 0}) > 0, true);
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());
    EXPECT_TRUE(alerts().empty());
    // Nothing to swipe away: rows go through their own buttons.
    EXPECT_TRUE(screen.invoiceTableView->swipeActionTitles({0, 0}).empty());
}

TEST_F(SheetListTest, ListsTheDraftsThatLoadAndTheServersSheetsEachTimeItIsShown)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    // This file has the right extension but broken content, so it is reported by name. The .txt
    // file below is no draft at all and is passed over without a word.
    std::ofstream(store->ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder" / "roto.vdo") << "{";
    std::ofstream(store->ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder" / "otro.txt") << "{}";
    replyWithSent({sentSheet(71, "Bar Luna"), sentSheet(72, "Bar Mar")});

    SellingSheetOrderListManagerViewController& screen = open();
    EXPECT_EQ(rows(0), std::vector<std::string>{"Bar Sol"});
    EXPECT_EQ(rows(1), (std::vector<std::string>{"Bar Luna", "Bar Mar"}));
    ASSERT_EQ(screen.ordersFromDisk.size(), 1u);
    EXPECT_EQ(screen.ordersFromDisk[0].filename, "2024-05-01-10-00-00.vdo");
    EXPECT_EQ(dynamic_cast<MyTypeCell*>(screen.invoiceTableView->cellForRow({1, 0}))->orderDate->text(), "2024-04-15 09:30:00");
    expectButtonsKnowTheirRows();
    // Opening the screen asks the server for its list once.
    EXPECT_EQ(server.requestsTo(listPath).size(), 1u);
    // The sheet that cannot be read is told of, once.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Pedidos guardados ilegibles | No se pueden leer estos pedidos guardados en el "
                                                 "dispositivo, que se conservan sin cambios: «roto». | Aceptar"});
    run("alert Aceptar");
    // Clears the first report, so that the check at the end sees only alerts raised after the
    // preview.
    ui::AlertController::clearHistory();

    // Back from a preview the lists are read again.
    storeDraft("2024-05-01-11-00-00", validSheet("Bar Nuevo"));
    run("tap viewButton@1.0");
    ASSERT_TRUE(dynamic_cast<WebPreviewViewController*>(window->topViewController()));
    run("tap closeButton");
    // Closing the preview shows the list again, which picks up the draft stored meanwhile and
    // sends a second request to the server.
    EXPECT_EQ(screen.ordersFromDisk.size(), 2u);
    EXPECT_EQ(server.requestsTo(listPath).size(), 2u);
    // The broken file is still in the folder, but it is not reported a second time.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(SheetListTest, TwoCopiesWithinOneSecondAreTwoDraftsAtTheTop)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    replyWithSent({sentSheet(71, "Bar Luna")});
    SellingSheetOrderListManagerViewController& screen = open();

    run("tap copyButton@0.0");
    // The first copy went in at row 0 and pushed the original down to row 1. This tap therefore
    // copies the original again, which is why neither name ends in "(copia) (copia)".
    run("tap copyButton@0.1");
    EXPECT_EQ(rows(0), (std::vector<std::string>{"Bar Sol (copia)", "Bar Sol (copia)", "Bar Sol"}));
    EXPECT_EQ(draftFiles().size(), 3u);
    // Both copies may fall in the same second, so equal names would let the second file replace
    // the first.
    EXPECT_NE(screen.ordersFromDisk[0].filename, screen.ordersFromDisk[1].filename);
    // Checks each row against the file it names, so that a later edit, send or removal reaches the
    // sheet that is shown.
    for (const auto& draft : screen.ordersFromDisk) {
        EXPECT_FALSE(draft.filename.empty());
        EXPECT_EQ(store->load<SellingSheetOrder>(draft.filename, Folder::draft)->orderName, draft.order.orderName);
    }
    // The new copy is at the top, and the table scrolls there so the user sees it.
    EXPECT_EQ(screen.invoiceTableView->lastScrolledToRow(), (ui::IndexPath{0, 0}));
    expectButtonsKnowTheirRows();
    // Copying is done on the device alone and uploads nothing.
    EXPECT_TRUE(server.requestsTo(sendPath).empty());
}

TEST_F(SheetListTest, ACopyOfASentSheetKeepsItsServerFieldsAndEmbedsItsLogo)
{
    const std::string logo = apptest::tinyPNG();
    server.reply("GET", "/logo.png", 200, logo, "image/png");
    // The first sheet has only the address of its logo. The second has an embedded logo as well,
    // and an address for which no picture is set up.
    replyWithSent({sentSheet(71, "Bar Luna", R"(,"distribution_logo_url":")" + server.baseURL() + R"(/logo.png")"),
        sentSheet(72, "Bar Mar", R"(,"distribution_logo":"data:image/png;base64,AAAA","distribution_logo_url":")" + server.baseURL()
            + R"(/falta.png")")});
    SellingSheetOrderListManagerViewController& screen = open();

    run("tap copyButton@1.0");
    // The copy is listed only after the request for its logo has ended, so the test waits for the
    // row to appear.
    dispatch::runUntil([&] { return screen.ordersFromDisk.size() == 1; });
    ASSERT_EQ(screen.ordersFromDisk.size(), 1u);
    const SellingSheetOrder& copy = screen.ordersFromDisk[0].order;
    EXPECT_EQ(copy.orderName, "Bar Luna (copia)");
    // Identifier, token, creation time and PDF address are taken over from the sent sheet; only
    // the name and the logo differ.
    EXPECT_EQ(copy.identifier, 71);
    EXPECT_EQ(copy.orderToken, "tk-71");
    EXPECT_EQ(copy.createdAt, "2024-04-15 09:30:00");
    EXPECT_EQ(copy.PDFURL, screen.ordersFromServer[0].PDFURL);
    // The bytes served are embedded as a data address: the prefix for the picture type, then the
    // bytes in Base64.
    EXPECT_EQ(copy.distributionLogo, "data:image/png;base64," + foundation::base64Encode(logo));
    EXPECT_EQ(store->load<SellingSheetOrder>(screen.ordersFromDisk[0].filename, Folder::draft)->distributionLogo, copy.distributionLogo);

    // No picture arrives: the copy keeps the logo the sent sheet had.
    run("tap copyButton@1.1");
    dispatch::runUntil([&] { return screen.ordersFromDisk.size() == 2; });
    ASSERT_EQ(screen.ordersFromDisk.size(), 2u);
    // With no picture to embed, the logo already in the sheet is kept and not emptied.
    EXPECT_EQ(screen.ordersFromDisk[0].order.distributionLogo, "data:image/png;base64,AAAA");
    EXPECT_EQ(rows(0), (std::vector<std::string>{"Bar Mar (copia)", "Bar Luna (copia)"}));
}

TEST_F(SheetListTest, ACopyThatCannotBeStoredIsNotListed)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    SellingSheetOrderListManagerViewController& screen = open();
    const auto drafts = store->ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder";
    // The folder is moved aside and a plain file takes its name, so that storing the copy must
    // fail after the list was loaded.
    std::filesystem::rename(drafts, drafts.parent_path() / "aparte");
    std::ofstream(drafts) << "not a folder";

    run("tap copyButton@0.0");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No se ha podido guardar la copia en el dispositivo: falta la carpeta donde guardarlo. | Aceptar"});
    // The list held in memory is unchanged: no row appears for a copy that has no file.
    EXPECT_EQ(screen.ordersFromDisk.size(), 1u);
    EXPECT_EQ(rows(0), std::vector<std::string>{"Bar Sol"});
}

TEST_F(SheetListTest, APreviewUploadsTheDraftOnlyForItsPDFAndASentSheetShowsItsOwn)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    replyWithSent({sentSheet(71, "Bar Luna")});
    // The same kind of reply serves previews and sends; here the address is what counts.
    server.reply("POST", sendPath, 200, R"({"url":"https://cdn.test/vista.pdf","order_id":9})");
    open();

    run("tap viewButton@0.0");
    auto* preview = dynamic_cast<WebPreviewViewController*>(window->topViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->webView->url(), "https://cdn.test/vista.pdf");
    ASSERT_EQ(uploads().size(), 1u);
    // A draft has no PDF until the server makes one, so it is uploaded with save false. The draft
    // stays on the device.
    EXPECT_EQ(uploads()[0].save, false);
    EXPECT_EQ(uploads()[0].orderName, "Bar Sol");
    EXPECT_EQ(draftFiles().size(), 1u);
    // The address is dropped once the preview is open, so it cannot be shown for another sheet
    // later.
    EXPECT_FALSE(list->previewUrl.has_value());
    run("tap closeButton");

    run("tap viewButton@1.0");
    preview = dynamic_cast<WebPreviewViewController*>(window->topViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->webView->url(), server.baseURL() + "/pdf/71.pdf");
    // The sent sheet shows the PDF address from the list, so the number of uploads remains one.
    EXPECT_EQ(uploads().size(), 1u);
}

TEST_F(SheetListTest, APreviewAddressThatIsNotHttpOrHttpsIsNotOpenedAndTheUserIsTold)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    std::string sent = sentSheet(71, "Bar Luna");
    // Puts a file address in place of the PDF address in the finished JSON text.
    sent.replace(sent.find(server.baseURL() + "/pdf/71.pdf"), (server.baseURL() + "/pdf/71.pdf").size(), "file:///etc/passwd");
    replyWithSent({sent});
    server.reply("POST", sendPath, 200, R"({"url":"file:///etc/passwd","order_id":9})");
    open();
    // The sheet with this address still decodes and is listed, so the refusal comes when it is
    // opened and not when the list is read.
    ASSERT_EQ(rows(1), std::vector<std::string>{"Bar Luna"});
    // The draft gets its address from the upload reply and the sent sheet from the list; both ways
    // must end in the same message.
    for (const char* button : {"tap viewButton@0.0", "tap viewButton@1.0"}) {
        run(button);
        EXPECT_FALSE(dynamic_cast<WebPreviewViewController*>(window->topViewController())) << button;
        EXPECT_EQ(alerts(), std::vector<std::string>{"No se puede abrir el enlace. | Póngase en contacto con soporte. | Aceptar"}) << button;
        run("alert Aceptar");
        ui::AlertController::clearHistory();
    }
}

TEST_F(SheetListTest, ASentDraftLeavesTheDeviceAndBothListsAreReadAgain)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    storeDraft("2024-05-01-11-00-00", validSheet("Bar Mar"));
    server.reply("POST", sendPath, 200, R"({"url":"https://cdn.test/9.pdf","order_id":9})");
    SellingSheetOrderListManagerViewController& screen = open();
    // The name is read from the row itself, so the test does not depend on the order in which the
    // two drafts are listed.
    const std::string sentName = screen.ordersFromDisk[1].order.orderName;
    // Set after the screen has loaded, so the sent sheet can only appear if the list is asked for
    // again.
    replyWithSent({sentSheet(9, sentName)});

    run("tap sendButton@0.1");
    // This alert has no title, so its entry begins with the separator.
    EXPECT_EQ(alerts(), std::vector<std::string>{" | Pedido enviado correctamente | Aceptar"});
    // Both lists are read again at once, behind the message.
    EXPECT_EQ(rows(0).size(), 1u);
    EXPECT_EQ(rows(1), std::vector<std::string>{sentName});
    run("alert Aceptar");
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].save, true);
    EXPECT_EQ(uploads()[0].orderName, sentName);
    EXPECT_EQ(draftFiles().size(), 1u);
    EXPECT_EQ(rows(0).size(), 1u);
    // The draft that remains must be the other one, not merely one of the two.
    EXPECT_NE(rows(0)[0], sentName);
    EXPECT_EQ(rows(1), std::vector<std::string>{sentName});
    // One request came from opening the screen and one from the reload after the send.
    EXPECT_EQ(server.requestsTo(listPath).size(), 2u);
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());
}

// A sheet whose reply could not be read may have been placed: its next send asks first, and says
// the answer could not be read. A copy of it is an order of its own that holds the same sheet under
// another name: it asks too, and goes when the user says so.
TEST_F(SheetListTest, AnUnansweredSendAsksBeforeTheSheetOrItsCopyGoesAgain)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    // The status is 200, but the body is a web page, so the app cannot tell whether the order was
    // placed. The draft must stay on the device.
    server.reply("POST", sendPath, 200, "<html>Mantenimiento</html>", "text/html");
    SellingSheetOrderListManagerViewController& screen = open();
    run("tap sendButton@0.0");
    run("alert Aceptar");
    ASSERT_EQ(uploads().size(), 1u);
    // The key is read from the stored file and compared with the listed sheet, because the state
    // of a send is looked up by that key.
    const OrderKey sent = *orderKeyOf(*store->load<SellingSheetOrder>("2024-05-01-10-00-00.vdo", Folder::draft));
    EXPECT_EQ(orderKeyOf(screen.ordersFromDisk[0].order), sent);
    EXPECT_EQ(OrderSendStates::shared().stateOf(sent).state->question, SendQuestion::unreadableReply);

    ui::AlertController::clearHistory();
    run("tap sendButton@0.0");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts().front().starts_with("Envío sin respuesta | ")) << alerts().front();
    EXPECT_NE(alerts().front().find("no se pudo leer la respuesta del servidor"), std::string::npos) << alerts().front();
    run("alert Cancelar");
    // Answering Cancelar sends nothing, so the count stays at one.
    EXPECT_EQ(uploads().size(), 1u);

    run("tap copyButton@0.0");
    // The copy is now at row 0 and has a key of its own, so the question below cannot come from
    // matching keys.
    EXPECT_NE(orderKeyOf(screen.ordersFromDisk[0].order), sent);
    // From here on the server would accept the sheet; what holds it back is only the question to
    // the user.
    server.reply("POST", sendPath, 200, R"({"url":"https://cdn.test/9.pdf","order_id":9})");
    ui::AlertController::clearHistory();
    run("tap sendButton@0.0");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts().front().starts_with("Envío sin respuesta | ")) << alerts().front();
    // Nothing goes out while the question is open; the second upload follows the user's answer.
    EXPECT_EQ(uploads().size(), 1u);
    run("alert Enviar de todos modos");
    EXPECT_EQ(alerts().back(), " | Pedido enviado correctamente | Aceptar");
    EXPECT_EQ(uploads().size(), 2u);
}

TEST_F(SheetListTest, AListThatFailsAfterASendSaysSoOnceTheSuccessIsRead)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    server.reply("POST", sendPath, 200, R"({"url":"https://cdn.test/9.pdf","order_id":9})");
    SellingSheetOrderListManagerViewController& screen = open();
    // The first load has already succeeded, so only the reload after the send meets this failure.
    server.reply("GET", listPath, 500, R"({"msg":"Sin servicio"})");

    run("tap sendButton@0.0");
    run("alert Aceptar");
    // The order matters: the user reads first that the order was sent, and then that the list
    // could not be loaded.
    EXPECT_EQ(alerts(), (std::vector<std::string>{" | Pedido enviado correctamente | Aceptar",
                            "Error en la carga de datos | Sin servicio | Trabajar en local, Intentar de nuevo"}));
    run("alert Trabajar en local");
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());
    // The draft is gone although the reload failed, so the sheet cannot be sent again from here.
    EXPECT_EQ(rows(0), std::vector<std::string>{"-"});
}

TEST_F(SheetListTest, ARefusedUploadKeepsTheDraftAndSaysWhy)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    SellingSheetOrderListManagerViewController& screen = open();
    struct Case {
        int status;
        std::string reply;
        std::string command;
        std::string alert;
    };
    // Errors decide the outcome even with status 200: the first reply also has an order_id and the
    // second a url, yet neither counts as a success. Messages of several fields are joined with
    // line breaks. With status 500 the text comes from msg.
    const Case cases[] = {
        {200, R"({"errors":{"email":["El email no es válido."],"fecha":["Falta la fecha."]},"order_id":9})", "tap sendButton@0.0",
            "El pedido no se puede previsualizar | El email no es válido.\nFalta la fecha. | Aceptar"},
        {200, R"({"errors":{"titulo":["Título repetido."]},"url":"https://cdn.test/9.pdf"})", "tap viewButton@0.0",
            "El pedido no se puede previsualizar | Título repetido. | Aceptar"},
        {500, R"({"msg":"Servidor caído"})", "tap sendButton@0.0", "El pedido no se puede previsualizar | Servidor caído | Aceptar"},
    };
    for (const Case& c : cases) {
        ui::AlertController::clearHistory();
        server.reply("POST", sendPath, c.status, c.reply);
        run(c.command);
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
        run("alert Aceptar");
        // The file, its row and the screen on top are the same after each refusal, so the user can
        // correct the sheet and try again.
        EXPECT_EQ(draftFiles(), std::vector<std::string>{"2024-05-01-10-00-00.vdo"});
        EXPECT_EQ(rows(0), std::vector<std::string>{"Bar Sol"});
        EXPECT_TRUE(screen.veloOrderSheet->isHidden());
        EXPECT_EQ(window->topViewController(), &screen);
    }
    // A refusal changes nothing on the server's side of the list, so there is no request beyond
    // the one made on opening.
    EXPECT_EQ(server.requestsTo(listPath).size(), 1u);
}

// The user may leave the list while a send runs: the sent sheet's draft goes all the same, so that
// it cannot be sent again.
TEST_F(SheetListTest, ASentSheetsDraftGoesAlsoWhenTheListHasGone)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    // There is no url here: an order_id without errors is enough for a send to succeed.
    server.reply("POST", sendPath, 200, R"({"order_id":9})");
    SellingSheetOrderListManagerViewController& screen = open();
    auto* cell = dynamic_cast<MyTypeCell*>(screen.invoiceTableView->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The handler is called directly and the event loop is left alone, so the send is still
    // unfinished when the screen is released below.
    screen.sendOrder(*cell->sendButton);
    std::weak_ptr<SellingSheetOrderListManagerViewController> gone = list;
    list.reset();
    window.reset();
    // Confirms that the pending send does not keep the screen alive; otherwise the test would
    // prove nothing. From here on, screen and cell refer to destroyed objects and must not be
    // used.
    ASSERT_TRUE(gone.expired());
    // Only now does the reply come in, with no screen left to handle it, and the draft must still
    // be deleted.
    dispatch::runUntilIdle();
    EXPECT_TRUE(draftFiles().empty());
    EXPECT_EQ(server.requestsTo(sendPath).size(), 1u);
}

TEST_F(SheetListTest, ASendWhoseDraftCannotBeDeletedSaysSoAfterTheSuccess)
{
    storeDraft("2024-05-01-10-00-00", validSheet("Bar Sol"));
    server.reply("POST", sendPath, 200, R"({"order_id":9})");
    SellingSheetOrderListManagerViewController& screen = open();
    // The file goes after the list was loaded, so the row can still be sent but deleting its draft
    // fails.
    std::filesystem::remove(store->ordersDirectoryURL() / "draft_orders" / "SellingSheetOrder" / "2024-05-01-10-00-00.vdo");

    run("tap sendButton@0.0");
    run("alert Aceptar");
    // The second message waits until the first is answered, and says that the order did reach the
    // server.
    EXPECT_EQ(alerts(), (std::vector<std::string>{" | Pedido enviado correctamente | Aceptar",
                            "Error | No se ha podido borrar el pedido almacenado en el iPad, pero sí se ha enviado a servidor. | Aceptar"}));
    // The sheet leaves the list even though deleting its file failed, because it has been sent.
    EXPECT_TRUE(screen.ordersFromDisk.empty());
    EXPECT_EQ(rows(0), std::vector<std::string>{"-"});
}

TEST_F(SheetListTest, RemovingTheSecondOfThreeDraftsKeepsTheOthersButtonsRight)
{
    storeDraft("a", validSheet("Bar Uno"));
    storeDraft("b", validSheet("Bar Dos"));
    storeDraft("c", validSheet("Bar Tres"));
    SellingSheetOrderListManagerViewController& screen = open();
    // The drafts may be listed in any order, so the names are noted here and later checks refer to
    // these positions.
    const std::vector<std::string> before = rows(0);
    const std::string second = screen.ordersFromDisk[1].filename;

    run("tap removeButton@0.1");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | ¿Desea eliminar el borrador? | Cancelar, Borrar"});
    run("alert Cancelar");
    // Cancelling the question leaves all three files in place.
    EXPECT_EQ(draftFiles().size(), 3u);

    run("tap removeButton@0.1");
    run("alert Borrar");
    EXPECT_EQ(rows(0), (std::vector<std::string>{before[0], before[2]}));
    const std::vector<std::string> files = draftFiles();
    // The file that belonged to the tapped row is the one that must be missing, not just any of
    // the three.
    EXPECT_EQ(std::count(files.begin(), files.end(), second), 0);
    expectButtonsKnowTheirRows();

    // The row now second is the third draft: its button removes that one.
    run("tap removeButton@0.1");
    // The third draft moved from row 2 to row 1. Had its button kept the old path, this tap would
    // not have reached it.
    run("alert Borrar");
    EXPECT_EQ(rows(0), std::vector<std::string>{before[0]});
    EXPECT_EQ(draftFiles().size(), 1u);
}

TEST_F(SheetListTest, ACancelledSheetLeavesTheListAtOnceAndAFailureMayBeRetried)
{
    replyWithSent({sentSheet(71, "Bar Luna"), sentSheet(72, "Bar Mar")});
    SellingSheetOrderListManagerViewController& screen = open();

    // Row 1.1 is sheet 72, and the server refuses to cancel it at first.
    server.reply("POST", deletePath, 500, R"({"msg":"No se puede ahora"})");
    run("tap removeButton@1.1");
    EXPECT_EQ(alerts().back(), "Atención | ¿Desea eliminar el pedido enviado? | Cancelar, Borrar");
    run("alert Borrar");
    EXPECT_EQ(alerts().back(), "No se ha podido cancelar el pedido en servidor. | No se puede ahora | Intentar más tarde, Intentar de nuevo");
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());
    run("alert Intentar más tarde");
    // A refused cancellation leaves the row where it was, since the order still stands on the
    // server.
    EXPECT_EQ(rows(1), (std::vector<std::string>{"Bar Luna", "Bar Mar"}));

    run("tap removeButton@1.1");
    run("alert Borrar");
    // The reply changes while the failure alert is open, so the retry from that alert succeeds.
    server.reply("POST", deletePath, 200, "{}");
    run("alert Intentar de nuevo");
    EXPECT_EQ(alerts().back(), " | Pedido cancelado correctamente | Continuar");
    EXPECT_EQ(rows(1), std::vector<std::string>{"Bar Luna"});
    const auto requests = server.requestsTo(deletePath);
    // Two refused attempts and the retry make three requests.
    ASSERT_EQ(requests.size(), 3u);
    // The order is named by its id and token in the query, and the last request still refers to
    // the sheet of the tapped row.
    EXPECT_EQ(testsupport::decodeFields(requests.back().query),
        (std::vector<std::pair<std::string, std::string>>{{"order_id", "72"}, {"order_token", "tk-72"}}));
    // The row was removed from the list in memory; the one request for the list dates from opening
    // the screen.
    EXPECT_EQ(server.requestsTo(listPath).size(), 1u);
}

TEST_F(SheetListTest, OfflineNothingIsSentAndTheUserIsTold)
{
    storeDraft("a", validSheet("Bar Uno"));
    replyWithSent({sentSheet(71, "Bar Luna")});
    SellingSheetOrderListManagerViewController& screen = open();

    // The connection goes only after both lists are loaded, so there are rows in each section to
    // try.
    net::setForcedOffline(true);
    for (const char* command : {"tap viewButton@0.0", "tap sendButton@0.0"}) {
        ui::AlertController::clearHistory();
        run(command);
        EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"}) << command;
        run("alert Aceptar");
    }
    run("tap removeButton@1.0");
    run("alert Borrar");
    // Cancelling a sent order asks for confirmation first; the missing connection is reported
    // after the answer.
    EXPECT_EQ(alerts().back(), "Error | No hay conexión a internet. | Aceptar");
    run("alert Aceptar");

    // Shown again offline: the drafts are read, the sent sheets kept until the user goes on.
    ui::AlertController::clearHistory();
    // Calls the two loads directly, in place of showing the screen again.
    screen.loadOrdersFromDisk();
    screen.loadOrdersFromServer();
    dispatch::runUntilIdle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Ver pedidos guardados localmente"});
    // The veil covers the list until the user answers, and goes away with the only choice offered.
    EXPECT_FALSE(screen.veloOrderSheet->isHidden());
    run("alert Ver pedidos guardados localmente");
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());
    EXPECT_EQ(rows(1), std::vector<std::string>{"Bar Luna"});
    // Being told of the missing connection is not enough: no send or cancellation may have reached
    // the server.
    EXPECT_TRUE(server.requestsTo(sendPath).empty());
    EXPECT_TRUE(server.requestsTo(deletePath).empty());
}

TEST_F(SheetListTest, AFailedListOffersToWorkLocallyOrTryAgain)
{
    server.reply("GET", listPath, 500, R"({"msg":"Sin servicio"})");
    SellingSheetOrderListManagerViewController& screen = open();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error en la carga de datos | Sin servicio | Trabajar en local, Intentar de nuevo"});
    // Set while the failure alert is open, so trying again finds a list that loads.
    replyWithSent({sentSheet(71, "Bar Luna")});
    run("alert Intentar de nuevo");
    EXPECT_EQ(rows(1), std::vector<std::string>{"Bar Luna"});
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());

    // The status is fine but the entry cannot be decoded: its id is a text and other required keys
    // are missing. This must end in an alert, like a failed request.
    server.reply("GET", listPath, 200, R"({"orders":[{"id":"no"}]})");
    ui::AlertController::clearHistory();
    screen.loadOrdersFromServer();
    dispatch::runUntilIdle();
    ASSERT_EQ(alerts().size(), 1u);
    run("alert Trabajar en local");
    EXPECT_TRUE(screen.veloOrderSheet->isHidden());
    // The sheets from the last good load stay listed when a later load fails.
    EXPECT_EQ(rows(1), std::vector<std::string>{"Bar Luna"});
}

TEST_F(SheetListTest, NewAndEditOpenTheEditorOnTheHeldSheet)
{
    SellingSheetOrder draft = validSheet("Bar Sol");
    // A style other than the empty sheet's 0, so the last check shows that the stored draft itself
    // was opened.
    draft.styleIdentifier = 403;
    storeDraft("2024-05-01-10-00-00", draft);
    // Stands for a name left from an earlier edit. A new sheet must clear it, or it would be taken
    // for that stored draft.
    StyleSingleton::shared().orderFilename = "otro.vdo";
    SellingSheetOrderListManagerViewController& screen = open();

    run("tap newOrderButton");
    EXPECT_TRUE(dynamic_cast<StyleSelectorOrderSheet*>(window->topViewController()));
    SellingSheetOrder empty = SellingSheetOrder::emptySheet();
    // Every empty sheet has its own device key, so it is copied over before the two are compared;
    // all other fields must be equal.
    empty.deviceOnly = StyleSingleton::shared().editingOrder->deviceOnly;
    EXPECT_EQ(StyleSingleton::shared().editingOrder, empty);
    EXPECT_FALSE(StyleSingleton::shared().orderFilename.has_value());
    run("tap dismissButtonOrderList");
    EXPECT_EQ(window->topViewController(), &screen);

    run("tap editButton@0.0");
    // Editing sets the file name along with the sheet, so the editor knows which stored draft it
    // has open.
    EXPECT_EQ(StyleSingleton::shared().orderFilename, "2024-05-01-10-00-00.vdo");
    ASSERT_TRUE(StyleSingleton::shared().editingOrder);
    EXPECT_EQ(StyleSingleton::shared().editingOrder->orderName, "Bar Sol");
    EXPECT_EQ(StyleSingleton::shared().editingOrder->styleIdentifier, 403);
}

TEST_F(SheetListTest, CloseGoesBackToTheHomeScreen)
{
    open();
    // The navigation controller is fetched before the tap; one remaining controller means that the
    // list was taken off and the root screen shows.
    auto* navigation = dynamic_cast<ui::NavigationController*>(window->rootViewController());
    run("tap closeButton");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}
