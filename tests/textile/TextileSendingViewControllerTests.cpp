#include "textile/TextileScreenFixture.h"

#include <atomic>

#include "platform/net/Reachability.h"

#include "common/JSONCoders.h"
#include "orders/sendstates/OrderSendStates.h"
#include "network/NetworkManager.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/json/JsonCoding.h"
#include "ui/WebPreviewViewController.h"

namespace {

using namespace textile_fixture;
using Folder = OrderDiskManager::DirectoryName;

constexpr const char* uploadPath = "/createTextileOrder";

std::string answer(const std::string& members)
{
    return "{" + members + "}";
}

class SendingTest : public TextileScreenTest {
protected:
    // Ana's session: the cloud drafts her uploads make are hers.
    void SetUp() override
    {
        TextileScreenTest::SetUp();
        NetworkManager::shared().setAccessToken("token-de-ana", ana);
    }

    void TearDown() override
    {
        TextileScreenTest::TearDown();
        NetworkManager::shared().clearAccessToken();
    }

    static constexpr const char* ana = "ana@velko.test";

    // A draft that validates: Álamo black T-shirts M 4 and L 2, the red apron M 5.
    static void fillDraft()
    {
        TextileIntermediateData& d = draft();
        d.customer = validCustomer();
        d.customizedText = "Equipo Sol";
        d.selectTypography(roboto);
        d.addToCart(4, alamoBlackM);
        d.addToCart(2, alamoBlackL);
        d.addToCart(5, alamoApronRedM);
    }

    TextileSendingViewController& openReview()
    {
        openMenu();
        run("tap sendSectionButton");
        return review();
    }

    TextileSendingViewController& review() { return section<TextileSendingViewController>(); }

    // The JSON bodies the server received on the upload path, parsed back into documents.
    std::vector<SaveTextileOrder> uploads() const
    {
        std::vector<SaveTextileOrder> documents;
        for (const auto& request : server.requestsTo(uploadPath)) {
            auto decoded = makeJSONDecoder().decode<SaveTextileOrder>(request.body);
            EXPECT_TRUE(decoded) << request.body;
            if (decoded)
                documents.push_back(*decoded);
        }
        return documents;
    }

    std::filesystem::path storedFile(Folder folder, const std::string& name) const
    {
        return OrderDiskManager::shared().ordersDirectoryURL() / OrderDiskManager::rawValue(folder) / "SaveTextileOrder" / (name + ".vdo");
    }
};

TEST_F(SendingTest, AnEmptyCartShowsOnePlaceholderRowThatCannotBeDeleted)
{
    TextileSendingViewController& screen = openReview();
    EXPECT_EQ(screen.tableView->numberOfRows(0), 1);
    EXPECT_EQ(screen.tableView->cellForRow({0, 0})->reuseIdentifier(), "EmptyCellItemIdentifier");
    EXPECT_TRUE(screen.tableView->swipeActionTitles({0, 0}).empty());
    EXPECT_EQ(screen.addedElementsLabel->text(), "");
    EXPECT_FALSE(screen.brandImage->image());
    // The review keeps the application in portrait until it leaves.
    EXPECT_EQ(ui::Device::current().orientation(), ui::InterfaceOrientation::portrait);
}

TEST_F(SendingTest, RowsListTheCartAndTheSummaryFollowsEveryDeletion)
{
    fillDraft();
    TextileSendingViewController& screen = openReview();
    dispatch::runUntilIdle();
    EXPECT_EQ(screen.showingTextLabel->text(), "Equipo Sol");
    EXPECT_EQ(screen.addedElementsLabel->text(), "Referencias: 2 unidades: 11");
    ASSERT_TRUE(screen.brandImage->image());
    EXPECT_EQ(screen.brandImage->image()->cacheKey(), "brand-101");
    const std::string outline = shown();
    for (const char* line : {"Label articleLabel «Camiseta - Unisex - Negro»", "Label sizeUnitsLabel «4 uds. M»",
             "Label sizeUnitsLabel «2 uds. L»", "Label articleLabel «Delantal - Mujer - Rojo»", "Label sizeUnitsLabel «5 uds. M»"})
        EXPECT_NE(outline.find(line), std::string::npos) << line << "\n" << outline;

    run("swipe tableView 0 0 Eliminar");
    EXPECT_EQ(draft().order.size(), 1u);
    EXPECT_EQ(screen.tableView->numberOfRows(0), 1);
    EXPECT_EQ(screen.addedElementsLabel->text(), "Referencias: 1 unidades: 5");

    run("swipe tableView 0 0 Eliminar");
    EXPECT_TRUE(draft().order.empty());
    EXPECT_EQ(screen.tableView->numberOfRows(0), 1);
    EXPECT_EQ(screen.tableView->cellForRow({0, 0})->reuseIdentifier(), "EmptyCellItemIdentifier");
    EXPECT_EQ(screen.addedElementsLabel->text(), "");
    EXPECT_FALSE(screen.brandImage->image());
}

TEST_F(SendingTest, AnIncompleteOrderListsEveryProblem)
{
    // The form was shown and left: the draft has a customer made of empty fields.
    openReview();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Pedido incompleto | Debe rellenar primero el código Norvato.\n"
                                                 "Debe rellenar primero el nombre del establecimiento.\nDebe introducir un nombre de contacto.\n"
                                                 "Debe introducir un email.\nDebe introducir un teléfono.\nDebe rellenar el texto a mostrar\n"
                                                 "El carrito debe contener al menos 10 artículos.\nSeleccione una tipografía válida | Aceptar"});
    run("alert Aceptar");
    run("tap previewOrderButton");
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(server.requestsTo(uploadPath).empty());
}

TEST_F(SendingTest, ASendPostsTheDocumentAndThenOpensThePlacedOrder)
{
    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/1001","order_id":1001)"));
    fillDraft();
    TextileSendingViewController& screen = openReview();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Pedido realizado correctamente. | Aceptar"});
    run("alert Aceptar");
    EXPECT_EQ(screen.makeOrderButton->currentTitle(), "Ver pedido");
    EXPECT_TRUE(screen.veilView->isHidden());

    const auto requests = server.requestsTo(uploadPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto expected = makeJSONDecoder().decode<SaveTextileOrder>(
        R"({"save":1,"order":{"message":"Equipo Sol","application_type_id":8,"typography_id":641,)"
        R"("lines":[{"textil_id":702,"quantity":4},{"textil_id":703,"quantity":2},{"textil_id":711,"quantity":5}]},)"
        R"("customer":{"name":"Bar El Sol","contact":"Lucía","email":"elsol@example.test","telephone":"954000001","pold":"100200",)"
        R"("placePostalCode":"","placeLocality":"","placeProvinceName":""}})");
    ASSERT_TRUE(expected);
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(makeJSONEncoder().encode(uploads()[0]), makeJSONEncoder().encode(*expected));
    EXPECT_EQ(draft().order.size(), 2u);   // the draft stays

    // A second tap opens the order instead of sending again.
    run("tap makeOrderButton");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://velko.test/pedidos/1001"});
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 1u);
    // A new review sends again.
    run("tap productsSectionButton");
    run("tap sendSectionButton");
    EXPECT_EQ(review().makeOrderButton->currentTitle(), "Realizar pedido");
}

// A cloud copy sent to print goes only once the device has noted that the send may use its cloud
// draft up. When it cannot (a folder stands where the note goes), nothing leaves, the user reads
// why, and the send counts as never made: once the note can be written it goes without a question.
TEST_F(SendingTest, ASendThatMayUseACloudDraftUpGoesOnlyOnceNoted)
{
    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/1002","order_id":1002)"));
    fillDraft();
    // Opened from Ana's list: a cloud draft whose owner the device knows.
    DraftCloudLinks::shared().openedFromTheCloud(1001, SectionIdentifier::Textile { ApplicationType::textil }, ana);
    draft().orderIdentifier = 1001;
    // Read as it is, with nothing owed; then the note's place is taken.
    ASSERT_FALSE(DraftCloudLinks::shared().recordProblem());
    const std::filesystem::path note = foundation::documentsDirectory() / DraftCloudLinks::recordFileName;
    std::filesystem::remove(note);
    std::filesystem::create_directories(note);
    openReview();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string> { "El pedido no se ha enviado | No se ha podido anotar en el dispositivo que este envío "
                                                   "puede gastar el borrador en la nube del pedido (error de escritura en el dispositivo "
                                                   "(Is a directory)), así que el pedido no ha salido. | Aceptar" });
    run("alert Aceptar");
    EXPECT_TRUE(server.requestsTo(uploadPath).empty());
    EXPECT_TRUE(review().veilView->isHidden());

    std::filesystem::remove(note);
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Éxito | Pedido realizado correctamente. | Aceptar"});
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].orderIdentifier, 1001);
}

TEST_F(SendingTest, AnswersWithoutAWebAddressAreReportedNotOpened)
{
    fillDraft();
    TextileSendingViewController& screen = openReview();
    const std::pair<std::string, std::string> cases[] = {
        {R"("order_id":1)", "Error | No hay url para ver el pedido realizado. Contacte con soporte. | Aceptar"},
        {R"("url_order":"file:///etc/passwd","order_id":1)", "Error | No hay url para ver el pedido realizado. Contacte con soporte. | Aceptar"},
    };
    for (const auto& [members, alert] : cases) {
        server.reply("POST", uploadPath, 200, answer(members));
        // The server took the order even without an address: another send of it, or of what it
        // held, asks first.
        draft().orderIdentity.key = makeOrderKey();
        draft().orderComment = members;
        run("tap makeOrderButton");
        EXPECT_EQ(alerts(), std::vector<std::string>{alert}) << members;
        run("alert Aceptar");
        EXPECT_EQ(screen.makeOrderButton->currentTitle(), "Realizar pedido");
    }
    server.reply("POST", uploadPath, 200, answer(R"x("url_pdf":"javascript:alert(1)")x"));
    run("tap previewOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay url que previsualizar. Contacte con soporte. | Aceptar"});
    run("alert Aceptar");
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

TEST_F(SendingTest, APreviewOpensTheServersDocument)
{
    server.reply("POST", uploadPath, 200, answer(R"("url_pdf":"https://velko.test/previas/7.pdf")"));
    fillDraft();
    TextileSendingViewController& screen = openReview();
    run("tap previewOrderButton");
    auto* preview = dynamic_cast<WebPreviewViewController*>(window->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->previewUrl);
    EXPECT_EQ(preview->previewUrl->absoluteString(), "https://velko.test/previas/7.pdf");
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].save, NetworkManager::OrderRequestType::sendPreview);
    run("tap closeButton");
    EXPECT_EQ(window->topViewController(), menu.get());
    EXPECT_TRUE(screen.veilView->isHidden());

    net::setForcedOffline(true);
    run("tap previewOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
}

TEST_F(SendingTest, AFailedUploadNamesWhatCouldNotBeDone)
{
    server.reply("POST", uploadPath, 500, R"({"msg":"Servidor en mantenimiento"})");
    fillDraft();
    TextileSendingViewController& screen = openReview();
    run("tap makeOrderButton");
    run("alert Aceptar");
    run("tap previewOrderButton");
    run("alert Aceptar");
    run("tap storeOrderButton");
    run("alert-type Sol");
    run("alert Guardar");
    EXPECT_EQ(alerts(), (std::vector<std::string>{"El pedido no se puede realizar | Servidor en mantenimiento | Aceptar",
                            "El pedido no se puede previsualizar | Servidor en mantenimiento | Aceptar",
                            "Guardar como | Nombre: | Guardar, Cancelar",
                            "El pedido no se puede sincronizar | Servidor en mantenimiento | Aceptar"}));
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_TRUE(std::filesystem::exists(storedFile(Folder::draft, "Sol")));
}

TEST_F(SendingTest, OfflineASendGoesToTheOutboxUnderTheFirstFreeName)
{
    fillDraft();
    const OrderDiskManager& store = OrderDiskManager::shared();
    SaveTextileOrder other;
    ASSERT_TRUE(store.saveNew("Sin enviar", other, Folder::outbox));
    ASSERT_TRUE(store.saveNew("Sin enviar(1)", other, Folder::outbox));
    net::setForcedOffline(true);
    openReview();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{
                            "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar(2)\". | Aceptar"});
    const auto stored = store.load<SaveTextileOrder>("Sin enviar(2).vdo", Folder::outbox);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->save, NetworkManager::OrderRequestType::sendToPrint);
    EXPECT_EQ(stored->orderInformation.orderLines.size(), 3u);
    EXPECT_TRUE(server.requestsTo(uploadPath).empty());
}

TEST_F(SendingTest, SaveAsStoresTheDraftAndWritesTheServersNumberBack)
{
    server.reply("POST", uploadPath, 200, answer(R"("order_id":4242)"));
    fillDraft();
    draft().orderIdentifier = 99;
    TextileSendingViewController& screen = openReview();
    run("tap storeOrderButton");
    // Accented letters and punctuation do not go in.
    run("alert-type Pedido Sevilla ñ-2");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Guardar como | Nombre: | Guardar, Cancelar"});
    run("alert Guardar");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Pedido guardado | El pedido se encuentra guardado en local y sincronizado | Aceptar"});
    run("alert Aceptar");

    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].save, NetworkManager::OrderRequestType::saveCloud);
    EXPECT_EQ(uploads()[0].filename, "Pedido Sevilla 2");
    EXPECT_EQ(uploads()[0].orderIdentifier, std::nullopt);   // a copy under a new name is a new order
    EXPECT_EQ(draft().filename, "Pedido Sevilla 2");
    EXPECT_EQ(draft().orderIdentifier, 4242);
    const auto stored = OrderDiskManager::shared().load<SaveTextileOrder>("Pedido Sevilla 2.vdo", Folder::draft);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->orderIdentifier, 4242);
    EXPECT_EQ(stored->save, NetworkManager::OrderRequestType::saveCloud);
    EXPECT_TRUE(screen.veilView->isHidden());

    // The name is taken: "No" leaves the file; "Sí" replaces it and synchronises again.
    const std::string before = testsupport::readFile(storedFile(Folder::draft, "Pedido Sevilla 2"));
    draft().customizedText = "Otro texto";
    run("tap storeOrderButton");
    run("alert-type Pedido Sevilla 2");
    run("alert Guardar");
    EXPECT_EQ(alerts().back(), "Atención | Ya existe un archivo con ese nombre. ¿desea sobrescribirlo? | No, Sí");
    run("alert No");
    EXPECT_EQ(testsupport::readFile(storedFile(Folder::draft, "Pedido Sevilla 2")), before);
    run("tap storeOrderButton");
    run("alert-type Pedido Sevilla 2");
    run("alert Guardar");
    run("alert Sí");
    run("alert Aceptar");
    EXPECT_EQ(OrderDiskManager::shared().load<SaveTextileOrder>("Pedido Sevilla 2.vdo", Folder::draft)->orderInformation.message,
        "Otro texto");
    ASSERT_EQ(uploads().size(), 2u);
    // Kept again under its own name, the order updates its own cloud draft.
    EXPECT_EQ(uploads()[1].orderIdentifier, 4242);

    // Over the file of another order, it is that order, and updates that order's cloud draft, which the
    // editor holds from then on.
    std::optional<SaveTextileOrder> other = draft().makeSaveRequest(NetworkManager::OrderRequestType::saveCloud, false);
    ASSERT_TRUE(other);
    setOrderIdentity(*other, OrderIdentity {});
    other->orderIdentifier = 77;
    ASSERT_TRUE(OrderDiskManager::shared().saveNew("Otro", *other, Folder::draft, ana));
    run("tap storeOrderButton");
    run("alert-type Otro");
    run("alert Guardar");
    run("alert Sí");
    run("alert Aceptar");
    ASSERT_EQ(uploads().size(), 3u);
    EXPECT_EQ(uploads()[2].orderIdentifier, 77);
    EXPECT_EQ(orderKeyOf(*OrderDiskManager::shared().load<SaveTextileOrder>("Otro.vdo", Folder::draft)), orderKeyOf(*other));
    EXPECT_EQ(draft().heldDraftName, "Otro");
}

// The server answers a "Guardar como" «too many requests»: its upload tries again ten seconds later.
// The stored order deleted meanwhile, that attempt never leaves.
TEST_F(SendingTest, ASaveAsWhoseOrderIsDeletedWhileItWaitsToTryAgainLeavesNoMore)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    std::atomic<int> answered = 0;
    const auto route = server.on("POST", uploadPath, [&answered](const httplib::Request&, httplib::Response& response) {
        if (answered++ == 0) {
            OrderDiskManager::shared().deleteStoredOrderFile<SaveTextileOrder>("Borrado.vdo", Folder::draft);
            response.status = 419;
        }
        response.set_content(answer(R"("order_id":4545)"), "application/json");
    });
    fillDraft();
    openReview();
    run("tap storeOrderButton");
    run("alert-type Borrado");
    run("alert Guardar");
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(storedFile(Folder::draft, "Borrado")));
    dispatch::setTimeSource(nullptr);
}

// A "Guardar como" the server answers 504 (no answer came from behind its gateway) may have made its
// cloud draft: the review says the order is kept, and nothing of it leaves until the user's orders
// show what that upload made. Kept again meanwhile, the review says why it waits.
TEST_F(SendingTest, ASaveAsThatGotNoAnswerIsNotSentAgainBeforeTheServerShowsWhatItMade)
{
    server.reply("POST", uploadPath, 504, "");
    fillDraft();
    openReview();
    run("tap storeOrderButton");
    run("alert-type Lento");
    run("alert Guardar");
    EXPECT_EQ(alerts().back(), "Guardado sólo localmente | Su pedido se encuentra guardado en local. El servidor no ha respondido a "
                               "tiempo y puede que ya lo haya guardado en la nube: cuando sus pedidos en el servidor muestren si lo "
                               "guardó, este borrador quedará unido a él, sin guardarlo dos veces; lo que falte se sincronizará al "
                               "volver a guardarlo. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(DraftCloudLinks::shared().state({ DraftKind::textile, "Lento.vdo" }), DraftSyncState::unanswered);

    draft().customizedText = "Otro texto";
    run("tap storeOrderButton");
    run("alert-type Lento");
    run("alert Guardar");
    run("alert Sí");
    EXPECT_EQ(alerts().back(), "Guardado sólo localmente | Su pedido se encuentra guardado en local. El envío anterior de este pedido "
                               "quedó sin respuesta del servidor: cuando sus pedidos en el servidor muestren si lo guardó, este borrador "
                               "quedará unido a él, sin guardarlo dos veces; lo que falte se sincronizará al volver a guardarlo. "
                               "| Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 1u);
    EXPECT_EQ(OrderDiskManager::shared().load<SaveTextileOrder>("Lento.vdo", Folder::draft)->orderIdentifier, std::nullopt);

    // The user's list, in «Pedidos», shows the cloud draft that upload made (the establishment as the
    // server writes it): the stored order takes its number, and the next keep updates it.
    DraftCloudLinks& links = DraftCloudLinks::shared();
    const DraftCloudLinks::ListedCloudDraft made { DraftKind::textile, 4646, SectionIdentifier::Textile { ApplicationType::textil },
        { "Lento", { "100200", "BAR EL SOL" } } };
    const DraftCloudLinks::CloudDraftsListed listed {
        .account = ServerAccount(ana), .kinds = { DraftKind::textile }, .cloudDrafts = { made }, .whole = true, .askedAt = links.now()
    };
    EXPECT_TRUE(links.unansweredUploadsListed(listed).numbered);
    EXPECT_EQ(OrderDiskManager::shared().load<SaveTextileOrder>("Lento.vdo", Folder::draft)->orderIdentifier, 4646);

    server.reply("POST", uploadPath, 200, answer(R"("order_id":4747)"));
    run("tap storeOrderButton");
    run("alert-type Lento");
    run("alert Guardar");
    run("alert Sí");
    EXPECT_EQ(alerts().back(), "Pedido guardado | El pedido se encuentra guardado en local y sincronizado | Aceptar");
    ASSERT_EQ(uploads().size(), 2u);
    EXPECT_EQ(uploads()[1].orderIdentifier, 4646);
}

// The order reaches the server, but its number does not fit on the disk: that is what is said.
TEST_F(SendingTest, ANumberTheDiskRefusesIsToldAndKeptForTheStoredOrder)
{
    server.reply("POST", uploadPath, 200, answer(R"("order_id":4343)"));
    fillDraft();
    openReview();
    run("tap storeOrderButton");
    std::optional<SaveTextileOrder> kept = draft().makeSaveRequest(NetworkManager::OrderRequestType::saveCloud, false);
    ASSERT_TRUE(kept);
    kept->filename = "Lleno";
    // The store writes the file's identity (a UUID), when it was made and its version in front of
    // the document.
    const std::size_t identity
        = std::string(R"("file_identity":"00000000-0000-0000-0000-000000000000","file_created":1700000000000000000,"file_revision":1,)").size();
    const std::size_t unnumbered = makeJSONEncoder().encode(*kept)->size() + identity;
    run("alert-type Lleno");
    {
        // Room for the stored order, not for the same order with its number.
        testsupport::FileSizeLimit full(unnumbered);
        run("alert Guardar");
    }
    EXPECT_EQ(alerts().back(), "Pedido guardado | El pedido ha llegado al servidor, pero el dispositivo no ha podido anotar su "
                               "número (sin espacio en el dispositivo); lo anotará en cuanto pueda. | Aceptar");
    const auto known = DraftCloudLinks::shared().load<SaveTextileOrder>("Lleno.vdo");
    ASSERT_TRUE(known);
    EXPECT_EQ(known->stored.document.orderIdentifier, 4343);
    EXPECT_EQ(known->state, DraftSyncState::unrecorded);
}

TEST_F(SendingTest, SaveAsOfflineKeepsTheOrderOnlyOnTheDevice)
{
    net::setForcedOffline(true);
    openReview();
    run("tap storeOrderButton");
    run("alert Guardar");   // an empty name does nothing
    EXPECT_EQ(alerts(), std::vector<std::string>{"Guardar como | Nombre: | Guardar, Cancelar"});
    run("tap storeOrderButton");
    run("alert-type Borrador");
    run("alert Guardar");
    // An incomplete order is stored without complaint.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Guardar como | Nombre: | Guardar, Cancelar",
                            "Guardado sólo localmente | Su pedido se encuentra guardado en local, pero no se ha podido sincronizar. | Aceptar"}));
    EXPECT_TRUE(std::filesystem::exists(storedFile(Folder::draft, "Borrador")));
}

// A save or a send to print whose request never left (no route to the server, the connection
// refused) is told as one made without network: the order is kept on the device, and no server
// incident is reported.
TEST_F(SendingTest, ASaveAsThatNeverLeftIsKeptAsWithoutNetwork)
{
    openReview();
    net::setForcedWithoutRoute(true);
    run("tap storeOrderButton");
    run("alert-type Sinruta");
    run("alert Guardar");
    net::setForcedWithoutRoute(false);
    EXPECT_EQ(alerts().back(), "Guardado sólo localmente | Su pedido se encuentra guardado en local, pero no se ha podido sincronizar. | Aceptar");
    EXPECT_TRUE(std::filesystem::exists(storedFile(Folder::draft, "Sinruta")));
    EXPECT_TRUE(server.requestsTo(uploadPath).empty());

    run("alert Aceptar");

    // A send to print that never left waits in the outbox, and leaves nothing to ask about.
    fillDraft();
    alerts();
    net::setForcedWithoutRoute(true);
    run("tap makeOrderButton");
    net::setForcedWithoutRoute(false);
    EXPECT_EQ(alerts(), std::vector<std::string>{
                            "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar\". | Aceptar"});
    EXPECT_TRUE(std::filesystem::exists(storedFile(Folder::outbox, "Sin enviar")));
    EXPECT_FALSE(OrderSendStates::shared().stateOf(draft().orderIdentity.key).state);
    EXPECT_TRUE(server.requestsTo(uploadPath).empty());
}

TEST_F(SendingTest, AStoredOrderOpenedForEditingIsSentUnderItsOwnKind)
{
    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/7")"));
    SaveTextileOrder stored;
    stored.orderInformation.applicationType = ApplicationType::textilWine;
    stored.orderInformation.message = "Bodega";
    stored.orderInformation.typographyId = lobster;
    stored.orderInformation.orderLines = {{bodegaApronRedM, 12}};
    stored.customer = validCustomer();
    stored.filename = "Vendimia";
    stored.orderIdentifier = 77;   // the server's cloud draft it stands for
    ASSERT_TRUE(OrderDiskManager::shared().saveNew("Vendimia", stored, Folder::draft, ana));
    // The module opened last is the other one.
    openSection(ApplicationType::textil);

    const auto loaded = OrderDiskManager::shared().load<SaveTextileOrder>("Vendimia.vdo", Folder::draft);
    ASSERT_TRUE(loaded);
    TextileIntermediateData::openForEditing(*loaded);
    openMenu();
    EXPECT_EQ(section<TextileConfigurationViewController>().establishmentNameTextField->text(), "Bar El Sol");
    EXPECT_EQ(section<TextileConfigurationViewController>().customTextTextField->text(), "Bodega");
    run("tap productsSectionButton");
    EXPECT_EQ(section<TextileProductsViewController>().availableBrands.front().id, bodega);
    run("tap sendSectionButton");
    EXPECT_EQ(review().addedElementsLabel->text(), "Referencias: 1 unidades: 12");
    run("tap makeOrderButton");
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].orderInformation.applicationType, ApplicationType::textilWine);
    EXPECT_EQ(uploads()[0].filename, "Vendimia");
    // Sent as that cloud draft, not as one more order.
    EXPECT_EQ(uploads()[0].orderIdentifier, 77);
    // A file of the drafts the user kept stays.
    EXPECT_TRUE(std::filesystem::exists(storedFile(Folder::draft, "Vendimia")));
}

// An order waiting in the outbox, opened for editing, is that file until the server has it: kept
// again without network it stays one file, and once sent it is not offered for sending again.
TEST_F(SendingTest, AnOutboxOrderOpenedForEditingLeavesTheOutboxOnceSent)
{
    fillDraft();
    const OrderDiskManager& store = OrderDiskManager::shared();
    ASSERT_TRUE(store.saveNew("Sin enviar", *draft().makeSaveRequest(NetworkManager::OrderRequestType::sendToPrint, true), Folder::outbox));
    TextileIntermediateData::openForEditing(*store.load<SaveTextileOrder>("Sin enviar.vdo", Folder::outbox));
    openMenu();
    run("tap sendSectionButton");
    const auto outbox = [&] {
        std::vector<std::string> names;
        for (const auto& file : store.listFiles<SaveTextileOrder>(Folder::outbox).value_or(std::vector<StoredOrderFileInfo>{}))
            names.push_back(file.fileName);
        return names;
    };

    server.reply("POST", uploadPath, 500, R"({"msg":"Servidor en mantenimiento"})");
    run("tap makeOrderButton");
    run("alert Aceptar");
    EXPECT_EQ(outbox(), std::vector<std::string>{"Sin enviar.vdo"});

    draft().customizedText = "Equipo Luna";
    net::setForcedOffline(true);
    run("tap makeOrderButton");
    EXPECT_EQ(alerts().back(), "Sin conexión a internet. | Su pedido ha sido guardado en borradores con el nombre \"Sin enviar\". | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(outbox(), std::vector<std::string>{"Sin enviar.vdo"});
    EXPECT_EQ(store.load<SaveTextileOrder>("Sin enviar.vdo", Folder::outbox)->orderInformation.message, "Equipo Luna");

    net::setForcedOffline(false);
    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/8","order_id":8)"));
    run("tap makeOrderButton");
    EXPECT_EQ(alerts().back(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 2u);
}

// Sent again once the network is back, an order kept without network leaves the outbox, also when it
// is a new order changed after a success; an order for another bar is another order and stays.
TEST_F(SendingTest, AnOrderKeptWithoutNetworkLeavesTheOutboxWhenTheSameOrderIsSent)
{
    fillDraft();
    openReview();
    const OrderDiskManager& store = OrderDiskManager::shared();
    const auto outbox = [&] { return store.listFiles<SaveTextileOrder>(Folder::outbox).value_or(std::vector<StoredOrderFileInfo>{}).size(); };
    const auto keepOffline = [&] {
        net::setForcedOffline(true);
        run("tap makeOrderButton");
        run("alert Aceptar");
        net::setForcedOffline(false);
    };
    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/8","order_id":8)"));

    keepOffline();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts().back(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_EQ(outbox(), 0u);
    run("alert Aceptar");

    // Changed after the success the user saw, it is a new order: kept without network, then sent
    // without a question, it leaves the outbox.
    run("tap configurationSectionButton");
    run("tap sendSectionButton");
    draft().customizedText = "Equipo Luna";
    keepOffline();
    EXPECT_EQ(outbox(), 1u);
    run("tap makeOrderButton");
    EXPECT_EQ(alerts().back(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_EQ(outbox(), 0u);
    run("alert Aceptar");

    run("tap configurationSectionButton");
    run("tap sendSectionButton");
    keepOffline();
    // Kept again unchanged: still the one outbox order.
    keepOffline();
    EXPECT_EQ(outbox(), 1u);
    SaveTextileOrder::Customer otherBar = *draft().customer;
    otherBar.pold = "100300";
    otherBar.name = "Bar La Luna";
    draft().setCustomer(otherBar);
    run("tap makeOrderButton");
    EXPECT_EQ(alerts().back(), "Éxito | Pedido realizado correctamente. | Aceptar");
    EXPECT_EQ(outbox(), 1u);
    EXPECT_EQ(store.load<SaveTextileOrder>("Sin enviar.vdo", Folder::outbox)->customer->name, "Bar El Sol");
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 3u);
}

// A send whose reply cannot be read may have placed the order: the next send asks first; cancelled,
// nothing leaves. Placed, the order leaves the outbox and asks before it goes again.
TEST_F(SendingTest, AnUnansweredSendAsksBeforeTheOrderGoesAgain)
{
    fillDraft();
    const OrderDiskManager& store = OrderDiskManager::shared();
    ASSERT_TRUE(store.saveNew("Sin enviar", *draft().makeSaveRequest(NetworkManager::OrderRequestType::sendToPrint, true), Folder::outbox));
    openReview();
    server.reply("POST", uploadPath, 200, "<html>Mantenimiento</html>", "text/html");
    run("tap makeOrderButton");
    run("alert Aceptar");
    ASSERT_EQ(OrderSendStates::shared().stateOf(draft().orderIdentity.key).state->question, SendQuestion::unreadableReply);
    alerts();

    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/8","order_id":8)"));
    run("tap makeOrderButton");
    EXPECT_TRUE(alerts().back().starts_with("Envío sin respuesta | "));
    run("alert Cancelar");
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 1u);

    run("tap makeOrderButton");
    run("alert Enviar de todos modos");
    EXPECT_EQ(alerts().back(), "Éxito | Pedido realizado correctamente. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(OrderSendStates::shared().stateOf(draft().orderIdentity.key).state->question, SendQuestion::placed);
    EXPECT_FALSE(store.fileExists<SaveTextileOrder>("Sin enviar", Folder::outbox));
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 2u);
}

// A cart that names an article the catalogue no longer has sends nothing, and so leaves no send of
// the order to ask about.
TEST_F(SendingTest, AnOrderThatCannotBeBuiltLeavesNoSendBehind)
{
    fillDraft();
    TextileIntermediateData::CartEntry gone = draft().order.front();
    gone.item.colorIdentifier = 999999;
    draft().order.push_back(gone);
    openReview();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{
                            "Error | El carrito contiene artículos que ya no están disponibles. Revise el carrito. | Aceptar"});
    run("alert Aceptar");
    EXPECT_FALSE(OrderSendStates::shared().stateOf(draft().orderIdentity.key).state);
    EXPECT_TRUE(server.requestsTo(uploadPath).empty());
}

// A status-200 answer that carries "errors" did not take the order: the server's message, no
// success, and nothing stored as if it had.
TEST_F(SendingTest, AnAnswerCarryingErrorsIsARefusal)
{
    server.reply("POST", uploadPath, 200, answer(R"("errors":{"customer":["El cliente no existe."]},"url_order":"https://velko.test/pedidos/1","order_id":1)"));
    fillDraft();
    TextileSendingViewController& screen = openReview();
    run("tap makeOrderButton");
    EXPECT_EQ(alerts(), std::vector<std::string>{"El pedido no se puede realizar | El cliente no existe. | Aceptar"});
    run("alert Aceptar");
    run("tap storeOrderButton");
    run("alert-type Sol");
    run("alert Guardar");
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Guardar como | Nombre: | Guardar, Cancelar",
                            "El pedido no se puede sincronizar | El cliente no existe. | Aceptar"}));
    EXPECT_EQ(screen.makeOrderButton->currentTitle(), "Realizar pedido");
    EXPECT_FALSE(screen.orderURL);
    EXPECT_TRUE(screen.veilView->isHidden());
    EXPECT_EQ(draft().orderIdentifier, std::nullopt);
    EXPECT_EQ(OrderDiskManager::shared().load<SaveTextileOrder>("Sol.vdo", Folder::draft)->orderIdentifier, std::nullopt);
}

// The user may leave the review while a request runs: what the answer writes to the stored files
// happens all the same.
TEST_F(SendingTest, WhatAnAnswerWritesDoesNotWaitForTheReview)
{
    fillDraft();
    const OrderDiskManager& store = OrderDiskManager::shared();
    const auto leaveAndAnswer = [&] {
        std::weak_ptr<ui::ViewController> gone = menu->activeViewController;
        menu.reset();
        window.reset();
        root.reset();
        ASSERT_TRUE(gone.expired());
        dispatch::runUntilIdle();
    };

    server.reply("POST", uploadPath, 200, answer(R"("order_id":4242)"));
    openReview();
    review().storeOrderNamed(*draft().makeSaveRequest(NetworkManager::OrderRequestType::saveCloud, false), "Feria");
    leaveAndAnswer();
    EXPECT_EQ(store.load<SaveTextileOrder>("Feria.vdo", Folder::draft)->orderIdentifier, 4242);
    EXPECT_EQ(draft().orderIdentifier, 4242);

    ASSERT_TRUE(store.saveNew("Sin enviar", *draft().makeSaveRequest(NetworkManager::OrderRequestType::sendToPrint, true), Folder::outbox));
    server.reply("POST", uploadPath, 200, answer(R"("url_order":"https://velko.test/pedidos/9","order_id":9)"));
    openReview();
    review().makeOrderOnServerAction();
    leaveAndAnswer();
    EXPECT_FALSE(std::filesystem::exists(storedFile(Folder::outbox, "Sin enviar")));
    EXPECT_EQ(server.requestsTo(uploadPath).size(), 2u);
}

}
