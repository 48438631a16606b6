/*
 * Sets up the shared state the drink-menu editor reads, fills it with a catalogue built by the
 * small helpers, and takes it down again after the test. A test usually picks a kind with
 * openMenu, calls openEditor, acts through run, and then checks the text of shown, the draft, or
 * the orders the server received. Much of the state lives in singletons (the application data, the
 * draft, the keychain, the scene registry), so SetUp replaces it and a derived fixture calls that
 * SetUp before adding its own scenes. The helpers build plain values and touch no singleton, apart
 * from openMenu.
 */
#pragma once
// The drink-menu editor's tests: a small catalogue, the local development server run in-process
// with its own fixture data and a logged-in server client, a temporary device folder with the
// order folders, the editor's scenes bound to that client, and the console driver to use the
// screens as a person does.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/RefusingAddress.h"
#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/EditorTestSupport.h"
#include "brochure/SelectableFormat.h"
#include "brochure/screens/BrochureConfigurationViewController.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/screens/BrochureSendViewController.h"
#include "common/NotificationNames.h"
#include "devserver/DevServer.h"
#include "network/AuthManager.h"
#include "network/NetworkManager.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/json/JsonCoding.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/Reachability.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Console.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestSupport.h"

namespace screens_fixture {

// Beer is the kind with the options switched on, so a screen hides little for it. Its quantity
// limits are 10 to 200: a test that orders 50 is inside them, while 5 or 201 would fall outside.
inline Brochures::Type::Parameters beerParameters()
{
    Brochures::Type::Parameters parameters;
    parameters.allowSelectDigitalBrochure = true;
    parameters.allowNotSelectPaperBrouchure = true;
    parameters.allowOrderSheet = true;
    parameters.printSecondPrice = true;
    parameters.multiLanguage = true;
    parameters.isRRSSAvailable = true;
    parameters.freeTextNumberOfFields = 3;
    parameters.minimumOrderQuantity = 10;
    parameters.maximumOrderQuantity = 200;
    parameters.checkUnitsNumber = true;
    parameters.withPrinter = true;
    parameters.withMenuFormat = true;
    parameters.showOtherDrink = true;
    parameters.withTaco = true;
    return parameters;
}

// Passing nullopt as parameters gives a kind that is listed but has no rules, which differs from a
// kind whose Parameters are all left at their defaults. Code that reads the parameters of such a
// kind must check the optional first.
inline Brochures::Type type(BrochureType id, std::optional<Brochures::Type::Parameters> parameters, bool secondPrice = false)
{
    Brochures::Type type;
    type.id = id;
    type.name = "Carta " + std::to_string(rawValue(id));
    type.isSecondBrochuresPriceAllowed = secondPrice;
    type.parameters = std::move(parameters);
    return type;
}

// The key is also the file name in the address, so one string identifies a picture in checks. The
// parsed URL is dereferenced without a test, which means a key must contain only characters that
// keep the address parseable.
inline HashedResource resource(const std::string& key)
{
    return HashedResource{key, *foundation::URL::parse(testsupport::refusingURL() + "/cdn/" + key + ".png"), 1};
}

// The three pictures take their keys from the id: style 20 gets estilo-20, estilo-20-b and
// estilo-20-t, so a check on a key tells both the style and the side. Omitting logos leaves the
// style with an empty logo list.
inline Brochures::Style style(std::int64_t id, std::int64_t typeId, std::vector<std::int64_t> logos = {})
{
    Brochures::Style style;
    style.id = id;
    style.name = "Estilo " + std::to_string(id);
    style.typeId = typeId;
    style.firstImage = resource("estilo-" + std::to_string(id));
    style.secondImage = resource("estilo-" + std::to_string(id) + "-b");
    style.thumbImage = resource("estilo-" + std::to_string(id) + "-t");
    style.logotypeIdentifiers = std::move(logos);
    return style;
}

// typeId and sizeIcon are passed apart from the id so that formats can coincide in them. Format 31
// gets the pictures pizarra-31-on and pizarra-31-off, so the selected state can be read from the
// key.
inline Brochures::BlackBoardFormat chalkboardFormat(std::int64_t id, std::int64_t typeId, std::int64_t sizeIcon)
{
    Brochures::BlackBoardFormat format;
    format.id = id;
    format.typeId = typeId;
    format.sizeIcon = sizeIcon;
    format.name = "Pizarra " + std::to_string(id);
    format.description = "Formato " + std::to_string(id);
    format.imageSelected = resource("pizarra-" + std::to_string(id) + "-on");
    format.imageUnselected = resource("pizarra-" + std::to_string(id) + "-off");
    return format;
}

inline Brochures::Language language(std::int64_t id, std::string name, std::int64_t position, std::vector<std::int64_t> kinds)
{
    Brochures::Language language;
    language.id = id;
    language.name = std::move(name);
    language.position = position;
    // Each kind number becomes one orderTypes entry. An empty list leaves orderTypes empty, as for
    // language 84 in the catalogue.
    for (std::int64_t kind : kinds)
        language.orderTypes.push_back({kind});
    return language;
}

inline Product product(std::int64_t id, std::string name, std::optional<std::int64_t> property)
{
    Product product;
    product.id = id;
    product.name = std::move(name);
    // Without a property the category itself stays unset, which is not the same as a category with
    // no property. The category has to be created before propertyId is written through the
    // optional.
    if (property) {
        product.category = Product::Category{};
        product.category->propertyId = *property;
    }
    return product;
}

// Beer (every option), chalkboard, video (no printed order), table linen (printed menu required),
// a wine menu, the digital menu, and a flyer the catalogue gives no rules.
inline ApplicationInformation catalogue()
{
    // Each call builds a new value. Tests may therefore change the copy held by AppSingleton, for
    // instance a kind's checkUnitsNumber, and the next SetUp assigns an unchanged catalogue.
    ApplicationInformation information;
    auto& validations = information.validations;
    for (auto* limit : {&validations.customerFacebook, &validations.customerTwitter, &validations.customerInstagram,
             &validations.customerLocalPhone, &validations.customerUrl, &validations.customerFreeText})
        *limit = 100;
    validations.withPrintedMyself = true;
    validations.printedMyselfHelptext = "Imprime tú mismo las cartas en el local.";
    validations.printedVelkoHelptext = "Nosotros imprimimos y enviamos las cartas.";
    // Product 101 is the id repeated by the logos and the order sheet below. Products 900 and 901
    // share property 4, and 102 has no category at all, so code that reads the property meets both
    // cases.
    information.products = {product(101, "Álamo", 1), product(900, "Marca propia", 4), product(102, "Sin categoría", std::nullopt),
        product(901, "Otra propia", 4)};

    Brochures brochures;
    Brochures::Type::Parameters chalkboard;
    chalkboard.minimumOrderQuantity = 1;
    chalkboard.maximumOrderQuantity = 5;
    chalkboard.freeTextNumberOfFields = 2;
    Brochures::Type::Parameters video;
    video.freeTextNumberOfFields = 1;
    // Unlike beer, this kind leaves allowNotSelectPaperBrouchure at its default while still
    // allowing the digital menu.
    Brochures::Type::Parameters mantel;
    mantel.allowSelectDigitalBrochure = true;
    mantel.minimumOrderQuantity = 10;
    Brochures::Type::Parameters wine;
    wine.withMenuFormatWine = true;
    wine.minimumOrderQuantity = 10;
    wine.freeTextNumberOfFields = 4;
    Brochures::Type::Parameters digital;
    digital.allowSelectDigitalBrochure = true;
    // Only beer passes true for the second price. Tests that loop over this list grow with it:
    // pairing each of the seven kinds with every other gives 42 rows, and an eighth kind would
    // make 56.
    brochures.types = {type(BrochureType::beer, beerParameters(), true), type(BrochureType::chalkboard, chalkboard),
        type(BrochureType::video, video), type(BrochureType::mantel, mantel), type(BrochureType::wineA4, wine),
        type(BrochureType::digital, digital), type(BrochureType::flyer, std::nullopt)};
    // Each style has a different typeId, so a search by a kind's raw value finds at most one. For
    // beer that is style 20, the only one that lists logos.
    brochures.styles = {style(20, 1, {51, 52, 53}), style(21, 100), style(22, 5)};
    brochures.logos = {Brochures::Logo{51, 1, 101, "Álamo", 1, resource("logo-51")}, Brochures::Logo{52, 1, 101, "Álamo 2", 2, resource("logo-52")},
        Brochures::Logo{53, 1, 101, "Álamo 3", 3, resource("logo-53")}};
    // Positions deliberately disagree with ids and list order: by position 84 comes first (0),
    // then 82 and 83 tied at 1, then 81 (2) and 85 (3). Changing a position or a kind list can
    // change which languages a screen offers and in what order.
    brochures.languages = {language(81, "Inglés", 2, {1, 5}), language(82, "Español", 1, {1, 5, 7, 12, 100}),
        language(83, "Francés", 1, {1}), language(84, "Alemán", 0, {}), language(85, "Italiano", 3, {6})};
    brochures.prices = {{PriceType::main, "Barra"}, {PriceType::terrace, "Terraza"}, {PriceType::night, "Noche"}};
    brochures.menuFormatVisualize = {{1, "Completa", 1}, {2, "Lista", 2}};
    brochures.menuWineFormatVisualize = {{3, "Por copas", 1}};
    brochures.orderSheets = {Brochures::OrderSheet{41, 1, "Comandero A5", "COM-A5", resource("comandero-41"), {101}}};
    // Formats 31, 32 and 35 share typeId 1, while 33 and 34 have 2. Formats 31 and 35 also
    // coincide in sizeIcon, so that pair of values does not identify a single format; only the id
    // does.
    brochures.blackboardFormats = {chalkboardFormat(31, 1, 1), chalkboardFormat(32, 1, 2), chalkboardFormat(33, 2, 1),
        chalkboardFormat(34, 2, 2), chalkboardFormat(35, 1, 1)};
    information.brochures = brochures;
    return information;
}

// Only the section changes. The shared draft keeps its choices for every kind, so a test that
// needs an empty menu must also call setShared with a new draft.
inline void openMenu(BrochureType kind)
{
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Brochure{kind});
}

using editor_test::sourceDirectory;

// A customer record with what a send needs.
inline Customer completeCustomer()
{
    Customer customer;
    customer.name = "Taberna del Puerto";
    customer.email = "puerto@example.test";
    customer.telephone = "956000003";
    customer.contact = "Andrés";
    customer.pold = "100400";
    return customer;
}

using editor_test::SharedDevServer;

class ScreensTest : public uitest::KitTest {
protected:
    void SetUp() override
    {
        // The device home comes first because the order folders and the autosave are located under
        // it.
        foundation::setDeviceHome(home.path());
        KitTest::SetUp();
        keychain::setCurrent(keychainStore);
        net::setForcedOffline(false);
        services::ImageCache::shared().resetForTesting();
        // Nothing is called on this object: constructing it is what prepares the order folders, so
        // it must come after setDeviceHome.
        OrderDiskManager makesFolders;

        server = &SharedDevServer::instance();
        // The server is shared between tests and its list already holds earlier requests. If 12
        // are there now, this test's own begin at index 12.
        requestsBefore = server->received().size();
        // std::get throws if the property list did not parse into a NetworkConfiguration, which
        // ends the test here. The manager must exist before logIn uses it.
        manager = std::make_unique<NetworkManager>(std::get<NetworkConfiguration>(parseNetworkConfiguration(server->propertyList())), auth);
        manager->setApplicationState(NetworkManager::ApplicationState{[] { return std::optional<std::int64_t>(1); }});
        logIn();

        AppSingleton& singleton = AppSingleton::shared();
        singleton.applicationInformation = catalogue();
        LoginResult login;
        login.userIdentifier = 4711;
        // The space and the ampersand need escaping in form-encoded text; written raw, the value
        // would end at "ut 1".
        login.userToken = "ut 1&2";
        login.customerCodeRequired = false;
        singleton.loginResult = login;
        singleton.isSectionDigital = false;
        singleton.resettingBrochure = false;
        openMenu(BrochureType::beer);
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        BrochureIntermediateData::followNumbersOf(DraftCloudLinks::shared());
        registerScenes();
        // The observer is registered under this fixture's address and its block captures the
        // fixture, so TearDown must remove it under the same key.
        foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::VisibilityVeilView,
            [this](const foundation::Notification& notification) {
                auto found = notification.userInfo.find("show");
                // The pointer form of any_cast gives null for another type instead of throwing. A
                // post with no "show", or one that is not a bool, is therefore recorded as false.
                const bool* show = found == notification.userInfo.end() ? nullptr : std::any_cast<bool>(&found->second);
                veilPosts.push_back(show && *show);
            });
    }

    void TearDown() override
    {
        // Pending work runs first, while the manager, the editor and the observer it may use still
        // exist.
        dispatch::runUntilIdle();
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        // The window and the editor go before the manager, because screens in them were built with
        // a reference to it.
        window.reset();
        editor.reset();
        KitTest::TearDown();
        manager.reset();
        AppSingleton& singleton = AppSingleton::shared();
        singleton.applicationInformation.reset();
        singleton.loginResult.reset();
        singleton.actualSection.reset();
        singleton.isSectionDigital = false;
        singleton.resettingBrochure = false;
        // A new empty draft, not null, replaces the used one, so code that dereferences the shared
        // draft still has an object and this test's choices are dropped.
        BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
        net::setForcedOffline(false);
        dispatch::resetForTesting();
        keychain::setCurrent(nullptr);
    }

    void logIn() { ASSERT_TRUE(editor_test::logInAsDemoUser(*manager)); }

    // The editor's scenes, with the screens that talk to the server bound to this test's client.
    void registerScenes()
    {
        registerSelectableElementNibs();
        const std::string storyboard = BrochureMenuViewController::storyboardName;
        ui::Storyboard::registerScene<BrochureMenuViewController>(storyboard, BrochureMenuViewController::storyboardIdentifier);
        // The factory runs whenever the scene is instantiated and reads manager at that moment. It
        // captures the fixture, so it must not be used after the test; each SetUp registers new
        // ones.
        ui::Storyboard::registerScene(storyboard, BrochureConfigurationViewController::storyboardIdentifier,
            [this] { return std::make_shared<BrochureConfigurationViewController>(*manager); });
        // The second argument stands in for starting a synchronisation: it only counts, and tests
        // read the number in syncsStarted.
        ui::Storyboard::registerScene(storyboard, BrochureSendViewController::storyboardIdentifier,
            [this] { return std::make_shared<BrochureSendViewController>(*manager, [this] { ++syncsStarted; }); });
    }

    // The editor as the home screen opens it: pushed on a navigation whose root is another screen.
    BrochureMenuViewController& openEditor()
    {
        // The plain root gives the editor a screen beneath it, so leaving it by popping has
        // somewhere to return to.
        auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        editor = ui::Storyboard(BrochureMenuViewController::storyboardName)
                     .instantiate<BrochureMenuViewController>(BrochureMenuViewController::storyboardIdentifier);
        navigation->pushViewController(editor, false);
        // Work queued by the opening finishes before the reference is returned. That reference
        // holds only while the editor member keeps the controller; a second call replaces it.
        dispatch::runUntilIdle();
        return *editor;
    }

    // Runs one console command; the test fails when it cannot be carried out.
    void run(const std::string& command)
    {
        auto result = console.execute(command);
        // ASSERT_TRUE returns from this helper only. The test is marked failed but its following
        // lines still run.
        ASSERT_TRUE(result.ok) << command << ": " << result.output;
    }
    std::string shown() const { return console.show(); }

    template <class Screen>
    Screen* section() const
    {
        // Null means either that no editor is open or that the section in front is of another
        // class, so this also serves to ask which section is shown.
        return editor ? dynamic_cast<Screen*>(editor->activeViewController().get()) : nullptr;
    }
    // The result of section is dereferenced unchecked here and in sendScreen, so the test must
    // have that section in front.
    BrochureConfigurationViewController& form() const { return *section<BrochureConfigurationViewController>(); }
    BrochureSendViewController& sendScreen() const { return *section<BrochureSendViewController>(); }

    // This fetches the current draft on each call. A pointer kept from before setShared still
    // refers to the earlier draft.
    static std::shared_ptr<BrochureIntermediateData> draft() { return BrochureIntermediateData::shared(); }

    static bool autosaveExists()
    {
        return std::filesystem::exists(foundation::documentsDirectory() / std::string(temporalBrochureFileName));
    }

    // The alert on top, as "title | message | buttons", or "" when none is shown.
    std::string lastAlert() const
    {
        // The text is the last entry of the alert history, so an earlier alert is not reported
        // once another follows.
        const auto& history = ui::AlertController::history();
        return history.empty() ? std::string() : history.back();
    }

    // The documents the server received on one endpoint, in order.
    std::vector<std::string> requestsTo(const std::string& endpoint) const
    {
        return editor_test::receivedMembers(*server, requestsBefore, endpoint, "json");
    }

    std::vector<SaveBrochuresOrder> ordersReceived() const
    {
        std::vector<SaveBrochuresOrder> orders;
        for (const std::string& body : requestsTo("saveOrderURL")) {
            auto decoded = makeJSONDecoder().decode<SaveBrochuresOrder>(body);
            // An undecodable body fails the test and is left out: three requests with one bad body
            // give two orders, so indexes may then differ from those of requestsTo.
            EXPECT_TRUE(decoded.ok()) << body;
            if (decoded)
                orders.push_back(std::move(decoded.value()));
        }
        return orders;
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, outlives
    // everything below it.
    testsupport::TemporaryFolder home;
    std::shared_ptr<keychain::InMemoryKeychain> keychainStore = std::make_shared<keychain::InMemoryKeychain>();
    DevServer* server = nullptr;
    std::size_t requestsBefore = 0;
    // Declared before manager, which is constructed with it and so is destroyed first. The block
    // looks the manager up when called and answers an empty address while there is none, as during
    // the manager's own construction.
    AuthManager auth{[this] { return manager ? manager->networkConfiguration().activeBaseURL() : std::string(); }};
    std::unique_ptr<NetworkManager> manager;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<BrochureMenuViewController> editor;
    ui::ConsoleDriver console;
    // One entry per veil notification, in order of arrival, so a test can check both how many were
    // posted and what each asked for.
    std::vector<bool> veilPosts;
    int syncsStarted = 0;
};

}
