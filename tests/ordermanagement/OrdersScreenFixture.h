#pragma once
// The order-management screens' tests: the model tests' catalogue with a few additions, a
// temporary device with the order store, a loopback server with its own client, the module's
// scenes registered with them, stand-ins for the two editors, and the all-orders screen pushed on
// a navigation as the home screen pushes it, driven as the console drives it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ConsoleUser.h"
#include "app/LoginServerFixture.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureOrderEditor.h"
#include "common/JSONCoders.h"
#include "models/ApplicationInformation.h"
#include "support/RefusingAddress.h"
#include "ordermanagement/AllOrdersManagementViewController.h"
#include "ordermanagement/OrderTableCells.h"
#include "ordermanagement/OrdersManagementScenes.h"
#include "ordermanagement/RowsFixture.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderDiskManager.h"
#include "orders/store/StoreTestDocument.h"
#include "platform/services/ImageCache.h"
#include "textile/data/TextileIntermediateData.h"

namespace orderstest {

using rowstest::brochureDocument;
using rowstest::textileDocument;
using Folder = OrderDiskManager::DirectoryName;

constexpr const char* listPath = "/retrieveBrochureOrderListURL";
constexpr const char* deletePath = "/deleteOrder";
constexpr const char* saveBrochurePath = "/saveOrderURL";
constexpr const char* saveTextilePath = "/createTextileOrder";
constexpr const char* claimPath = "/claimOrder";
constexpr const char* demandPath = "/demandBrandQr";

enum : std::int64_t { handAddedKept = 700, handAddedDropped = 701 };

inline Product product(std::int64_t id, std::optional<std::int64_t> property)
{
    Product product;
    product.id = id;
    product.name = "Marca " + std::to_string(id);
    if (property) {
        product.category = Product::Category {};
        product.category->propertyId = *property;
    }
    return product;
}

inline Brochures::BrandQr brandQr(std::int64_t id, std::int64_t position, std::string name, ApplicationFather family)
{
    Brochures::BrandQr item;
    item.id = id;
    item.position = position;
    item.name = std::move(name);
    item.applicationFather = family;
    for (HashedResource* image : {&item.image, &item.imageTaco}) {
        image->cacheKey = "qr-" + std::to_string(id) + (image == &item.image ? "" : "-taco");
        image->downloadURL = *foundation::URL::parse(testsupport::refusingURL() + "/" + image->cacheKey + ".png");
    }
    return item;
}

// The model tests' catalogue ("Carta de cervezas" and "Carta digital"), where the beer menu offers
// wooden pieces; besides: "Carta de menú" (3) without parameters, "Carta de vinos A4" (12) of the
// wine family, the brand QR items 56 (position 1), 55 (position 2) of the beer family and 57 of the
// wine family, and the hand-added brands 700 and 701.
inline ApplicationInformation catalogue()
{
    auto decoded = makeJSONDecoder().decode<ApplicationInformation>(testsupport::readFile(testsupport::fixturePath("models/catalogue.json")));
    EXPECT_TRUE(decoded) << decoded.error().describe();
    ApplicationInformation information = decoded.value();
    Brochures& brochures = *information.brochures;
    for (Brochures::Type& type : brochures.types) {
        if (type.id == BrochureType::beer) {
            type.parameters = Brochures::Type::Parameters {};
            type.parameters->withTaco = true;
        }
    }
    Brochures::Type menu;
    menu.id = BrochureType::menu;
    menu.name = "Carta de menú";
    brochures.types.push_back(menu);
    Brochures::Type wine;
    wine.id = BrochureType::wineA4;
    wine.name = "Carta de vinos A4";
    wine.applicationFather = ApplicationFather::orderWine;
    brochures.types.push_back(wine);
    brochures.brandQrs = {brandQr(55, 2, "QR Álamo", ApplicationFather::orderBeer), brandQr(56, 1, "QR Ribera", ApplicationFather::orderBeer),
        brandQr(57, 1, "QR Bodega", ApplicationFather::orderWine)};
    information.validations.lstMenuQrTableQuantity = {5, 10};
    information.validations.lstMenuQrDoorQuantity = {1, 2};
    information.validations.lstMenuQrTacoQuantity = {4, 8};
    information.products.push_back(product(handAddedKept, 4));
    information.products.push_back(product(handAddedDropped, 4));
    information.products.push_back(product(702, std::nullopt));
    return information;
}

// One brochure order of the server's list; `extra` appends keys (a repeated key would not count,
// except "pdv", which replaces the establishment "Bar <id>").
inline std::string brochureRecord(std::int64_t id, int state, const std::string& extra = "", const std::string& date = "05-03-2024 10:15:00",
    bool canDemandQr = true, BrochureType kind = BrochureType::beer)
{
    return R"({"id":)" + std::to_string(id) + R"(,"fecha":")" + date + R"(","can_demand_qr":)" + (canDemandQr ? "true" : "false")
        + R"(,"tipo":"Carta de cervezas","tipoId":)" + std::to_string(rawValue(kind)) + ","
        + (extra.find(R"("pdv")") == std::string::npos ? R"("pdv":"Bar )" + std::to_string(id) + "\"," : std::string()) + R"("estado":"Estado )" + std::to_string(state) + R"(","estadoId":)" + std::to_string(state)
        + R"(,"token":"t)" + std::to_string(id) + "\"" + extra + "}";
}

inline std::string textileRecord(std::int64_t id, int state, const std::string& extra = "", const std::string& date = "05-03-2024 10:15:00")
{
    return R"({"id":)" + std::to_string(id) + R"(,"application_type_id":8,"fecha":")" + date + R"(","token":"t)" + std::to_string(id)
        + R"(","pdv":"Textil )" + std::to_string(id) + R"(","estado":"Estado )" + std::to_string(state) + R"(","estadoId":)"
        + std::to_string(state) + R"(,"typography_id":641)" + extra + "}";
}

inline std::string joinedRecords(const std::vector<std::string>& records)
{
    std::string joined = "[";
    for (std::size_t index = 0; index < records.size(); ++index)
        joined += (index ? "," : "") + records[index];
    return joined + "]";
}

inline std::string listReply(const std::vector<std::string>& brochures, const std::vector<std::string>& textiles = {},
    const std::string& summary = R"({"total":"12","sin_confirmar":"3","sin_completar":"1"})")
{
    return R"({"resumen":)" + summary + R"(,"pedidos":)" + joinedRecords(brochures) + R"(,"pedidos_textil":)" + joinedRecords(textiles) + "}";
}

// Stand-ins for the editors the edit segues open, with the kinds the orders screen relies on.
class BrochureEditorStandIn : public ui::ViewController, public BrochureOrderEditor { };
class TextileEditorStandIn : public ui::ViewController { };

class OrdersScreenTest : public apptest::LoginServerTest, public apptest::ConsoleUser {
protected:
    void SetUp() override
    {
        LoginServerTest::SetUp();
        store.emplace();
        links.emplace(manager, *store);
        services::ImageCache::shared().resetForTesting();
        AppSingleton::shared().applicationInformation = catalogue();
        registerOrdersManagementScenes(manager, *links, [this] { ++syncSchedules; });
        ui::Storyboard::registerScene<BrochureEditorStandIn>("Brochures", "BrochureMenuViewController");
        ui::Storyboard::registerScene<TextileEditorStandIn>("Textile", "TextileMenuViewController");
        replyWithList({});
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        TextileIntermediateData::setShared(std::make_shared<TextileIntermediateData>());
    }

    void TearDown() override
    {
        dispatch::runUntilIdle();
        screen.reset();
        navigation.reset();
        window.reset();
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        TextileIntermediateData::setShared(std::make_shared<TextileIntermediateData>());
        LoginServerTest::TearDown();
    }

    void replyWithList(const std::vector<std::string>& brochures, const std::vector<std::string>& textiles = {},
        const std::string& summary = R"({"total":"12","sin_confirmar":"3","sin_completar":"1"})")
    {
        server.reply("POST", listPath, 200, listReply(brochures, textiles, summary));
    }

    // A draft with a number is one whose version the server took, as the reply of its upload leaves it.
    template <class Document>
    void storeOrder(const std::string& name, const Document& document, Folder folder)
    {
        ASSERT_TRUE(store->saveNew(name, document, folder));
        if (folder == Folder::draft && document.orderIdentifier) {
            ASSERT_TRUE(numberStoredDocument<Document>(*store, name + ".vdo", folder, *document.orderIdentifier, manager.accessTokenAccount()));
        }
    }

    // The screen, pushed by a root screen in a navigation, after its first list arrived.
    AllOrdersManagementViewController& open()
    {
        navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window = show(navigation);
        screen = ui::Storyboard(AllOrdersManagementViewController::storyboardName)
                     .instantiate<AllOrdersManagementViewController>(AllOrdersManagementViewController::storyboardIdentifier);
        EXPECT_NE(screen, nullptr);
        navigation->pushViewController(screen, false);
        dispatch::runUntilIdle();
        return *screen;
    }

    // Each drafts row as "name | kind | point of sale | state | buttons shown", or "-" for the empty row.
    std::vector<std::string> drafts() const
    {
        std::vector<std::string> rows;
        ui::TableView& table = *screen->savedOrdersTable;
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            auto* cell = dynamic_cast<SavedOrdersCell*>(table.cellForRow({0, row}));
            if (!cell) {
                rows.push_back("-");
                continue;
            }
            std::string buttons;
            for (const auto* button : {&cell->sendButton, &cell->editButton, &cell->deleteButton}) {
                if (!(*button)->isHidden())
                    buttons += (buttons.empty() ? "" : ",") + (*button)->currentTitle();
            }
            rows.push_back(cell->fileNameLabel->text() + " | " + cell->typeLabel->text() + " | " + cell->pointOfSaleLabel->text() + " | "
                + cell->statusLabel->text() + " | " + buttons);
        }
        return rows;
    }

    // Each sent row as "number state", or "-" for the empty row.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> rows;
        ui::TableView& table = *screen->sentOrdersTable;
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            auto* cell = dynamic_cast<SentOrdersCell*>(table.cellForRow({0, row}));
            rows.push_back(cell ? cell->orderNumber->currentTitle() + " " + cell->orderStatusLabel->text() : "-");
        }
        return rows;
    }

    // The form fields of every list request, in order.
    std::vector<std::vector<std::pair<std::string, std::string>>> listRequests() const
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> requests;
        for (const auto& request : server.requestsTo(listPath))
            requests.push_back(testsupport::decodeFields(request.body));
        return requests;
    }

    bool veilShown() const { return !screen->veloView->isHidden(); }

    std::optional<OrderDiskManager> store;
    std::optional<DraftCloudLinks> links;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<AllOrdersManagementViewController> screen;
    std::shared_ptr<ui::Window> window;
    int syncSchedules = 0;
};

}
