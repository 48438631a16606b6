// Opening a draft of the all-orders screen in the drink-menu or the textile editor.
#include "ordermanagement/OrdersScreenFixture.h"

#include <fstream>

#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/net/Reachability.h"
#include "textile/document/TextileOrderResponses.h"

namespace {

using namespace orderstest;

constexpr const char* question =
    "? (Si en estos momentos estás tramitado otro pedido es importante “Guardar” ya que sus datos se perderían al editar éste.) | No, Sí";

class EditOrderTest : public OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        // The model tests' downloaded drink menu, under the number it is asked by.
        retrieved = testsupport::readFile(testsupport::fixturePath("brochure/retrieved_order.json"));
        retrieved.replace(retrieved.find("\"id\": 5120"), 10, "\"id\": 1002");
        server.reply("GET", "/retrieveBrochureOrderURL/1002", 200, retrieved);
        server.reply("GET", "/retrieveTextileOrder/41", 200, textileAnswer);
    }

    // The row whose file name (before its first dot) is `name`.
    int rowNamed(const std::string& name) const
    {
        for (std::size_t index = 0; index < screen->draftsOrderList.size(); ++index) {
            if (screen->draftsOrderList[index].filename.substr(0, screen->draftsOrderList[index].filename.find('.')) == name)
                return static_cast<int>(index);
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    void edit(const std::string& name) { run("tap editButton@0." + std::to_string(rowNamed(name))); }

    ui::ViewController* editor() const { return navigation->topViewController(); }

    std::vector<std::int64_t> productIds() const
    {
        std::vector<std::int64_t> ids;
        for (const Product& product : AppSingleton::shared().applicationInformation->products)
            ids.push_back(product.id);
        return ids;
    }

    std::string retrieved;
    std::string textileAnswer = R"({"code":200,"msg":"OK","customer":{"name":"Bar El Sol","pold":"100200"},"order":{"id":41,)"
                                R"("application_type_id":8,"token":"t","fecha":"15-01-2024 10:30:00","estadoId":12,"estado":"Nube",)"
                                R"("pendiente":false,"name_archive_tablet":"Camisetas","typography_id":641,"message":"Feria","lines":[]}})";
};

TEST_F(EditOrderTest, AStoredDrinkMenuOpensFromItsFileAfterTheQuestion)
{
    SaveBrochuresOrder order = brochureDocument("Taberna del Puerto", std::nullopt, BrochureType::menu);
    order.menu.beerBrands.resize(2);
    order.menu.beerBrands[0].brand = handAddedKept;
    storeOrder("Puerto.de.mar", order, Folder::draft);
    open();
    std::ofstream(foundation::documentsDirectory() / "temporalBrochure") << "{}";
    auto before = BrochureIntermediateData::shared();
    alerts();

    edit("Puerto");
    EXPECT_EQ(alerts(), std::vector<std::string>{std::string("Atención | ¿Deseas editar el pedido \"Puerto\"") + question});
    // "No" changes nothing.
    run("alert No");
    EXPECT_EQ(BrochureIntermediateData::shared(), before);
    EXPECT_EQ(editor(), screen.get());

    edit("Puerto");
    run("alert Sí");
    auto* opened = dynamic_cast<BrochureEditorStandIn*>(editor());
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(BrochureIntermediateData::shared(), before);
    EXPECT_EQ(opened->actualOrder, BrochureIntermediateData::shared());
    EXPECT_EQ(BrochureIntermediateData::shared()->customerInformation->name, "Taberna del Puerto");
    EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Brochure{BrochureType::menu}));
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / "temporalBrochure"));
    // Hand-added brands the order does not use leave the catalogue; the others stay in order.
    std::vector<std::int64_t> ids = productIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), handAddedKept), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), handAddedDropped), ids.end());
    EXPECT_EQ(ids.back(), 702);
    EXPECT_TRUE(server.requestsTo("/retrieveBrochureOrderURL/1002").empty());

    // Back on the list, which reloads.
    navigation->popViewController(false);
    dispatch::runUntilIdle();
    EXPECT_EQ(listRequests().size(), 2u);
}

// A stored menu that chose a brand the user added keeps it although the catalogue lost it (a
// restart): the brand is made again with the stored identifiers before the menu is loaded.
TEST_F(EditOrderTest, AStoredDrinkMenuKeepsTheBrandsAddedByHand)
{
    SaveBrochuresOrder order = brochureDocument("Taberna del Puerto");
    SaveBrochuresOrder::Menu::BeerBrand brand;
    brand.brand = -3;
    brand.segment = 11;
    brand.typology = 12;
    brand.taste = 14;
    brand.name = "Rubia de la casa";
    brand.beers.push_back({-7, 4, false, std::nullopt, {{1, 2.5}}});
    order.menu.beerBrands.push_back(brand);
    storeOrder("Puerto", order, Folder::draft);
    open();

    edit("Puerto");
    run("alert Sí");
    ASSERT_NE(dynamic_cast<BrochureEditorStandIn*>(editor()), nullptr) << shown();
    const std::vector<std::int64_t> ids = productIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), -3), ids.end());
    auto reloaded = BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, *brochure_draft_detail::currentKind());
    ASSERT_TRUE(reloaded.has_value());
    ASSERT_EQ(reloaded->menu.beerBrands.size(), 1u);
    EXPECT_EQ(reloaded->menu.beerBrands[0].name, "Rubia de la casa");
    ASSERT_EQ(reloaded->menu.beerBrands[0].beers.size(), 1u);
    EXPECT_EQ(reloaded->menu.beerBrands[0].beers[0].id, -7);
    ASSERT_EQ(reloaded->menu.beerBrands[0].beers[0].prices.size(), 1u);
    EXPECT_DOUBLE_EQ(reloaded->menu.beerBrands[0].beers[0].prices[0].price, 2.5);
}

TEST_F(EditOrderTest, ACloudDrinkMenuIsDownloadedAndKeepsTheServersNumber)
{
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Luna")")});
    open();
    edit("Luna");
    run("alert Sí");
    ASSERT_NE(dynamic_cast<BrochureEditorStandIn*>(editor()), nullptr) << shown();
    EXPECT_EQ(server.requestsTo("/retrieveBrochureOrderURL/1002").size(), 1u);
    const auto& draft = *BrochureIntermediateData::shared();
    EXPECT_EQ(draft.orderIdentifier, 1002);
    EXPECT_EQ(draft.sourceIdentifier, 1002);
    EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Brochure{BrochureType::beer}));
    EXPECT_FALSE(veilShown());
    // Every hand-added brand goes for a row without a stored menu.
    const std::vector<std::int64_t> ids = productIds();
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](std::int64_t id) { return id == handAddedKept || id == handAddedDropped; }), 0);
}

// A cloud draft without a file on the device is the same order at every opening, so that a send of
// one opening is asked about at the next; a menu and a textile order of one number are two orders.
TEST_F(EditOrderTest, ACloudDraftIsOneOrderHoweverOftenItIsOpened)
{
    replyWithList({brochureRecord(41, 12, R"(,"name_archive_tablet":"Luna")")}, {textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")")});
    server.reply("GET", "/retrieveBrochureOrderURL/41", 200, retrieved);
    open();
    const auto openedKey = [&](const std::string& name) {
        edit(name);
        run("alert Sí");
        const OrderKey key = name == "Luna" ? BrochureIntermediateData::shared()->orderIdentity.key : TextileIntermediateData::shared()->orderIdentity.key;
        navigation->popViewController(false);
        dispatch::runUntilIdle();
        return key;
    };
    const OrderKey menu = openedKey("Luna");
    const OrderKey textile = openedKey("Camisetas");
    EXPECT_EQ(openedKey("Luna"), menu);
    EXPECT_EQ(openedKey("Camisetas"), textile);
    EXPECT_NE(menu, textile);
}

// Every road to a drink menu in "Pedidos" leads to the order it is, as the send states know it:
// its file among the drafts (in an editing copy of its own), the outbox file it was kept in (that
// very copy), and a cloud draft its first upload made before "Guardar como" made another. A cloud
// draft the device never numbered is an order of its own. The editor holds the named draft it was
// opened from, for "Guardar como"; a send carries no name until the menu is kept under one.
TEST_F(EditOrderTest, EveryRoadToADrinkMenuIsTheOrderItStandsFor)
{
    // Its first upload numbered it 1003; "Guardar como" again saved it without the number, and its
    // upload made another cloud draft.
    const auto uploadedAs = [&](std::int64_t number) {
        const auto version = store->loadWithIdentity<SaveBrochuresOrder>("Uno.vdo", Folder::draft)->version();
        const DraftCloudLinks::UploadHandle upload
            = links->beginUpload({ DraftKind::brochure, "Uno.vdo", version, SectionIdentifier::Brochure { BrochureType::beer }, {} }).upload;
        ASSERT_TRUE(upload);
        ASSERT_TRUE(upload->replied(number).written);
    };
    OrderIdentity uno;
    SaveBrochuresOrder saved = brochureDocument("Bar Uno", std::nullopt);
    setOrderIdentity(saved, uno);
    storeOrder("Uno", saved, Folder::draft);
    uploadedAs(1003);
    ASSERT_TRUE(store->overwrite(saved, "Uno.vdo", Folder::draft));
    uploadedAs(1004);
    storeOrder("Sin enviar", saved, Folder::outbox);
    replyWithList({brochureRecord(1003, 12, R"(,"name_archive_tablet":"Uno viejo")"), brochureRecord(1004, 12, R"(,"name_archive_tablet":"Uno")"),
        brochureRecord(41, 12, R"(,"name_archive_tablet":"Luna")")});
    for (const std::string number : {"1003", "41"}) {
        std::string answer = retrieved;
        answer.replace(answer.find("\"id\": 1002"), 10, "\"id\": " + number);
        server.reply("GET", "/retrieveBrochureOrderURL/" + number, 200, answer);
    }
    open();

    const struct {
        const char* row;
        OrderKey key;
        bool keptCopy;
        std::optional<std::string> heldName;
    } roads[] = {
        {"Uno", uno.key, false, "Uno"},
        {"Sin enviar", uno.key, true, std::nullopt},
        {"Uno viejo", uno.key, false, "Uno viejo"},
        {"Luna", serverOrderKey(brochureServerKind, 41), false, "Luna"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.row);
        if (std::string(road.row) == "Sin enviar")
            screen->editAction(rowNamed(road.row));   // through the send failure's "Editar pedido"
        else
            edit(road.row);
        run("alert Sí");
        ASSERT_NE(dynamic_cast<BrochureEditorStandIn*>(editor()), nullptr) << shown();
        const OrderIdentity& opened = BrochureIntermediateData::shared()->orderIdentity;
        EXPECT_EQ(opened.key, road.key);
        EXPECT_EQ(opened.copy == uno.copy, road.keptCopy);
        EXPECT_EQ(BrochureIntermediateData::shared()->heldDraftName, road.heldName);
        const auto sent = BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::sendToPrint, false, *brochure_draft_detail::currentKind());
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->filename, std::nullopt);
        navigation->popViewController(false);
        dispatch::runUntilIdle();
    }
}

TEST_F(EditOrderTest, DownloadsThatCannotRunOrFailSayWhy)
{
    replyWithList({brochureRecord(1002, 12, R"(,"name_archive_tablet":"Luna")"), brochureRecord(1003, 12, R"(,"name_archive_tablet":"Sol")")});
    open();
    auto before = BrochureIntermediateData::shared();
    net::setForcedOffline(true);
    edit("Luna");
    alerts();
    run("alert Sí");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Sin conexión a internet | Se necesita conexión para descargar el pedido. | Aceptar"});
    EXPECT_NE(BrochureIntermediateData::shared(), before) << "the draft in memory gave way all the same";
    EXPECT_EQ(editor(), screen.get());
    run("alert Aceptar");

    net::setForcedOffline(false);
    server.reply("GET", "/retrieveBrochureOrderURL/1003", 500, R"({"msg":"No se encuentra el pedido."})");
    edit("Sol");
    run("alert Sí");
    EXPECT_EQ(alerts().back(), "El pedido no se puede cargar de servidor | No se encuentra el pedido. | Aceptar");
    EXPECT_EQ(editor(), screen.get());
    EXPECT_FALSE(veilShown());
}

TEST_F(EditOrderTest, ATextileDraftOpensInTheTextileEditorWithItsOwnKind)
{
    SaveTextileOrder stored = textileDocument("Bar Mar", std::nullopt, ApplicationType::textilWine);
    storeOrder("Delantales", stored, Folder::outbox);
    replyWithList({}, {textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")")});
    // The module opened last was the other textile kind.
    AppSingleton::shared().actualApplicationType = ApplicationType::textilWine;
    open();

    edit("Camisetas");
    run("alert Sí");
    ASSERT_NE(dynamic_cast<TextileEditorStandIn*>(editor()), nullptr);
    EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Textile{ApplicationType::textil}));
    EXPECT_EQ(TextileIntermediateData::shared()->customizedText, "Feria");
    EXPECT_EQ(TextileIntermediateData::shared()->filename, "Camisetas");
    // A send updates that cloud draft.
    EXPECT_EQ(TextileIntermediateData::shared()->orderIdentifier, 41);
    navigation->popViewController(false);
    dispatch::runUntilIdle();

    // An outbox order is opened from its file through the send failure's "Editar pedido".
    screen->editAction(rowNamed("Delantales"));
    run("alert Sí");
    ASSERT_NE(dynamic_cast<TextileEditorStandIn*>(editor()), nullptr);
    EXPECT_EQ(AppSingleton::shared().actualSection, SectionIdentifier(SectionIdentifier::Textile{ApplicationType::textilWine}));
    EXPECT_EQ(TextileIntermediateData::shared()->customer->name, "Bar Mar");
    // The editor holds the order of that file: its sends are that order's.
    EXPECT_EQ(TextileIntermediateData::shared()->orderIdentity.key, orderKeyOf(*store->load<SaveTextileOrder>("Delantales.vdo", Folder::outbox)));
}

TEST_F(EditOrderTest, ASynchronisedTextileDraftFallsBackToItsStoredCopy)
{
    storeOrder("Camisetas", textileDocument("Copia local", 41), Folder::draft);
    replyWithList({}, {textileRecord(41, 12, R"(,"name_archive_tablet":"Camisetas")"), textileRecord(42, 12, R"(,"name_archive_tablet":"Gorras")")});
    open();
    ASSERT_EQ(screen->draftsOrderList.size(), 2u);

    // Without network a cloud draft cannot open; the stored copy of a synchronised one can.
    net::setForcedOffline(true);
    auto textile = TextileIntermediateData::shared();
    edit("Gorras");
    alerts();
    run("alert Sí");
    EXPECT_EQ(alerts(), std::vector<std::string>{"Sin conexión a internet | Se necesita conexión para descargar el pedido. | Aceptar"});
    EXPECT_EQ(TextileIntermediateData::shared(), textile);
    run("alert Aceptar");
    edit("Camisetas");
    run("alert Sí");
    ASSERT_NE(dynamic_cast<TextileEditorStandIn*>(editor()), nullptr);
    EXPECT_EQ(TextileIntermediateData::shared()->customer->name, "Copia local");
    EXPECT_TRUE(server.requestsTo("/retrieveTextileOrder/41").empty());
    navigation->popViewController(false);
    dispatch::runUntilIdle();
    run("alert Aceptar");
    net::setForcedOffline(false);
    screen->reloadAllOrders();
    dispatch::runUntilIdle();

    // A failed download opens the stored copy and says why over it.
    server.reply("GET", "/retrieveTextileOrder/41", 500, R"({"msg":"Caído"})");
    edit("Camisetas");
    run("alert Sí");
    ASSERT_NE(dynamic_cast<TextileEditorStandIn*>(editor()), nullptr);
    EXPECT_EQ(alerts().back(), "El pedido no se puede cargar de servidor | Caído | Aceptar");
}

// The answer concerns the row asked about, whatever the list holds by then.
TEST_F(EditOrderTest, TheQuestionKeepsItsRowThroughAReload)
{
    storeOrder("Primero", brochureDocument("Bar Uno"), Folder::draft);
    open();
    edit("Primero");
    storeOrder("Segundo", brochureDocument("Bar Dos"), Folder::draft);
    screen->loadLocalOrders();
    screen->savedOrdersTable->reloadData();
    run("alert Sí");
    EXPECT_EQ(BrochureIntermediateData::shared()->customerInformation->name, "Bar Uno");
}

}
