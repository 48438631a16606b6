// The editor's container driven as a user does: sections, autosave, reset, veil, banner, the kind
// adaptation, the restore at load and the entry of a stored order.
#include "brochure/screens/ScreensFixture.h"

#include <fstream>

#include "brochure/BrochureOrderEditor.h"
#include "brochure/HandAddedBrands.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/BrochureVeil.h"
#include "platform/ui/Application.h"

using namespace screens_fixture;

namespace {

// Stands in for a section screen of another module: counts the copies of its pending input.
class FakeSection : public ui::ViewController, public SerializeAutoSave {
public:
    explicit FakeSection(int& saves) : saves_(saves) {}
    void saveToDraft() override { ++saves_; }

private:
    int& saves_;
};

// A section that writes the draft when a field's editing ends, as the drinks list does with its
// prices and descriptions: it has nothing pending to copy. What it writes is a name the autosave
// keeps whole, so that the test reads it back.
class EditingSection : public ui::ViewController, public SerializeAutoSave, public ui::TextFieldDelegate {
public:
    void loadView() override
    {
        ViewController::loadView();
        auto field = view().add<ui::TextField>("pendingField");
        field->setDelegate(this);
    }
    void saveToDraft() override {}
    void textFieldDidEndEditing(ui::TextField& field) override { BrochureIntermediateData::shared()->heldDraftName = field.text(); }
};

class BrochureMenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::ShowPreferredBrandsBanner,
            [this](const foundation::Notification&) { ++bannerRequests; });
    }

    void registerFakeSection(BrochureMenuSection section)
    {
        ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName, std::string(sectionIdentifier(section)),
            [this] { return std::make_shared<FakeSection>(fakeSaves); });
    }

    std::vector<std::string> selectedButtons() const
    {
        std::vector<std::string> selected;
        for (const auto& button : editor->menuButtons) {
            if (button->isSelected())
                selected.push_back(button->identifier());
        }
        return selected;
    }

    int fakeSaves = 0;
    int bannerRequests = 0;
};

TEST_F(BrochureMenuTest, OpensOnTheConfigurationWithTheGroupsAndCaptionOfTheKind)
{
    struct Case {
        BrochureType kind;
        std::string caption;
        bool beverages, digital, orderSheet;
    };
    const Case cases[] = {
        {BrochureType::beer, "Papel", true, true, true},
        {BrochureType::chalkboard, "Pizarra", false, false, false},
        {BrochureType::video, "Video", false, false, false},
        {BrochureType::mantel, "Mantel", false, true, false},
        {BrochureType::digital, "Online", false, true, false},
        {BrochureType::wineA4, "Papel", false, false, false},
        // A kind the catalogue gives no rules offers none of the optional sections.
        {BrochureType::flyer, "Papel", false, false, false},
    };
    for (const Case& each : cases) {
        openMenu(each.kind);
        BrochureMenuViewController& menu = openEditor();
        EXPECT_EQ(menu.styleDefaultLabel->text(), each.caption) << rawValue(each.kind);
        EXPECT_EQ(!menu.beveragesStack->isHidden(), each.beverages) << rawValue(each.kind);
        EXPECT_EQ(!menu.styleDigitalStack->isHidden(), each.digital) << rawValue(each.kind);
        EXPECT_EQ(!menu.orderSheetStack->isHidden(), each.orderSheet) << rawValue(each.kind);
        EXPECT_NE(section<BrochureConfigurationViewController>(), nullptr);
        EXPECT_EQ(selectedButtons(), std::vector<std::string>{"configurationButton"});
        ASSERT_EQ(menu.menuButtons.size(), 9u);
        EXPECT_EQ(menu.menuButtons[0]->identifier(), "resetBrochureButton");
        EXPECT_EQ(menu.menuButtons[8]->identifier(), "sendButton");
    }
}

TEST_F(BrochureMenuTest, LeavingASectionSavesItsInputAndWritesTheAutosave)
{
    openEditor();
    run("type establishmentNameTextField Bar Nuevo");
    // The active button again: nothing rebuilt, nothing saved.
    auto* configuration = &form();
    run("tap configurationButton");
    EXPECT_EQ(&form(), configuration);
    EXPECT_FALSE(autosaveExists());
    EXPECT_FALSE(draft()->customerInformation.has_value());

    run("tap sendButton");
    ASSERT_NE(section<BrochureSendViewController>(), nullptr);
    EXPECT_EQ(selectedButtons(), std::vector<std::string>{"sendButton"});
    ASSERT_TRUE(draft()->customerInformation.has_value());
    EXPECT_EQ(draft()->customerInformation->name, "Bar Nuevo");
    ASSERT_TRUE(autosaveExists());
    auto stored = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->menu.customer.name, "Bar Nuevo");
    EXPECT_EQ(stored->save, NetworkManager::OrderRequestType::saveCloud);

    // The send screen copies nothing: leaving it writes no autosave.
    std::filesystem::remove(foundation::documentsDirectory() / std::string(temporalBrochureFileName));
    run("tap configurationButton");
    EXPECT_FALSE(autosaveExists());
    EXPECT_EQ(form().establishmentNameTextField->text(), "Bar Nuevo");
}

// An autosave the disk refuses is told, on changing section and on leaving the editor.
TEST_F(BrochureMenuTest, AnAutosaveTheDiskRefusesIsTold)
{
    const std::string told = "Borrador no guardado | La carta no se ha podido guardar en el dispositivo: sin espacio en el "
                             "dispositivo. Si la aplicación se cierra, se perderán los últimos cambios. | Aceptar";
    openEditor();
    run("type establishmentNameTextField Bar Nuevo");
    const std::size_t before = ui::AlertController::history().size();
    {
        testsupport::FileSizeLimit full(16);
        run("tap sendButton");
        EXPECT_EQ(lastAlert(), told);
        run("alert Aceptar");
        run("tap configurationButton");   // the summary has nothing to keep
        run("tap closeSceneButton");
    }
    EXPECT_FALSE(autosaveExists());
    EXPECT_EQ(ui::AlertController::history().size(), before + 2);
    EXPECT_EQ(lastAlert(), told);
    // Told on the screen the user is back on.
    EXPECT_NE(shown().find("Alerta «Borrador no guardado»"), std::string::npos) << shown();
}

TEST_F(BrochureMenuTest, ASectionNotBuiltYetKeepsTheCurrentOne)
{
    openEditor();
    run("type establishmentNameTextField Bar");
    for (const char* button : {"productsButton", "pricesButton", "styleDigitalButton", "styleDefaultButton", "beveragesButton", "orderSheetButton"}) {
        run(std::string("tap ") + button);
        EXPECT_NE(section<BrochureConfigurationViewController>(), nullptr) << button;
        EXPECT_EQ(selectedButtons(), std::vector<std::string>{"configurationButton"}) << button;
    }
    EXPECT_FALSE(autosaveExists());
    EXPECT_FALSE(draft()->customerInformation.has_value());
}

TEST_F(BrochureMenuTest, StyleButtonsSetTheDigitalFlagAndAskForTheBannerUntilItIsClosed)
{
    registerFakeSection(BrochureMenuSection::style);
    openEditor();
    run("tap styleDigitalButton");
    EXPECT_TRUE(AppSingleton::shared().isSectionDigital);
    EXPECT_NE(section<FakeSection>(), nullptr);
    EXPECT_EQ(bannerRequests, 1);

    // Printed style from the digital one: a new screen, after the outgoing one's save and an autosave.
    auto* digital = section<FakeSection>();
    run("tap styleDefaultButton");
    EXPECT_FALSE(AppSingleton::shared().isSectionDigital);
    EXPECT_NE(section<FakeSection>(), digital);
    EXPECT_EQ(fakeSaves, 1);
    EXPECT_TRUE(autosaveExists());
    EXPECT_EQ(bannerRequests, 2);

    foundation::NotificationCenter::defaultCenter().post(NotificationName::PreferredBrandsBannerClosed);
    run("tap styleDigitalButton");
    EXPECT_EQ(bannerRequests, 2);

    // A confirmed reset offers the banner again.
    run("tap resetBrochureButton");
    run("alert Sí");
    run("tap styleDefaultButton");
    EXPECT_EQ(bannerRequests, 3);
}

TEST_F(BrochureMenuTest, ResetAnsweredNoChangesNothing)
{
    openEditor();
    run("type establishmentNameTextField Bar");
    run("tap sendButton");
    auto before = draft();
    run("tap resetBrochureButton");
    EXPECT_EQ(lastAlert(), "Atención | ¿Desea borrar todos los datos introducidos en la carta actual? | No, Sí");
    EXPECT_EQ(selectedButtons(), std::vector<std::string>{"sendButton"});
    run("alert No");
    EXPECT_EQ(draft(), before);
    EXPECT_TRUE(autosaveExists());
    EXPECT_NE(section<BrochureSendViewController>(), nullptr);
    EXPECT_EQ(selectedButtons(), std::vector<std::string>{"sendButton"});
}

TEST_F(BrochureMenuTest, ResetAnsweredYesStartsAfreshWithoutSavingTheOutgoingSection)
{
    registerFakeSection(BrochureMenuSection::prices);
    openEditor();
    run("type establishmentNameTextField Bar");
    run("tap pricesButton");
    ASSERT_TRUE(autosaveExists());
    const int savesBefore = fakeSaves;
    auto before = draft();

    run("tap resetBrochureButton");
    run("alert Sí");
    EXPECT_NE(draft(), before);
    EXPECT_FALSE(draft()->customerInformation.has_value());
    EXPECT_FALSE(autosaveExists());
    EXPECT_EQ(fakeSaves, savesBefore);
    EXPECT_FALSE(AppSingleton::shared().resettingBrochure);
    EXPECT_NE(section<BrochureConfigurationViewController>(), nullptr);
    EXPECT_EQ(form().establishmentNameTextField->text(), "");
    EXPECT_EQ(selectedButtons(), std::vector<std::string>{"configurationButton"});
    // The brands added by hand leave the catalogue; the others keep their order.
    std::vector<std::int64_t> products;
    for (const Product& product : AppSingleton::shared().applicationInformation->products)
        products.push_back(product.id);
    EXPECT_EQ(products, (std::vector<std::int64_t>{101, 102}));

    // The next exchange saves again, the configuration included.
    run("type establishmentNameTextField Otro bar");
    run("tap pricesButton");
    EXPECT_TRUE(autosaveExists());
    EXPECT_EQ(draft()->customerInformation->name, "Otro bar");
}

TEST_F(BrochureMenuTest, TheVeilFollowsTheNotification)
{
    BrochureMenuViewController& menu = openEditor();
    EXPECT_TRUE(menu.veilView->isHidden());
    postVisibilityVeil(true);
    EXPECT_FALSE(menu.veilView->isHidden());
    postVisibilityVeil(false);
    EXPECT_TRUE(menu.veilView->isHidden());

    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const foundation::Notification& odd : {foundation::Notification{NotificationName::VisibilityVeilView, {}, {}},
             foundation::Notification{NotificationName::VisibilityVeilView, {}, {{"show", std::string("true")}}},
             foundation::Notification{NotificationName::VisibilityVeilView, {}, {{"visible", true}}}}) {
        postVisibilityVeil(true);
        center.post(odd);
        EXPECT_TRUE(menu.veilView->isHidden());
    }
}

// Text still being typed reaches the draft before the autosave is written, when the user moves
// to another section and when the editor closes.
TEST_F(BrochureMenuTest, TextBeingTypedIsInTheAutosave)
{
    ui::Storyboard::registerScene(BrochureMenuViewController::storyboardName,
        std::string(sectionIdentifier(BrochureMenuSection::drinks)), [] { return std::make_shared<EditingSection>(); });
    const auto storedName = [] {
        auto stored = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
        return stored ? stored->filename.value_or("") : std::string("(sin autoguardado)");
    };
    openEditor();
    run("tap beveragesButton");
    run("type pendingField Agua");
    run("tap sendButton");
    EXPECT_EQ(storedName(), "Agua");

    run("tap beveragesButton");
    run("type pendingField Agua con gas");
    run("tap closeSceneButton");
    EXPECT_EQ(storedName(), "Agua con gas");
}

// The application may be stopped once it is in the background: going there saves as leaving the
// editor does. A section that keeps input writes the autosave with what the screen shows, the text
// being typed included; the summary writes none, so that a menu sent from it is not brought back.
TEST_F(BrochureMenuTest, GoingToTheBackgroundSavesAsLeavingTheEditorDoes)
{
    const auto storedName = [] {
        auto stored = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
        return stored ? stored->menu.customer.name : std::string("(sin autoguardado)");
    };
    openEditor();
    run("type establishmentNameTextField Bar Nuevo");
    foundation::NotificationCenter::defaultCenter().post(ui::applicationDidEnterBackgroundNotification);
    EXPECT_EQ(storedName(), "Bar Nuevo");

    run("clear establishmentNameTextField");
    run("type establishmentNameTextField Bar Puerto");
    run("tap sendButton");
    EXPECT_EQ(storedName(), "Bar Puerto");
    deleteDocumentsFile(temporalBrochureFileName);
    run("tap freeTextForSupport");
    run("type freeTextForSupport Logo en la esquina");
    foundation::NotificationCenter::defaultCenter().post(ui::applicationDidEnterBackgroundNotification);
    EXPECT_EQ(storedName(), "(sin autoguardado)");
    EXPECT_EQ(BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, BrochureType::beer)->menu.customer.commentImageLogo,
        "Logo en la esquina") << "the text typed still reaches the draft";
}

// The order a menu is goes with its autosave: restored after a restart, the menu is still that order,
// and holds the named draft it held; a send carries no name until the menu is kept under one.
TEST_F(BrochureMenuTest, TheAutosaveKeepsTheOrderTheMenuIs)
{
    openEditor();
    run("type establishmentNameTextField Bar Nuevo");
    const OrderKey key = draft()->orderIdentity.key;
    draft()->heldDraftName = "Verano";
    draft()->fileName = "Invierno";   // typed, and then not kept over the other file
    run("tap sendButton");
    run("tap closeSceneButton");
    // A new process: nothing of the old draft in memory.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    openEditor();
    EXPECT_EQ(draft()->customerInformation->name, "Bar Nuevo");
    EXPECT_EQ(draft()->orderIdentity.key, key);
    EXPECT_EQ(draft()->heldDraftName, "Verano");
    EXPECT_EQ(draft()->fileName, std::nullopt);
}

// An autosave that cannot be read is told and kept aside, never replaced by an empty menu; one
// whose device record is of the wrong shape still gives the menu back.
TEST_F(BrochureMenuTest, AnAutosaveThatCannotBeReadIsToldAndKept)
{
    const std::filesystem::path autosave = foundation::documentsDirectory() / std::string(temporalBrochureFileName);
    std::filesystem::create_directories(autosave.parent_path());
    std::ofstream(autosave) << "{\"menu\": 7";
    auto before = draft();
    openEditor();
    EXPECT_EQ(draft(), before);
    EXPECT_EQ(lastAlert(),
        "Borrador no recuperado | La carta que se estaba editando no se puede leer. Se conserva en la carpeta Documents del "
        "dispositivo como «temporalBrochure.ilegible». | Aceptar");
    run("alert Aceptar");
    run("type establishmentNameTextField Bar Nuevo");
    run("tap closeSceneButton");
    EXPECT_EQ(foundation::readFile(autosave.parent_path() / "temporalBrochure.ilegible"), "{\"menu\": 7");
    ASSERT_TRUE(autosaveExists());

    // The record of the device is dropped; the menu comes back under a key of its own.
    std::string text = *foundation::readFile(autosave);
    const std::size_t device = text.find("\"device\":");
    ASSERT_NE(device, std::string::npos);
    // The record is the document's last member.
    text.replace(device, text.rfind('}') - device, "\"device\":{\"order_key\":[1]}");
    std::ofstream(autosave, std::ios::trunc) << text;
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    openEditor();
    EXPECT_EQ(draft()->customerInformation->name, "Bar Nuevo");
}

// While the veil shows, the editor under it takes no touch: a slow send cannot be sent twice.
TEST_F(BrochureMenuTest, TheVeilStopsTouchesUntilItIsHidden)
{
    openEditor();
    run("tap sendButton");
    postVisibilityVeil(true);
    for (const char* command : {"tap makeOrderButton", "tap saveOrderButton", "tap configurationButton", "tap closeSceneButton"}) {
        const auto refused = console.execute(command);
        EXPECT_FALSE(refused.ok) << command;
        EXPECT_NE(refused.output.find("está cubierto por «veilView»"), std::string::npos) << refused.output;
    }
    EXPECT_EQ(lastAlert(), "");
    EXPECT_NE(section<BrochureSendViewController>(), nullptr);

    postVisibilityVeil(false);
    run("tap configurationButton");
    EXPECT_NE(section<BrochureConfigurationViewController>(), nullptr);
    run("type establishmentNameTextField Bar");
}

TEST_F(BrochureMenuTest, LeavingTheEditorSavesTheActiveSectionButNotTheSummary)
{
    openEditor();
    run("type establishmentNameTextField Bar");
    run("tap closeSceneButton");
    EXPECT_TRUE(autosaveExists());
    EXPECT_EQ(draft()->customerInformation->name, "Bar");
    // The veil is heard only while the editor is on screen.
    postVisibilityVeil(true);
    EXPECT_TRUE(editor->veilView->isHidden());

    std::filesystem::remove(foundation::documentsDirectory() / std::string(temporalBrochureFileName));
    openEditor();
    run("tap sendButton");
    std::filesystem::remove(foundation::documentsDirectory() / std::string(temporalBrochureFileName));
    run("tap closeSceneButton");
    EXPECT_FALSE(autosaveExists());
}

// The autosave comes back whatever kind it was made for; the sections read the open kind.
TEST_F(BrochureMenuTest, RestoresTheAutosaveOfAnotherKindWithoutMisleadingTheSections)
{
    openMenu(BrochureType::chalkboard);
    auto chalkboard = std::make_shared<BrochureIntermediateData>();
    BrochureIntermediateData::setShared(chalkboard);
    chalkboard->customerInformation = completeCustomer();
    ASSERT_TRUE(chalkboard->setSelectedBlackboardFormat(33));
    chalkboard->chooseStyle(BrochureType::chalkboard, StyleSide::printed, 22);
    chalkboard->includePaperBrochure = chalkboard->includePaperBrochureTmp = true;
    ASSERT_TRUE(editor_test::saveAutosaveAsTheEditorDoes());

    openMenu(BrochureType::beer);
    auto before = draft();
    openEditor();
    EXPECT_NE(draft(), before);
    // The restored menu is on the device again at once, should the application stop now.
    auto kept = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->menu.customer.name, "Taberna del Puerto");
    EXPECT_EQ(form().establishmentNameTextField->text(), "Taberna del Puerto");
    EXPECT_TRUE(form().orientationPaneStackView->isHidden());
    EXPECT_TRUE(form().orientationElementsRow3Stack->arrangedSubviews().empty());

    run("tap sendButton");
    // The chalkboard style is no cover of a beer menu: it shows its own first.
    EXPECT_EQ(std::as_const(*draft()).shownAs(BrochureType::beer).sent.menu.style, 20);
    // It is the chalkboard's own again, for when that kind opens.
    EXPECT_EQ(std::as_const(*draft()).choicesOf(BrochureType::chalkboard).style, 22);
    EXPECT_FALSE(std::as_const(*draft()).choicesOf(BrochureType::beer).style.has_value());
    auto order = draft()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->menu.orderType, BrochureType::beer);
    EXPECT_FALSE(order->menu.orientation.has_value());
}

// The brands the user added live only in the in-memory catalogue, which the application loses when
// it stops: the autosave brings them back, so the menu keeps them and their prices.
TEST_F(BrochureMenuTest, TheAutosaveBringsBackTheBrandsAddedByHand)
{
    auto& information = *AppSingleton::shared().applicationInformation;
    Brochures::ProductType cana;
    cana.id = 201;
    cana.name = "Caña";
    information.brochures->productTypes = {cana};
    NewBrandRequest request;
    request.name = "Rubia del Puerto";
    request.classification.segment = {60, ApplicationFather::orderBeer, "Premium", 1, std::nullopt};
    request.classification.typology = {61, ApplicationFather::orderBeer, "Lager", 1};
    request.classification.taste = {62, ApplicationFather::orderBeer, "Suave", 1, std::nullopt, std::nullopt, false};
    information.brochures->brandSegments = {request.classification.segment};
    const Product brand = makeNewBrand(request, {cana}, information.products);
    information.products.push_back(brand);
    const std::int64_t formatId = brand.productList.at(0).id;
    ASSERT_TRUE(draft()->setFormatSelected(true, formatId, brand.id));
    ASSERT_TRUE(draft()->setPrice(PriceType::main, formatId, brand.id, 2.75));
    ASSERT_TRUE(editor_test::saveAutosaveAsTheEditorDoes());

    // The next start: the catalogue without the user's brands, and a new draft.
    std::erase_if(information.products, isHandAddedBrand);
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    openEditor();

    auto order = draft()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(order.has_value());
    ASSERT_EQ(order->menu.beerBrands.size(), 1u);
    EXPECT_EQ(order->menu.beerBrands[0].name, "Rubia del Puerto");
    ASSERT_EQ(order->menu.beerBrands[0].beers.size(), 1u);
    EXPECT_EQ(order->menu.beerBrands[0].beers[0].id, formatId);
    ASSERT_EQ(order->menu.beerBrands[0].beers[0].prices.size(), 1u);
    EXPECT_DOUBLE_EQ(order->menu.beerBrands[0].beers[0].prices[0].price, 2.75);
    // Kept on the device again at once, brand included.
    auto kept = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->menu.beerBrands.size(), 1u);
}

// The orders screen's road: a stored order in a fresh draft, its kind as the open section, the
// edit segue prepared with the draft.
TEST_F(BrochureMenuTest, OpensAStoredOrderThroughTheEditSegue)
{
    openMenu(BrochureType::beer);
    auto stored = std::make_shared<BrochureIntermediateData>();
    BrochureIntermediateData::setShared(stored);
    stored->customerInformation = completeCustomer();
    ASSERT_TRUE(stored->setSelectedLanguages(BrochureType::beer, 82, 81));
    auto order = stored->makeOrder(NetworkManager::OrderRequestType::saveCloud, false, BrochureType::beer);
    ASSERT_TRUE(order.has_value());
    ASSERT_TRUE(OrderDiskManager::shared().saveNew("Pedido del puerto", *order, OrderDiskManager::DirectoryName::draft));
    // An older autosave must not replace the order being opened.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    ASSERT_TRUE(editor_test::saveAutosaveAsTheEditorDoes());
    AppSingleton::shared().actualSection.reset();

    class OrdersScreen : public ui::ViewController {
    public:
        std::shared_ptr<BrochureIntermediateData> opened;
        OrdersScreen()
        {
            declareSegue(ui::SegueDeclaration::show(brochureEditSegueIdentifier,
                ui::scene(BrochureMenuViewController::storyboardName, BrochureMenuViewController::storyboardIdentifier)));
        }
        void open(const SaveBrochuresOrder& document)
        {
            opened = std::make_shared<BrochureIntermediateData>();
            BrochureIntermediateData::setShared(opened);
            opened->load(document);
            openMenu(document.menu.orderType);
            performSegue(brochureEditSegueIdentifier, this);
        }
        void prepareForSegue(ui::StoryboardSegue& segue, const std::any&) override
        {
            if (auto* editor = dynamic_cast<BrochureOrderEditor*>(segue.destination()))
                editor->actualOrder = opened;
        }
    };
    auto orders = std::make_shared<OrdersScreen>();
    auto navigation = std::make_shared<ui::NavigationController>(orders);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto document = OrderDiskManager::shared().load<SaveBrochuresOrder>("Pedido del puerto.vdo", OrderDiskManager::DirectoryName::draft);
    ASSERT_TRUE(document.has_value());
    orders->open(*document);
    dispatch::runUntilIdle();

    editor = std::dynamic_pointer_cast<BrochureMenuViewController>(navigation->viewControllers().back());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->actualOrder, orders->opened);
    EXPECT_EQ(draft(), orders->opened);
    EXPECT_FALSE(autosaveExists());
    EXPECT_EQ(form().establishmentNameTextField->text(), "Taberna del Puerto");
    EXPECT_EQ(form().firstLanguagePicker->rowTitle(form().firstLanguagePicker->selectedRow(0), 0), "Español");
    EXPECT_EQ(form().secondLanguagePicker->rowTitle(form().secondLanguagePicker->selectedRow(0), 0), "Inglés");
}

}
