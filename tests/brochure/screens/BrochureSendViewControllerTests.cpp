// The send screen: the summary panels with their warnings, and sending, previewing, saving and
// storing without network against the local server.
#include "support/RefusingAddress.h"
#include "brochure/screens/ScreensFixture.h"
#include "brochure/SerializeAutoSave.h"
#include "models/BrochureRules.h"
#include "network/LoopbackServer.h"
#include "orders/sendstates/OrderSendStates.h"

#include "orders/store/DraftCloudLinks.h"
#include "platform/foundation/FileIO.h"
#include "ui/RoundedUIButton.h"
#include "ui/WebPreviewViewController.h"

using namespace screens_fixture;

namespace {

using Folder = OrderDiskManager::DirectoryName;

class SendTest : public ScreensTest {
protected:
    // The summary alone, as the draft now is.
    BrochureSendViewController& openSummary()
    {
        auto screen = ui::Storyboard(BrochureMenuViewController::storyboardName)
                          .instantiate<BrochureSendViewController>(BrochureSendViewController::storyboardIdentifier);
        editor_test::openAsTheEditorDoes(*screen);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        dispatch::runUntilIdle();
        summary = screen;
        return *screen;
    }

    // The road through the editor: its form first, then the summary.
    BrochureSendViewController& openThroughEditor()
    {
        openEditor();
        run("tap sendButton");
        return sendScreen();
    }

    // A digital beer menu that passes validation.
    static void makeSendable()
    {
        draft()->customerInformation = completeCustomer();
        ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, std::nullopt));
        draft()->chooseStyle(BrochureType::beer, StyleSide::online, 21);
    }

    static Customer fullCustomer()
    {
        Customer customer = completeCustomer();
        customer.localPhone = "956111222";
        customer.url = "puerto.example";
        customer.facebook = "tabernapuerto";
        customer.twitter = "";
        customer.instagram = "@tabernapuerto";
        customer.freeText1 = "Cocina abierta";
        customer.freeText2 = "";
        customer.freeText3 = "Desde 1950";
        customer.commentImageLogo = "Logo en rojo";
        customer.imageLogo = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGM4IScHRAwQCgAfJgQRoo8irwAAAABJRU5ErkJggg==";
        return customer;
    }

    static std::vector<std::string> storedNames(Folder folder)
    {
        std::vector<std::string> names;
        for (const auto& file : OrderDiskManager::shared().listFiles<SaveBrochuresOrder>(folder).value_or(std::vector<StoredOrderFileInfo>{}))
            names.push_back(file.fileName);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<BrochureSendViewController> summary;
};

TEST_F(SendTest, AnEmptyDraftShowsWhatIsMissing)
{
    draft()->includeDigitalBrochure = false;
    BrochureSendViewController& screen = openSummary();
    EXPECT_EQ(screen.localNameLabel->text(), "Nombre del local no especificado");
    EXPECT_EQ(screen.localNameLabel->textColor(), (ui::Color{1.0, 0x4A / 255.0, 0x4A / 255.0, 1.0}));
    EXPECT_EQ(screen.orderDataInfoLeft->text(), "Comandero: no seleccionado\n");
    EXPECT_EQ(screen.orderDataInfoLeftWarning->text(), "Nombre del local no especificado\n");
    // The kind's first language, as its form shows it before any is chosen.
    EXPECT_EQ(screen.orderDataInfoRight->text(), "Español\n");
    EXPECT_EQ(screen.orderDataInfoRightWarning->text(),
        "Nombre del cliente sin especificar\nEmail del cliente sin especificar\nTeléfono de contacto del cliente sin especificar\n"
        "Nº de unidades sin especificar\n");
    EXPECT_EQ(screen.orderDataInfoRightPopupWarning->text(), screen.orderDataInfoRightWarning->text());
    EXPECT_EQ(screen.logoLabel->text(), "Sin logotipo");
    EXPECT_TRUE(screen.localLogoImage->isHidden());
    EXPECT_TRUE(screen.styleDigitalImage->isHidden());
    EXPECT_TRUE(screen.styleImage->isHidden());
    EXPECT_EQ(screen.freeTextForSupport->text(), "");

    // Without a customer record a comment has nowhere to go.
    run("type freeTextForSupport Gracias");
    screen.view().endEditing(true);
    EXPECT_FALSE(draft()->customerInformation.has_value());
}

TEST_F(SendTest, AFullDraftFillsBothPanels)
{
    draft()->customerInformation = fullCustomer();
    ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, 81));
    draft()->includePaperBrochure = true;
    draft()->chooseCount(BrochureType::beer, 25);
    draft()->chooseSecondCount(BrochureType::beer, 10);
    ASSERT_TRUE(draft()->setSelectedSecondPriceType(BrochureType::beer, PriceType::night));
    draft()->chooseOrderSheet(BrochureType::beer, 41);
    draft()->chooseQrMaterial(BrochureType::beer, {std::nullopt, std::nullopt, std::nullopt, 8, 1});
    draft()->chooseStyle(BrochureType::beer, StyleSide::printed, 20);
    ASSERT_TRUE(draft()->setSelectedLogos(BrochureType::beer, 51, 52, 53, 1, 2, 3));
    draft()->chooseStyle(BrochureType::beer, StyleSide::online, 21);
    BrochureSendViewController& screen = openSummary();

    EXPECT_EQ(screen.localNameLabel->text(), "Taberna del Puerto");
    // A free text that is present but empty still gives its line.
    EXPECT_EQ(screen.orderDataInfoLeft->text(),
        "Taberna del Puerto\n956111222\npuerto.example\ntabernapuerto\n@tabernapuerto\nCocina abierta\n\nDesde 1950\n"
        "Comandero: Comandero A5 (COM-A5)\n");
    EXPECT_TRUE(screen.orderDataInfoLeftWarning->isHidden());
    EXPECT_EQ(screen.orderDataInfoRight->text(),
        "Andrés\npuerto@example.test\n956000003\nEspañol\nInglés\nNº de cartas: 25\nNº de cartas de Noche: 10\nNº tacos de madera: 8\n");
    EXPECT_EQ(screen.orderDataInfoRightPopup->text(), screen.orderDataInfoRight->text());
    EXPECT_TRUE(screen.orderDataInfoRightWarning->isHidden());
    EXPECT_TRUE(screen.orderDataInfoRightPopupWarning->isHidden());
    EXPECT_EQ(screen.freeTextForSupport->text(), "Logo en rojo");
    EXPECT_TRUE(screen.localLogoImage->image().has_value());
    EXPECT_FALSE(screen.styleImage->isHidden());
    EXPECT_FALSE(screen.thirdBrandImage->isHidden());
    EXPECT_NE(screen.styleImage->image(), ui::Image::named("ImagenSinEstilo"));
    ASSERT_TRUE(screen.styleLogosInfo.has_value());
    EXPECT_EQ(screen.styleLogosInfo->size(), 3u);
    // The bar may print the menu itself.
    EXPECT_FALSE(screen.buidOrderWithoutPrinted->isHidden());
    EXPECT_FALSE(screen.printedMyselfButton->isHidden());
    EXPECT_DOUBLE_EQ(screen.printedVelkoCenterConstraint->constant(), -22.0);

    // The comment goes to the customer record when its editing ends.
    run("clear freeTextForSupport");
    run("type freeTextForSupport Logo en azul");
    screen.view().endEditing(true);
    EXPECT_EQ(draft()->customerInformation->commentImageLogo, "Logo en azul");
}

TEST_F(SendTest, CountAndQrLinesFollowThePrintOptions)
{
    struct Case {
        bool paper, digital, counts, languages;
        int qrType;
        std::string info, warning;
    };
    const Case cases[] = {
        // Paper off, digital on: no count, the vinyls with 0 for what is not chosen.
        {false, true, true, true, 0, "Español\nNº vinilos mesa: 0\nNº vinilos puerta: 0\n", ""},
        // Both off: no QR line even when its printing is asked.
        {false, false, true, true, 0, "Español\n", "Nº de unidades sin especificar\n"},
        {true, true, true, true, 1, "Español\nNº de cartas: 50\nNº tacos de madera: 0\n", ""},
        // Counts without languages (the catalogue lists none) do not count.
        {true, false, true, false, 0, "Nº vinilos mesa: 0\nNº vinilos puerta: 0\n",
            "Idioma principal sin especificar\nNº de cartas sin especificar\n"},
    };
    for (const Case& each : cases) {
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        draft()->customerInformation = completeCustomer();
        if (each.languages) {
            ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, std::nullopt));
        } else {
            AppSingleton::shared().applicationInformation->brochures->languages.clear();
        }
        draft()->includePaperBrochure = each.paper;
        draft()->includeDigitalBrochure = each.digital;
        draft()->chooseQrMaterial(BrochureType::beer, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, each.qrType});
        if (each.counts)
            draft()->chooseCount(BrochureType::beer, 50);
        BrochureSendViewController& screen = openSummary();
        EXPECT_EQ(screen.orderDataInfoRight->text(), "Andrés\npuerto@example.test\n956000003\n" + each.info);
        EXPECT_EQ(screen.orderDataInfoRightWarning->text(), each.warning);
    }
}

TEST_F(SendTest, AKindWithoutOrderSheetOrPrinterShowsNeither)
{
    openMenu(BrochureType::video);
    draft()->chooseOrderSheet(BrochureType::beer, 41);
    BrochureSendViewController& screen = openSummary();
    EXPECT_EQ(screen.orderDataInfoLeft->text().find("Comandero"), std::string::npos);
    EXPECT_TRUE(screen.buidOrderWithoutPrinted->isHidden());
    EXPECT_TRUE(screen.printedMyselfButton->isHidden());
    EXPECT_DOUBLE_EQ(screen.printedVelkoCenterConstraint->constant(), 0.0);
}

// A style not chosen is the kind's first, as its style sections show it; one chosen of another kind
// is the user's still, refused by the send rather than replaced; a kind offered none shows none.
TEST_F(SendTest, StylesNotChosenShowTheKindsFirstAndOnesOfAnotherKindShowNone)
{
    draft()->includePaperBrochure = true;
    BrochureSendViewController& first = openSummary();
    const SaveBrochuresOrder::Menu shown = std::as_const(*draft()).shownAs(BrochureType::beer).sent.menu;
    EXPECT_EQ(shown.style, 20);
    EXPECT_EQ(shown.styleDigital, 21);
    EXPECT_NE(first.styleImage->image(), ui::Image::named("ImagenSinEstilo"));
    EXPECT_NE(first.styleDigitalImage->image(), ui::Image::named("ImagenSinEstilo"));
    EXPECT_FALSE(first.firstBrandImage->isHidden());

    draft()->chooseStyle(BrochureType::beer, StyleSide::printed, 22);        // a chalkboard cover
    draft()->chooseStyle(BrochureType::beer, StyleSide::online, 20); // a printed cover
    BrochureSendViewController& other = openSummary();
    EXPECT_EQ(other.styleImage->image(), ui::Image::named("ImagenSinEstilo"));
    EXPECT_EQ(other.styleDigitalImage->image(), ui::Image::named("ImagenSinEstilo"));
    const std::vector<std::string> problems = draft()->problemsAs(BrochureType::beer);
    EXPECT_NE(std::find(problems.begin(), problems.end(), invalidStyleMessage), problems.end());

    // Styles the catalogue no longer lists show none.
    AppSingleton::shared().applicationInformation->brochures->styles.clear();
    BrochureSendViewController& none = openSummary();
    EXPECT_EQ(none.styleImage->image(), ui::Image::named("ImagenSinEstilo"));
    EXPECT_EQ(none.styleDigitalImage->image(), ui::Image::named("ImagenSinEstilo"));
    EXPECT_TRUE(none.firstBrandImage->isHidden());
}

TEST_F(SendTest, PanelsMoveBehindAButtonInLandscape)
{
    BrochureSendViewController& screen = openSummary();
    EXPECT_TRUE(screen.orderInfoDataStackView->isShown());
    EXPECT_FALSE(screen.orderInfoBtnDataStackView->isShown());
    ui::Device::current().setOrientation(ui::InterfaceOrientation::landscapeLeft);
    EXPECT_FALSE(screen.orderInfoDataStackView->isShown());
    run("tap infoOrderButton");
    EXPECT_TRUE(screen.panelInfoOrderView->isShown());
    run("tap closeInfoOrderButton");
    EXPECT_FALSE(screen.panelInfoOrderView->isShown());
    ui::Device::current().setOrientation(ui::InterfaceOrientation::portrait);
    EXPECT_TRUE(screen.orderInfoDataStackView->isShown());
}

TEST_F(SendTest, HelpTextsComeFromTheCatalogue)
{
    openSummary();
    run("tap printedVelkoButton");
    EXPECT_EQ(lastAlert(), "Información | Nosotros imprimimos y enviamos las cartas. | Aceptar");
    run("alert Aceptar");
    run("tap printedMyselfButton");
    EXPECT_EQ(lastAlert(), "Información | Imprime tú mismo las cartas en el local. | Aceptar");
}

TEST_F(SendTest, AnIncompleteMenuIsNeitherSentNorStored)
{
    openThroughEditor();
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(),
        "Pedido incompleto | El nombre del establecimiento es obligatorio.\nEl email es obligatorio.\nEl teléfono es obligatorio.\n"
        "El nombre de contacto es obligatorio. | Aceptar");
    run("alert Aceptar");
    net::setForcedOffline(true);
    run("tap makeOrderButton");
    EXPECT_TRUE(requestsTo("saveOrderURL").empty());
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    EXPECT_TRUE(autosaveExists());
}

TEST_F(SendTest, ASentOrderIsShownInsteadOfSentAgain)
{
    makeSendable();
    draft()->orderIdentifier = 555;
    BrochureSendViewController& screen = openThroughEditor();
    ASSERT_TRUE(autosaveExists());
    veilPosts.clear();
    run("tap makeOrderButton");
    ASSERT_EQ(requestsTo("saveOrderURL").size(), 1u);
    const SaveBrochuresOrder sent = ordersReceived().front();
    EXPECT_EQ(sent.save, NetworkManager::OrderRequestType::sendToPrint);
    EXPECT_FALSE(sent.orderIdentifier.has_value());
    EXPECT_EQ(sent.menu.customer.name, "Taberna del Puerto");
    EXPECT_EQ(sent.menu.language1Id, 82);
    EXPECT_EQ(sent.menu.styleDigital, 21);
    EXPECT_NE(requestsTo("saveOrderURL").front().find("\"printed_myself\":false"), std::string::npos);
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_EQ(veilPosts, (std::vector<bool>{true, false}));
    EXPECT_FALSE(autosaveExists());
    EXPECT_EQ(screen.makeOrderButton->title(), "Ver pedido");
    EXPECT_TRUE(screen.buidOrderWithoutPrinted->isHidden());
    EXPECT_TRUE(screen.printedVelkoButton->isHidden());
    EXPECT_DOUBLE_EQ(screen.printedVelkoCenterConstraint->constant(), 0.0);
    ASSERT_TRUE(screen.orderURL.has_value());

    run("alert Aceptar");
    run("tap makeOrderButton");
    EXPECT_EQ(requestsTo("saveOrderURL").size(), 1u);
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(ui::Application::shared().openedURLs().front(), screen.orderURL->absoluteString());
}

TEST_F(SendTest, TheBarPrintingItselfIsSentAsSuch)
{
    makeSendable();
    openThroughEditor();
    run("tap buidOrderWithoutPrinted");
    ASSERT_EQ(requestsTo("saveOrderURL").size(), 1u);
    EXPECT_NE(requestsTo("saveOrderURL").front().find("\"printed_myself\":true"), std::string::npos);
    EXPECT_TRUE(draft()->printedMyself);
}

// After the send the screen keeps showing a sent order, also when it comes back into view from
// a preview: no print option returns, and viewing the order changes nothing of it.
TEST_F(SendTest, ASentOrderStaysSentWhenTheScreenComesBack)
{
    makeSendable();
    BrochureSendViewController& screen = openThroughEditor();
    run("tap buidOrderWithoutPrinted");
    run("alert Aceptar");
    ASSERT_TRUE(screen.orderURL.has_value());
    run("tap previewButton");
    run("tap closeButton");
    ASSERT_EQ(section<BrochureSendViewController>(), &screen);
    EXPECT_TRUE(screen.buidOrderWithoutPrinted->isHidden());
    EXPECT_TRUE(screen.printedMyselfButton->isHidden());
    EXPECT_TRUE(screen.printedVelkoButton->isHidden());
    EXPECT_DOUBLE_EQ(screen.printedVelkoCenterConstraint->constant(), 0.0);

    run("tap makeOrderButton");
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_TRUE(draft()->printedMyself);
    EXPECT_EQ(requestsTo("saveOrderURL").size(), 2u);
}

// Every refusal ends in the alert with the server's reason; nothing reports success.
TEST_F(SendTest, ARefusedSendKeepsTheDraftAndTheAutosave)
{
    struct Case {
        std::string failure;
        std::string message;
    };
    const Case cases[] = {
        {"saveOrderURL=errors:pedidox1", "El campo pedido no es válido."},
        {"saveOrderURL=500x1", "Error simulado del servidor de desarrollo."},
        {"saveOrderURL=404x1", "Error simulado del servidor de desarrollo."},
        {"saveOrderURL=badjsonx1", NetworkManager::supportMessage},
    };
    makeSendable();
    BrochureSendViewController& screen = openThroughEditor();
    for (const Case& each : cases) {
        server->addFailure(*DevServerFailure::parse(each.failure));
        veilPosts.clear();
        run("tap makeOrderButton");
        EXPECT_EQ(lastAlert(), "El pedido no se puede realizar | " + each.message + " | Aceptar") << each.failure;
        run("alert Aceptar");
        EXPECT_EQ(veilPosts, (std::vector<bool>{true, false})) << each.failure;
        EXPECT_TRUE(autosaveExists()) << each.failure;
        EXPECT_EQ(screen.makeOrderButton->title(), "Enviar pedido") << each.failure;
        EXPECT_FALSE(screen.orderURL.has_value()) << each.failure;
        EXPECT_EQ(draft()->customerInformation->name, "Taberna del Puerto") << each.failure;
    }
    // A 200 that cannot be read says nothing of whether the order was placed.
    ASSERT_EQ(OrderSendStates::shared().stateOf(draft()->orderIdentity.key).state->question, SendQuestion::unreadableReply);

    // A logo larger than the server takes.
    draft()->customerInformation->imageLogo = "data:image/png;base64," + std::string(1024 * 1024 + 10, 'A');
    run("tap makeOrderButton");
    run("alert Enviar de todos modos");
    EXPECT_EQ(lastAlert(), "El pedido no se puede realizar | El logotipo supera el tamaño máximo permitido (1 MB). | Aceptar");
    EXPECT_TRUE(autosaveExists());
}

// A server gone (nothing listens): the request never leaves, and the order waits in the outbox as
// one made without network.
TEST_F(SendTest, AServerThatIsGoneKeepsTheOrderForLater)
{
    NetworkConfiguration gone = manager->networkConfiguration();
    gone.urls.baseURLDev = testsupport::refusingURL();
    NetworkManager unreachable(gone, auth);
    ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier,
        [&unreachable] { return std::make_shared<BrochureSendViewController>(unreachable, [] {}); });
    makeSendable();
    openThroughEditor();
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar\". | Aceptar");
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    EXPECT_TRUE(autosaveExists());
}

TEST_F(SendTest, APreviewGoesWithoutTheLogoAndOpensThePdf)
{
    makeSendable();
    draft()->customerInformation = fullCustomer();
    openThroughEditor();
    run("tap previewButton");
    ASSERT_EQ(ordersReceived().size(), 1u);
    const SaveBrochuresOrder asked = ordersReceived().front();
    EXPECT_EQ(asked.save, NetworkManager::OrderRequestType::sendPreview);
    EXPECT_EQ(asked.menu.customer.imageLogo, "");
    auto* preview = dynamic_cast<WebPreviewViewController*>(window->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->previewUrl.has_value());
    EXPECT_TRUE(preview->previewUrl->absoluteString().ends_with(".pdf"));
    EXPECT_EQ(preview->webView->url(), preview->previewUrl->absoluteString());
    // A preview leaves the autosave: nothing was ordered.
    EXPECT_TRUE(autosaveExists());
    run("tap closeButton");

    server->addFailure(*DevServerFailure::parse("saveOrderURL=500x1"));
    run("tap previewButton");
    EXPECT_EQ(lastAlert(), "El pedido no se puede previsualizar | Error simulado del servidor de desarrollo. | Aceptar");
    run("alert Aceptar");

    net::setForcedOffline(true);
    run("tap previewButton");
    EXPECT_EQ(lastAlert(), "Error | No hay conexión a internet. | Aceptar");
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    EXPECT_EQ(ordersReceived().size(), 2u);
}

TEST_F(SendTest, WithoutNetworkTheSendIsKeptUnderTheFirstFreeName)
{
    makeSendable();
    const OrderDiskManager& store = OrderDiskManager::shared();
    // Another order waits under the first name already.
    SaveBrochuresOrder other = *draft()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, true, BrochureType::beer);
    setOrderIdentity(other, OrderIdentity{});
    ASSERT_TRUE(store.saveNew("Sin enviar", other, Folder::outbox));
    openThroughEditor();
    net::setForcedOffline(true);
    const auto keep = [&](const char* name) {
        veilPosts.clear();
        run("tap makeOrderButton");
        EXPECT_EQ(lastAlert(), std::string("Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"") + name
                + "\". | Aceptar");
        EXPECT_EQ(veilPosts, (std::vector<bool>{true, false}));
        run("alert Aceptar");
    };
    keep("Sin enviar(1)");
    // Kept again for the same bar: the same order, over its own file.
    keep("Sin enviar(1)");
    // For another bar: another order.
    Customer otherBar = *draft()->customerInformation;
    otherBar.pold = "100200";
    draft()->setCustomer(otherBar);
    keep("Sin enviar(2)");
    EXPECT_EQ(storedNames(Folder::outbox), (std::vector<std::string>{"Sin enviar(1).vdo", "Sin enviar(2).vdo", "Sin enviar.vdo"}));
    // Its file gone, the order is kept anew under the first free name.
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Sin enviar(2).vdo", Folder::outbox));
    ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>("Sin enviar(1).vdo", Folder::outbox));
    keep("Sin enviar(1)");
    auto stored = store.load<SaveBrochuresOrder>("Sin enviar(1).vdo", Folder::outbox);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->save, NetworkManager::OrderRequestType::sendToPrint);
    EXPECT_EQ(stored->menu.customer.pold, "100200");
    EXPECT_TRUE(requestsTo("saveOrderURL").empty());
    // The draft stays for the user to go on.
    EXPECT_TRUE(autosaveExists());
}

// An order waiting in the outbox, opened for editing, is that file until the server has it: kept
// again without network it stays one file, and once sent it is not offered for sending again, also
// after the editor was left and opened again.
TEST_F(SendTest, AnOutboxOrderOpenedForEditingLeavesTheOutboxOnceSent)
{
    makeSendable();
    const OrderDiskManager& store = OrderDiskManager::shared();
    ASSERT_TRUE(store.saveNew("Sin enviar", *draft()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, true, BrochureType::beer), Folder::outbox));
    // Opened as the orders screen opens it.
    auto opened = std::make_shared<BrochureIntermediateData>();
    BrochureIntermediateData::setShared(opened);
    opened->load(*store.load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox));
    openThroughEditor();

    server->addFailure(*DevServerFailure::parse("saveOrderURL=500x1"));
    run("tap makeOrderButton");
    run("alert Aceptar");
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    net::setForcedOffline(true);
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar\". | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    net::setForcedOffline(false);

    run("tap closeSceneButton");
    openThroughEditor();
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    EXPECT_EQ(ordersReceived().size(), 2u);
}

// Sent again once the network is back, an order kept without network leaves the outbox, so that the
// upload queue does not send it a second time, also when it is a new order changed after a success;
// a draft that now stands for another bar is another order.
TEST_F(SendTest, AnOrderKeptWithoutNetworkLeavesTheOutboxWhenTheSameOrderIsSent)
{
    makeSendable();
    openThroughEditor();
    const auto keepOffline = [&] {
        net::setForcedOffline(true);
        run("tap makeOrderButton");
        run("alert Aceptar");
        net::setForcedOffline(false);
    };

    keepOffline();
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    run("alert Aceptar");

    // Changed after the success the user saw, the menu is a new order: kept without network, then
    // sent without a question, it leaves the outbox.
    run("tap closeSceneButton");
    openThroughEditor();
    draft()->customerInformation->contact = "Lucía";
    keepOffline();
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    run("alert Aceptar");

    run("tap closeSceneButton");
    openThroughEditor();
    keepOffline();
    Customer otherBar = *draft()->customerInformation;
    otherBar.name = "Bar Sol";
    otherBar.pold = "100200";
    draft()->setCustomer(otherBar);
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    EXPECT_EQ(OrderDiskManager::shared().load<SaveBrochuresOrder>("Sin enviar.vdo", Folder::outbox)->menu.customer.name,
        "Taberna del Puerto");
    ASSERT_EQ(ordersReceived().size(), 3u);
    EXPECT_EQ(ordersReceived().back().menu.customer.name, "Bar Sol");
}

// Kept twice without network from one editor, unchanged, the menu is one outbox order.
TEST_F(SendTest, AnOrderKeptTwiceWithoutNetworkIsOneOutboxOrder)
{
    makeSendable();
    openThroughEditor();
    net::setForcedOffline(true);
    for (int time = 0; time < 2; ++time) {
        run("tap makeOrderButton");
        EXPECT_EQ(lastAlert(), "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar\". | Aceptar");
        run("alert Aceptar");
    }
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
}

// A send whose request left and got no answer may have placed the order: the next send asks first,
// nothing leaves unless the user says so, a failure the server answered leaves the question in
// place, and once placed the order asks again before it goes a second time. The outbox file of the
// same order is that order too.
TEST_F(SendTest, AnUnansweredSendAsksBeforeTheOrderGoesAgain)
{
    makeSendable();
    const OrderDiskManager& store = OrderDiskManager::shared();
    ASSERT_TRUE(store.saveNew("Sin enviar", *draft()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, true, BrochureType::beer), Folder::outbox));
    // The server holds the first send well past a shortened time-out.
    net::SessionConfiguration quick = NetworkManager::defaultSessionConfiguration();
    quick.timeoutIntervalForRequest = std::chrono::milliseconds(1000);
    manager->setupSession(quick);
    openThroughEditor();
    const auto state = [&] { return OrderSendStates::shared().stateOf(draft()->orderIdentity.key).state; };

    server->addFailure(*DevServerFailure::parse("saveOrderURL=delay:5000x1"));
    run("tap makeOrderButton");
    EXPECT_EQ(lastAlert(), std::string("El pedido no se puede realizar | ") + NetworkManager::timeoutMessage + " | Aceptar");
    run("alert Aceptar");
    manager->setupSession(NetworkManager::defaultSessionConfiguration());
    ASSERT_EQ(state()->question, SendQuestion::noReply);
    const json::Date firstSend = state()->first;
    // The question names the bar the send named.
    const std::optional<OrderedBar> bar = state()->bar;
    ASSERT_TRUE(bar);
    EXPECT_EQ(*bar, orderedBarOf(*draft()->customerInformation));

    // The question comes before anything leaves; cancelled, nothing does.
    run("tap makeOrderButton");
    EXPECT_TRUE(lastAlert().starts_with("Envío sin respuesta | ")) << lastAlert();
    EXPECT_NE(lastAlert().find("y el servidor no llegó a responder"), std::string::npos) << lastAlert();
    run("alert Cancelar");

    // Refused by the server: that answer says nothing of the first send, which is still asked about.
    run("tap makeOrderButton");
    server->addFailure(*DevServerFailure::parse("saveOrderURL=500x1"));
    run("alert Enviar de todos modos");
    EXPECT_EQ(lastAlert(), "El pedido no se puede realizar | Error simulado del servidor de desarrollo. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(state(), (SendState{SendQuestion::noReply, firstSend, firstSend, {}, false, bar}));

    // Kept without network, then sent: asked, placed, and its outbox file goes.
    net::setForcedOffline(true);
    run("tap makeOrderButton");
    run("alert Aceptar");
    net::setForcedOffline(false);
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    run("tap makeOrderButton");
    EXPECT_TRUE(lastAlert().starts_with("Envío sin respuesta | ")) << lastAlert();
    run("alert Enviar de todos modos");
    EXPECT_EQ(lastAlert(), "Éxito | Pedido realizado correctamente. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(state()->question, SendQuestion::placed);
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    // The held one, the refused one and the last: nothing left when the user cancelled.
    EXPECT_TRUE(dispatch::runUntil([&] { return requestsTo("saveOrderURL").size() >= 3; }));
    EXPECT_EQ(requestsTo("saveOrderURL").size(), 3u);
}

// A send that cannot be noted on the device does not leave: the user is told why.
TEST_F(SendTest, ASendThatCannotBeNotedDoesNotLeave)
{
    makeSendable();
    openThroughEditor();
    foundation::simulateWriteFailure(std::make_error_code(std::errc::no_space_on_device));
    run("tap makeOrderButton");
    foundation::simulateWriteFailure({});
    EXPECT_EQ(lastAlert(), "El pedido no se ha enviado | No se ha podido anotar el envío en el dispositivo (sin espacio en el "
                           "dispositivo), así que el pedido no ha salido. | Aceptar");
    dispatch::runUntilIdle();
    EXPECT_TRUE(requestsTo("saveOrderURL").empty());
    EXPECT_FALSE(OrderSendStates::shared().stateOf(draft()->orderIdentity.key).state);
}

// The user may leave the editor while a request runs: what the answer writes to the stored files
// happens all the same.
TEST_F(SendTest, WhatAnAnswerWritesDoesNotWaitForTheScreen)
{
    makeSendable();
    const OrderDiskManager& store = OrderDiskManager::shared();
    const auto leaveAndAnswer = [&] {
        std::weak_ptr<ui::ViewController> gone = editor->activeViewController();
        window.reset();
        editor.reset();
        ASSERT_TRUE(gone.expired());
        dispatch::runUntilIdle();
    };

    draft()->fileName = "Feria";
    draft()->heldDraftName = "Feria";
    ASSERT_TRUE(store.saveNew("Feria", *draft()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, BrochureType::beer), Folder::draft));
    openThroughEditor().performOrder(NetworkManager::OrderRequestType::saveCloud);
    leaveAndAnswer();
    const auto numbered = store.load<SaveBrochuresOrder>("Feria.vdo", Folder::draft);
    ASSERT_TRUE(numbered && numbered->orderIdentifier);
    EXPECT_EQ(draft()->orderIdentifier, numbered->orderIdentifier);

    ASSERT_TRUE(store.saveNew("Sin enviar", *draft()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, true, BrochureType::beer), Folder::outbox));
    openThroughEditor().performOrder(NetworkManager::OrderRequestType::sendToPrint);
    leaveAndAnswer();
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    EXPECT_FALSE(autosaveExists());
    EXPECT_EQ(ordersReceived().size(), 2u);

    // A save that could not upload goes to the background sync all the same.
    server->addFailure(*DevServerFailure::parse("saveOrderURL=500x1"));
    openThroughEditor().performOrder(NetworkManager::OrderRequestType::saveCloud);
    leaveAndAnswer();
    EXPECT_EQ(syncsStarted, 1);
}

TEST_F(SendTest, SaveAsStoresUploadsAndNumbersTheFileWithoutValidating)
{
    openThroughEditor();
    run("tap saveOrderButton");
    EXPECT_EQ(lastAlert(), "Guardar como | Nombre: | Guardar, Cancelar");
    run("alert Guardar");
    EXPECT_TRUE(storedNames(Folder::draft).empty());

    run("tap saveOrderButton");
    // Only letters a to z, digits and blanks can be typed.
    run("alert-type Mañana 1/");
    run("alert Guardar");
    EXPECT_EQ(storedNames(Folder::draft), std::vector<std::string>{"Maana 1.vdo"});
    ASSERT_EQ(ordersReceived().size(), 1u);
    EXPECT_EQ(ordersReceived().front().save, NetworkManager::OrderRequestType::saveCloud);
    EXPECT_EQ(ordersReceived().front().filename, "Maana 1");
    EXPECT_EQ(lastAlert(), "Pedido guardado | El pedido se encuentra guardado en local y sincronizado | Aceptar");
    run("alert Aceptar");
    auto stored = OrderDiskManager::shared().load<SaveBrochuresOrder>("Maana 1.vdo", Folder::draft);
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->orderIdentifier.has_value());
    EXPECT_EQ(draft()->orderIdentifier, stored->orderIdentifier);
    EXPECT_EQ(draft()->fileName, "Maana 1");
    EXPECT_EQ(syncsStarted, 0);
}

// What a menu leaving the editor keeps of its first values is in the autosave as well: the editor
// restored from it (after a restart, or another kind opened) holds the same choices.
TEST_F(SendTest, WhatAMenuLeavingTheEditorKeepsSurvivesARestore)
{
    makeSendable();
    openThroughEditor();
    const auto restoredChoices = [] {
        const AutosaveRead stored = readAutosaveDraft();
        BrochureIntermediateData restored;
        if (stored.order)
            restored.restoreAutosave(*stored.order);
        return json::encode(restored.autosaveAs(BrochureType::beer).editorOnly).value_or("");
    };
    const auto held = [] { return json::encode(draft()->autosaveAs(BrochureType::beer).editorOnly).value_or(""); };
    const struct {
        const char* road;
        std::vector<std::string> commands;
    } roads[] = {
        {"«Guardar como»", {"tap saveOrderButton", "alert-type Guardada", "alert Guardar", "alert Aceptar"}},
        {"sin red, a la bandeja de salida", {"tap makeOrderButton", "alert Aceptar"}},
    };
    for (const auto& each : roads) {
        SCOPED_TRACE(each.road);
        ASSERT_TRUE(draft()->setSelectedLanguages(BrochureType::beer, 82, std::nullopt));
        draft()->chooseStyle(BrochureType::beer, StyleSide::online, 21);
        // With its printed menu, whose first style shows and is kept.
        draft()->includePaperBrochure = draft()->includePaperBrochureTmp = true;
        net::setForcedOffline(std::string(each.road).starts_with("sin red"));
        for (const std::string& command : each.commands)
            run(command);
        net::setForcedOffline(false);
        ASSERT_TRUE(draft()->choicesOf(BrochureType::beer).style.has_value()) << "the first printed style is kept";
        EXPECT_EQ(restoredChoices(), held());
    }
}

TEST_F(SendTest, SaveAsOverAnExistingNameAsksFirst)
{
    openThroughEditor();
    ASSERT_TRUE(OrderDiskManager::shared().saveNew("Bar", SaveBrochuresOrder{}, Folder::draft));
    const auto before = OrderDiskManager::shared().load<SaveBrochuresOrder>("Bar.vdo", Folder::draft);
    run("tap saveOrderButton");
    run("alert-type Bar");
    run("alert Guardar");
    EXPECT_EQ(lastAlert(), "Atención | Ya existe un archivo con ese nombre. ¿desea sobrescribirlo? | No, Sí");
    run("alert No");
    EXPECT_EQ(OrderDiskManager::shared().load<SaveBrochuresOrder>("Bar.vdo", Folder::draft), before);
    EXPECT_TRUE(requestsTo("saveOrderURL").empty());
    // Not kept, yet named: the next send carries the name.
    EXPECT_EQ(draft()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, false, BrochureType::beer)->filename, "Bar");

    run("tap saveOrderButton");
    run("alert-type Bar");
    run("alert Guardar");
    run("alert Sí");
    EXPECT_EQ(ordersReceived().size(), 1u);
    const auto after = OrderDiskManager::shared().load<SaveBrochuresOrder>("Bar.vdo", Folder::draft);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->filename, "Bar");
    EXPECT_TRUE(after->orderIdentifier.has_value());
}

// A full disk is named as the cause wherever the user's write fails.
TEST_F(SendTest, AFullDiskIsToldAsTheCause)
{
    makeSendable();
    openThroughEditor();
    net::setForcedOffline(true);
    {
        testsupport::FileSizeLimit full(64);
        run("tap makeOrderButton");
        EXPECT_EQ(lastAlert(), "Sin conexión a internet. | Su pedido no se ha podido guardar: sin espacio en el dispositivo. | Aceptar");
        run("alert Aceptar");
        run("tap saveOrderButton");
        run("alert-type Lleno");
        run("alert Guardar");
        EXPECT_EQ(lastAlert(), "Error al guardar pedido. | Su pedido no se ha podido guardar: sin espacio en el dispositivo. | Aceptar");
    }
    EXPECT_TRUE(storedNames(Folder::outbox).empty());
    EXPECT_TRUE(storedNames(Folder::draft).empty());
    EXPECT_EQ(syncsStarted, 0);
}

// The order reaches the server but its number does not fit on the disk: no success is claimed for
// the file, and the draft still reads as the server's order, so it is listed once.
TEST_F(SendTest, ANumberTheDiskRefusesIsToldAndTheDraftStaysOneOrder)
{
    openThroughEditor();
    std::optional<SaveBrochuresOrder> kept = draft()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(kept);
    kept->filename = "Lleno";
    kept->orderIdentifier.reset();
    // The store writes the file's identity (a UUID), when it was made and its version in front of
    // the document.
    const std::size_t identity
        = std::string(R"("file_identity":"00000000-0000-0000-0000-000000000000","file_created":1700000000000000000,"file_revision":1,)").size();
    const std::size_t unnumbered = makeJSONEncoder().encode(*kept)->size() + identity;
    run("tap saveOrderButton");
    run("alert-type Lleno");
    {
        // Room for the stored draft, not for the same draft with its number.
        testsupport::FileSizeLimit full(unnumbered);
        run("alert Guardar");
    }
    ASSERT_EQ(ordersReceived().size(), 1u);
    EXPECT_EQ(lastAlert(), "Pedido guardado | El pedido ha llegado al servidor, pero el dispositivo no ha podido anotar su número "
                           "(sin espacio en el dispositivo); lo anotará en cuanto pueda. | Aceptar");
    EXPECT_EQ(storedNames(Folder::draft), std::vector<std::string>{"Lleno.vdo"});
    const auto known = DraftCloudLinks::shared().load<SaveBrochuresOrder>("Lleno.vdo");
    ASSERT_TRUE(known && known->stored.document.orderIdentifier);
    EXPECT_EQ(known->stored.document.orderIdentifier, draft()->orderIdentifier);
    EXPECT_EQ(known->state, DraftSyncState::unrecorded);
}

// While another upload of the draft is on its way, the save waits for it with the sync manager, and
// says that it will be synchronised once that upload has ended.
TEST_F(SendTest, ASaveWhileTheDraftIsUploadingWaitsForThatUpload)
{
    DraftCloudLinks links(*manager, OrderDiskManager::shared());
    ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier,
        [this, &links] { return std::make_shared<BrochureSendViewController>(*manager, [this] { ++syncsStarted; }, &links); });
    openThroughEditor();
    ASSERT_TRUE(OrderDiskManager::shared().saveNew("Bar", SaveBrochuresOrder {}, Folder::draft));
    DraftCloudLinks::UploadHandle earlier = links.beginUpload({ DraftKind::brochure, "Bar.vdo",
        OrderDiskManager::shared().loadWithIdentity<SaveBrochuresOrder>("Bar.vdo", Folder::draft)->version(),
        SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
    ASSERT_TRUE(earlier);
    run("tap saveOrderButton");
    run("alert-type Bar");
    run("alert Guardar");
    run("alert Sí");
    EXPECT_EQ(lastAlert(), "Pedido guardado | Su pedido se encuentra guardado en local y se sincronizará en cuanto termine el envío "
                           "anterior de este pedido. | Aceptar");
    EXPECT_EQ(syncsStarted, 1);
    EXPECT_TRUE(requestsTo("saveOrderURL").empty());
    run("alert Aceptar");

    // Once it has ended, the save uploads at once.
    earlier.reset();
    run("tap saveOrderButton");
    run("alert-type Bar");
    run("alert Guardar");
    run("alert Sí");
    EXPECT_EQ(ordersReceived().size(), 1u);
    EXPECT_FALSE(isSending(links.state({ DraftKind::brochure, "Bar.vdo" })));
    EXPECT_EQ(syncsStarted, 1);
}

// The server answers a save «too many requests»: its upload tries again ten seconds later. The draft
// deleted meanwhile, that attempt never leaves.
TEST_F(SendTest, ASaveWhoseDraftIsDeletedWhileItWaitsToTryAgainLeavesNoMore)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    server->addFailure(*DevServerFailure::parse("saveOrderURL=419x1"));
    // Deleted five seconds after it is kept: once the first attempt is answered, before the next.
    const int observer = OrderDiskManager::shared().addObserver([](const OrderDiskManager::Change& change) {
        if (change.kind == OrderDiskManager::Change::Kind::created && change.fileName == "Borrado.vdo")
            dispatch::main().asyncAfter(std::chrono::seconds(5),
                [] { OrderDiskManager::shared().deleteStoredOrderFile<SaveBrochuresOrder>("Borrado.vdo", Folder::draft); });
    });
    openThroughEditor();
    run("tap saveOrderButton");
    run("alert-type Borrado");
    run("alert Guardar");
    OrderDiskManager::shared().removeObserver(observer);
    EXPECT_EQ(requestsTo("saveOrderURL").size(), 1u);
    EXPECT_FALSE(OrderDiskManager::shared().fileExists<SaveBrochuresOrder>("Borrado", Folder::draft));
    dispatch::setTimeSource(nullptr);
}

// A save the server answers 504 (no answer came from behind its gateway) may have made its cloud draft:
// the screen says the order is kept, and that it goes again only once the user's orders show whether
// the server has it. Kept again meanwhile, nothing leaves, and the screen says why.
TEST_F(SendTest, ASaveThatGotNoAnswerIsNotSentAgainBeforeTheServerShowsWhatItMade)
{
    server->addFailure(*DevServerFailure::parse("saveOrderURL=504x1"));
    openThroughEditor();
    run("tap saveOrderButton");
    run("alert-type Lento");
    run("alert Guardar");
    EXPECT_EQ(lastAlert(), "Guardado sólo localmente | Su pedido se encuentra guardado en local. El servidor no ha respondido a tiempo y "
                           "puede que ya lo haya guardado en la nube: se sincronizará en cuanto sus pedidos en el servidor muestren si "
                           "lo guardó, sin guardarlo dos veces. | Aceptar");
    EXPECT_EQ(syncsStarted, 1);
    run("alert Aceptar");

    run("tap saveOrderButton");
    run("alert-type Lento");
    run("alert Guardar");
    run("alert Sí");
    EXPECT_EQ(lastAlert(), "Guardado sólo localmente | Su pedido se encuentra guardado en local. El envío anterior de este pedido quedó "
                           "sin respuesta del servidor: se sincronizará en cuanto sus pedidos en el servidor muestren si lo guardó, sin "
                           "guardarlo dos veces. | Aceptar");
    EXPECT_EQ(ordersReceived().size(), 1u);
    EXPECT_EQ(syncsStarted, 2);
}

// A stored draft put back from an older copy of its file while the application runs, then kept over
// again: whatever revision the file counts, that version goes at once, and the screen says so.
TEST_F(SendTest, AKeepOverAnOlderCopyPutBackGoesAtOnce)
{
    // Links of this test's client, whose session an update of the user's cloud draft goes with.
    DraftCloudLinks links(*manager, OrderDiskManager::shared());
    ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier,
        [this, &links] { return std::make_shared<BrochureSendViewController>(*manager, [this] { ++syncsStarted; }, &links); });
    openThroughEditor();
    const std::filesystem::path path = OrderDiskManager::shared().ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Bar.vdo";
    const auto keepAsBar = [&](bool over) {
        run("tap saveOrderButton");
        run("alert-type Bar");
        run("alert Guardar");
        if (over)
            run("alert Sí");
    };
    keepAsBar(false);
    run("alert Aceptar");
    const std::optional<std::string> first = foundation::readFile(path);
    ASSERT_TRUE(first);
    keepAsBar(true);
    run("alert Aceptar");
    ASSERT_EQ(ordersReceived().size(), 2u);

    ASSERT_TRUE(foundation::writeFileAtomically(path, *first));
    keepAsBar(true);
    EXPECT_EQ(lastAlert(), "Pedido guardado | El pedido se encuentra guardado en local y sincronizado | Aceptar");
    EXPECT_EQ(ordersReceived().size(), 3u);
    EXPECT_EQ(syncsStarted, 0);
}

// A save or a send to print whose request never left (the connection refused, no route to the
// server) is handled as one made without network, and says so: it is no server incident.
TEST_F(SendTest, ASaveThatNeverLeftIsKeptAsWithoutNetwork)
{
    const testsupport::RefusingPort closed;
    NetworkManager refusing(testsupport::configurationFor("http://127.0.0.1:" + std::to_string(closed.port())), auth);
    ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName, BrochureSendViewController::storyboardIdentifier,
        [this, &refusing] { return std::make_shared<BrochureSendViewController>(refusing, [this] { ++syncsStarted; }); });
    openThroughEditor();
    run("tap saveOrderButton");
    run("alert-type Cerrado");
    run("alert Guardar");
    ASSERT_TRUE(dispatch::runUntil([&] { return syncsStarted == 1; }));
    EXPECT_EQ(lastAlert(), "Guardado sólo localmente | Su pedido se encuentra guardado en local, pero no se ha podido sincronizar. | Aceptar");
    EXPECT_EQ(storedNames(Folder::draft), std::vector<std::string>{"Cerrado.vdo"});
    run("alert Aceptar");

    // A send to print that never left waits in the outbox, as one made without network, and leaves
    // nothing to ask about.
    makeSendable();
    run("tap makeOrderButton");
    ASSERT_TRUE(dispatch::runUntil([&] { return lastAlert().starts_with("Sin conexión a internet."); }));
    EXPECT_EQ(lastAlert(), "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar\". | Aceptar");
    EXPECT_EQ(storedNames(Folder::outbox), std::vector<std::string>{"Sin enviar.vdo"});
    EXPECT_FALSE(OrderSendStates::shared().stateOf(draft()->orderIdentity.key).state);
}

TEST_F(SendTest, ASaveThatCannotUploadGoesToTheBackgroundSync)
{
    openThroughEditor();
    net::setForcedOffline(true);
    run("tap saveOrderButton");
    run("alert-type Local");
    run("alert Guardar");
    EXPECT_EQ(lastAlert(), "Guardado sólo localmente | Su pedido se encuentra guardado en local, pero no se ha podido sincronizar. | Aceptar");
    EXPECT_EQ(storedNames(Folder::draft), std::vector<std::string>{"Local.vdo"});
    EXPECT_EQ(syncsStarted, 1);
    run("alert Aceptar");

    net::setForcedOffline(false);
    server->addFailure(*DevServerFailure::parse("saveOrderURL=500x1"));
    run("tap saveOrderButton");
    run("alert-type Remoto");
    run("alert Guardar");
    EXPECT_EQ(lastAlert(), "El pedido no se puede sincronizar | Error simulado del servidor de desarrollo. | Aceptar");
    EXPECT_EQ(syncsStarted, 2);
    auto stored = OrderDiskManager::shared().load<SaveBrochuresOrder>("Remoto.vdo", Folder::draft);
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->orderIdentifier.has_value());
}

}
