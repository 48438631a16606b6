// Deleting drafts from the all-orders screen: from the device, from the server's cloud, or both.
#include "ordermanagement/OrdersScreenFixture.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/JsonCoding.h"
#include "platform/net/Reachability.h"

namespace {

using namespace orderstest;

class DeleteOrderTest : public OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        // Ana's session: her lists and her drafts' cloud drafts.
        manager.setAccessToken("token-de-ana", "ana@velko.test");
        server.reply("DELETE", deletePath, 200, "{}");
    }

    int rowNamed(const std::string& name) const
    {
        for (std::size_t index = 0; index < screen->draftsOrderList.size(); ++index) {
            if (screen->draftsOrderList[index].filename == name)
                return static_cast<int>(index);
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    void confirmDeletion(const std::string& name)
    {
        run("tap deleteButton@0." + std::to_string(rowNamed(name)));
        EXPECT_EQ(alerts().back(), "Atención | ¿Desea eliminar el pedido en borrador? | Cancelar, Borrar");
        run("alert Borrar");
    }

    bool stored(Folder folder, const std::string& kind, const std::string& file) const
    {
        return std::filesystem::exists(store->ordersDirectoryURL() / std::string(OrderDiskManager::rawValue(folder)) / kind / file);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> listed;
        for (const auto& row : screen->draftsOrderList)
            listed.push_back(row.filename);
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    static std::filesystem::path noteFile() { return foundation::documentsDirectory() / DraftCloudLinks::recordFileName; }

    // Sends the deletions owed once more and waits for their answers.
    void retryOwed()
    {
        bool answered = false;
        links->retryOwedDeletions([&](bool, bool) { answered = true; });
        ASSERT_TRUE(dispatch::runUntil([&] { return answered; }));
    }

    // The JSON bodies of the deletions, compact.
    std::vector<std::string> deletions() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server.requestsTo(deletePath))
            bodies.push_back(json::write(json::Document::parse(request.body)->root(), json::Output::compact));
        return bodies;
    }
};

TEST_F(DeleteOrderTest, StoredDraftsLoseTheirFileWithoutAskingTheServer)
{
    storeOrder("Puerto", brochureDocument("Taberna"), Folder::draft);
    storeOrder("Sin enviar", brochureDocument("Bar"), Folder::outbox);
    storeOrder("Camisetas", textileDocument("Bar"), Folder::draft);
    open();
    alerts();
    run("tap deleteButton@0.0");
    run("alert Cancelar");
    EXPECT_EQ(names().size(), 3u);

    confirmDeletion("Puerto.vdo");
    confirmDeletion("Sin enviar.vdo");
    confirmDeletion("Camisetas.vdo");
    EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Puerto.vdo"));
    EXPECT_FALSE(stored(Folder::outbox, "SaveBrochuresOrder", "Sin enviar.vdo"));
    EXPECT_FALSE(stored(Folder::draft, "SaveTextileOrder", "Camisetas.vdo"));
    EXPECT_TRUE(screen->draftsOrderList.empty());
    EXPECT_EQ(drafts(), std::vector<std::string>{"-"});
    EXPECT_TRUE(server.requestsTo(deletePath).empty());
    EXPECT_EQ(listRequests().size(), 1u) << "nothing is reloaded";
}

TEST_F(DeleteOrderTest, AFileAlreadyGoneIsReportedAndTheRowStays)
{
    storeOrder("Puerto", brochureDocument("Taberna"), Folder::draft);
    open();
    std::filesystem::remove(store->ordersDirectoryURL() / "draft_orders" / "SaveBrochuresOrder" / "Puerto.vdo");
    confirmDeletion("Puerto.vdo");
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido Guardado local. | Aceptar");
    EXPECT_EQ(names(), std::vector<std::string>{"Puerto.vdo"});
}

TEST_F(DeleteOrderTest, CloudDraftsAreDeletedOnTheServerAndSynchronisedOnesThenLoseTheirFile)
{
    storeOrder("Puerto", brochureDocument("Taberna", 1002), Folder::draft);
    storeOrder("Camisetas", textileDocument("Bar", 41), Folder::draft);
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")"),
                      brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")", "05-03-2024 10:15:00", true, BrochureType::menu),
                      brochureRecord(5, 2)},
        {textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")")});
    AllOrdersManagementViewController& screen = open();
    const std::vector<std::string> sentBefore = sent();
    EXPECT_EQ(names(), (std::vector<std::string>{"Camisetas.vdo", "Luna", "Puerto.vdo"}));

    confirmDeletion("Luna");
    EXPECT_EQ(alerts().back(), "Éxito | El borrador se ha eliminado en cloud. | Aceptar");
    run("alert Aceptar");
    confirmDeletion("Puerto.vdo");
    run("alert Aceptar");
    confirmDeletion("Camisetas.vdo");
    run("alert Aceptar");
    // The application type of a drink menu is its kind's number; of a textile order, its type.
    EXPECT_EQ(deletions(), (std::vector<std::string>{R"({"id":1003,"application_type_id":3})", R"({"id":1002,"application_type_id":1})",
                               R"({"id":41,"application_type_id":8})"}));
    EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Puerto.vdo"));
    EXPECT_FALSE(stored(Folder::draft, "SaveTextileOrder", "Camisetas.vdo"));
    EXPECT_TRUE(screen.draftsOrderList.empty());
    EXPECT_EQ(sent(), sentBefore);
    EXPECT_EQ(screen.realizedNumberLabel->text(), "12");
    EXPECT_FALSE(veilShown());
    // Settled: nothing is owed, nothing left noted.
    EXPECT_FALSE(links->owesWork());
    EXPECT_FALSE(std::filesystem::exists(noteFile()));
}

TEST_F(DeleteOrderTest, WithoutNetworkTheCloudDraftStaysAndTheUserIsToldTwice)
{
    replyWithList({brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")")});
    open();
    net::setForcedOffline(true);
    confirmDeletion("Luna");
    EXPECT_EQ(alerts().back(), "Error | No hay conexión a internet. | Aceptar");
    run("alert Aceptar");
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido En la nube. | Aceptar");
    EXPECT_EQ(names(), std::vector<std::string>{"Luna"});
    EXPECT_FALSE(veilShown());
    EXPECT_TRUE(server.requestsTo(deletePath).empty());
}

// A synchronised draft whose cloud draft the server has no more (404): nothing is left to delete
// there, and its file goes. One whose cloud draft a send to print made the placed order asks the
// server nothing: no delete ever names a placed order, nor one a send may be making it, even while
// the list still shows it as a cloud draft.
TEST_F(DeleteOrderTest, ACloudDraftThatIsNoMoreLeavesOnlyTheFileToDelete)
{
    storeOrder("Puerto", brochureDocument("Taberna", 1002), Folder::draft);
    storeOrder("Camisetas", textileDocument("Bar", 41), Folder::draft);
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")")},
        {textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")"), textileRecord(42, 12, R"(,"name_archive_tablet":"Feria")")});
    open();
    server.reply("DELETE", deletePath, 404, R"({"msg":"El borrador no existe o ya se eliminó."})");
    confirmDeletion("Puerto.vdo");
    EXPECT_EQ(alerts().back(), "Éxito | El borrador se ha eliminado en cloud. | Aceptar");
    run("alert Aceptar");
    EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Puerto.vdo"));

    // Sent to print since the list was shown: its cloud draft is the order placed.
    SaveTextileOrder placed = textileDocument("Bar", 41);
    links->printSendLeaves(placed).send.ended(SendEnd::placed);
    confirmDeletion("Camisetas.vdo");
    EXPECT_FALSE(stored(Folder::draft, "SaveTextileOrder", "Camisetas.vdo"));
    EXPECT_EQ(names(), std::vector<std::string> { "Feria" });

    // A send to print of that cloud draft, opened from Ana's list, is on its way.
    links->openedFromTheCloud(42, SectionIdentifier::Textile { ApplicationType::textil }, "ana@velko.test");
    SaveTextileOrder onItsWay = textileDocument("Bar", 42);
    const DraftCloudLinks::PrintSendNoted printing = links->printSendLeaves(onItsWay);
    ASSERT_FALSE(printing.notNoted);
    confirmDeletion("Feria");
    EXPECT_EQ(alerts().back(), "Borrador no borrado en la nube | Este borrador se ha enviado a imprimir y puede que ya sea el pedido "
                               "realizado, así que no se borra en la nube. | Aceptar");
    EXPECT_EQ(names(), std::vector<std::string> { "Feria" });
    EXPECT_EQ(deletions(), std::vector<std::string> { R"({"id":1002,"application_type_id":1})" });
}

TEST_F(DeleteOrderTest, AServerFailureOffersToWorkLocallyOrToTryAgain)
{
    replyWithList({brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")")});
    open();
    server.reply("DELETE", deletePath, 500, R"({"msg":"Caído"})");
    confirmDeletion("Luna");
    EXPECT_EQ(alerts().back(), "Error | Caído | Trabajar en local, Intentar de nuevo");
    EXPECT_TRUE(veilShown());
    run("alert Intentar de nuevo");
    EXPECT_EQ(alerts().back(), "Error | Caído | Trabajar en local, Intentar de nuevo");
    run("alert Trabajar en local");
    EXPECT_FALSE(veilShown());
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido En la nube. | Aceptar");
    run("alert Aceptar");

    // A retry once the network has gone: the veil does not stay.
    confirmDeletion("Luna");
    net::setForcedOffline(true);
    run("alert Intentar de nuevo");
    EXPECT_FALSE(veilShown());
    run("alert Aceptar");
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido En la nube. | Aceptar");

    // Once the server answers, the retry deletes it.
    net::setForcedOffline(false);
    run("alert Aceptar");
    server.reply("DELETE", deletePath, 200, "{}");
    confirmDeletion("Luna");
    EXPECT_TRUE(screen->draftsOrderList.empty());
    EXPECT_EQ(server.requestsTo(deletePath).size(), 4u);
}

// The row is copied when the delete button is tapped, and a reply may land after: when the list was
// shown, or while the question is open. At the confirmation the draft is deleted as it is then: the
// server holding it now, it goes from there first, as a synchronised draft does, then the file.
TEST_F(DeleteOrderTest, ADraftTheServerCameToHoldIsDeletedThereFirst)
{
    for (const bool questionOpen : {false, true}) {
        SCOPED_TRACE(questionOpen ? "the reply lands while the question is open" : "the reply lands while the list is shown");
        storeOrder("Borra", brochureDocument("Bar del Borrado"), Folder::draft);
        auto upload = links->beginUpload({ DraftKind::brochure, "Borra.vdo",
            store->loadWithIdentity<SaveBrochuresOrder>("Borra.vdo", Folder::draft)->version(), SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
        ASSERT_TRUE(upload);
        open();
        ASSERT_EQ(drafts(), std::vector<std::string>{"Borra | Carta de cervezas | Bar del Borrado | Guardado local | Editar,Borrar"});
        const std::size_t deletionsBefore = deletions().size();

        // The server numbers every cloud draft anew: a deleted one's number is nobody's.
        const std::int64_t number = questionOpen ? 1002 : 1001;
        const auto reply = [&] { EXPECT_TRUE(upload->replied(number).written); };
        if (!questionOpen)
            reply();
        run("tap deleteButton@0." + std::to_string(rowNamed("Borra.vdo")));
        if (questionOpen)
            reply();
        run("alert Borrar");
        ASSERT_EQ(deletions().size(), deletionsBefore + 1);
        EXPECT_EQ(deletions().back(), R"({"id":)" + std::to_string(number) + R"(,"application_type_id":1})");
        EXPECT_EQ(alerts().back(), "Éxito | El borrador se ha eliminado en cloud. | Aceptar");
        run("alert Aceptar");
        EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Borra.vdo"));
        EXPECT_TRUE(screen->draftsOrderList.empty());
    }
}

// A cloud draft listed beside its stored draft (saved again since its upload) is replaced by the
// update that brings the server the newer version. Deleting the listed cloud draft deletes the one
// that took its place; the stored draft stays, linked to nothing in the cloud any more.
TEST_F(DeleteOrderTest, ACloudDraftAnUpdateReplacedIsDeletedAsTheOneThatTookItsPlace)
{
    storeOrder("Uno", brochureDocument("Bar Uno", 1001), Folder::draft);
    ASSERT_TRUE(store->overwrite(brochureDocument("Bar Uno, segunda versión", 1001), "Uno.vdo", Folder::draft));
    replyWithList({brochureRecord(1001, 12, R"(,"name_archive_tablet":"Uno")")});
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"Uno", "Uno.vdo"}));

    auto update = links->beginUpload({ DraftKind::brochure, "Uno.vdo", store->loadWithIdentity<SaveBrochuresOrder>("Uno.vdo", Folder::draft)->version(),
        SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
    ASSERT_TRUE(update);
    update->leave().number;
    ASSERT_TRUE(update->replied(1002).written);

    confirmDeletion("Uno");
    EXPECT_EQ(deletions(), std::vector<std::string>{R"({"id":1002,"application_type_id":1})"});
    run("alert Aceptar");
    EXPECT_EQ(names(), std::vector<std::string>{"Uno.vdo"});
    const auto kept = store->load<SaveBrochuresOrder>("Uno.vdo", Folder::draft);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->menu.customer.name, "Bar Uno, segunda versión");
    EXPECT_EQ(kept->orderIdentifier, std::nullopt);
    EXPECT_EQ(links->state({ DraftKind::brochure, "Uno.vdo" }), DraftSyncState::pending);
}

// A stored draft saved again since its upload reads «Guardado local», with its cloud draft apart while
// the network is there. Deleted, with network or without, drink menu and textile order alike, it goes
// with its cloud draft: its file at once, and its cloud draft's delete, noted first, by a run, which
// the screen asks for. Nothing else is asked of the user.
TEST_F(DeleteOrderTest, ADraftSavedAgainSinceItsUploadGoesWithItsCloudDraft)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "con red" : "sin red");
        const std::int64_t menu = online ? 1002 : 1012;
        const std::int64_t textile = online ? 41 : 51;
        storeOrder("Puerto", brochureDocument("Taberna", menu), Folder::draft);
        ASSERT_TRUE(store->overwrite(brochureDocument("Taberna, segunda versión", menu), "Puerto.vdo", Folder::draft));
        storeOrder("Camisetas", textileDocument("Bar", textile), Folder::draft);
        ASSERT_TRUE(store->overwrite(textileDocument("Bar, segunda versión", textile), "Camisetas.vdo", Folder::draft));
        replyWithList({brochureRecord(menu, 12, R"(,"name_archive_tablet":"Puerto")")},
            {textileRecord(textile, 12, R"(,"name_archive_tablet":"Camisetas")")});
        net::setForcedOffline(!online);
        open();
        if (!online)
            run("alert Aceptar");
        alerts();
        const std::size_t deletedBefore = deletions().size();
        const int schedules = syncSchedules;

        confirmDeletion("Puerto.vdo");
        confirmDeletion("Camisetas.vdo");
        EXPECT_TRUE(alerts().empty());
        EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Puerto.vdo"));
        EXPECT_FALSE(stored(Folder::draft, "SaveTextileOrder", "Camisetas.vdo"));
        EXPECT_EQ(deletions().size(), deletedBefore) << "a run sends the deletes";
        EXPECT_GT(syncSchedules, schedules);
        EXPECT_TRUE(std::filesystem::exists(noteFile()));

        net::setForcedOffline(false);
        retryOwed();
        const std::vector<std::string> all = deletions();
        std::vector<std::string> sentNow(all.begin() + static_cast<std::ptrdiff_t>(deletedBefore), all.end());
        std::sort(sentNow.begin(), sentNow.end());
        EXPECT_EQ(sentNow, (std::vector<std::string>{R"({"id":)" + std::to_string(menu) + R"(,"application_type_id":1})",
                               R"({"id":)" + std::to_string(textile) + R"(,"application_type_id":8})"}));
        EXPECT_FALSE(links->owesWork());
        EXPECT_FALSE(std::filesystem::exists(noteFile()));
    }
}

// Synchronised drafts deleted without network: their files go, and their cloud drafts' deletes are
// owed. Back online, while those deletes are on their way, or once the server refused them, a list
// that still holds the cloud drafts lists them nowhere: opened and kept, either would be a new cloud
// draft of what the user deleted.
TEST_F(DeleteOrderTest, ACloudDraftWhoseDeleteIsOwedIsListedNowhere)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    const auto route = server.on("DELETE", deletePath, [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        response.status = 500;
        response.set_content("{}", "application/json");
    });
    for (const bool onItsWay : {true, false}) {
        SCOPED_TRACE(onItsWay ? "en camino" : "rechazado");
        const std::int64_t menu = onItsWay ? 1022 : 1032;
        const std::int64_t textile = onItsWay ? 61 : 71;
        {
            std::lock_guard lock(mutex);
            released = !onItsWay;
        }
        storeOrder("Puerto", brochureDocument("Taberna", menu), Folder::draft);
        storeOrder("Camisetas", textileDocument("Bar", textile), Folder::draft);
        replyWithList(
            {brochureRecord(menu, 12, R"(,"name_archive_tablet":"Puerto")"), brochureRecord(menu + 1, 12, R"(,"name_archive_tablet":"Luna")")},
            {textileRecord(textile, 12, R"(,"name_archive_tablet":"Camisetas")")});
        net::setForcedOffline(true);
        open();
        run("alert Aceptar");
        confirmDeletion("Puerto.vdo");
        confirmDeletion("Camisetas.vdo");
        EXPECT_TRUE(alerts().empty());
        net::setForcedOffline(false);

        const std::size_t deletedBefore = server.requestsTo(deletePath).size();
        bool answered = false;
        links->retryOwedDeletions([&](bool, bool) { answered = true; });
        ASSERT_TRUE(server.waitForRequests(deletePath, deletedBefore + 2));
        if (!onItsWay) {
            ASSERT_TRUE(dispatch::runUntil([&] { return answered; }));
        }
        // Searched for nothing, the whole list again; merged as it comes, the deletes still owed.
        screen->searchToFilterAction();
        ASSERT_TRUE(dispatch::runUntil([&] { return !veilShown(); }));
        EXPECT_EQ(names(), std::vector<std::string>{"Luna"});
        EXPECT_TRUE(links->owesWork());

        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
        ASSERT_TRUE(dispatch::runUntil([&] { return answered; }));
        run("tap searchButton");
        EXPECT_EQ(names(), std::vector<std::string>{"Luna"});
        EXPECT_TRUE(links->owesWork());
    }
}

// The disk turns read-only as the server deletes a synchronised draft's cloud draft: the user is told
// that the draft stays, but it stands for no cloud draft any more and nothing uploads it. Its delete
// was noted before it left: the next start, on a disk that takes writes again, removes its file, and
// sends the delete again, which the server's "no such draft" settles.
TEST_F(DeleteOrderTest, ADraftWhoseFileTheDiskKeptGoesAtTheNextStart)
{
    storeOrder("Tabla", brochureDocument("Taberna", 1002), Folder::draft);
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Tabla")")});
    open();
    const auto deletes = server.on("DELETE", deletePath, [](const httplib::Request&, httplib::Response& response) {
        foundation::simulateWriteFailure(std::make_error_code(std::errc::read_only_file_system));
        response.status = 200;
        response.set_content("{}", "application/json");
    });
    confirmDeletion("Tabla.vdo");
    foundation::simulateWriteFailure({});
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido Sincronizado. | Aceptar");
    ASSERT_TRUE(stored(Folder::draft, "SaveBrochuresOrder", "Tabla.vdo"));
    EXPECT_EQ(links->state({ DraftKind::brochure, "Tabla.vdo" }), DraftSyncState::removing);
    EXPECT_EQ(links->heldCloudDraft({ DraftKind::brochure, "Tabla.vdo" }), std::nullopt);
    EXPECT_EQ(links->load<SaveBrochuresOrder>("Tabla.vdo")->stored.document.orderIdentifier, std::nullopt);
    EXPECT_FALSE(links->beginUpload({ DraftKind::brochure, "Tabla.vdo",
        store->loadWithIdentity<SaveBrochuresOrder>("Tabla.vdo", Folder::draft)->version(), SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload);

    server.reply("DELETE", deletePath, 404, R"({"msg":"El borrador no existe o ya se eliminó."})");
    OrderDiskManager restartedStore;
    DraftCloudLinks restarted(manager, restartedStore);
    EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Tabla.vdo"));
    bool answered = false;
    restarted.retryOwedDeletions([&](bool, bool) { answered = true; });
    ASSERT_TRUE(dispatch::runUntil([&] { return answered; }));
    EXPECT_FALSE(restarted.owesWork());
    EXPECT_EQ(deletions(), (std::vector<std::string>{R"({"id":1002,"application_type_id":1})", R"({"id":1002,"application_type_id":1})"}));
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / DraftCloudLinks::recordFileName));
}

// A draft saved again since its upload, deleted as the local draft its row shows on a disk that
// takes no writes: its file stays, but it stands for a cloud draft whose delete is owed, so nothing
// uploads it while the application runs.
TEST_F(DeleteOrderTest, ALocalDraftWhoseFileTheDiskKeptIsUploadedNoMore)
{
    storeOrder("Puerto", brochureDocument("Taberna", 1002), Folder::draft);
    ASSERT_TRUE(store->overwrite(brochureDocument("Taberna, segunda versión", 1002), "Puerto.vdo", Folder::draft));
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")")});
    open();
    alerts();
    foundation::simulateWriteFailure(std::make_error_code(std::errc::read_only_file_system));
    confirmDeletion("Puerto.vdo");
    foundation::simulateWriteFailure({});
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido Guardado local. | Aceptar");
    ASSERT_TRUE(stored(Folder::draft, "SaveBrochuresOrder", "Puerto.vdo"));
    EXPECT_EQ(links->state({ DraftKind::brochure, "Puerto.vdo" }), DraftSyncState::removing);
    EXPECT_TRUE(links->takeBrochureDrafts(2).drafts.empty());
    EXPECT_TRUE(server.requestsTo(deletePath).empty());
}

// A deletion answered with status 200 and "errors" did not happen: the draft and its file stay.
TEST_F(DeleteOrderTest, ADeletionAnsweredWithErrorsIsAFailure)
{
    storeOrder("Puerto", brochureDocument("Taberna", 1002), Folder::draft);
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Puerto")")});
    open();
    server.reply("DELETE", deletePath, 200, R"({"errors":{"id":["El borrador está en uso."]}})");
    confirmDeletion("Puerto.vdo");
    EXPECT_EQ(alerts().back(), "Error | El borrador está en uso. | Trabajar en local, Intentar de nuevo");
    run("alert Trabajar en local");
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido Sincronizado. | Aceptar");
    EXPECT_TRUE(stored(Folder::draft, "SaveBrochuresOrder", "Puerto.vdo"));
    EXPECT_EQ(names(), std::vector<std::string>{"Puerto.vdo"});
    // The draft is as it was: still its cloud draft's, nothing owed, nothing left noted.
    EXPECT_EQ(links->heldCloudDraft({ DraftKind::brochure, "Puerto.vdo" }), 1002);
    EXPECT_FALSE(links->owesWork());
    EXPECT_FALSE(std::filesystem::exists(noteFile()));
}

// A cloud draft alone whose delete got no answer (a gateway's 504) may be deleted or not: «Trabajar en
// local» keeps its row and says it was not deleted; its delete is owed, and the next run settles it.
TEST_F(DeleteOrderTest, ACloudDraftAloneWhoseDeleteGotNoAnswerStaysListedWithItsDeleteOwed)
{
    replyWithList({brochureRecord(1003, 12, R"(,"name_archive_tablet":"Luna")")});
    open();
    server.reply("DELETE", deletePath, 504, "");
    confirmDeletion("Luna");
    EXPECT_EQ(alerts().back(), "Error | Se ha producido una incidencia. Por favor, póngase en contacto con el equipo de soporte. | Trabajar en local, Intentar de nuevo");
    run("alert Trabajar en local");
    EXPECT_FALSE(veilShown());
    EXPECT_EQ(alerts().back(), "Error | No se ha podido borrar el pedido En la nube. | Aceptar");
    EXPECT_EQ(names(), std::vector<std::string>{"Luna"});
    EXPECT_TRUE(links->owesWork());
    EXPECT_TRUE(std::filesystem::exists(noteFile()));

    server.reply("DELETE", deletePath, 404, R"({"msg":"El borrador no existe o ya se eliminó."})");
    retryOwed();
    EXPECT_FALSE(links->owesWork());
    EXPECT_FALSE(std::filesystem::exists(noteFile()));
    EXPECT_EQ(deletions().size(), 2u);
}

// Berta deletes online the synchronised draft whose cloud draft Ana's upload made (listed to Berta as
// a local draft): its file goes, and its delete waits for Ana's session; nothing about it goes with
// Berta's. Ana's next login sends it.
TEST_F(DeleteOrderTest, AnotherUsersCloudDraftIsDeletedWithThatUsersSessionOnly)
{
    storeOrder("Tabla", brochureDocument("Taberna"), Folder::draft);
    ASSERT_TRUE(numberStoredDocument<SaveBrochuresOrder>(*store, "Tabla.vdo", Folder::draft, 1002, "ana@velko.test"));
    manager.setAccessToken("token-de-berta", "berta@velko.test");
    open();
    ASSERT_EQ(drafts(), std::vector<std::string>{"Tabla | Carta de cervezas | Taberna | Guardado local | Editar,Borrar"});
    confirmDeletion("Tabla.vdo");
    EXPECT_TRUE(deletions().empty());
    EXPECT_FALSE(stored(Folder::draft, "SaveBrochuresOrder", "Tabla.vdo"));
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(links->owesWork());
    EXPECT_TRUE(links->deletionsWaitForLogin());
    retryOwed();
    EXPECT_TRUE(deletions().empty());

    manager.clearAccessToken();
    manager.setAccessToken("token-de-ana", "ana@velko.test");
    retryOwed();
    EXPECT_EQ(deletions(), std::vector<std::string>{R"({"id":1002,"application_type_id":1})"});
    EXPECT_EQ(server.requestsTo(deletePath).front().header("Authorization"), "Bearer token-de-ana");
    EXPECT_FALSE(links->owesWork());
    EXPECT_FALSE(std::filesystem::exists(noteFile()));
}

// A cloud draft paired with a stored draft of another kind keeps the server's file name; deleting
// it must never reach a file that merely bears that name.
TEST_F(DeleteOrderTest, AServerFileNameNeverNamesAFileToDelete)
{
    storeOrder("Mesa", brochureDocument("Taberna", 1002, BrochureType::menu), Folder::draft);
    storeOrder("Servidor", brochureDocument("Otro bar"), Folder::draft);
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Servidor.vdo")")});
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"Mesa.vdo", "Servidor.vdo", "Servidor.vdo"}));
    int cloudRow = -1;
    for (std::size_t index = 0; index < screen->draftsOrderList.size(); ++index) {
        if (!screen->draftsOrderList[index].state)
            cloudRow = static_cast<int>(index);
    }
    ASSERT_GE(cloudRow, 0);
    EXPECT_EQ(screen->draftsOrderList[static_cast<std::size_t>(cloudRow)].syncState, OrderSyncState::synced);
    run("tap deleteButton@0." + std::to_string(cloudRow));
    run("alert Borrar");
    EXPECT_EQ(deletions(), std::vector<std::string>{R"({"id":1002,"application_type_id":1})"});
    EXPECT_TRUE(stored(Folder::draft, "SaveBrochuresOrder", "Servidor.vdo"));
    EXPECT_TRUE(stored(Folder::draft, "SaveBrochuresOrder", "Mesa.vdo"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Mesa.vdo", "Servidor.vdo"}));
}

}
