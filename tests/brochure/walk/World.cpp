/*
 * Drives the whole application through its text console as a user would, one step at a time, and
 * notes what each step led to. Program holds what the process shares: the local server, the login,
 * the decoded catalogues. World holds one walk over them, first filling a beer menu, then taking
 * steps that are either recorded or drawn from seeded generators. Console lines go through run,
 * which adds them to script_; alerts are answered right after, and outcome_ collects the result of
 * the current step. Steps set out from the send screen and normally return to it. A refused
 * console line sets problem_, while a recorded step that does not fit the walk only clears
 * followed_.
 */
#include "brochure/walk/World.h"

#include <algorithm>
#include <set>

#include "app/AppDelegate.h"
#include "app/AppSingleton.h"
#include "app/Storyboards.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/EditorTestSupport.h"
#include "brochure/SelectableHighlightableElement.h"
#include "brochure/prices/BrochurePricesScenes.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/screens/BrochureScreens.h"
#include "brochure/screens/BrochureStyleScenes.h"
#include "brochure/walk/Judge.h"
#include "common/JSONCoders.h"
#include "network/NetworkConfiguration.h"
#include "ordermanagement/AllOrdersManagementViewController.h"
#include "ordermanagement/OrdersManagementScenes.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/json/JsonCoding.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/Reachability.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/ConsoleScene.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "ui/SharedNibs.h"

namespace walk {

namespace {

// The home-screen module of each kind of drink menu: its button is "openSection" + the number.
struct KindRoute {
    BrochureType kind;
    ApplicationType module;
};

// BrochureType::digital has no row here, so moduleOf gives it the fallback module. A new kind
// needs its row before the walk can press its button.
constexpr KindRoute kindRoutes[] = {
    {BrochureType::beer, ApplicationType::orderBeer},
    {BrochureType::beverage, ApplicationType::orderDrink},
    {BrochureType::menu, ApplicationType::orderFood},
    {BrochureType::flyer, ApplicationType::orderFlyer},
    {BrochureType::chalkboard, ApplicationType::orderChalkboard},
    {BrochureType::video, ApplicationType::orderVideo},
    {BrochureType::mantel, ApplicationType::orderMantel},
    {BrochureType::wineDipticoSmall, ApplicationType::orderWineDiptychSmall},
    {BrochureType::wineDipticoBig, ApplicationType::orderWineDiptychBig},
    {BrochureType::wineTripticoSmall, ApplicationType::orderWineTriptychSmall},
    {BrochureType::wineTripticoBig, ApplicationType::orderWineTriptychBig},
    {BrochureType::wineA4, ApplicationType::orderWineA4},
};

// The catalogue an update brings: what it ranks and orders, the other way round. Every featurable
// format is ranked, the one ranked highest last; the online styles, the QR brands and the numbers
// of vinyls and wooden stands come in the reverse order.
void reorder(ApplicationInformation& information)
{
    // The pointers refer to formats inside information.products, so no product or format may be
    // added or removed until the new ranks are written.
    std::vector<Product::ProductFormat*> featurable;
    for (Product& product : information.products) {
        for (Product::ProductFormat& format : product.productList) {
            if (format.isHighlightable)
                featurable.push_back(&format);
        }
    }
    // Ranked first by rank, highest first; the unranked after them, as the catalogue lists them.
    std::stable_sort(featurable.begin(), featurable.end(), [](const Product::ProductFormat* a, const Product::ProductFormat* b) {
        // Ranks 3, 0, 1 are sorted as 3, 1, 0. Two unranked formats compare as equal, and the
        // stable sort is what keeps them in catalogue order.
        return (a->positionHighlightable > 0) > (b->positionHighlightable > 0)
            || (a->positionHighlightable > 0 && b->positionHighlightable > 0 && a->positionHighlightable > b->positionHighlightable);
    });
    // With A unranked, B ranked 1 and C ranked 2, the sorted order is C, B, A, so C gets 1, B gets
    // 2 and A gets 3. Ranks start at 1 because 0 counts as unranked in the comparison above.
    for (std::size_t place = 0; place < featurable.size(); ++place)
        featurable[place]->positionHighlightable = static_cast<std::int64_t>(place) + 1;

    // Mirrors the positions between the smallest and the largest in use, leaving the entries where
    // they are in their list. Entries for which belongs answers false neither move nor affect the
    // two ends.
    const auto reversePositions = [](auto& entries, auto belongs) {
        std::vector<std::int64_t*> positions;
        for (auto& entry : entries) {
            if (belongs(entry))
                positions.push_back(&entry.position);
        }
        std::vector<std::int64_t> values;
        for (std::int64_t* position : positions)
            values.push_back(*position);
        std::sort(values.begin(), values.end());
        // Smallest plus largest minus the position: 1, 2 and 5 become 5, 4 and 1, so the same ends
        // and gaps are kept in reverse. With no positions the loop does not run, and front and
        // back are not asked of an empty list.
        for (std::int64_t* position : positions)
            *position = values.front() + values.back() - *position;
    };
    if (information.brochures) {
        // Styles with another typeId keep their positions, since they are left out of both the
        // ends and the mirroring.
        reversePositions(information.brochures->styles, [](const Brochures::Style& style) { return style.typeId == 100; });
        reversePositions(information.brochures->brandQrs, [](const Brochures::BrandQr&) { return true; });
    }
    Validations& limits = information.validations;
    // These lists carry their order in the list itself and have no position field, so they are
    // reversed in place.
    for (auto* numbers : {&limits.lstMenuQrTableQuantity, &limits.lstMenuQrDoorQuantity, &limits.lstMenuQrTacoQuantity})
        std::reverse(numbers->begin(), numbers->end());
}

// A change asked about is confirmed: the person meant it.
constexpr const char* confirmingAChange = "Sí";

// What the server received as a request that sends a menu to print.
bool sendsToPrint(const std::string& document)
{
    // A document that does not parse, or has no whole number under "save", counts as not sent to
    // print.
    auto parsed = json::Document::parse(document);
    const auto save = parsed ? parsed->root().member("save") : std::nullopt;
    return save && save->asInt64() && *save->asInt64() == static_cast<std::int64_t>(NetworkManager::OrderRequestType::sendToPrint);
}

}

const char* dataFile(Catalogue catalogue)
{
    switch (catalogue) {
    case Catalogue::local:
        return "catalogue.json";
    case Catalogue::kindsApart:
        return "catalogue-kinds-apart.json";
    case Catalogue::threeBrands:
        return "catalogue-three-brands.json";
    }
    // Reached only by a value outside the enumeration, since each named catalogue returns above.
    return "";
}

ApplicationType moduleOf(BrochureType kind)
{
    for (const KindRoute& route : kindRoutes) {
        if (route.kind == kind)
            return route.module;
    }
    // A kind without a row falls back to the beer module, so homeButton would name the beer button
    // for it. Callers that go through all kinds must leave such a kind out first.
    return ApplicationType::orderBeer;
}

std::string homeButton(BrochureType kind)
{
    return "openSection" + std::to_string(rawValue(moduleOf(kind)));
}

const std::vector<std::string>& editingSections()
{
    // Built on the first call and kept for the rest of the process, so the returned reference
    // stays valid. The order is also the order in which lookAtEverySection visits the sections.
    static const std::vector<std::string> sections {"configurationButton", "productsButton", "pricesButton", "styleDigitalButton",
        "styleDefaultButton", "beveragesButton", "orderSheetButton"};
    return sections;
}

// Chooses by falling back: the preferred title, then «Aceptar», then a button of cancel style,
// then the first one. For an alert with «Sí» and a cancel button «No», preferring «Cancelar» gives
// «No», because neither of the two titles is there.
std::string buttonToAnswer(const ui::AlertController& alert, const std::string& preferred)
{
    // The wanted title is the outer loop, so a preferred button wins even when «Aceptar» stands
    // before it in the alert.
    for (const std::string& wanted : {preferred, std::string("Aceptar")}) {
        for (const ui::AlertAction& action : alert.actions()) {
            if (action.title == wanted)
                return action.title;
        }
    }
    for (const ui::AlertAction& action : alert.actions()) {
        if (action.style == ui::AlertActionStyle::cancel)
            return action.title;
    }
    // An alert without buttons still gets an answer, the text "0", so that front is not asked of
    // an empty list.
    return alert.actions().empty() ? std::string("0") : alert.actions().front().title;
}

// ---- The program ----

Program& Program::get()
{
    // Constructed on the first call, which sets up the process and logs in. Later walks use the
    // same object, so the setup and the login are done once.
    static Program program;
    return program;
}

const ApplicationInformation& Program::catalogue(Catalogue catalogue, Edition edition)
{
    // Each pair of catalogue and edition is read and decoded once; later calls return the kept
    // one.
    auto found = catalogues_.find({catalogue, edition});
    if (found != catalogues_.end())
        return found->second;
    // The two retired editions have a file of their own and ignore which catalogue was asked for.
    // The reordered edition reads the same file as the given one and is rearranged after decoding.
    const char* file = edition == Edition::retiredValues ? "catalogue-retired-values.json"
        : edition == Edition::retiredChoices             ? "catalogue-retired-choices.json"
                                                         : dataFile(catalogue);
    std::string text = testsupport::readFile(editor_test::sourceDirectory() / "tools" / "devserver" / "data" / file);
    const std::string base = "{{BASE}}";
    // Each placeholder becomes the address of the local picture server. The search goes on from
    // the start of the inserted text, so that text must not contain the placeholder itself.
    for (std::size_t at = text.find(base); at != std::string::npos; at = text.find(base, at))
        text.replace(at, base.size(), pictures_.url(""));
    auto decoded = makeJSONDecoder().decode<ApplicationInformation>(text);
    // A file that does not decode is noted in problem_, and an empty catalogue is kept and
    // returned in its place.
    if (!decoded)
        problem_ = std::string("el catálogo ") + file + " no se lee: " + decoded.error().describe();
    ApplicationInformation information = decoded ? decoded.value() : ApplicationInformation {};
    if (edition == Edition::reordered)
        reorder(information);
    // The edition is part of the key, so reordering one copy leaves the given edition of the same
    // catalogue as it was read.
    return catalogues_.emplace(std::pair {catalogue, edition}, std::move(information)).first->second;
}

void Program::resetServer()
{
    // Parses the state saved at the end of the constructor and puts the orders back to it, so that
    // orders placed in one walk do not show up in the next.
    auto start = json::Document::parse(serverStart_);
    if (!start || !server_.orders().restore(start->root()))
        problem_ = "el servidor local no vuelve a sus pedidos de muestra";
}

Program::Program() : server_(editor_test::SharedDevServer::instance())
{
    // The order matters here: the configuration file is written and named, and the keychain and
    // device folder are replaced, before NetworkManager::shared() is first called below. Files and
    // keys thus go to a temporary folder and to memory, not to those of the machine.
    const std::filesystem::path configuration = folder_.path() / "NetworkConfiguration.plist";
    foundation::writeFileAtomically(configuration, server_.propertyList());
    setNetworkConfigurationFile(configuration);
    keychain::setCurrent(std::make_shared<keychain::InMemoryKeychain>());
    foundation::setDeviceHome(folder_.path() / "device");

    registerSharedNibs();
    registerStoryboards();
    registerBrochureScreensScenes();
    registerBrochureStyleScenes();
    registerBrochureProductsScenes();
    registerBrochurePricesScenes();
    // No background task runs in this process: «Pedidos» schedules none.
    registerOrdersManagementScenes(NetworkManager::shared(), DraftCloudLinks::shared(), [] {});
    // Gives the console its way to cut the network and bring it back, which takeKeepOffline relies
    // on.
    ui::ConsoleDriver::networkSwitch = [](bool offline) { net::setForcedOffline(offline); };

    NetworkManager& network = NetworkManager::shared();
    // The module is read from AppSingleton on each call, not captured, so the answer follows
    // whichever module is open at the time. It is empty while none is.
    network.setApplicationState(NetworkManager::ApplicationState {[]() -> std::optional<std::int64_t> {
        const auto& module = AppSingleton::shared().actualApplicationType;
        return module ? std::optional<std::int64_t>(rawValue(*module)) : std::nullopt;
    }});
    // Both callbacks set done, so a refused login ends the wait too. They write to this local by
    // reference, which is why the constructor waits for them here.
    bool done = false;
    network.login(
        "demo@velko.test", "velko-demo", std::nullopt,
        [&](const LoginResult& result) {
            login_ = result;
            network.setAccessToken(result.token.value_or(""), "demo@velko.test");
            done = true;
        },
        [&](const NetworkError&, const ServerMessages&) { done = true; });
    // A refused login does not set a token, so an empty access token tells the failure once the
    // wait is over.
    if (!dispatch::runUntil([&] { return done; }) || network.accessToken().empty())
        problem_ = "no se pudo entrar en el servidor local como demo@velko.test";
    // Taken last, after the login, as the state every resetServer goes back to.
    serverStart_ = server_.orders().state();
}

// ---- One walk ----

World::World(Catalogue catalogue, std::uint64_t seed) : catalogue_(catalogue), random_(seed), laterRandom_(seed ^ 0x5eedULL)
{
    // The server is reset before the application starts, so the first menu is filled against the
    // sample orders. problem_ is copied after that reset, so a failure of the setup or of the
    // reset stops startApplication before it opens a window. The two generators come from one seed
    // but advance separately, so draws from laterRandom_ do not shift those from random_.
    Program& program = Program::get();
    program.resetServer();
    problem_ = program.problem();
    startApplication(true);
}

World::~World()
{
    // Closing comes first because it still needs the window, the dispatch queues and the draft.
    // What follows empties the shared objects, so that the next World in this process does not
    // find this walk's menu, section or forced offline state.
    closeApplication();
    ui::Application::shared().resetForTesting();
    dispatch::resetForTesting();
    net::setForcedOffline(false);
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    AppSingleton& app = AppSingleton::shared();
    app.actualSection.reset();
    app.actualApplicationType.reset();
    app.applicationInformation.reset();
    app.loginResult.reset();
}

void World::fail(std::string why)
{
    // Only the first reason is kept, since later failures are often its consequences.
    if (!problem_)
        problem_ = std::move(why);
}

const ApplicationInformation& World::catalogue() const
{
    // Depends on edition_, so after a restart with another catalogue this answers with the new
    // one.
    return Program::get().catalogue(catalogue_, edition_);
}

std::string World::kindName(BrochureType kind) const
{
    const auto& types = catalogue().brochures->types;
    auto found = std::find_if(types.begin(), types.end(), [&](const Brochures::Type& type) { return type.id == kind; });
    // A kind the catalogue does not list is written with a question mark as its name, followed by
    // its number.
    return "«" + (found == types.end() ? std::string("?") : found->name) + "» (" + std::to_string(rawValue(kind)) + ")";
}

std::size_t World::requestsNow() const
{
    // Serves as a mark in the server's list of received requests. A caller keeps it and later
    // hands it to placedOrdersSince, which looks only at requests from that index on.
    return Program::get().server().received().size();
}

std::vector<std::string> World::placedOrdersSince(std::size_t from) const
{
    // Orders saved without being printed arrive through the same request, so they are taken out
    // here by their "save" member.
    std::vector<std::string> orders = editor_test::receivedMembers(Program::get().server(), from, "saveOrderURL", "json");
    std::erase_if(orders, [](const std::string& order) { return !sendsToPrint(order); });
    return orders;
}

// ---- The application ----

void World::startApplication(bool firstStart, bool toTheKind)
{
    // Windows, alert history and queued work of the previous run are dropped before anything new
    // is built, so that no old task runs against the new application. The clock is then a manual
    // one, which keeps time under the control of the dispatch loop.
    ui::Application::shared().resetForTesting();
    ui::AlertController::clearHistory();
    dispatch::resetForTesting();
    dispatch::setTimeSource(std::make_shared<dispatch::ManualClock>());
    foundation::setDeviceHome(deviceFolder());
    net::setForcedOffline(false);
    services::ImageCache::shared().resetForTesting();
    Program& program = Program::get();
    AppSingleton& app = AppSingleton::shared();
    // The catalogue and the login are put in place directly, so a restart neither downloads the
    // one nor repeats the other. No section or module is open yet.
    app.applicationInformation = catalogue();
    app.loginResult = program.login();
    app.actualSection.reset();
    app.actualApplicationType.reset();
    app.isSectionDigital = false;
    app.resettingBrochure = false;
    // A new process: a new draft, which the editor fills from its autosave.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    // With a problem noted no window is made. navigation and editor then return null, and
    // closeApplication has nothing to do.
    if (problem_)
        return;

    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(ui::Storyboard(AppDelegate::mainStoryboard).instantiateViewController(AppDelegate::mainNavigationIdentifier));
    window_->makeKeyAndVisible();
    dispatch::runUntilIdle();
    // Asked first because run would end the walk if the control were not there.
    if (shown("hideNotifications"))
        run("tap hideNotifications");
    // The kinds are collected only once, on the first start, from the buttons the home screen
    // really shows; later starts reuse kinds_.
    if (firstStart) {
        for (const Brochures::Type& type : catalogue().brochures->types) {
            // The digital kind has to be excluded by name: homeButton would answer with the beer
            // button for it, which is shown, and beer would stand for both.
            if (type.id != BrochureType::digital && shown(homeButton(type.id)))
                kinds_.push_back(type.id);
        }
        // Sorted so that a draw from kinds_ gives the same kind for the same seed, however the
        // catalogue lists its types.
        std::sort(kinds_.begin(), kinds_.end());
        fillFirstMenu();
    } else if (toTheKind && openKind(open_)) {
        backToTheSendScreen();
    }
}

void World::closeApplication()
{
    // Nothing was started, or it is closed already, so a second call does nothing.
    if (!window_)
        return;
    // As the phone closes it: to the background first, where the editor keeps what it shows.
    foundation::NotificationCenter::defaultCenter().post(ui::applicationDidEnterBackgroundNotification);
    // Lets the work set off by the notification finish, saving the draft included, before the
    // window goes and the queues are emptied.
    dispatch::runUntilIdle();
    window_.reset();
    ui::Application::shared().resetForTesting();
    dispatch::resetForTesting();
}

// A beer menu a send would place: the bar by its code, four brands (over the catalogue of 3 brands
// at most, two, and a format the catalogue ranks to be featured, which «Precios» proposes), a price
// for every format and the online style; the walk starts on its send screen.
void World::fillFirstMenu()
{
    // Lines that begin with # are notes among the console commands in script_ and are not
    // executed.
    script_.push_back("# una carta de cervezas completa");
    open_ = BrochureType::beer;
    // Here and below the filling stops at the first refused line. run has noted the problem by
    // then, so callers learn of it from problem_.
    if (!run("tap " + homeButton(open_)) || !run("type poldTextField 100400") || !run("tap searchPOLDCodeButton"))
        return;
    answerAlerts();
    if (!run("tap productsButton"))
        return;
    answerAlerts();
    const std::vector<std::string> formats = catalogue_ == Catalogue::threeBrands
        ? std::vector<std::string> {"selectFormat1@0.0", "selectFormat1@3.0", "selectFormat2@3.0"}
        : std::vector<std::string> {"selectFormat1@0.0", "selectFormat1@1.0", "selectFormat1@2.0", "selectFormat1@3.0"};
    for (const std::string& format : formats) {
        if (!run("tap " + format))
            return;
        answerAlerts();
    }
    if (!run("tap pricesButton"))
        return;
    answerAlerts();
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        if (!identifier.starts_with("retailPrimaryPriceTextField@"))
            continue;
        if (!run("clear " + identifier) || !run("type " + identifier + " 2,5\\n"))
            return;
        answerAlerts();
    }
    if (!run("tap styleDigitalButton"))
        return;
    answerAlerts();
    if (!run(std::string("tap ") + sendSection))
        return;
    answerAlerts();
    // Marks in the script where the filling ends and the drawn or recorded steps begin.
    script_.push_back("# el paseo");
}

ui::NavigationController* World::navigation() const
{
    // Null when no window is open or when its root is not a navigation controller, so callers must
    // check.
    return window_ ? dynamic_cast<ui::NavigationController*>(window_->rootViewController()) : nullptr;
}

BrochureMenuViewController* World::editor() const
{
    ui::NavigationController* home = navigation();
    // Looks only at the screen on top: null on the home screen and on «Pedidos». Other methods use
    // that as the test of whether a menu is being edited.
    return home ? dynamic_cast<BrochureMenuViewController*>(home->topViewController()) : nullptr;
}

// ---- The console ----

bool World::run(const std::string& line)
{
    // Recorded before it is executed, so a refused line is the last one in the script and shows
    // where the walk stopped.
    script_.push_back(line);
    const ui::ConsoleDriver::Result result = console_.execute(line);
    if (!result.ok) {
        // A refused line marks the walk both as not followed and as failed. Elsewhere followed_ is
        // cleared alone, for a recorded step that has no place in this walk, which is not a
        // failure of the application.
        followed_ = false;
        fail("la orden «" + line + "» no se pudo cumplir: " + result.output);
    }
    return result.ok;
}

bool World::shown(const std::string& identifier) const
{
    // The reason given by find is dropped: not finding the control is an answer here, while run
    // would make it a failure.
    std::string why;
    return console_.find(identifier, why) != nullptr;
}

std::string World::shownText(const std::string& identifier) const
{
    std::string why;
    ui::View* view = console_.find(identifier, why);
    return view ? ui::ConsoleDriver::outline(*view) : std::string();
}

std::string World::openSectionText() const
{
    BrochureMenuViewController* open = editor();
    // The outline of the open section only, without the frame around it. chooseChange and
    // takeChange compare two of these to tell whether a change shows.
    return open && open->activeViewController() ? ui::ConsoleDriver::outline(open->activeViewController()->view()) : std::string();
}

std::vector<std::string> World::answerAlerts(const std::string& answer)
{
    std::vector<std::string> said;
    // Answering one alert may bring up another, so the scene is asked again after each answer. The
    // limit of five keeps an alert that comes back every time from holding the walk forever.
    for (int answered = 0; answered < 5; ++answered) {
        ui::AlertController* alert = ui::console::currentScene().alert;
        if (!alert)
            break;
        // Title and message are joined by a bar, which lets callers recognise an alert by a
        // beginning such as "Éxito |". The text is noted before the answer, so it is returned even
        // when the answer is refused.
        said.push_back(alert->alertTitle().value_or("") + " | " + alert->message().value_or(""));
        if (!run("alert " + buttonToAnswer(*alert, answer)))
            break;
    }
    return said;
}

std::vector<std::string> World::shownSections() const
{
    std::vector<std::string> sections;
    for (const std::string& section : editingSections()) {
        if (shown(section))
            sections.push_back(section);
    }
    return sections;
}

// ---- Steps ----

bool World::openKind(BrochureType kind)
{
    if (!run("tap " + homeButton(kind)))
        return false;
    answerAlerts();
    // Set only once the tap has worked, so open_ keeps naming the previous kind when the button is
    // refused.
    open_ = kind;
    return true;
}

// A send screen that has not sent yet: once it placed its order it only shows it.
bool World::backToTheSendScreen()
{
    return tapAnswering("configurationButton") && tapAnswering(sendSection);
}

bool World::runInto(Step& step, const std::string& line)
{
    // The line goes into the step as well as into the script, so the step can be taken again later
    // from its own commands. tapAnswering, by contrast, leaves no trace in a step and serves for
    // moving around.
    step.commands.push_back(line);
    if (!run(line))
        return false;
    answerAlerts(confirmingAChange);
    return true;
}

bool World::tapAnswering(const std::string& control)
{
    if (!run("tap " + control))
        return false;
    answerAlerts();
    return true;
}

bool World::lookAt(const std::string& section)
{
    // A recorded step may name a section that this kind does not have. That only says the step
    // does not fit, so no problem is noted.
    if (!shown(section)) {
        followed_ = false;
        return false;
    }
    return tapAnswering(section) && tapAnswering(sendSection);
}

bool World::lookAtEverySection()
{
    for (const std::string& section : editingSections()) {
        // Whether a section is shown is asked just before its tap, since visiting one section may
        // change which others are offered.
        if (shown(section) && !tapAnswering(section))
            return false;
    }
    return tapAnswering(sendSection);
}

namespace {

// Controls that only filter or arrange what a screen lists, or open another screen: none of them
// is the menu's.
bool isMenuControl(const std::string& identifier, ui::View& view)
{
    static const std::set<std::string> notTheMenus {"searchBrandTextField", "propertyPicker", "brandNameTextField",
        "brandTastePicker", "brandTypologyPicker", "brandSegmentPicker", "brandSubTipologyPicker", "brandAgePicker"};
    const std::string name = identifier.substr(0, identifier.find('@'));
    if (notTheMenus.contains(name))
        return false;
    // Buttons must be named to count, because most of them could leave the section or send the
    // order. A button not listed is refused here and does not reach the tests below.
    if (dynamic_cast<ui::Button*>(&view))
        return name.starts_with("selectFormat") || name.starts_with("selectChalkboardFormat") || name == "newProductButton"
            || name == "deleteProductButton" || name == "removeImageLogoButton";
    if (dynamic_cast<ui::TableView*>(&view))
        return name == "availableProductsTableView";
    // Switches, pickers, carousels and text fields count unless they were excluded by name above;
    // other views, such as labels, do not.
    return dynamic_cast<ui::Switch*>(&view) || dynamic_cast<ui::PickerView*>(&view) || dynamic_cast<ui::Carousel*>(&view)
        || dynamic_cast<ui::TextField*>(&view);
}

std::string oneOf(std::mt19937_64& random, const std::vector<std::string>& values, const std::string& notThis)
{
    std::vector<std::string> others;
    std::copy_if(values.begin(), values.end(), std::back_inserter(others), [&](const std::string& value) { return value != notThis; });
    // The list must not be empty. When each value equals the one to avoid, the first is returned
    // all the same.
    return others.empty() ? values.front() : others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(random)];
}

int anotherThan(std::mt19937_64& random, int count, int current)
{
    // Draws evenly among the other values by leaving one out and stepping over the current one.
    // With 4 values and current 1, the draw is 0, 1 or 2, which gives 0, 2 or 3. The count must be
    // at least 2; with nothing selected, a negative current, the draw is used as it is.
    int chosen = std::uniform_int_distribution<int>(0, count - 2)(random);
    return chosen >= current && current >= 0 ? chosen + 1 : chosen;
}

}

std::vector<std::string> linesChanging(std::mt19937_64& random, const std::string& identifier, ui::View& view)
{
    // The type of the view decides the command. An empty list means that the control offers no
    // other value, and the caller then tries another control.
    if (dynamic_cast<ui::Switch*>(&view))
        return {"toggle " + identifier};
    if (dynamic_cast<ui::Button*>(&view))
        return {"tap " + identifier};
    if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
        // With fewer than two rows there is no other row to pick, and anotherThan would be given
        // an empty range.
        if (picker->numberOfComponents() < 1 || picker->numberOfRows(0) < 2)
            return {};
        return {"pick " + identifier + " " + std::to_string(anotherThan(random, picker->numberOfRows(0), picker->selectedRow(0)))};
    }
    if (auto* carousel = dynamic_cast<ui::Carousel*>(&view)) {
        if (carousel->numberOfItems() < 2)
            return {};
        return {"carousel " + identifier + " " + std::to_string(anotherThan(random, carousel->numberOfItems(), carousel->currentItemIndex()))};
    }
    if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
        const int rows = table->numberOfSections() > 0 ? table->numberOfRows(0) : 0;
        if (rows < 1)
            return {};
        return {"select " + identifier + " 0 " + std::to_string(std::uniform_int_distribution<int>(0, rows - 1)(random))};
    }
    auto* field = dynamic_cast<ui::TextField*>(&view);
    if (!field)
        return {};
    // Handled before the general fields because a code takes effect only through the search
    // button, and because it must be one of a few codes, not free text.
    if (identifier == "poldTextField")
        return {"clear poldTextField", "type poldTextField " + oneOf(random, {"100200", "100300", "100400"}, field->text()),
            "tap searchPOLDCodeButton"};
    std::vector<std::string> values;
    switch (field->keyboardType()) {
    case ui::KeyboardType::numberPad: values = {"1", "2", "12", "25", "50", "100"}; break;
    case ui::KeyboardType::decimalPad: values = {"1,5", "2,75", "3,2", "4"}; break;
    case ui::KeyboardType::phonePad: values = {"600111222", "956222333"}; break;
    case ui::KeyboardType::emailAddress: values = {"alba@example.test", "brisa@example.test"}; break;
    case ui::KeyboardType::url: values = {"alba.example", "brisa.example"}; break;
    default: values = {"Alba", "Brisa", "Cierzo", "Duna"}; break;
    }
    // Another value than the one it shows: a price typed 3,2 shows «3,20 €».
    std::erase_if(values, [&](const std::string& value) { return !field->text().empty() && field->text().starts_with(value); });
    // At least one value is left after the removal above: a field showing "12" drops "1" and "12"
    // from the six numbers, and four remain to draw from.
    return {"clear " + identifier, "type " + identifier + " " + oneOf(random, values, field->text()) + "\\n"};
}

namespace {

// The lines that turn a carousel or picker to another value and back to the one it shows; none
// when it offers no other.
std::vector<std::string> linesAwayAndBack(std::mt19937_64& random, const std::string& identifier, ui::View& view)
{
    if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
        // The current position is read before anything is turned, as it is where the second line
        // returns to. Without one, a negative number, there is no way back and no lines are given.
        // From row 1 of 4 the result might be "pick … 3" and then "pick … 1".
        const int current = picker->selectedRow(0);
        if (picker->numberOfComponents() < 1 || picker->numberOfRows(0) < 2 || current < 0)
            return {};
        const std::string away = std::to_string(anotherThan(random, picker->numberOfRows(0), current));
        return {"pick " + identifier + " " + away, "pick " + identifier + " " + std::to_string(current)};
    }
    if (auto* carousel = dynamic_cast<ui::Carousel*>(&view)) {
        const int current = carousel->currentItemIndex();
        if (carousel->numberOfItems() < 2 || current < 0)
            return {};
        const std::string away = std::to_string(anotherThan(random, carousel->numberOfItems(), current));
        return {"carousel " + identifier + " " + away, "carousel " + identifier + " " + std::to_string(current)};
    }
    return {};
}

}

std::vector<std::string> World::menuControlsShown() const
{
    std::vector<std::string> controls;
    BrochureMenuViewController* open = editor();
    // Outside the editor there is no section, so the list is empty.
    if (!open || !open->activeViewController())
        return controls;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        std::string why;
        ui::View* view = console_.find(identifier, why);
        // Three conditions: the control lies inside the open section and not in the frame around
        // it, a touch would be accepted, and it changes the menu. The last one is isMenuControl's
        // decision.
        if (view && view->isDescendantOf(open->activeViewController()->view()) && !ui::touchRefusal(*view) && isMenuControl(identifier, *view))
            controls.push_back(identifier);
    }
    return controls;
}

std::optional<Step> World::chooseChange(const std::string& section)
{
    // The step starts without a control and gets one only when a change shows. If it stays empty,
    // takeChange does not expect a visible change when the step is taken again.
    Step step = change(section, "", {});
    if (!tapAnswering(section))
        return std::nullopt;
    std::vector<std::pair<std::string, int>> candidates;
    for (const std::string& identifier : menuControlsShown()) {
        // The switches of the printed menu, the online menu, «sin precios» and the second price
        // come up more often.
        const bool favoured = identifier == "paperBrochureSwitch" || identifier == "digitalBrochureSwitch"
            || identifier == "withoutPriceSwitch" || identifier == "secondPriceTextIsSelectedSwitch";
        candidates.emplace_back(identifier, favoured ? 6 : 1);
    }
    // Up to six controls are tried, each at most once, until one changes what the section shows.
    for (int attempt = 0; attempt < 6 && !candidates.empty(); ++attempt) {
        std::vector<int> weights;
        for (const auto& candidate : candidates)
            weights.push_back(candidate.second);
        // One favoured switch beside four other controls has weight 6 out of 10, so it is drawn
        // first six times in ten.
        const std::size_t chosen = std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(random_);
        const std::string identifier = candidates[chosen].first;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
        std::string why;
        // Looked up again by name, since an earlier attempt may have rebuilt the section or
        // removed the control.
        ui::View* view = console_.find(identifier, why);
        if (!view)
            continue;
        const std::vector<std::string> lines = linesChanging(random_, identifier, *view);
        if (lines.empty())
            continue;
        const std::string before = openSectionText();
        for (const std::string& line : lines) {
            // Commands of attempts that showed nothing stay in the step too. They were executed,
            // so leaving them out would make the recorded step differ from what was done.
            step.commands.push_back(line);
            if (!run(line))
                return std::nullopt;
            answerAlerts(confirmingAChange);
        }
        if (openSectionText() != before) {
            step.control = identifier;
            break;
        }
    }
    if (!tapAnswering(sendSection))
        return std::nullopt;
    return step;
}

std::optional<Step> World::chooseBrowse(const std::string& section, const Judge& judge)
{
    // A browse is a change undone, so the menu should show afterwards what it showed before. If no
    // control can be turned away and back, the step keeps an empty control and amounts to a look.
    Step step = browse(section, "", {});
    if (!tapAnswering(section))
        return std::nullopt;
    std::vector<std::string> candidates;
    for (const std::string& identifier : menuControlsShown()) {
        std::string why;
        ui::View* view = console_.find(identifier, why);
        // Only pickers and carousels have a position that can be returned to. Both casts give null
        // for a control that was not found, which skips it as well.
        if (!dynamic_cast<ui::PickerView*>(view) && !dynamic_cast<ui::Carousel*>(view))
            continue;
        const std::string name = identifier.substr(0, identifier.find('@'));
        // Not a change undone, by the screens' own rules: another first language may take the
        // second's place, another second price type starts its prices from the catalogue's, and
        // another kind of QR material starts its numbers again.
        if (name == "firstLanguagePicker" || name == "priceTypePicker" || name == "brandQrTypePicker")
            continue;
        // Another style has its own cover brands and attribute values: turned away and back, a style
        // whose brands or values the user set starts them anew.
        if (name == "detailedCarousel" && judge.firstValues().userSetAfterStyle(open_, section))
            continue;
        candidates.push_back(identifier);
    }
    // Shuffling and then taking the first usable control gives each of them the same chance,
    // without drawing again for those that offer no other value.
    std::shuffle(candidates.begin(), candidates.end(), random_);
    for (const std::string& identifier : candidates) {
        std::string why;
        ui::View* view = console_.find(identifier, why);
        const std::vector<std::string> lines = view ? linesAwayAndBack(random_, identifier, *view) : std::vector<std::string> {};
        if (lines.empty())
            continue;
        step.control = identifier;
        for (const std::string& line : lines) {
            step.commands.push_back(line);
            if (!run(line))
                return std::nullopt;
            answerAlerts(confirmingAChange);
        }
        break;
    }
    if (!tapAnswering(sendSection))
        return std::nullopt;
    return step;
}

// The second price switched on where it is off, at the night price or at the type its picker shows
// first, and a price typed in its column.
std::optional<Step> World::chooseNightPrice()
{
    std::string why;
    // An empty result without a problem means that this kind has no second price to switch on.
    // takeChosenStep then records a look at this section instead.
    if (!shown("configurationButton") || !tapAnswering("configurationButton"))
        return std::nullopt;
    auto* secondPrice = dynamic_cast<ui::Switch*>(console_.find("secondPriceTextIsSelectedSwitch", why));
    auto* types = dynamic_cast<ui::PickerView*>(console_.find("priceTypePicker", why));
    if (!secondPrice || !types || ui::touchRefusal(*secondPrice)) {
        tapAnswering(sendSection);
        return std::nullopt;
    }
    Step step = change("configurationButton", "secondPriceTextIsSelectedSwitch", {});
    const auto runAnswering = [&](const std::string& line) { return runInto(step, line); };
    if (!secondPrice->isOn() && !runAnswering("toggle secondPriceTextIsSelectedSwitch"))
        return std::nullopt;
    // Stays at -1 when the picker has no row titled «Noche», and the pick below is then left out.
    int night = -1;
    for (int row = 0; row < types->numberOfRows(0); ++row) {
        if (types->rowTitle(row, 0) == "Noche")
            night = row;
    }
    // Half the time the picker is left as it shows the type once the switch is on: a user who takes
    // its first offer.
    const bool asShown = std::bernoulli_distribution(0.5)(random_);
    // A pick is made only when it would move the picker: not when the type is left as shown, when
    // there is no night row, or when that row is selected already.
    if (!asShown && night >= 0 && types->selectedRow(0) != night && !runAnswering("pick priceTypePicker " + std::to_string(night)))
        return std::nullopt;
    if (shown("pricesButton")) {
        if (!runAnswering("tap pricesButton"))
            return std::nullopt;
        for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
            if (!identifier.starts_with("retailSecondaryPriceTextField@"))
                continue;
            // Only the first field that accepts a touch gets a price; the loop ends after it.
            auto* field = dynamic_cast<ui::TextField*>(console_.find(identifier, why));
            if (!field || ui::touchRefusal(*field))
                continue;
            // Another price than the one it shows («3,10 €» shows 3,1).
            std::vector<std::string> prices {"3,1", "3,4", "4,2"};
            // A field showing «3,10 €» drops "3,1" and leaves "3,4" and "4,2". No two of the
            // prices begin alike enough to be dropped together, so at least two always remain for
            // the draw.
            std::erase_if(prices, [&](const std::string& price) { return field->text().starts_with(price); });
            if (!runAnswering("clear " + identifier)
                || !runAnswering("type " + identifier + " " + oneOf(random_, prices, "") + "\\n"))
                return std::nullopt;
            break;
        }
    }
    // Nothing to change where the night price is on and the prices show no night price: a look.
    if (std::none_of(step.commands.begin(), step.commands.end(), [](const std::string& line) { return !line.starts_with("tap "); }))
        step.control.clear();
    if (!tapAnswering(sendSection))
        return std::nullopt;
    return step;
}

std::map<std::string, std::string> World::typablePrices()
{
    std::map<std::string, std::string> prices;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        if (!identifier.starts_with("retailPrimaryPriceTextField@") && !identifier.starts_with("retailSecondaryPriceTextField@"))
            continue;
        std::string why;
        auto* field = dynamic_cast<ui::TextField*>(console_.find(identifier, why));
        // Fields that refuse a touch are left out, so whatever is in the result can be typed
        // again. The key is the identifier, which lets two readings be compared field by field.
        if (field && !ui::touchRefusal(*field))
            prices[identifier] = field->text();
    }
    return prices;
}

std::set<std::string> World::newMarks()
{
    std::set<std::string> marked;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        if (!identifier.starts_with("newProductButton@"))
            continue;
        std::string why;
        auto* button = dynamic_cast<ui::Button*>(console_.find(identifier, why));
        // The selected state of the button is what tells the mark, so unmarked products are not in
        // the set.
        if (button && button->isSelected())
            marked.insert(identifier);
    }
    return marked;
}

std::vector<World::FormatTile> World::formatTilesShown() const
{
    std::vector<FormatTile> tiles;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        if (!identifier.starts_with("formatTile"))
            continue;
        std::string why;
        auto* tile = dynamic_cast<SelectableHighlightableElement*>(console_.find(identifier, why));
        auto* button = tile ? tile->selectButton.get() : nullptr;
        // A tile counts only when its brand and format are known and its button would accept a
        // touch.
        if (!tile || !tile->identifiers || !button || ui::touchRefusal(*button))
            continue;
        tiles.push_back(FormatTile {"selectFormat" + identifier.substr(std::string("formatTile").size()), tile->isSelected,
            tile->identifiers->brandIdentifier, tile->identifiers->productIdentifier, identifier.substr(identifier.find('@'))});
    }
    return tiles;
}

namespace {

// What a person types to give a price field the price it shows: «2,50 €» is 2,5.
std::string typedAs(const std::string& shown)
{
    std::string typed;
    for (char character : shown) {
        if ((character >= '0' && character <= '9') || character == ',')
            typed += character;
    }
    // Zeros are removed only after a comma: «4,00 €» becomes "4,00", then "4,", then "4", while
    // «20 €» stays "20". A text without digits gives an empty string, which the caller skips.
    if (typed.find(',') != std::string::npos) {
        while (typed.ends_with('0'))
            typed.pop_back();
        if (typed.ends_with(','))
            typed.pop_back();
    }
    return typed;
}

}

// A change undone after a placing: in «Marcas» the format of the featured product the kind shows
// by default (else another chosen format) is unticked and ticked again, and a price the format had
// before is typed again in «Precios», its new-product mark set again. The kind shows what it showed,
// and is the order it was.
std::optional<Step> World::chooseFormatAgain()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    // Once the user has chosen the featured product, the default no longer applies, and any chosen
    // format may be taken.
    const bool byDefault = draft->choicesOf(open_).featuredBy != BrochureIntermediateData::FeaturedBy::user;
    const std::optional<BrochureIntermediateData::FeaturedFormat> featured = byDefault ? draft->featuredAs(open_) : std::nullopt;
    if (!shown("productsButton"))
        return std::nullopt;
    // The format's prices go with it and come back as the catalogue's: a kind whose «Precios» does
    // not show them to type again (none, or «sin precios») cannot undo the change.
    if (!shown("pricesButton") || !tapAnswering("pricesButton"))
        return std::nullopt;
    // Prices and marks are read while «Precios» is open, before the format is touched, because
    // they are what the undoing is measured against.
    const std::map<std::string, std::string> pricesBefore = typablePrices();
    const std::set<std::string> marksBefore = newMarks();
    if (pricesBefore.empty()) {
        tapAnswering(sendSection);
        return std::nullopt;
    }
    if (!tapAnswering("productsButton"))
        return std::nullopt;
    // A format that holds a price at a type this «Precios» has no column for (another kind's second
    // price) gets it back as the catalogue's, and this screen cannot type it again: not such a one.
    const std::optional<PriceType> secondShown = std::any_of(pricesBefore.begin(), pricesBefore.end(),
        [](const auto& field) { return field.first.starts_with("retailSecondaryPriceTextField@"); })
        ? draft->selectedSecondPriceType(open_)
        : std::nullopt;
    // A format without kept prices has nothing to lose and qualifies. Otherwise each of its prices
    // must be the main one or the second one shown here; with no second column, a single price of
    // another type rules the format out.
    const auto typableAgain = [&](const FormatTile& tile) {
        const auto brand = draft->brandPrices.find(tile.brand);
        if (brand == draft->brandPrices.end())
            return true;
        const auto format = brand->second.find(tile.format);
        return format == brand->second.end() || std::all_of(format->second.begin(), format->second.end(), [&](const auto& price) {
            return price.first == PriceType::main || price.first == secondShown;
        });
    };
    std::vector<std::string> chosen;
    std::string theFeatured;
    for (const FormatTile& tile : formatTilesShown()) {
        if (!tile.chosen || !typableAgain(tile))
            continue;
        chosen.push_back(tile.button);
        // Brand and format must both match, as one brand can have several formats chosen.
        if (featured && featured->product == tile.brand && featured->format == tile.format)
            theFeatured = tile.button;
    }
    if (chosen.empty()) {
        tapAnswering(sendSection);
        return std::nullopt;
    }
    // The featured format goes first, because unticking it is what could move the default choice.
    // Only without it is one drawn, and from laterRandom_, so random_ does not advance.
    const std::string format = !theFeatured.empty()
        ? theFeatured
        : chosen[std::uniform_int_distribution<std::size_t>(0, chosen.size() - 1)(laterRandom_)];
    // Recorded as a browse and not as a change, so that takeChange does not ask for a visible
    // difference when it is taken again.
    Step step = browse("productsButton", format, {});
    const auto runAnswering = [&](const std::string& line) { return runInto(step, line); };
    // The same button twice: the first tap unticks the format and the second ticks it again.
    if (!runAnswering("tap " + format) || !runAnswering("tap " + format))
        return std::nullopt;
    if (!runAnswering("tap pricesButton"))
        return std::nullopt;
    // Goes through a copy of the fields read before the first line is typed, so the typing does
    // not disturb the loop.
    for (const auto& [identifier, price] : typablePrices()) {
        const auto before = pricesBefore.find(identifier);
        // Left alone are fields that were not there before, fields that show the same price again,
        // and fields that held no number to type.
        if (before == pricesBefore.end() || before->second == price || typedAs(before->second).empty())
            continue;
        if (!runAnswering("clear " + identifier) || !runAnswering("type " + identifier + " " + typedAs(before->second) + "\\n"))
            return std::nullopt;
    }
    // The format comes back without its new-product mark: marked again where it was.
    const std::set<std::string> marksNow = newMarks();
    // Only the marks that are gone are tapped; the others are already as they were.
    for (const std::string& identifier : marksBefore) {
        if (!marksNow.contains(identifier) && !runAnswering("tap " + identifier))
            return std::nullopt;
    }
    if (!tapAnswering(sendSection))
        return std::nullopt;
    return step;
}

bool World::takeChange(const Step& step)
{
    // The recorded section may be absent for the kind now open, in which case the step does not
    // fit this walk.
    if (!shown(step.section)) {
        followed_ = false;
        return false;
    }
    if (!tapAnswering(step.section))
        return false;
    // Read after the section is open and before the first command, so the comparison below sees
    // only what the commands changed.
    const std::string before = openSectionText();
    for (const std::string& line : step.commands) {
        if (!run(line))
            return false;
        answerAlerts(confirmingAChange);
    }
    // A change that shows nothing new was not taken as recorded; a control turned away and back
    // may show what it showed.
    if (step.kind == StepKind::change && !step.control.empty() && openSectionText() == before) {
        followed_ = false;
        return false;
    }
    return tapAnswering(sendSection);
}

void World::noteHowTheSendEnded(const std::vector<std::string>& alerts)
{
    // The result is read from the titles of the alerts. One with another title is listed in
    // outcome_.alerts and decides nothing.
    for (const std::string& said : alerts) {
        outcome_.alerts.push_back(said);
        // Both titles mean that the application asked before sending again, which the callers
        // decline by answering «Cancelar».
        if (said.starts_with("Pedido ya realizado |") || said.starts_with("Envío sin respuesta |"))
            outcome_.asked = true;
        else if (said.starts_with("Éxito |")) {
            outcome_.placed = true;
            ++placedSends_;
        }
        else if (said.starts_with("Pedido incompleto |"))
            outcome_.incomplete = true;
    }
}

void World::noteTheMenuLeft()
{
    // A copy, because the shared draft goes on changing with the next steps. The device is noted
    // with it, as each device keeps its own drafts.
    outcome_.left = draftCopy(*BrochureIntermediateData::shared());
    outcome_.leftOn = onDevice_;
}

bool World::takeSend()
{
    if (!run("tap makeOrderButton"))
        return false;
    // Declining with «Cancelar» means an order already placed is not placed twice. An alert
    // without that button gets «Aceptar».
    noteHowTheSendEnded(answerAlerts("Cancelar"));
    // A send that was refused or declined is a valid end of the step, so the answer is true and
    // outcome_ tells what happened.
    if (!outcome_.placed)
        return true;
    // Noted before the way back to the send screen, so the copy is the menu as it was sent.
    noteTheMenuLeft();
    return backToTheSendScreen();
}

bool World::takeKeepOffline()
{
    if (!run("offline") || !run("tap makeOrderButton"))
        return false;
    // The name of the kept order is known only from this message, between the quotes: with "Carta
    // 3" after it, outcome_.kept becomes Carta 3. A change in the wording of the alert would leave
    // kept empty.
    const std::string kept = "Su pedido ha sido guardado en borradores con el nombre \"";
    for (const std::string& said : answerAlerts()) {
        outcome_.alerts.push_back(said);
        if (const std::size_t at = said.find(kept); at != std::string::npos) {
            const std::size_t from = at + kept.size();
            outcome_.kept = said.substr(from, said.find('"', from) - from);
            // Remembered with its device, since takeRecordedStep accepts the row later only on the
            // device that kept it.
            outboxKept_[*outcome_.kept] = onDevice_;
            noteTheMenuLeft();
        } else if (said.starts_with("Pedido incompleto |")) {
            outcome_.incomplete = true;
        }
    }
    // The network comes back before the step ends, so the steps after it do not start offline.
    return run("online");
}

bool World::toTheOrdersScreen()
{
    return toTheHomeScreen() && tapAnswering("allOrdersButton");
}

bool World::toTheHomeScreen()
{
    // The close button is tapped only when an editor is on top. After it the screen may be the
    // home screen or «Pedidos», and the check below tells which.
    if (editor() && !tapAnswering("closeSceneButton"))
        return false;
    // An editor opened from «Pedidos» closes onto it.
    if (!dynamic_cast<AllOrdersManagementViewController*>(ui::console::currentScene().leaf))
        return true;
    if (!run("back"))
        return false;
    answerAlerts();
    return true;
}

std::optional<std::string> World::savedRowNamed(const std::string& name) const
{
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        // The name is looked for together with its quotes, so «Guardada 1» does not match a row
        // called «Guardada 12». The result is only the ending, such as "@0.2", which callers put
        // after the name of the button they want in that row.
        if (identifier.starts_with("fileNameLabel@") && shownText(identifier).find("«" + name + "»") != std::string::npos)
            return identifier.substr(identifier.find('@'));
    }
    return std::nullopt;
}

bool World::editSavedRow(const std::string& row)
{
    if (!run("tap editButton" + row))
        return false;
    // Replaces the alerts noted so far, so after a step that kept or sent the menu first, outcome_
    // lists only those of the opening.
    outcome_.alerts = answerAlerts("Sí");
    const auto& section = AppSingleton::shared().actualSection;
    const auto* menu = section ? std::get_if<SectionIdentifier::Brochure>(&section->value) : nullptr;
    // Both are required: the editor on top, and a section in AppSingleton that says which kind of
    // menu was opened.
    if (!editor() || !menu) {
        fail("«Pedidos» no abrió el pedido de la fila " + row + " en el editor de cartas");
        return false;
    }
    // The saved menu may be of another kind than the one edited before, and later steps go by
    // open_.
    open_ = menu->type;
    outcome_.opened = open_;
    return backToTheSendScreen();
}

bool World::takePlaceRow(const std::string& name)
{
    if (!toTheOrdersScreen())
        return false;
    // A row gone (placed with the editor's own send) leaves the road as it was: to «Pedidos» and back.
    if (const std::optional<std::string> row = savedRowNamed(name)) {
        outcome_.rowFound = true;
        // Set again right before the tap, so that requests made on the way to «Pedidos» are not
        // counted as part of the send.
        outcome_.requestsBefore = requestsNow();
        if (!run("tap sendButton" + *row))
            return false;
        noteHowTheSendEnded(answerAlerts("Cancelar"));
    }
    // A row that was placed, or is no longer listed, cannot be placed again and is forgotten. One
    // whose send did not succeed stays for another try.
    if (outcome_.placed || !outcome_.rowFound)
        outboxKept_.erase(name);
    if (!run("back"))
        return false;
    answerAlerts();
    // «Pedidos» was reached through the home screen, so the kind has to be opened again before the
    // send screen can be.
    return openKind(open_) && backToTheSendScreen();
}

bool World::takeKeepAs(const std::string& name)
{
    if (!run("tap saveOrderButton") || !run("alert-type " + name) || !run("alert Guardar"))
        return false;
    // Written to the script only; nothing is executed or waited for here.
    script_.push_back("wait 10");
    for (const std::string& said : answerAlerts()) {
        outcome_.alerts.push_back(said);
        if (said.starts_with("Pedido guardado |")) {
            // Set only when the application confirms the saving. An incomplete menu leaves it
            // empty, and the steps that go on to reopen the menu check it for that.
            outcome_.kept = name;
            keptAs_[name] = onDevice_;
            noteTheMenuLeft();
        }
        else if (said.starts_with("Pedido incompleto |"))
            outcome_.incomplete = true;
    }
    return true;
}

bool World::takeReopen(const std::string& name)
{
    if (!toTheOrdersScreen())
        return false;
    const std::optional<std::string> row = savedRowNamed(name);
    // The application confirmed that it saved this menu, so a missing row is a failure and not a
    // step that does not fit.
    if (!row) {
        fail("«Pedidos» no lista la carta guardada como «" + name + "»");
        return false;
    }
    return editSavedRow(*row);
}

bool World::takeCopyPlaced(const std::string& name)
{
    if (!toTheOrdersScreen())
        return false;
    // The order placed last has the highest number.
    std::optional<std::string> latest;
    // Starts at 0, so a row whose number cannot be read, which counts as 0, is not taken.
    long long highest = 0;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        if (!identifier.starts_with("orderNumber@"))
            continue;
        const std::string text = shownText(identifier);
        const std::size_t from = text.find("«");
        // Reads the digits after the opening quote: «1042» gives 1042, and atoll stops at the
        // closing quote. The size of the quote is asked because it takes more than one byte.
        const long long number = from == std::string::npos ? 0 : std::atoll(text.c_str() + from + std::string("«").size());
        if (number > highest) {
            highest = number;
            latest = identifier.substr(identifier.find('@'));
        }
    }
    if (!latest) {
        fail("«Pedidos» no lista ningún pedido realizado");
        return false;
    }
    if (!run("tap copyOrderButton" + *latest))
        return false;
    script_.push_back("wait 10");
    if (!run("alert-type " + name) || !run("alert Guardar"))
        return false;
    answerAlerts();
    // Looked up only after the copy was named and saved, and under its new name, as the copy is
    // opened from its own row and not from the placed order.
    const std::optional<std::string> row = savedRowNamed(name);
    if (!row) {
        fail("la copia «" + name + "» del pedido " + std::to_string(highest) + " no aparece en «Pedidos»");
        return false;
    }
    return editSavedRow(*row);
}

bool World::takeKeepAndReopen(const std::string& name)
{
    if (!takeKeepAs(name))
        return false;
    // A menu that was not kept, for being incomplete, ends the step here without error, as there
    // is nothing to reopen.
    return !outcome_.kept || takeReopen(name);
}

bool World::takeSendAndCopy(const std::string& name)
{
    if (!takeSend())
        return false;
    // Without a placed order there is nothing new to copy. Copying would take an older order, so
    // the step ends.
    return !outcome_.placed || takeCopyPlaced(name);
}

bool World::takeKeepAndOpenElsewhere(const std::string& name)
{
    if (!takeKeepAs(name))
        return false;
    if (!outcome_.kept)
        return true;
    // The menu is looked for on the other device after its own start, so it can only be found if
    // it reached the server.
    if (!toTheOtherDevice() || !toTheOrdersScreen())
        return false;
    const std::optional<std::string> row = savedRowNamed(name);
    if (!row) {
        fail("«Pedidos» no lista en el otro dispositivo el borrador de la nube «" + name + "»");
        return false;
    }
    return editSavedRow(*row);
}

bool World::toTheOtherDevice()
{
    script_.push_back("quit");
    script_.push_back("# --- la aplicación en el otro dispositivo del usuario (NOMBRE.2.velko, con #device otro, …) ---");
    closeApplication();
    // Changed between closing and starting, so the closing still belongs to the device being left.
    // The value goes between 0 and 1.
    onDevice_ = 1 - onDevice_;
    // Stays on the home screen instead of opening the last kind, since the caller goes on to
    // «Pedidos» from there.
    startApplication(false, false);
    return !problem_;
}

bool World::takeRestart(std::optional<Edition> edition)
{
    script_.push_back("quit");
    if (edition) {
        // Set before the start below, which puts catalogue() in AppSingleton. The closing in
        // between still works with the previous catalogue.
        edition_ = *edition;
        // Indexed by the number of the edition, so the texts must stand in the order of the
        // Edition values, and a new edition needs its own entry.
        const char* said[] = {"de antes ---", "de orden inverso: destacados, estilos online, QR y vinilos ---",
            "que retira valores (#devserver-file catalogue-retired-values.json catalogue.json) ---",
            "que retira elecciones (#devserver-file catalogue-retired-choices.json catalogue.json) ---"};
        script_.push_back(std::string("# --- un nuevo arranque de la aplicación (NOMBRE.2.velko, …), con el catálogo ")
            + said[static_cast<int>(edition_)]);
    } else {
        script_.push_back("# --- un nuevo arranque de la aplicación (NOMBRE.2.velko, …) ---");
    }
    closeApplication();
    startApplication(false);
    return !problem_;
}

bool World::takeRecordedStep(const Step& step)
{
    // A new outcome for each step, so nothing of the previous one is read as this one's. The kind
    // and the request count are taken before the step can change them.
    outcome_ = Outcome {};
    outcome_.from = open_;
    outcome_.requestsBefore = requestsNow();
    switch (step.kind) {
    case StepKind::look:
        return lookAt(step.section);
    case StepKind::lookEverySection:
        return lookAtEverySection();
    case StepKind::change:
    case StepKind::browse:
        return takeChange(step);
    case StepKind::changeKind: {
        const auto kind = static_cast<BrochureType>(step.menuKind);
        // A recorded walk may name a kind that this home screen does not offer.
        if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) {
            followed_ = false;
            return false;
        }
        if (!toTheHomeScreen())
            return false;
        return openKind(kind) && backToTheSendScreen();
    }
    case StepKind::send:
        return takeSend();
    case StepKind::keepOffline:
        return takeKeepOffline();
    case StepKind::placeRow: {
        const auto row = outboxKept_.find(step.row);
        // The row must have been kept in this walk and on the device now in use; otherwise the
        // step has no place here.
        if (row == outboxKept_.end() || row->second != onDevice_) {
            followed_ = false;
            return false;
        }
        return takePlaceRow(step.row);
    }
    case StepKind::keepAs:
        return takeKeepAs(step.row);
    case StepKind::reopen: {
        const auto kept = keptAs_.find(step.row);
        if (kept == keptAs_.end() || kept->second != onDevice_) {
            followed_ = false;
            return false;
        }
        return takeReopen(step.row);
    }
    case StepKind::copyPlaced:
        // Without an order placed by a send of this walk, the highest number in «Pedidos» would be
        // that of a sample order.
        if (placedSends_ == 0) {
            followed_ = false;
            return false;
        }
        return takeCopyPlaced(step.row);
    case StepKind::restart:
        return takeRestart(std::nullopt);
    case StepKind::catalogueUpdate:
        // Alternates between the given and the reordered catalogue; from either of the retired
        // ones it goes back to the given one.
        return takeRestart(edition_ == Edition::given ? Edition::reordered : Edition::given);
    case StepKind::catalogueRetires:
        // The local server's own catalogue is the one they retire from.
        if (catalogue_ != Catalogue::local || (step.row != "valores" && step.row != "elecciones")) {
            followed_ = false;
            return false;
        }
        return takeRestart(step.row == "valores" ? Edition::retiredValues : Edition::retiredChoices);
    case StepKind::keepAndReopen:
        return takeKeepAndReopen(step.row);
    case StepKind::sendAndCopy:
        return takeSendAndCopy(step.row);
    case StepKind::keepAndOpenElsewhere:
        return takeKeepAndOpenElsewhere(step.row);
    }
    return false;
}

std::optional<Step> World::takeChosenStep(const Judge& judge)
{
    // The outcome is prepared here as well, because several steps are carried out while they are
    // being chosen and do not pass through takeRecordedStep.
    outcome_ = Outcome {};
    outcome_.from = open_;
    outcome_.requestsBefore = requestsNow();
    const std::vector<std::string> outbox = judge.outboxRows();
    const std::vector<std::string> kept = judge.keptNames();
    // A road under way goes on.
    if (!plan_.empty()) {
        // A planned step that does not fit gives nothing, and the choice goes on below, unless a
        // problem stopped the walk.
        if (std::optional<Step> planned = takePlannedStep())
            return planned;
        if (problem_)
            return std::nullopt;
    }
    // After a placing, now and then a format unticked and ticked again, or, over the local
    // catalogue, a catalogue that retires values or choices the menus may hold: drawn apart, so
    // that the other steps come as they came before these were walked.
    if (judge.placedAny() && std::bernoulli_distribution(0.15)(laterRandom_)) {
        // Without a format to untick, and without a problem, the choice simply continues.
        if (std::optional<Step> again = chooseFormatAgain())
            return again;
        if (problem_)
            return std::nullopt;
    }
    if (judge.placedAny() && catalogue_ == Catalogue::local && edition_ != Edition::retiredValues
        && edition_ != Edition::retiredChoices && std::bernoulli_distribution(0.08)(laterRandom_)) {
        // Taken at most once before another catalogue update, because the condition above excludes
        // both retired editions.
        const Step retires = catalogueRetires(std::bernoulli_distribution(0.5)(laterRandom_) ? "valores" : "elecciones");
        if (!takeRecordedStep(retires))
            return std::nullopt;
        return retires;
    }
    // Now and then a road of several steps, drawn apart too.
    setOutRoads();
    if (!plan_.empty()) {
        if (std::optional<Step> planned = takePlannedStep())
            return planned;
        if (problem_)
            return std::nullopt;
    }
    // Now and then the menu read back into the editor, one of three ways, drawn apart too.
    if (std::bernoulli_distribution(0.1)(laterRandom_)) {
        // The three ways are equally likely. Each takes the menu through storage and back, so the
        // steps after it work on the menu as it was read.
        const int way = std::uniform_int_distribution<int>(0, 2)(laterRandom_);
        const Step back = way == 0 ? keepAndReopen(newName("Guardada"))
            : way == 1             ? sendAndCopy(newName("Copia"))
                                   : keepAndOpenElsewhere(newName("Guardada"));
        if (!takeRecordedStep(back))
            return std::nullopt;
        return back;
    }
    // Weights: look, every section, change, away and back, night price, another kind, send, keep
    // without network, an outbox row, «Guardar como», reopen a kept menu, copy the order placed
    // last, restart, catalogue update.
    std::vector<int> weights {15, 5, 28, 10, 5, 8, 13, 4, outbox.empty() ? 0 : 5, 4, kept.empty() ? 0 : 4,
        judge.placedAny() ? 3 : 0, 3, 3};
    // The index is the case below. With no outbox row, no kept menu and no placed order the
    // weights add up to 98, so a change comes 28 times in 98. A weight of 0 is not drawn, so cases
    // 8 and 10 do not pick from an empty list.
    const std::size_t chosen = std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(random_);
    const auto pick = [this](const auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random_)]; };
    std::optional<Step> step;
    switch (chosen) {
    // A look, a change and a browse all begin by drawing a section from those shown now.
    case 0:
    case 2:
    case 3: {
        const std::vector<std::string> sections = shownSections();
        if (sections.empty())
            return std::nullopt;
        const std::string section = pick(sections);
        if (chosen == 0)
            step = lookAt(section) ? std::optional(look(section)) : std::nullopt;
        else
            step = chosen == 2 ? chooseChange(section) : chooseBrowse(section, judge);
        break;
    }
    case 1:
        step = lookAtEverySection() ? std::optional(lookEverySection()) : std::nullopt;
        break;
    case 4:
        step = chooseNightPrice();
        // A kind without a second price: a look at its form.
        if (!step && !problem_)
            step = look("configurationButton");
        break;
    case 5: {
        std::vector<BrochureType> others;
        // The kind already open is left out, so the step always moves to another one.
        std::copy_if(kinds_.begin(), kinds_.end(), std::back_inserter(others), [&](BrochureType kind) { return kind != open_; });
        if (others.empty())
            return std::nullopt;
        step = changeKind(rawValue(pick(others)));
        break;
    }
    case 6:
        step = send();
        break;
    case 7:
        step = keepOffline();
        break;
    case 8:
        step = placeRow(pick(outbox));
        break;
    case 9:
        // A new name for each saving, so that savedRowNamed finds the right row later.
        step = keepAs(newName("Guardada"));
        break;
    case 10:
        step = reopen(pick(kept));
        break;
    case 11:
        step = copyPlaced(newName("Copia"));
        break;
    case 12:
        step = restart();
        break;
    default:
        step = catalogueUpdate();
        break;
    }
    // The steps chosen by what a screen offered are taken already; the others are taken as recorded.
    const bool takenAlready = chosen <= 4;
    // Cases 0 to 4 have run already, and running them again would repeat their commands. Cases 5
    // to 13 have only been described and run here, through the same code as a recorded walk.
    if (!step || problem_ || (!takenAlready && !takeRecordedStep(*step)))
        return std::nullopt;
    return step;
}

}
