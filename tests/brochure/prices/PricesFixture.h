#pragma once
// The price section as the editor shows it: a small catalogue, a fresh draft with a beer menu
// open, a temporary device folder, the local development server run in-process with a logged-in
// client, and a host screen that embeds the price table in a visible window, driven through the
// console as a person does.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/RefusingAddress.h"
#include "app/AppSingleton.h"
#include "app/ConsoleUser.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/DraftFixture.h"
#include "brochure/EditorTestSupport.h"
#include "brochure/VolumeEditing.h"
#include "brochure/prices/BrochurePriceSetterViewController.h"
#include "brochure/prices/BrochurePricesScenes.h"
#include "common/NotificationNames.h"
#include "network/AuthManager.h"
#include "network/NetworkManager.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/Reachability.h"
#include "platform/services/ImageCache.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestSupport.h"

namespace prices_fixture {

inline Product::ProductFormat format(std::int64_t id, std::string icon, bool highlightable, std::int64_t highlightPosition)
{
    Product::ProductFormat format;
    format.id = id;
    format.icon = std::move(icon);
    format.isHighlightable = highlightable;
    format.positionHighlightable = highlightPosition;
    format.price = 2.0;
    format.image = HashedResource{"formato-" + std::to_string(id), *foundation::URL::parse(testsupport::refusingURL() + "/cdn/f.png"), 1};
    return format;
}

inline Product brand(std::int64_t id, std::string name, std::int64_t position, std::vector<Product::ProductFormat> formats,
    ApplicationFather father = ApplicationFather::orderBeer)
{
    return draft_fixture::product(id, std::move(name), position, father, std::move(formats));
}

inline Brochures::Type menuKind(BrochureType id, ApplicationFather father, bool highlightable, bool secondPrice)
{
    Brochures::Type type;
    type.id = id;
    type.name = "Carta " + std::to_string(rawValue(id));
    type.applicationFather = father;
    type.isSecondBrochuresPriceAllowed = secondPrice;
    Brochures::Type::Parameters parameters;
    parameters.isHighlightable = highlightable;
    parameters.highLightedNumber = 2;
    parameters.maxBrandSelection = 4;
    type.parameters = parameters;
    return type;
}

// Beer brands Álamo 101 (position 9: Caña 1001 featurable at rank 2, volume 20 to 50 cl; Tercio
// 1002 featurable at rank 5), Bosque 102 (position 5: Botella 2001 featurable, never by default;
// Barril 2002), Cierzo 103 (position 5: Lata 3001) and Duna 104 (position 1: Copa 4001); a wine
// Blanco 201 (Copa 7001); the user's own brand -5 (Caña -51). A beer menu with a featured product
// and a second price, a chalkboard that must show prices and has no featured product, a wine menu.
// Price types main, terrace and night.
inline ApplicationInformation catalogue()
{
    ApplicationInformation information;
    auto cana = format(1001, "Caña", true, 2);
    cana.isVolumeEditable = true;
    cana.minimumVolume = 20;
    cana.maximumVolume = 50;
    information.products = {
        brand(101, "Álamo", 9, {cana, format(1002, "Tercio", true, 5)}),
        brand(102, "Bosque", 5, {format(2001, "Botella", true, 0), format(2002, "Barril", false, 0)}),
        brand(103, "Cierzo", 5, {format(3001, "Lata", false, 0)}),
        brand(104, "Duna", 1, {format(4001, "Copa", false, 0)}),
        brand(201, "Blanco", 4, {format(7001, "Copa", true, 1)}, ApplicationFather::orderWine),
        brand(-5, "Propia", 2, {format(-51, "Caña", false, 0)}),
    };
    information.validations.archivePrice = HashedResource{"precios", *foundation::URL::parse(testsupport::refusingURL() + "/cdn/precios.pdf"), 1};
    Brochures brochures;
    auto beer = menuKind(BrochureType::beer, ApplicationFather::orderBeer, true, true);
    beer.parameters->dtColumnFilePriceRecomended = "archive_price";
    auto chalkboard = menuKind(BrochureType::chalkboard, ApplicationFather::orderBeer, false, false);
    chalkboard.parameters->requiredPriceBeer = true;
    chalkboard.parameters->dtColumnFilePriceRecomended = "archive_price_secondary";
    brochures.types = {beer, chalkboard, menuKind(BrochureType::wineA4, ApplicationFather::orderWine, true, false)};
    brochures.prices = {{PriceType::main, "Barra"}, {PriceType::terrace, "Terraza"}, {PriceType::night, "Noche"}};
    information.brochures = brochures;
    return information;
}

class PricesTest : public uitest::KitTest, protected apptest::ConsoleUser {
protected:
    using Host = editor_test::SectionHost;

    void SetUp() override
    {
        KitTest::SetUp();
        foundation::setDeviceHome(device.path());
        keychain::setCurrent(keychainStore);
        net::setForcedOffline(false);
        services::ImageCache::shared().resetForTesting();
        auto& app = AppSingleton::shared();
        app.applicationInformation = catalogue();
        app.actualSection = SectionIdentifier(SectionIdentifier::Brochure{BrochureType::beer});
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        registerBrochurePricesScenes();
        foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::VisibilityVeilView,
            [this](const foundation::Notification& notification) {
                auto found = notification.userInfo.find("show");
                const bool* show = found == notification.userInfo.end() ? nullptr : std::any_cast<bool>(&found->second);
                veilPosts.push_back(show && *show);
            });
        host = std::make_shared<Host>();
        window = show(host);
    }

    void TearDown() override
    {
        dispatch::runUntilIdle();
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        if (host)
            host->embed(nullptr);
        window.reset();
        host.reset();
        manager.reset();
        auto& app = AppSingleton::shared();
        app.applicationInformation.reset();
        app.actualSection.reset();
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        services::LocationManager::resetForTesting();
        services::ImageCache::shared().resetForTesting();
        net::setForcedOffline(false);
        keychain::setCurrent(nullptr);
        KitTest::TearDown();
    }

    // A client of the local server, logged in; the price table made with it.
    NetworkManager& connect()
    {
        server = &editor_test::SharedDevServer::instance();
        requestsBefore = server->received().size();
        manager = std::make_unique<NetworkManager>(
            std::get<NetworkConfiguration>(parseNetworkConfiguration(server->propertyList())), auth);
        EXPECT_TRUE(editor_test::logInAsDemoUser(*manager));
        ui::Storyboard::registerScene("Brochures", BrochurePriceSetterViewController::storyboardIdentifier,
            [this] { return std::make_shared<BrochurePriceSetterViewController>(*manager); });
        return *manager;
    }

    static std::shared_ptr<BrochureIntermediateData> draft() { return BrochureIntermediateData::shared(); }
    static Brochures::Type::Parameters& parametersOf(BrochureType kind)
    {
        for (auto& type : AppSingleton::shared().applicationInformation->brochures->types)
            if (type.id == kind)
                return *type.parameters;
        throw std::logic_error("no such menu kind");
    }
    static void openMenu(BrochureType kind)
    {
        AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{kind});
    }

    // Selects formats in the draft, as the products section does: (format, brand) pairs.
    static void select(std::initializer_list<std::pair<std::int64_t, std::int64_t>> formats)
    {
        for (auto [formatId, brandId] : formats)
            EXPECT_TRUE(draft()->setFormatSelected(true, formatId, brandId)) << formatId;
    }

    // Opens the price section as the container does and answers its reminder alert.
    BrochurePriceSetterViewController& open()
    {
        auto section = ui::Storyboard::named("Brochures").instantiate<BrochurePriceSetterViewController>(
            BrochurePriceSetterViewController::storyboardIdentifier);
        EXPECT_TRUE(section);
        if (section)
            editor_test::openAsTheEditorDoes(*section);
        host->embed(section);
        dispatch::runUntilIdle();
        screen = section;
        return *section;
    }
    BrochurePriceSetterViewController& openAndAccept()
    {
        auto& section = open();
        run("alert Aceptar");
        return section;
    }

    bool shows(const std::string& text) const { return console.show().find(text) != std::string::npos; }
    std::string lastAlert() const
    {
        const auto& history = ui::AlertController::history();
        return history.empty() ? std::string() : history.back();
    }

    // The rows of the table as "Brand Format", in the order shown.
    std::vector<std::string> shownRows() const
    {
        std::vector<std::string> rows;
        for (ui::TableViewCell* cell : screen->priceTable->visibleCells()) {
            if (auto* row = dynamic_cast<PriceSetterTableViewCell*>(cell))
                rows.push_back(row->productBrandNameLabel->text() + " " + row->productTypeLabel->text());
        }
        return rows;
    }

    // The query of each request the server received on one endpoint, in order.
    std::vector<std::string> paramsOf(const std::string& endpoint) const
    {
        return editor_test::receivedMembers(*server, requestsBefore, endpoint, "params");
    }

    testsupport::TemporaryFolder device;
    std::shared_ptr<keychain::InMemoryKeychain> keychainStore = std::make_shared<keychain::InMemoryKeychain>();
    DevServer* server = nullptr;
    std::size_t requestsBefore = 0;
    AuthManager auth{[this] { return manager ? manager->networkConfiguration().activeBaseURL() : std::string(); }};
    std::unique_ptr<NetworkManager> manager;
    std::shared_ptr<Host> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<BrochurePriceSetterViewController> screen;
    std::vector<bool> veilPosts;
};

}
