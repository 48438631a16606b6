#include "ordermanagement/OrdersScreenFixture.h"

#include <fstream>

#include "app/AppDelegate.h"
#include "common/NotificationNames.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NotificationCenter.h"
#include "common/TextInputFilters.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/store/BrochuresSyncTask.h"
#include "platform/net/Reachability.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "support/TestSupport.h"

namespace {

using namespace orderstest;

using Fields = std::vector<std::pair<std::string, std::string>>;

const ui::Color green{0.3, 1.0, 0.53, 1.0};

class AllOrdersTest : public OrdersScreenTest { };

TEST_F(AllOrdersTest, ListsTheStoredOrdersAndTheServersMergedWithTheirStates)
{
    SaveBrochuresOrder synced = brochureDocument("Taberna del Puerto", 1002);
    storeOrder("Puerto.copia", synced, Folder::draft);
    storeOrder("Bar sin nombre", brochureDocument(""), Folder::draft);
    storeOrder("Sin enviar", textileDocument(std::nullopt), Folder::outbox);
    replyWithList({brochureRecord(5, 2, R"(,"pendiente":null)"), brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")"),
                      brochureRecord(9, 8, R"(,"pendiente":true)", "05-03-2024 10:15:00", false), brochureRecord(7, 9),
                      brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")", "06-03-2024 12:00:00", true, BrochureType::menu)},
        {textileRecord(40, 5), textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")")});

    AllOrdersManagementViewController& screen = open();
    const std::vector<Fields> requests = listRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Fields{{"pold", ""}, {"pdv", ""}, {"sin_confirmar", "0"}, {"sin_completar", "0"}, {"current_year", "0"}, {"cloud", "1"}}));
    EXPECT_EQ(syncSchedules, 1);
    EXPECT_FALSE(veilShown());

    // The stored files came first; the server's cloud drafts joined them, the paired one once.
    std::vector<std::string> rows = drafts();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Bar sin nombre | Carta de cervezas |  | Guardado local | Editar,Borrar",
                        "Camisetas | Textil | Textil 41 | En la nube | Editar,Borrar",
                        "Luna | Carta de menú | Bar 1003 | En la nube | Editar,Borrar",
                        "Puerto | Carta de cervezas | Bar 1002 | Sincronizado | Editar,Borrar",
                        "Sin enviar | Textil | (Sin especificar) | Pendiente de envío | Enviar,Borrar",
                    })) << "a paired row shows the server's record, under its own file's name";
    EXPECT_EQ(screen.draftsOrderList.size(), 5u);
    EXPECT_EQ(sent(), (std::vector<std::string>{"9 Estado 8", "7 Estado 9", "5 Estado 2"}));
    ASSERT_TRUE(screen.sentTextileOrders);
    EXPECT_EQ(screen.sentTextileOrders->size(), 1u);
    EXPECT_EQ(screen.realizedNumberLabel->text(), "12");
    EXPECT_EQ(screen.withoutConfirmNumberLabel->text(), "3");
    EXPECT_EQ(screen.withoutNorvatoCodeLabel->text(), "1");

    // One row of each kind, looked at closely.
    ui::TableView& table = *screen.sentOrdersTable;
    const auto sentCell = [&](int row) { return dynamic_cast<SentOrdersCell*>(table.cellForRow({0, row})); };
    EXPECT_EQ(sentCell(0)->orderStatusLabel->textColor(), colorFromHexString("#FF4A4A"));
    EXPECT_EQ(sentCell(1)->orderStatusLabel->textColor(), green);
    EXPECT_EQ(sentCell(2)->orderStatusLabel->textColor(), colorFromHexString("#FFB600"));
    EXPECT_TRUE(sentCell(0)->imageIncidence->isHidden());
    EXPECT_FALSE(sentCell(2)->imageIncidence->isHidden());
    EXPECT_TRUE(sentCell(0)->demandQrOrderButton->isHidden());
    EXPECT_FALSE(sentCell(1)->demandQrOrderButton->isHidden());
    EXPECT_EQ(sentCell(2)->orderDateLabel->text(), "05-03-24");
    EXPECT_EQ(sentCell(2)->orderPVDLabel->text(), "Bar 5");
    EXPECT_EQ(sentCell(1)->claimOrderButton->tag(), 1);
    const auto draftCell = [&](const std::string& name) -> SavedOrdersCell* {
        for (int row = 0; row < screen.savedOrdersTable->numberOfRows(0); ++row) {
            auto* cell = dynamic_cast<SavedOrdersCell*>(screen.savedOrdersTable->cellForRow({0, row}));
            if (cell && cell->fileNameLabel->text() == name)
                return cell;
        }
        return nullptr;
    };
    EXPECT_EQ(draftCell("Luna")->dateLabel->text(), "06-03-24");
    EXPECT_EQ(draftCell("Luna")->statusLabel->textColor(), green);
    EXPECT_EQ(draftCell("Luna")->stateIcon->image(), ui::Image::named("icon_order_cloud"));
    EXPECT_EQ(draftCell("Sin enviar")->statusLabel->textColor(), colorFromHexString("#FF4A4A"));
    EXPECT_EQ(draftCell("Sin enviar")->stateIcon->image(), ui::Image::named("icon_order_pending_send"));
    EXPECT_EQ(draftCell("Puerto")->stateIcon->image(), ui::Image::named("icon_order_sync"));
    for (int row = 0; row < screen.savedOrdersTable->numberOfRows(0); ++row)
        EXPECT_EQ(dynamic_cast<SavedOrdersCell*>(screen.savedOrdersTable->cellForRow({0, row}))->deleteButton->tag(), row);
}

TEST_F(AllOrdersTest, EmptyListsShowOneEmptyRowAndAbsentCountersADash)
{
    replyWithList({}, {}, R"({"total":"","sin_confirmar":null})");
    AllOrdersManagementViewController& screen = open();
    EXPECT_EQ(drafts(), std::vector<std::string>{"-"});
    EXPECT_EQ(sent(), std::vector<std::string>{"-"});
    EXPECT_EQ(screen.realizedNumberLabel->text(), "");
    EXPECT_EQ(screen.withoutConfirmNumberLabel->text(), "-");
    EXPECT_EQ(screen.withoutNorvatoCodeLabel->text(), "-");
    EXPECT_NE(shown().find("No hay pedidos guardados"), std::string::npos);
}

TEST_F(AllOrdersTest, OfflineOnlyTheStoredOrdersShowAndTheUploadIsReArmed)
{
    storeOrder("Puerto", brochureDocument("Taberna"), Folder::draft);
    net::setForcedOffline(true);
    AllOrdersManagementViewController& screen = open();
    EXPECT_TRUE(server.requestsTo(listPath).empty());
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Sólo se muestran pedidos guardados localmente. | Aceptar"});
    EXPECT_EQ(drafts().size(), 1u);
    EXPECT_EQ(sent(), std::vector<std::string>{"-"});
    EXPECT_FALSE(veilShown());
    EXPECT_EQ(syncSchedules, 1);

    // Offline, the sent table has one row whatever it holds.
    run("alert Aceptar");
    screen.sentBrochureOrders = std::vector<OrderList::Order>(3);
    screen.sentOrdersTable->reloadData();
    EXPECT_EQ(screen.sentOrdersTable->numberOfRows(0), 1);
}

// Once the network has gone, each way the screen asks for the list leaves what the device keeps and
// nothing the server listed before: no sent order, counter or cloud draft, and the stored draft the
// list paired reads as its file was kept.
TEST_F(AllOrdersTest, WithoutNetworkNothingListedBeforeStaysWhicheverWayTheListIsAsked)
{
    storeOrder("Puerto", brochureDocument("Taberna del Puerto", 1002), Folder::draft);
    const auto listOnline = [&] {
        net::setForcedOffline(false);
        replyWithList({brochureRecord(5, 2), brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")"),
                          brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")")},
            {textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")")});
        run("tap searchButton");
        ASSERT_EQ(drafts().size(), 3u);
        ASSERT_EQ(sent(), std::vector<std::string>{"5 Estado 2"});
        alerts();
    };
    const auto nothing = [] {};
    const struct {
        const char* road;
        // Online, before the network goes; then without it.
        std::function<void()> before;
        std::function<void()> ask;
    } roads[] = {
        {"ReloadOrders", nothing, [] {
             foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::ReloadOrders));
             dispatch::runUntilIdle();
         }},
        {"search", nothing, [&] { run("tap searchButton"); }},
        {"retry of a failed list", [&] {
             server.reply("POST", listPath, 500, R"({"msg":"Caído"})");
             run("tap searchButton");
             alerts();
         }, [&] { run("alert Intentar de nuevo"); }},
        // Last: from its first disappearance on, the notification no longer reaches the screen.
        {"shown again", nothing, [&] {
             navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
             dispatch::runUntilIdle();
             navigation->popViewController(false);
             dispatch::runUntilIdle();
         }},
    };
    AllOrdersManagementViewController& screen = open();
    for (const auto& road : roads) {
        listOnline();
        road.before();
        net::setForcedOffline(true);
        road.ask();
        EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Sólo se muestran pedidos guardados localmente. | Aceptar"}) << road.road;
        run("alert Aceptar");
        EXPECT_EQ(drafts(), std::vector<std::string>{"Puerto | Carta de cervezas | Taberna del Puerto | Guardado local | Editar,Borrar"})
            << road.road;
        EXPECT_EQ(sent(), std::vector<std::string>{"-"}) << road.road;
        ASSERT_TRUE(screen.sentTextileOrders);
        EXPECT_TRUE(screen.sentTextileOrders->empty()) << road.road;
        for (const ui::Label* counter : {screen.realizedNumberLabel.get(), screen.withoutConfirmNumberLabel.get(), screen.withoutNorvatoCodeLabel.get()})
            EXPECT_EQ(counter->text(), "-") << road.road;
        EXPECT_FALSE(veilShown()) << road.road;
    }
}

// A list asked before the network went, answered after the screen found none, is not shown.
TEST_F(AllOrdersTest, AnAnswerAskedBeforeTheNetworkWentIsNotShownAfter)
{
    open();
    testsupport::Gate held;
    const auto list = server.on("POST", listPath, [&](const httplib::Request&, httplib::Response& response) {
        held.waitUntilOpen();
        response.set_content(listReply({brochureRecord(2, 2), brochureRecord(3, 12, R"(,"name_archive_tablet":"Luna")")}), "application/json");
    });
    // Straight from the field: a console command would wait for the held answer.
    screen->searchToFilterAction();
    ASSERT_TRUE(dispatch::runUntil([&] { return server.requestsTo(listPath).size() == 2u; }));
    net::setForcedOffline(true);
    screen->searchToFilterAction();
    held.open();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(sent(), std::vector<std::string>{"-"});
    EXPECT_EQ(drafts(), std::vector<std::string>{"-"});
}

// A list asked with network and answered once it has gone is not shown: the screen shows what the
// device keeps and says so, as for a list asked without network. A filter answered so leaves the
// tables as they were, and says there is no network.
TEST_F(AllOrdersTest, AListAnsweredAfterTheNetworkWentIsNotShown)
{
    storeOrder("Puerto", brochureDocument("Taberna del Puerto", 1002), Folder::draft);
    replyWithList({brochureRecord(5, 2), brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")")});
    open();
    const std::vector<std::string> listed = drafts();
    ASSERT_EQ(listed, std::vector<std::string>{"Puerto | Carta de cervezas | Bar 1002 | Sincronizado | Editar,Borrar"});
    const std::vector<std::string> sentListed = sent();
    ASSERT_EQ(sentListed, std::vector<std::string>{"5 Estado 2"});

    for (const char* asked : {"searchButton", "withoutConfirmButton"}) {
        SCOPED_TRACE(asked);
        const bool filter = std::string(asked) != "searchButton";
        testsupport::Gate held;
        const std::size_t before = listRequests().size();
        {
            const auto list = server.on("POST", listPath, [&](const httplib::Request&, httplib::Response& response) {
                held.waitUntilOpen();
                response.set_content(listReply({brochureRecord(6, 2), brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")")}),
                    "application/json");
            });
            // Straight from the screen: a console command would wait for the held answer.
            if (filter)
                screen->withoutConfirmAction();
            else
                screen->searchToFilterAction();
            ASSERT_TRUE(dispatch::runUntil([&] { return listRequests().size() == before + 1; }));
            net::setForcedOffline(true);
            held.open();
            ASSERT_TRUE(dispatch::runUntilIdle());
        }
        if (filter) {
            EXPECT_EQ(alerts(), std::vector<std::string>{"Error | No hay conexión a internet. | Aceptar"});
            EXPECT_EQ(drafts(), listed);
            EXPECT_EQ(sent(), sentListed);
        } else {
            EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Sólo se muestran pedidos guardados localmente. | Aceptar"});
            EXPECT_EQ(drafts(), std::vector<std::string>{"Puerto | Carta de cervezas | Taberna del Puerto | Guardado local | Editar,Borrar"});
            EXPECT_EQ(sent(), std::vector<std::string>{"-"});
            EXPECT_EQ(screen->realizedNumberLabel->text(), "-");
        }
        EXPECT_FALSE(veilShown());
        run("alert Aceptar");
        // Back online, the list is shown again as the server gives it.
        net::setForcedOffline(false);
        run("tap searchButton");
        ASSERT_EQ(drafts(), listed);
    }
}

// A stored order whose device record is of the wrong shape is still listed; one that cannot be read
// at all is told once, and its file stays as it was.
TEST_F(AllOrdersTest, NoStoredOrderIsLostFromView)
{
    storeOrder("Puerto", brochureDocument("Taberna"), Folder::outbox);
    const std::filesystem::path folder = store->ordersDirectoryURL() / "outbox_orders" / "SaveBrochuresOrder";
    std::string text = *foundation::readFile(folder / "Puerto.vdo");
    text.insert(text.rfind('}'), R"(,"device":{"order_key":12,"unanswered_send":"ayer"})");
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "Puerto.vdo", text));
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "Roto.vdo", "{\"menu\":"));
    net::setForcedOffline(true);
    AllOrdersManagementViewController& screen = open();
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "Pedidos guardados ilegibles | No se pueden leer estos pedidos guardados en el dispositivo, que se "
                            "conservan sin cambios: «Roto». | Aceptar",
                            "Atención | Sólo se muestran pedidos guardados localmente. | Aceptar"}));
    ASSERT_EQ(drafts().size(), 1u);
    EXPECT_TRUE(drafts()[0].starts_with("Puerto | ")) << drafts()[0];
    EXPECT_EQ(foundation::readFile(folder / "Roto.vdo"), "{\"menu\":");

    // Reloaded, the same files are not told again.
    screen.loadLocalOrders();
    EXPECT_TRUE(alerts().empty());
}

// The device's note of what the drafts owe the cloud was found damaged: the orders screen, where the
// drafts are, says where it was kept, once.
TEST_F(AllOrdersTest, ADamagedNoteOfWhatIsOwedIsToldOnce)
{
    std::ofstream(foundation::documentsDirectory() / DraftCloudLinks::recordFileName) << "{";
    links.emplace(manager, *store);
    open();
    // By its place in the device folder, not the machine's full path.
    const std::string kept = "Documents/" + std::string(DraftCloudLinks::recordFileName) + ".ilegible";
    const std::vector<std::string> told = alerts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Registro de sincronización | El registro de lo que queda por sincronizar"), std::string::npos);
    EXPECT_NE(told[0].find("«" + kept + "»"), std::string::npos);
    run("alert Aceptar");
    run("tap searchButton");
    open();
    EXPECT_TRUE(alerts().empty());
}

// What the user reads of a note that could not be decoded (where it was kept) or cannot be read (why).
TEST_F(AllOrdersTest, ANoteThatCannotServeIsToldWhereItWasKeptOrWhyItCannotBeRead)
{
    const std::filesystem::path kept = foundation::documentsDirectory() / "draftCloudLinks.ilegible";
    EXPECT_EQ(recordProblemMessage({ {}, kept }),
        "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) estaba dañado. Se conserva "
        "aparte como «Documents/draftCloudLinks.ilegible»; lo que anotaba no se hará por sí solo: revise en Pedidos los borradores que "
        "siguen en la nube.");
    EXPECT_EQ(recordProblemMessage({ .error = std::make_error_code(std::errc::is_a_directory), .setAside = kept, .unreadable = true }),
        "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) no se podía leer (no es un "
        "fichero normal). Se conserva aparte como «Documents/draftCloudLinks.ilegible»; lo que anotaba no se hará por sí solo: revise en "
        "Pedidos los borradores que siguen en la nube.");
    const std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(recordProblemMessage({ error, {} }),
        "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) no se puede leer ("
            + foundation::readFailureCause(error) + "). Se deja como está, y lo que anota no se hará hasta que se pueda leer.");
}

// Every request cancels the background upload's pending request before it is submitted again.
TEST_F(AllOrdersTest, EveryListRequestReArmsTheBackgroundUpload)
{
    auto& scheduler = services::BackgroundTaskScheduler::shared();
    std::vector<std::size_t> pendingAtSchedule;
    registerOrdersManagementScenes(manager, *links, [&] {
        pendingAtSchedule.push_back(scheduler.pendingTaskRequests().size());
        services::BackgroundTaskRequest request;
        request.identifier = BrochuresSyncTask::taskIdentifier;
        // Not due while the test runs: the scheduler would launch it.
        request.earliestBeginDate = dispatch::now() + std::chrono::hours(1);
        scheduler.submit(request);
    });
    scheduler.registerForTaskWithIdentifier(BrochuresSyncTask::taskIdentifier, [](auto) {});
    open();
    run("tap searchButton");
    EXPECT_EQ(pendingAtSchedule, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(scheduler.pendingTaskRequests().size(), 1u);
}

TEST_F(AllOrdersTest, AFailedListOffersToWorkLocallyOrToTryAgain)
{
    server.reply("POST", listPath, 500, R"({"msg":"Primero","errors":{"a":["Segundo"]}})");
    open();
    const std::vector<std::string> shownAlerts = alerts();
    ASSERT_EQ(shownAlerts.size(), 1u);
    EXPECT_EQ(shownAlerts[0].substr(0, 8), "Error | ");
    EXPECT_NE(shownAlerts[0].find("| Trabajar en local, Intentar de nuevo"), std::string::npos);
    EXPECT_TRUE(veilShown());
    run("alert Trabajar en local");
    EXPECT_FALSE(veilShown());

    // A retry that finds no network removes the veil.
    run("tap searchButton");
    EXPECT_TRUE(veilShown());
    net::setForcedOffline(true);
    run("alert Intentar de nuevo");
    EXPECT_EQ(alerts().back(), "Atención | Sólo se muestran pedidos guardados localmente. | Aceptar");
    EXPECT_FALSE(veilShown());
}

TEST_F(AllOrdersTest, AFailureWithMessagesShowsThemOnePerLine)
{
    server.reply("POST", listPath, 422, R"({"msg":"No válido","errors":{"pold":["El código no existe.","Revise el código."]}})");
    open();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Error | El código no existe.\nRevise el código. | Trabajar en local, Intentar de nuevo"});
}

TEST_F(AllOrdersTest, AnOutdatedApplicationOnlyGetsTheUpdateQuestionAndKeepsTheVeil)
{
    server.reply("POST", listPath, 505, R"({"msg":"Actualice la aplicación.","update_link":"https://tienda.example/velko"})");
    open();
    EXPECT_EQ(alerts(), std::vector<std::string>{"Atención | Actualice la aplicación. | No, Actualizar"});
    EXPECT_TRUE(veilShown());
}

TEST_F(AllOrdersTest, SearchSendsTheTextsAsTypedAndKeepsThemForLaterRequests)
{
    storeOrder("Puerto", brochureDocument("Taberna", 1002), Folder::draft);
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")"), brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")")});
    AllOrdersManagementViewController& screen = open();
    screen.norvatoSearchTextField->setText(" 100200 ");
    run("type localNameSearchTextField Sol");
    EXPECT_EQ(listRequests().size(), 1u) << "typing sends nothing";
    run("tap searchButton");
    run("tap searchButton");
    const std::vector<Fields> requests = listRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2][0], (std::pair<std::string, std::string>{"pold", " 100200 "}));
    EXPECT_EQ(requests[2][1], (std::pair<std::string, std::string>{"pdv", "Sol"}));
    // Merged again without a reload, each draft is still listed once.
    EXPECT_EQ(screen.draftsOrderList.size(), 2u);
    EXPECT_EQ(drafts().size(), 2u);

    // The texts stay in force for the next appearance, until a search with empty fields.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->popViewController(false);
    dispatch::runUntilIdle();
    EXPECT_EQ(listRequests().back()[1].second, "Sol");
    run("clear norvatoSearchTextField");
    run("clear localNameSearchTextField");
    run("tap searchButton");
    EXPECT_EQ(listRequests().back()[0].second, "");
    EXPECT_EQ(listRequests().back()[1].second, "");
}

// A searched list holds only what the search found, never every cloud draft of the user: Ana's
// synchronised drafts of other bars stay synchronised (not taken for drafts whose cloud draft went
// from elsewhere). Only the whole list tells that one is gone: the draft is then listed as the
// device's own, and the cloud draft of its name that took its place is said so on its row.
TEST_F(AllOrdersTest, ASearchedListIsNeverTakenAsTheWholeList)
{
    manager.setAccessToken("token-de-ana", "ana@velko.test");
    storeOrder("Puerto", brochureDocument("Taberna del Puerto"), Folder::draft);
    storeOrder("Sol", brochureDocument("Bar El Sol"), Folder::draft);
    for (const auto& [name, number] : { std::pair<std::string, std::int64_t> { "Puerto", 1002 }, { "Sol", 1003 } }) {
        auto upload = links->beginUpload({ DraftKind::brochure, name + ".vdo",
            store->loadWithIdentity<SaveBrochuresOrder>(name + ".vdo", Folder::draft)->version(),
            SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
        ASSERT_TRUE(upload);
        ASSERT_TRUE(upload->replied(number).written);
    }
    const std::string puerto = brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto","pdv":"Taberna del Puerto")");
    const std::string sol = brochureRecord(1003, 12, R"(,"name_archive_tablet":"Sol","pdv":"Bar El Sol")");
    replyWithList({ puerto, sol });
    AllOrdersManagementViewController& screen = open();
    EXPECT_EQ(drafts().size(), 2u);

    replyWithList({ puerto });
    run("type localNameSearchTextField Puerto");
    run("tap searchButton");
    EXPECT_EQ(links->state({ DraftKind::brochure, "Sol.vdo" }), DraftSyncState::synchronised);
    EXPECT_EQ(store->load<SaveBrochuresOrder>("Sol.vdo", Folder::draft)->orderIdentifier, 1003);
    run("clear localNameSearchTextField");
    replyWithList({ puerto, sol });
    run("tap searchButton");
    std::vector<std::string> rows = drafts();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string> {
                        "Puerto | Carta de cervezas | Taberna del Puerto | Sincronizado | Editar,Borrar",
                        "Sol | Carta de cervezas | Bar El Sol | Sincronizado | Editar,Borrar",
                    }));

    // The whole list: "Sol" was replaced elsewhere by 1004 under its name.
    replyWithList({ puerto, brochureRecord(1004, 12, R"(,"name_archive_tablet":"Sol","pdv":"Bar El Sol")") });
    run("tap searchButton");
    EXPECT_EQ(links->state({ DraftKind::brochure, "Sol.vdo" }), DraftSyncState::localOnly);
    rows = drafts();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string> {
                        "Puerto | Carta de cervezas | Taberna del Puerto | Sincronizado | Editar,Borrar",
                        "Sol | Carta de cervezas | Bar El Sol | En la nube | Editar,Borrar",
                        "Sol | Carta de cervezas | Bar El Sol | Guardado local | Editar,Borrar",
                    }));
    const auto local = std::ranges::find_if(screen.draftsOrderList, [](const DraftOrderRow& row) { return row.state.has_value() && row.filename == "Sol.vdo"; });
    ASSERT_NE(local, screen.draftsOrderList.end());
    EXPECT_TRUE(local->replacedInCloud);
    EXPECT_TRUE(links->takeBrochureDrafts(2).drafts.empty());
}

// The rule of a whole list: only a kind whose list the answer holds tells that a cloud draft of its
// is no more. One stored draft (drink menu or textile order) names its cloud draft 1003; the answer
// holds that kind's list without it, or lacks it (the key absent), or has it null, and always holds
// the other kind's list, empty.
enum class KindList { listed, absent, null };
enum class DraftBefore { synchronised, changedSince };

struct ListRuleCase {
    DraftKind kind;
    KindList list;
    DraftBefore draft;
};

void PrintTo(const ListRuleCase& row, std::ostream* out)
{
    *out << draftKindName(row.kind) << (row.list == KindList::listed ? " listed" : row.list == KindList::absent ? " absent" : " null")
         << (row.draft == DraftBefore::synchronised ? ", synchronised" : ", changed since");
}

class ListRuleTest : public OrdersScreenTest, public ::testing::WithParamInterface<ListRuleCase> { };

TEST_P(ListRuleTest, OnlyAKindsOwnListSaysItsCloudDraftIsNoMore)
{
    const ListRuleCase& row = GetParam();
    manager.setAccessToken("token-de-ana", "ana@velko.test");
    const bool menu = row.kind == DraftKind::brochure;
    if (menu)
        storeOrder("Doc", brochureDocument("Taberna del Puerto", 1003), Folder::draft);
    else
        storeOrder("Doc", textileDocument("Taberna del Puerto", 1003), Folder::draft);
    if (row.draft == DraftBefore::changedSince) {
        // Saved again, with its number, since the server took it: the server is behind on it.
        if (menu)
            ASSERT_TRUE(store->overwrite(brochureDocument("Taberna del Puerto", 1003), "Doc.vdo", Folder::draft, "ana@velko.test"));
        else
            ASSERT_TRUE(store->overwrite(textileDocument("Taberna del Puerto", 1003), "Doc.vdo", Folder::draft, "ana@velko.test"));
    }
    const DraftSyncState before = links->state({ row.kind, "Doc.vdo" });
    ASSERT_EQ(before, row.draft == DraftBefore::synchronised ? DraftSyncState::synchronised : DraftSyncState::pending);

    const std::string ownList = row.list == KindList::listed ? ",\"" + std::string(menu ? "pedidos" : "pedidos_textil") + "\":[]"
        : row.list == KindList::null                        ? ",\"" + std::string(menu ? "pedidos" : "pedidos_textil") + "\":null"
                                                            : std::string();
    const std::string otherList = ",\"" + std::string(menu ? "pedidos_textil" : "pedidos") + "\":[]";
    server.reply("POST", listPath, 200, R"({"resumen":{"total":"0"})" + ownList + otherList + "}");
    open();

    const auto stored = [&]() -> std::optional<std::int64_t> {
        if (menu)
            return store->load<SaveBrochuresOrder>("Doc.vdo", Folder::draft)->orderIdentifier;
        return store->load<SaveTextileOrder>("Doc.vdo", Folder::draft)->orderIdentifier;
    };
    if (row.list == KindList::listed) {
        // Gone from elsewhere: the draft the server held is the device's own; one changed since
        // goes as a new cloud draft.
        EXPECT_EQ(stored(), std::nullopt);
        EXPECT_EQ(links->state({ row.kind, "Doc.vdo" }),
            row.draft == DraftBefore::synchronised ? DraftSyncState::localOnly : DraftSyncState::pending);
    } else {
        EXPECT_EQ(stored(), 1003);
        EXPECT_EQ(links->state({ row.kind, "Doc.vdo" }), before);
    }
}

constexpr ListRuleCase listRuleCases[] = {
    { DraftKind::brochure, KindList::listed, DraftBefore::synchronised },
    { DraftKind::brochure, KindList::listed, DraftBefore::changedSince },
    { DraftKind::brochure, KindList::absent, DraftBefore::synchronised },
    { DraftKind::brochure, KindList::absent, DraftBefore::changedSince },
    { DraftKind::brochure, KindList::null, DraftBefore::synchronised },
    { DraftKind::brochure, KindList::null, DraftBefore::changedSince },
    { DraftKind::textile, KindList::listed, DraftBefore::synchronised },
    { DraftKind::textile, KindList::listed, DraftBefore::changedSince },
    { DraftKind::textile, KindList::absent, DraftBefore::synchronised },
    { DraftKind::textile, KindList::absent, DraftBefore::changedSince },
    { DraftKind::textile, KindList::null, DraftBefore::synchronised },
    { DraftKind::textile, KindList::null, DraftBefore::changedSince },
};

INSTANTIATE_TEST_SUITE_P(WholeList, ListRuleTest, ::testing::ValuesIn(listRuleCases));

// A draft copied on the screen goes to the cloud with the background task; the server's list names
// its cloud draft before the reply's number reached the file. Once it has, the next list the screen
// merges (a search) reads the file again: one synchronised row, not a local draft beside its own
// cloud draft.
TEST_F(AllOrdersTest, AListMergedAfterAReplyNumberedADraftPairsIt)
{
    SaveBrochuresOrder copy = brochureDocument("Taberna del Puerto");
    copy.filename = "Copia Puerto";
    storeOrder("Copia Puerto", copy, Folder::draft);
    const auto stored = store->loadWithIdentity<SaveBrochuresOrder>("Copia Puerto.vdo", Folder::draft);
    auto upload = links->beginUpload(DraftCloudLinks::uploadOf("Copia Puerto.vdo", stored->version(), stored->document)).upload;
    ASSERT_TRUE(upload);
    replyWithList({brochureRecord(1001, 12, R"(,"name_archive_tablet":"Copia Puerto","pdv":"Taberna del Puerto")")});
    // Before its request leaves, the upload can have made nothing: the cloud draft of the name is another.
    open();
    std::vector<std::string> rows = drafts();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Copia Puerto | Carta de cervezas | Taberna del Puerto | En la nube | Editar,Borrar",
                        "Copia Puerto | Carta de cervezas | Taberna del Puerto | Guardado local | Editar,Borrar",
                    }));

    // Once it left, the cloud draft of its name, bar and kind, made since, is what it made: its
    // answer brings the number, and the list shows the draft once meanwhile.
    ASSERT_TRUE(DraftCloudLinks::requestMayLeave(upload)());
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Copia Puerto","pdv":"Taberna del Puerto")")});
    run("tap searchButton");
    EXPECT_EQ(drafts(), std::vector<std::string>{"Copia Puerto | Carta de cervezas | Taberna del Puerto | Guardado local | Editar,Borrar"});

    ASSERT_TRUE(upload->replied(1002).written);
    run("tap searchButton");
    EXPECT_EQ(drafts(), std::vector<std::string>{"Copia Puerto | Carta de cervezas | Taberna del Puerto | Sincronizado | Editar,Borrar"});
}

// The answer to an older search, arriving late, never replaces the newer one's.
TEST_F(AllOrdersTest, ALateAnswerToAnOlderRequestIsDropped)
{
    open();
    testsupport::Gate held;
    const auto list = server.on("POST", listPath, [&](const httplib::Request& request, httplib::Response& response) {
        const bool slow = request.get_param_value("pdv") == "viejo";
        if (slow)
            held.waitUntilOpen();
        response.set_content(listReply({brochureRecord(slow ? 1 : 2, 2)}), "application/json");
    });
    // Straight from the fields: a console command would wait for the slow answer.
    screen->localNameSearchTextField->setText("viejo");
    screen->searchToFilterAction();
    screen->localNameSearchTextField->setText("nuevo");
    screen->searchToFilterAction();
    ASSERT_TRUE(dispatch::runUntil([&] { return sent() == std::vector<std::string>{"2 Estado 2"}; }));
    EXPECT_FALSE(veilShown()) << "the veil waits for nothing older than the latest request";
    held.open();
    dispatch::runUntilIdle();
    EXPECT_EQ(sent(), std::vector<std::string>{"2 Estado 2"});
}

TEST_F(AllOrdersTest, FiltersReplaceOnlyTheSentTable)
{
    storeOrder("Puerto", brochureDocument("Taberna"), Folder::draft);
    replyWithList({brochureRecord(5, 2), brochureRecord(6, 12, R"(,"name_archive_tablet":"Luna")")});
    AllOrdersManagementViewController& screen = open();
    const std::vector<std::string> draftsBefore = drafts();
    run("type norvatoSearchTextField 100200");
    run("tap searchButton");

    struct {
        const char* button;
        Fields fields;
    } const filters[] = {
        {"withoutConfirmButton", {{"pold", ""}, {"pdv", ""}, {"sin_confirmar", "1"}, {"sin_completar", "0"}, {"current_year", "0"}, {"cloud", "0"}}},
        {"withoutCompleteButton", {{"pold", ""}, {"pdv", ""}, {"sin_confirmar", "0"}, {"sin_completar", "1"}, {"current_year", "0"}, {"cloud", "0"}}},
        {"withoutFilterButton", {{"pold", ""}, {"pdv", ""}, {"sin_confirmar", "0"}, {"sin_completar", "0"}, {"current_year", "1"}, {"cloud", "0"}}},
    };
    // The filtered answer is shown as it comes: a cloud draft in it is not split off.
    replyWithList({brochureRecord(8, 12), brochureRecord(9, 2)}, {}, R"({"total":"99"})");
    const int schedules = syncSchedules;
    for (const auto& filter : filters) {
        run(std::string("tap ") + filter.button);
        EXPECT_EQ(listRequests().back(), filter.fields) << filter.button;
        EXPECT_EQ(sent(), (std::vector<std::string>{"8 Estado 12", "9 Estado 2"})) << filter.button;
    }
    EXPECT_EQ(drafts(), draftsBefore);
    EXPECT_EQ(screen.realizedNumberLabel->text(), "12");
    EXPECT_EQ(syncSchedules, schedules);
    EXPECT_FALSE(veilShown());

    // A filter answer without brochure orders empties the sent table.
    server.reply("POST", listPath, 200, R"({"resumen":{}})");
    run("tap withoutConfirmButton");
    EXPECT_EQ(sent(), std::vector<std::string>{"-"});

    net::setForcedOffline(true);
    const std::size_t requests = listRequests().size();
    run("tap withoutFilterButton");
    EXPECT_EQ(alerts().back(), "Error | No hay conexión a internet. | Aceptar");
    EXPECT_EQ(listRequests().size(), requests);
}

TEST_F(AllOrdersTest, AFailedFilterOffersItsOwnDialogAndItsRetryAsksForTheWholeList)
{
    open();
    server.reply("POST", listPath, 500, R"({"msg":"Caído"})");
    const struct {
        const char* button;
        std::string dialog;
        const char* keepLocal;
    } cases[] = {
        {"withoutConfirmButton", "Error | Caído | Trabajar en local, Intentar de nuevo", "Trabajar en local"},
        {"withoutCompleteButton", "Error | Caído | Borrar sólo en local, Intentar de nuevo", "Borrar sólo en local"},
        {"withoutFilterButton", "Error | Caído | Trabajar en local, Intentar de nuevo", "Trabajar en local"},
    };
    alerts();
    for (const auto& c : cases) {
        run(std::string("tap ") + c.button);
        EXPECT_EQ(alerts(), std::vector<std::string>{c.dialog}) << c.button;
        EXPECT_TRUE(veilShown());
        run(std::string("alert ") + c.keepLocal);
        EXPECT_FALSE(veilShown()) << c.button;
    }
    run("tap withoutConfirmButton");
    replyWithList({brochureRecord(7, 2)});
    run("alert Intentar de nuevo");
    EXPECT_EQ(listRequests().back().back(), (std::pair<std::string, std::string>{"cloud", "1"}));
    EXPECT_EQ(sent(), std::vector<std::string>{"7 Estado 2"});
    EXPECT_FALSE(veilShown());
}

TEST_F(AllOrdersTest, ReloadOrdersReachesTheScreenUntilItFirstDisappears)
{
    AllOrdersManagementViewController& screen = open();
    storeOrder("Nuevo", brochureDocument("Bar"), Folder::outbox);
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::ReloadOrders));
    dispatch::runUntilIdle();
    EXPECT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(screen.draftsOrderList.size(), 1u);

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    dispatch::runUntilIdle();
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::ReloadOrders));
    dispatch::runUntilIdle();
    EXPECT_EQ(listRequests().size(), 2u);
    navigation->popViewController(false);
    dispatch::runUntilIdle();
    EXPECT_EQ(listRequests().size(), 3u);
    foundation::NotificationCenter::defaultCenter().post(std::string(NotificationName::ReloadOrders));
    dispatch::runUntilIdle();
    EXPECT_EQ(listRequests().size(), 3u);
}

// A notification tap puts the screen in a window of its own; closing it shows the home screen's
// navigation in another.
TEST_F(AllOrdersTest, ClosingShowsTheMainNavigationInANewWindow)
{
    auto delegate = std::make_shared<AppDelegate>(manager, auth);
    ui::Application::shared().launch(delegate);
    ui::Storyboard::registerScene(AppDelegate::mainStoryboard, AppDelegate::mainNavigationIdentifier,
        [] { return std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()); });
    delegate->openAllOrdersFromNotification();
    dispatch::runUntilIdle();
    auto* opened = dynamic_cast<AllOrdersManagementViewController*>(delegate->window->rootViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(listRequests().size(), 1u);
    const auto first = delegate->window;
    ASSERT_TRUE(console.execute("tap closeButton").ok);
    EXPECT_NE(delegate->window, first);
    EXPECT_NE(dynamic_cast<ui::NavigationController*>(delegate->window->rootViewController()), nullptr);
}

TEST_F(AllOrdersTest, TheHelpPanelOpensAndClosesByItsButtonsAndATapOutsideItsCard)
{
    open();
    ui::View& panel = *screen->view().viewWithIdentifier("syncHelpView");
    const double height = panel.frame().size.height;
    // Out of sight until it opens; open, it explains every state.
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(shown().find("Estados de los borradores"), std::string::npos);
    run("tap helpButton");
    EXPECT_EQ(panel.transform(), ui::Transform::translation(0, -height));
    EXPECT_TRUE(panel.isShown());
    for (const char* text : {"Label savedLocallyStateLabel «Guardado local»", "Label savedLocallyHelpLabel «El borrador sólo está guardado en este dispositivo.»",
             "Label pendingToSendStateLabel «Pendiente de envío»", "Label cloudStateLabel «En la nube»", "Label syncedStateLabel «Sincronizado»"})
        EXPECT_NE(shown().find(text), std::string::npos) << text;
    ASSERT_NE(ui::AnimationLog::last(), nullptr);
    EXPECT_EQ(ui::AnimationLog::last()->duration, 0.5);
    // Opening again moves it from where it is.
    run("tap helpButton");
    EXPECT_EQ(panel.transform(), ui::Transform::translation(0, -2 * height));
    run("tap closeHelpButton");
    EXPECT_TRUE(panel.transform().isIdentity());
    EXPECT_FALSE(panel.isShown());

    run("tap helpButton");
    auto& tap = dynamic_cast<ui::TapGestureRecognizer&>(*panel.gestureRecognizers().front());
    tap.simulateTap(ui::Point{panel.frame().size.width / 2, height / 2});
    EXPECT_FALSE(panel.transform().isIdentity()) << "a tap on the card changes nothing";
    tap.simulateTap(ui::Point{5, 5});
    EXPECT_TRUE(panel.transform().isIdentity());
    EXPECT_FALSE(panel.isShown());
}

}
