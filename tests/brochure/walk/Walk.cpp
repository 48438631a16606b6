#include "brochure/walk/Walk.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/AppSingleton.h"
#include "app/Storyboards.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/EditorTestSupport.h"
#include "brochure/prices/BrochurePricesScenes.h"
#include "brochure/products/BrochureProductsScenes.h"
#include "brochure/screens/BrochureMenuViewController.h"
#include "brochure/screens/BrochureScreens.h"
#include "brochure/screens/BrochureStyleScenes.h"
#include "common/JSONCoders.h"
#include "devserver/DevServer.h"
#include "models/ApplicationInformation.h"
#include "network/NetworkConfiguration.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrdersManagementScenes.h"
#include "orders/sendstates/OrderSendStates.h"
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
#include "platform/ui/Console.h"
#include "platform/ui/ConsoleScene.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/TestSupport.h"
#include "ui/SharedNibs.h"

namespace walk {

namespace {

using RequestType = NetworkManager::OrderRequestType;

// ---- The program's world: one local server, the client logged in to it, the screens ----------

// The home-screen module of each kind of drink menu: its button is "openSection" + the number.
struct KindRoute {
    BrochureType kind;
    ApplicationType module;
};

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

ApplicationType moduleOf(BrochureType kind)
{
    for (const KindRoute& route : kindRoutes) {
        if (route.kind == kind)
            return route.module;
    }
    return ApplicationType::orderBeer;
}

std::string homeButton(BrochureType kind)
{
    return "openSection" + std::to_string(rawValue(moduleOf(kind)));
}

// The editor's sections, by their menu buttons; the send screen is where the walk rests.
const std::vector<std::string>& editingSections()
{
    static const std::vector<std::string> sections {"configurationButton", "productsButton", "pricesButton", "styleDigitalButton",
        "styleDefaultButton", "beveragesButton", "orderSheetButton"};
    return sections;
}
constexpr const char* sendSection = "sendButton";

const char* dataFile(Catalogue catalogue)
{
    return catalogue == Catalogue::local ? "catalogue.json" : "catalogue-kinds-apart.json";
}

// The local server, the shared client logged in to it as the demonstration user, and the screens
// registered as the application registers them. Pictures point at a port that refuses every
// connection: none ever arrives, so a screen prints the same whenever it is read.
class Program {
public:
    static Program& get()
    {
        static Program program;
        return program;
    }

    const LoginResult& login() const { return login_; }
    DevServer& server() { return server_; }
    const std::optional<std::string>& problem() const { return problem_; }

    const ApplicationInformation& catalogue(Catalogue catalogue)
    {
        auto found = catalogues_.find(catalogue);
        if (found != catalogues_.end())
            return found->second;
        std::string text = testsupport::readFile(editor_test::sourceDirectory() / "tools" / "devserver" / "data" / dataFile(catalogue));
        const std::string base = "{{BASE}}";
        for (std::size_t at = text.find(base); at != std::string::npos; at = text.find(base, at))
            text.replace(at, base.size(), pictures_.url(""));
        auto decoded = makeJSONDecoder().decode<ApplicationInformation>(text);
        if (!decoded)
            problem_ = std::string("el catálogo ") + dataFile(catalogue) + " no se lee: " + decoded.error().describe();
        return catalogues_.emplace(catalogue, decoded ? decoded.value() : ApplicationInformation {}).first->second;
    }

private:
    Program() : server_(editor_test::SharedDevServer::instance())
    {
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
        ui::ConsoleDriver::networkSwitch = [](bool offline) { net::setForcedOffline(offline); };

        NetworkManager& network = NetworkManager::shared();
        network.setApplicationState(NetworkManager::ApplicationState {[]() -> std::optional<std::int64_t> {
            const auto& module = AppSingleton::shared().actualApplicationType;
            return module ? std::optional<std::int64_t>(rawValue(*module)) : std::nullopt;
        }});
        bool done = false;
        network.login(
            "demo@velko.test", "velko-demo", std::nullopt,
            [&](const LoginResult& result) {
                login_ = result;
                network.setAccessToken(result.token.value_or(""), "demo@velko.test");
                done = true;
            },
            [&](const NetworkError&, const ServerMessages&) { done = true; });
        if (!dispatch::runUntil([&] { return done; }, std::chrono::seconds(60)) || network.accessToken().empty())
            problem_ = "no se pudo entrar en el servidor local como demo@velko.test";
    }

    testsupport::TemporaryFolder folder_;
    testsupport::RefusingPort pictures_;
    DevServer& server_;
    LoginResult login_;
    std::map<Catalogue, ApplicationInformation> catalogues_;
    std::optional<std::string> problem_;
};

// ---- What a kind shows, and its order ---------------------------------------------------------

struct Seen {
    std::string shows;   // what the console prints of each of the kind's editing sections
    // What of it makes the order: all of it, but the bar's name where the bar has a code. A bar is
    // known by its code, so a corrected name is the same bar and the same order.
    std::string identity;
    OrderDigest order;   // the kind's order, as the record of sends compares it
    std::string held;    // that order in the form the record digests, a key a line, to say what changed
    // What the kind's rules were when it was judged: the device keeps it beside the order, and the
    // server never gets it, so a received order is read with it.
    std::optional<SaveBrochuresOrder::KindNote> kindNote;
    std::optional<OrderKey> key;   // the order it is on the device: its copies are one order
};
using Snapshot = std::map<BrochureType, Seen>;

// The order in the form the record digests, a key a line.
std::string heldForm(const SaveBrochuresOrder& order)
{
    auto parsed = json::Document::parse(json::encode(OrderContent<SaveBrochuresOrder>::canonical(order)).value_or(""));
    return parsed ? json::write(parsed->root(), json::Output::prettySorted) : std::string();
}

// A draft of its own: the entries the draft shares between its lists are copied, once each.
std::shared_ptr<BrochureIntermediateData> copyOf(const BrochureIntermediateData& draft)
{
    auto copy = std::make_shared<BrochureIntermediateData>(draft);
    std::map<const void*, std::shared_ptr<void>> copies;
    const auto own = [&copies]<class Entry>(std::shared_ptr<Entry>& entry) {
        if (!entry)
            return;
        auto& made = copies[entry.get()];
        if (!made)
            made = std::make_shared<Entry>(*entry);
        entry = std::static_pointer_cast<Entry>(made);
    };
    for (auto& entry : copy->beverageCategoryInformation)
        own(entry);
    for (auto& entry : copy->beverageProductInformation)
        own(entry);
    own(copy->editingBeverage);
    for (auto& entry : copy->brandSecondaryProductInformation)
        own(entry);
    own(copy->editingBrandSecondary);
    return copy;
}

// Whether nothing of the view is seen: it is hidden, or it and all it shows lie under a view in
// front of it (a veil). The outermost such views are added to `covered`.
bool unseen(ui::View& view, std::vector<ui::View*>& covered)
{
    if (!view.isShown())
        return true;
    std::vector<ui::View*> inside;
    bool everythingInside = true;
    for (const auto& subview : std::vector(view.subviews()))
        everythingInside = unseen(*subview, inside) && everythingInside;
    if (everythingInside && view.coveringView()) {
        covered.push_back(&view);
        return true;
    }
    covered.insert(covered.end(), inside.begin(), inside.end());
    return false;
}

// What the console prints of the view, what lies under a veil left out as what is hidden is.
std::string shownOf(ui::View& view)
{
    std::vector<ui::View*> covered;
    unseen(view, covered);
    for (ui::View* each : covered)
        each->setHidden(true);
    return ui::ConsoleDriver::outline(view);
}

// The text without the lines that name the control `identifier`.
std::string withoutLinesOf(const std::string& text, const std::string& identifier)
{
    std::string kept;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" " + identifier);
        const std::size_t end = at + 1 + identifier.size();
        if (at == std::string::npos || (end < line.size() && line[end] != ' '))
            kept += line + '\n';
    }
    return kept;
}

// The lines of `after` not in `before` (+) and those gone (-), a few of each.
std::string difference(const std::string& before, const std::string& after)
{
    const auto lines = [](const std::string& text) {
        std::multiset<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.insert(line);
        return all;
    };
    const auto was = lines(before), is = lines(after);
    std::vector<std::string> gone, added;
    std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(gone));
    std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(added));
    std::string text;
    const auto list = [&text](const std::vector<std::string>& lines, const char* mark) {
        for (std::size_t index = 0; index < lines.size() && index < 8; ++index)
            text += std::string("\n      ") + mark + " " + lines[index];
        if (lines.size() > 8)
            text += "\n      " + std::string(mark) + " … (" + std::to_string(lines.size() - 8) + " más)";
    };
    list(gone, "-");
    list(added, "+");
    return text;
}

// Only a step that changes a control may change what a kind shows or holds.
bool changesAControl(const Step& step)
{
    return step.kind == StepKind::change && !step.control.empty();
}

std::string quoted(const std::string& text)
{
    return "«" + text + "»";
}

// A change asked about is confirmed: the person meant it.
constexpr const char* confirmingAChange = "Sí";

// The button a walk answers an alert with: `preferred` where the alert offers it, else «Aceptar»,
// else its cancel button, else its first.
std::string buttonToAnswer(const ui::AlertController& alert, const std::string& preferred)
{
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
    return alert.actions().empty() ? std::string("0") : alert.actions().front().title;
}

// ---- One walk -----------------------------------------------------------------------------------

class World {
public:
    World(Catalogue catalogue, std::uint64_t seed) : catalogue_(catalogue), random_(seed)
    {
        Program& program = Program::get();
        problem_ = program.problem();
        startApplication(true);
    }

    ~World()
    {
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

    const std::optional<std::string>& problem() const { return problem_; }
    bool followed() const { return followed_; }
    const std::vector<std::string>& script() const { return script_; }

    // What every kind shows and holds now.
    Snapshot judge();

    // The next step of a generated walk, chosen from what the screens offer now; taken.
    std::optional<Step> takeChosenStep();
    // A recorded step, taken as it was; false when it could not be.
    bool takeRecordedStep(const Step& step);

    // Why the step just taken breaks the rules, judged by what the kinds showed and held before it
    // and after it; nothing when it keeps them.
    std::optional<std::string> verdict(const Step& step, const Snapshot& before, const Snapshot& after);

private:
    // ---- The application ----
    void startApplication(bool firstStart);
    void closeApplication();
    void fillFirstMenu();
    ui::NavigationController* navigation() const;
    BrochureMenuViewController* editor() const;

    // ---- The console ----
    bool run(const std::string& line);
    bool shown(const std::string& identifier) const;
    // Every alert open, answered with `answer` where it offers it, else «Aceptar», else its cancel
    // button; what each said, as "title | message".
    std::vector<std::string> answerAlerts(const std::string& answer = "Aceptar");
    std::vector<std::string> shownSections() const;
    std::string shownText(const std::string& identifier) const;
    // What the console prints of the editor's open section.
    std::string openSectionText() const;

    // ---- Steps ----
    bool lookAt(const std::string& section);
    bool openKind(BrochureType kind);
    std::optional<Step> chooseChange(const std::string& section);
    bool takeChange(const Step& step);
    // How a send ended, by the alerts it showed (its question answered «Cancelar»): asked about,
    // placed, or incomplete.
    void noteHowTheSendEnded(const std::vector<std::string>& alerts);
    bool takeSend();
    bool takeKeepOffline();
    bool takePlaceRow(const std::string& name);
    bool takeRestart();
    bool backToTheSendScreen();
    bool tapAnswering(const std::string& control);

    std::string kindName(BrochureType kind) const;
    std::size_t requestsNow() const { return Program::get().server().received().size(); }
    std::vector<std::string> ordersSince(std::size_t from) const
    {
        return editor_test::receivedMembers(Program::get().server(), from, "saveOrderURL", "json");
    }
    // What the server received since `from` against what a send of `held` should have made.
    std::optional<std::string> receivedCheck(std::size_t from, bool placed, BrochureType kind, const Seen& held) const;

    Catalogue catalogue_;
    std::mt19937_64 random_;
    testsupport::TemporaryFolder device_;
    testsupport::TemporaryFolder scratch_;
    std::shared_ptr<ui::Window> window_;
    ui::ConsoleDriver console_;
    std::vector<BrochureType> kinds_;
    BrochureType open_ = BrochureType::beer;
    std::optional<std::string> problem_;
    bool followed_ = true;
    std::vector<std::string> script_;

    // What the step being taken met, for its verdict.
    struct Outcome {
        std::vector<std::string> alerts;
        std::size_t requestsBefore = 0;
        std::optional<std::string> kept;   // keepOffline: the name of the outbox file
        bool asked = false;
        bool placed = false;
        bool incomplete = false;
        bool rowFound = false;   // placeRow: the row was there to send
    } outcome_;

    // Each kind's shows at every placing of it, and the orders waiting in the outbox.
    std::map<BrochureType, std::set<std::string>> placedShows_;
    struct Waiting {
        BrochureType kind;
        Seen seen;
    };
    std::map<std::string, Waiting> outbox_;
};

std::string World::kindName(BrochureType kind) const
{
    const auto& types = Program::get().catalogue(catalogue_).brochures->types;
    auto found = std::find_if(types.begin(), types.end(), [&](const Brochures::Type& type) { return type.id == kind; });
    return quoted(found == types.end() ? std::string("?") : found->name) + " (" + std::to_string(rawValue(kind)) + ")";
}

// ---- The application ----

void World::startApplication(bool firstStart)
{
    ui::Application::shared().resetForTesting();
    ui::AlertController::clearHistory();
    dispatch::resetForTesting();
    dispatch::setTimeSource(std::make_shared<dispatch::ManualClock>());
    foundation::setDeviceHome(device_.path());
    net::setForcedOffline(false);
    services::ImageCache::shared().resetForTesting();
    Program& program = Program::get();
    AppSingleton& app = AppSingleton::shared();
    app.applicationInformation = program.catalogue(catalogue_);
    app.loginResult = program.login();
    app.actualSection.reset();
    app.actualApplicationType.reset();
    app.isSectionDigital = false;
    app.resettingBrochure = false;
    // A new process: a new draft, which the editor fills from its autosave.
    BrochureIntermediateData::setShared(std::make_shared<BrochureIntermediateData>());
    if (problem_)
        return;

    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(ui::Storyboard(AppDelegate::mainStoryboard).instantiateViewController(AppDelegate::mainNavigationIdentifier));
    window_->makeKeyAndVisible();
    dispatch::runUntilIdle();
    if (shown("hideNotifications"))
        run("tap hideNotifications");
    if (firstStart) {
        for (const Brochures::Type& type : program.catalogue(catalogue_).brochures->types) {
            if (type.id != BrochureType::digital && shown(homeButton(type.id)))
                kinds_.push_back(type.id);
        }
        std::sort(kinds_.begin(), kinds_.end());
        fillFirstMenu();
    } else if (openKind(open_)) {
        backToTheSendScreen();
    }
}

void World::closeApplication()
{
    if (!window_)
        return;
    // As the phone closes it: to the background first, where the editor keeps what it shows.
    foundation::NotificationCenter::defaultCenter().post(ui::applicationDidEnterBackgroundNotification);
    dispatch::runUntilIdle();
    window_.reset();
    ui::Application::shared().resetForTesting();
    dispatch::resetForTesting();
}

// A beer menu a send would place: the bar by its code, four brands, a price for every format and
// the online style; the walk starts on its send screen.
void World::fillFirstMenu()
{
    script_.push_back("# una carta de cervezas completa");
    open_ = BrochureType::beer;
    if (!run("tap " + homeButton(open_)) || !run("type poldTextField 100400") || !run("tap searchPOLDCodeButton"))
        return;
    answerAlerts();
    if (!run("tap productsButton"))
        return;
    answerAlerts();
    for (int brand = 0; brand < 4; ++brand) {
        if (!run("tap selectFormat1@" + std::to_string(brand) + ".0"))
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
    script_.push_back("# el paseo");
}

ui::NavigationController* World::navigation() const
{
    return window_ ? dynamic_cast<ui::NavigationController*>(window_->rootViewController()) : nullptr;
}

BrochureMenuViewController* World::editor() const
{
    ui::NavigationController* home = navigation();
    return home ? dynamic_cast<BrochureMenuViewController*>(home->topViewController()) : nullptr;
}

// ---- The console ----

bool World::run(const std::string& line)
{
    script_.push_back(line);
    const ui::ConsoleDriver::Result result = console_.execute(line);
    if (!result.ok) {
        followed_ = false;
        if (!problem_)
            problem_ = "la orden «" + line + "» no se pudo cumplir: " + result.output;
    }
    return result.ok;
}

bool World::shown(const std::string& identifier) const
{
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
    return open && open->activeViewController() ? ui::ConsoleDriver::outline(open->activeViewController()->view()) : std::string();
}

std::vector<std::string> World::answerAlerts(const std::string& answer)
{
    std::vector<std::string> said;
    for (int answered = 0; answered < 5; ++answered) {
        ui::AlertController* alert = ui::console::currentScene().alert;
        if (!alert)
            break;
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

// ---- The judge ----

Snapshot World::judge()
{
    Snapshot snapshot;
    if (problem_)
        return snapshot;
    dispatch::runUntilIdle();
    AppSingleton& app = AppSingleton::shared();
    const std::shared_ptr<BrochureIntermediateData> walking = BrochureIntermediateData::shared();
    // What judging must leave as it found: the walk's draft, as every kind would send it and as its
    // autosave keeps it, and the autosave itself.
    const auto held = [&] {
        std::string all = json::encode(walking->autosaveAs(open_)).value_or("");
        for (BrochureType kind : kinds_)
            all += json::encode(*walking->makeOrder(RequestType::sendToPrint, false, kind)).value_or("");
        return all + foundation::readRegularFile(foundation::documentsDirectory() / std::string(temporalBrochureFileName)).value_or("");
    };
    const std::string before = held();
    const auto section = app.actualSection;
    const auto module = app.actualApplicationType;
    const bool digital = app.isSectionDigital;

    // Elsewhere: nothing the judge's screens write reaches the walk's device folder.
    foundation::setDeviceHome(scratch_.path());
    for (BrochureType kind : kinds_) {
        std::filesystem::remove_all(scratch_.path() / "Documents");
        Seen& seen = snapshot[kind];
        const SaveBrochuresOrder order = *copyOf(*walking)->makeOrder(RequestType::sendToPrint, false, kind);
        seen.order = orderDigestOf(order);
        seen.held = heldForm(order);
        seen.kindNote = order.kindNote;
        seen.key = orderKeyOf(order);
        const bool barHasACode = order.menu.customer.pold && !order.menu.customer.pold->empty();

        app.actualSection = SectionIdentifier(SectionIdentifier::Brochure {kind});
        app.actualApplicationType = moduleOf(kind);
        app.isSectionDigital = false;
        app.resettingBrochure = false;
        BrochureIntermediateData::setShared(copyOf(*walking));
        auto window = std::make_shared<ui::Window>();
        auto home = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(home);
        window->makeKeyAndVisible();
        auto judged = ui::Storyboard(BrochureMenuViewController::storyboardName)
                          .instantiate<BrochureMenuViewController>(BrochureMenuViewController::storyboardIdentifier);
        home->pushViewController(judged, false);
        dispatch::runUntilIdle();

        const auto read = [&](const std::string& name) {
            seen.shows += "== " + name + "\n";
            for (int answered = 0; answered < 5; ++answered) {
                ui::AlertController* alert = ui::console::currentScene().alert;
                if (!alert)
                    break;
                seen.shows += console_.showAlert();
                console_.execute("alert " + buttonToAnswer(*alert, "Aceptar"));
            }
            if (const auto& active = judged->activeViewController())
                seen.shows += shownOf(active->view());
        };
        read("configurationButton");
        for (const std::string& name : editingSections()) {
            if (name == "configurationButton" || !shown(name))
                continue;
            // Each section opened afresh on the draft as it is; the one left is dropped unsaved.
            BrochureIntermediateData::setShared(copyOf(*walking));
            app.resettingBrochure = true;
            const ui::ConsoleDriver::Result tapped = console_.execute("tap " + name);
            app.resettingBrochure = false;
            if (!tapped.ok) {
                problem_ = "el juez no pudo abrir " + name + " de " + kindName(kind) + ": " + tapped.output;
                break;
            }
            read(name);
        }
        home.reset();
        judged.reset();
        window.reset();
        dispatch::runUntilIdle();
        seen.identity = barHasACode ? withoutLinesOf(seen.shows, "establishmentNameTextField") : seen.shows;
        if (problem_)
            break;
    }

    BrochureIntermediateData::setShared(walking);
    foundation::setDeviceHome(device_.path());
    app.actualSection = section;
    app.actualApplicationType = module;
    app.isSectionDigital = digital;
    app.resettingBrochure = false;
    if (window_)
        window_->makeKeyAndVisible();
    if (!problem_ && held() != before)
        problem_ = "el juez tocó el borrador del paseo o su copia automática";
    return snapshot;
}

// ---- Steps ----

bool World::openKind(BrochureType kind)
{
    if (!run("tap " + homeButton(kind)))
        return false;
    answerAlerts();
    open_ = kind;
    return true;
}

// A send screen that has not sent yet: once it placed its order it only shows it.
bool World::backToTheSendScreen()
{
    return tapAnswering("configurationButton") && tapAnswering(sendSection);
}

// Taps a control and answers what alerts it brings.
bool World::tapAnswering(const std::string& control)
{
    if (!run("tap " + control))
        return false;
    answerAlerts();
    return true;
}

bool World::lookAt(const std::string& section)
{
    if (!shown(section)) {
        followed_ = false;
        return false;
    }
    return tapAnswering(section) && tapAnswering(sendSection);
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
    if (dynamic_cast<ui::Button*>(&view))
        return name.starts_with("selectFormat") || name.starts_with("selectChalkboardFormat") || name == "newProductButton"
            || name == "deleteProductButton" || name == "removeImageLogoButton";
    if (dynamic_cast<ui::TableView*>(&view))
        return name == "availableProductsTableView";
    return dynamic_cast<ui::Switch*>(&view) || dynamic_cast<ui::PickerView*>(&view) || dynamic_cast<ui::Carousel*>(&view)
        || dynamic_cast<ui::TextField*>(&view);
}

std::string oneOf(std::mt19937_64& random, const std::vector<std::string>& values, const std::string& notThis)
{
    std::vector<std::string> others;
    std::copy_if(values.begin(), values.end(), std::back_inserter(others), [&](const std::string& value) { return value != notThis; });
    return others.empty() ? values.front() : others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(random)];
}

int anotherThan(std::mt19937_64& random, int count, int current)
{
    int chosen = std::uniform_int_distribution<int>(0, count - 2)(random);
    return chosen >= current && current >= 0 ? chosen + 1 : chosen;
}

// The console lines that give the control another value it offers; none when it offers no other.
std::vector<std::string> linesChanging(std::mt19937_64& random, const std::string& identifier, ui::View& view)
{
    if (dynamic_cast<ui::Switch*>(&view))
        return {"toggle " + identifier};
    if (dynamic_cast<ui::Button*>(&view))
        return {"tap " + identifier};
    if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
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
    return {"clear " + identifier, "type " + identifier + " " + oneOf(random, values, field->text()) + "\\n"};
}

}

std::optional<Step> World::chooseChange(const std::string& section)
{
    Step step = change(section, "", {});
    if (!run("tap " + section))
        return std::nullopt;
    answerAlerts();
    BrochureMenuViewController* open = editor();
    if (!open || !open->activeViewController())
        return std::nullopt;
    std::vector<std::pair<std::string, int>> candidates;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        std::string why;
        ui::View* view = console_.find(identifier, why);
        if (!view || !view->isDescendantOf(open->activeViewController()->view()) || ui::touchRefusal(*view) || !isMenuControl(identifier, *view))
            continue;
        // The switches of the printed menu, the online menu and «sin precios» come up more often.
        const bool favoured = identifier == "paperBrochureSwitch" || identifier == "digitalBrochureSwitch" || identifier == "withoutPriceSwitch";
        candidates.emplace_back(identifier, favoured ? 6 : 1);
    }
    for (int attempt = 0; attempt < 6 && !candidates.empty(); ++attempt) {
        std::vector<int> weights;
        for (const auto& candidate : candidates)
            weights.push_back(candidate.second);
        const std::size_t chosen = std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(random_);
        const std::string identifier = candidates[chosen].first;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
        std::string why;
        ui::View* view = console_.find(identifier, why);
        if (!view)
            continue;
        const std::vector<std::string> lines = linesChanging(random_, identifier, *view);
        if (lines.empty())
            continue;
        const std::string before = openSectionText();
        for (const std::string& line : lines) {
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
    if (!run(std::string("tap ") + sendSection))
        return std::nullopt;
    answerAlerts();
    return step;
}

bool World::takeChange(const Step& step)
{
    if (!shown(step.section)) {
        followed_ = false;
        return false;
    }
    if (!run("tap " + step.section))
        return false;
    answerAlerts();
    const std::string before = openSectionText();
    for (const std::string& line : step.commands) {
        if (!run(line))
            return false;
        answerAlerts(confirmingAChange);
    }
    if (!step.control.empty() && openSectionText() == before) {
        followed_ = false;
        return false;
    }
    if (!run(std::string("tap ") + sendSection))
        return false;
    answerAlerts();
    return true;
}

void World::noteHowTheSendEnded(const std::vector<std::string>& alerts)
{
    for (const std::string& said : alerts) {
        outcome_.alerts.push_back(said);
        if (said.starts_with("Pedido ya realizado |") || said.starts_with("Envío sin respuesta |"))
            outcome_.asked = true;
        else if (said.starts_with("Éxito |"))
            outcome_.placed = true;
        else if (said.starts_with("Pedido incompleto |"))
            outcome_.incomplete = true;
    }
}

bool World::takeSend()
{
    if (!run("tap makeOrderButton"))
        return false;
    noteHowTheSendEnded(answerAlerts("Cancelar"));
    return !outcome_.placed || backToTheSendScreen();
}

bool World::takeKeepOffline()
{
    if (!run("offline") || !run("tap makeOrderButton"))
        return false;
    const std::string kept = "Su pedido ha sido guardado en borradores con el nombre \"";
    for (const std::string& said : answerAlerts()) {
        outcome_.alerts.push_back(said);
        if (const std::size_t at = said.find(kept); at != std::string::npos) {
            const std::size_t from = at + kept.size();
            outcome_.kept = said.substr(from, said.find('"', from) - from);
        } else if (said.starts_with("Pedido incompleto |")) {
            outcome_.incomplete = true;
        }
    }
    return run("online");
}

bool World::takePlaceRow(const std::string& name)
{
    if (!run("tap closeSceneButton"))
        return false;
    answerAlerts();
    if (!run("tap allOrdersButton"))
        return false;
    answerAlerts();
    std::optional<std::string> row;
    for (const std::string& identifier : ui::ConsoleDriver::identifiersShown()) {
        if (identifier.starts_with("fileNameLabel@") && shownText(identifier).find(quoted(name)) != std::string::npos)
            row = identifier.substr(identifier.find('@'));
    }
    // A row gone (placed with the editor's own send) leaves the road as it was: to «Pedidos» and back.
    if (row) {
        outcome_.rowFound = true;
        outcome_.requestsBefore = requestsNow();
        if (!run("tap sendButton" + *row))
            return false;
        noteHowTheSendEnded(answerAlerts("Cancelar"));
    } else {
        outbox_.erase(name);
    }
    if (!run("back"))
        return false;
    answerAlerts();
    return openKind(open_) && backToTheSendScreen();
}

bool World::takeRestart()
{
    script_.push_back("quit");
    script_.push_back("# --- un nuevo arranque de la aplicación (NOMBRE.2.velko, …) ---");
    closeApplication();
    startApplication(false);
    return !problem_;
}

bool World::takeRecordedStep(const Step& step)
{
    outcome_ = Outcome {};
    outcome_.requestsBefore = requestsNow();
    switch (step.kind) {
    case StepKind::look:
        return lookAt(step.section);
    case StepKind::change:
        return takeChange(step);
    case StepKind::changeKind: {
        const auto kind = static_cast<BrochureType>(step.menuKind);
        if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) {
            followed_ = false;
            return false;
        }
        if (!run("tap closeSceneButton"))
            return false;
        answerAlerts();
        return openKind(kind) && backToTheSendScreen();
    }
    case StepKind::send:
        return takeSend();
    case StepKind::keepOffline:
        return takeKeepOffline();
    case StepKind::placeRow:
        if (!outbox_.contains(step.row)) {
            followed_ = false;
            return false;
        }
        return takePlaceRow(step.row);
    case StepKind::restart:
        return takeRestart();
    }
    return false;
}

std::optional<Step> World::takeChosenStep()
{
    outcome_ = Outcome {};
    outcome_.requestsBefore = requestsNow();
    // Weights: look, change, another kind, send, keep without network, an outbox row, restart.
    std::vector<int> weights {22, 36, 10, 16, 5, outbox_.empty() ? 0 : 6, 5};
    const std::size_t chosen = std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(random_);
    const auto pick = [this](const auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random_)]; };
    Step step;
    bool taken = false;
    switch (chosen) {
    case 0:
    case 1: {
        const std::vector<std::string> sections = shownSections();
        if (sections.empty())
            return std::nullopt;
        const std::string section = pick(sections);
        if (chosen == 0) {
            step = look(section);
            taken = lookAt(section);
        } else {
            std::optional<Step> changed = chooseChange(section);
            if (!changed)
                return std::nullopt;
            step = *changed;
            taken = true;
        }
        break;
    }
    case 2: {
        std::vector<BrochureType> others;
        std::copy_if(kinds_.begin(), kinds_.end(), std::back_inserter(others), [&](BrochureType kind) { return kind != open_; });
        if (others.empty())
            return std::nullopt;
        step = changeKind(rawValue(pick(others)));
        taken = takeRecordedStep(step);
        break;
    }
    case 3:
        step = send();
        taken = takeSend();
        break;
    case 4:
        step = keepOffline();
        taken = takeKeepOffline();
        break;
    case 5: {
        std::vector<std::string> names;
        for (const auto& waiting : outbox_)
            names.push_back(waiting.first);
        step = placeRow(pick(names));
        taken = takePlaceRow(step.row);
        break;
    }
    default:
        step = restart();
        taken = takeRestart();
        break;
    }
    if (!taken)
        return std::nullopt;
    return step;
}

// ---- The verdict ----

std::optional<std::string> World::receivedCheck(std::size_t from, bool placed, BrochureType kind, const Seen& held) const
{
    const std::vector<std::string> orders = ordersSince(from);
    if (!placed) {
        if (!orders.empty())
            return "el servidor recibió " + std::to_string(orders.size()) + " pedido(s) en un paso que no realizó ninguno";
        return std::nullopt;
    }
    if (orders.size() != 1)
        return "el servidor recibió " + std::to_string(orders.size()) + " pedidos de un envío realizado";
    auto decoded = makeJSONDecoder().decode<SaveBrochuresOrder>(orders.front());
    if (!decoded)
        return "el servidor recibió un pedido que no se lee: " + decoded.error().describe();
    SaveBrochuresOrder& order = decoded.value();
    order.kindNote = held.kindNote;
    if (order.save != RequestType::sendToPrint || order.menu.orderType != kind)
        return "el servidor recibió un pedido de otra clase (" + std::to_string(rawValue(order.menu.orderType)) + ") o que no era para imprimir";
    if (orderDigestOf(order) != held.order)
        return "el servidor recibió otro pedido que el de la clase " + kindName(kind) + " tal como la muestran sus pantallas:"
            + difference(held.held, heldForm(order));
    return std::nullopt;
}

std::optional<std::string> World::verdict(const Step& step, const Snapshot& before, const Snapshot& after)
{
    if (problem_)
        return problem_;
    const auto alerts = [this] {
        std::string text;
        for (const std::string& said : outcome_.alerts)
            text += "\n      alerta: " + said;
        return text;
    };

    // A send, and a row of the outbox placed: asked exactly when the kind shows what a placing showed.
    if (step.kind == StepKind::send || (step.kind == StepKind::placeRow && outcome_.rowFound)) {
        const BrochureType kind = step.kind == StepKind::send ? open_ : outbox_.at(step.row).kind;
        const Seen& sent = step.kind == StepKind::send ? before.at(kind) : outbox_.at(step.row).seen;
        const bool shownAtAPlacing = placedShows_[kind].contains(sent.identity);
        const std::string what = step.kind == StepKind::send ? kindName(kind) : "la fila " + quoted(step.row) + " de " + kindName(kind);
        if (outcome_.asked && !shownAtAPlacing)
            return what + " pregunta si se envía de nuevo, aunque muestra algo distinto de lo que mostraba cada vez que se realizó"
                + alerts();
        if (outcome_.placed && shownAtAPlacing)
            return what + " se realiza otra vez sin preguntar, aunque muestra lo mismo que cuando se realizó" + alerts();
        if (outcome_.incomplete && shownAtAPlacing)
            return what + " muestra lo mismo que cuando se realizó, pero ya no pasa la validación" + alerts();
        if (!outcome_.asked && !outcome_.placed && !outcome_.incomplete)
            return what + ": el envío no acabó realizado, preguntado ni incompleto" + alerts();
        if (auto received = receivedCheck(outcome_.requestsBefore, outcome_.placed, kind, sent))
            return *received + alerts();
        if (outcome_.placed) {
            placedShows_[kind].insert(sent.identity);
            // A placed order ends with every copy of it on the device as each holds it then: the
            // editor's menu of the kind the row was kept from, changed since or not, asks too.
            if (step.kind == StepKind::placeRow) {
                if (sent.key && before.at(kind).key == sent.key)
                    placedShows_[kind].insert(before.at(kind).identity);
                outbox_.erase(step.row);
            }
        }
    } else if (auto received = receivedCheck(outcome_.requestsBefore, false, open_, {})) {
        return *received + alerts();
    }
    if (step.kind == StepKind::keepOffline && outcome_.kept)
        outbox_[*outcome_.kept] = Waiting {open_, before.at(open_)};

    const bool changed = changesAControl(step);
    for (BrochureType kind : kinds_) {
        const Seen& was = before.at(kind);
        const Seen& is = after.at(kind);
        const bool showsOther = was.shows != is.shows;
        const bool holdsOther = was.order != is.order;
        if (!changed && (showsOther || holdsOther)) {
            if (showsOther)
                return "no cambia ningún control, pero " + kindName(kind) + " muestra otra cosa:" + difference(was.shows, is.shows);
            return "no cambia ningún control ni lo que muestra " + kindName(kind) + ", pero su pedido cambia:"
                + difference(was.held, is.held);
        }
        if (changed && was.identity != is.identity && !holdsOther)
            return kindName(kind) + " muestra otra cosa, pero su pedido es el mismo:" + difference(was.shows, is.shows);
        if (changed && holdsOther && !showsOther)
            return "el pedido de " + kindName(kind) + " cambia, pero sus pantallas muestran lo mismo:" + difference(was.held, is.held);
    }
    if (changed && before.at(open_).shows == after.at(open_).shows)
        return "el control cambiado en " + kindName(open_) + " se ve como antes al volver a su sección";
    return std::nullopt;
}

// ---- Walks ----

Walked walked(Catalogue catalogue, std::uint64_t seed, const std::vector<Step>* recorded, std::size_t length)
{
    World world(catalogue, seed);
    Walked result;
    Snapshot before = world.judge();
    if (world.problem()) {
        result.failure = "antes del primer paso: " + *world.problem();
        result.finding = *result.failure;
        result.script = world.script();
        return result;
    }
    for (std::size_t index = 0; index < (recorded ? recorded->size() : length); ++index) {
        Step step;
        if (recorded) {
            step = (*recorded)[index];
            if (!world.takeRecordedStep(step) && !world.followed()) {
                result.followed = false;
                break;
            }
        } else {
            std::optional<Step> chosen = world.takeChosenStep();
            if (!chosen) {
                result.finding = world.problem().value_or("no se pudo dar ningún paso");
                result.failure = "paso " + std::to_string(index + 1) + ": " + result.finding;
                break;
            }
            step = *chosen;
        }
        result.steps.push_back(step);
        // A recorded step that could not be taken says nothing; a chosen one that could not is a
        // failure, which the verdict names.
        if (recorded && !world.followed()) {
            result.followed = false;
            break;
        }
        Snapshot after = world.judge();
        std::optional<std::string> why = world.verdict(step, before, after);
        if (why) {
            result.failure = "paso " + std::to_string(index + 1) + " (" + describe(step) + "): " + *why;
            result.finding = why->substr(0, why->find('\n'));
            break;
        }
        before = std::move(after);
    }
    result.script = world.script();
    return result;
}

std::string escapedForSource(const std::string& text)
{
    std::string escaped;
    for (char character : text) {
        if (character == '\\' || character == '"')
            escaped += '\\';
        escaped += character;
    }
    return '"' + escaped + '"';
}

}

const char* nameOf(Catalogue catalogue)
{
    return catalogue == Catalogue::local ? "el catálogo del servidor local" : "el catálogo de clases distintas en todo";
}

Step look(std::string section)
{
    Step step;
    step.kind = StepKind::look;
    step.section = std::move(section);
    return step;
}

Step change(std::string section, std::string control, std::vector<std::string> commands)
{
    Step step;
    step.kind = StepKind::change;
    step.section = std::move(section);
    step.control = std::move(control);
    step.commands = std::move(commands);
    return step;
}

Step changeKind(int menuKind)
{
    Step step;
    step.kind = StepKind::changeKind;
    step.menuKind = menuKind;
    return step;
}

Step send()
{
    Step step;
    step.kind = StepKind::send;
    return step;
}

Step keepOffline()
{
    Step step;
    step.kind = StepKind::keepOffline;
    return step;
}

Step placeRow(std::string name)
{
    Step step;
    step.kind = StepKind::placeRow;
    step.row = std::move(name);
    return step;
}

Step restart()
{
    Step step;
    step.kind = StepKind::restart;
    return step;
}

std::string describe(const Step& step)
{
    switch (step.kind) {
    case StepKind::look:
        return "mirar " + step.section;
    case StepKind::change: {
        std::string text = "cambiar " + (step.control.empty() ? std::string("(nada)") : step.control) + " en " + step.section + ":";
        for (const std::string& line : step.commands)
            text += " " + line + ";";
        return text;
    }
    case StepKind::changeKind:
        return "otra clase: " + std::to_string(step.menuKind);
    case StepKind::send:
        return "enviar";
    case StepKind::keepOffline:
        return "enviar sin red";
    case StepKind::placeRow:
        return "enviar la fila «" + step.row + "» de «Pedidos»";
    case StepKind::restart:
        return "reiniciar";
    }
    return {};
}

Walked generatedWalk(Catalogue catalogue, std::uint64_t seed, std::size_t length)
{
    return walked(catalogue, seed, nullptr, length);
}

Walked replayedWalk(Catalogue catalogue, const std::vector<Step>& steps)
{
    return walked(catalogue, 0, &steps, steps.size());
}

std::vector<Step> shrunk(Catalogue catalogue, std::vector<Step> failing, std::chrono::steady_clock::time_point deadline)
{
    // A candidate counts when it is followed as recorded and still finds what the walk found; it
    // is cut after the step that finds it.
    const std::string finding = replayedWalk(catalogue, failing).finding;
    const auto stillFails = [&](const std::vector<Step>& candidate) -> std::optional<std::vector<Step>> {
        Walked replay = replayedWalk(catalogue, candidate);
        if (!replay.followed || !replay.failure || replay.finding != finding)
            return std::nullopt;
        return replay.steps;
    };
    std::size_t parts = 2;
    while (failing.size() > 1 && std::chrono::steady_clock::now() < deadline) {
        const std::size_t chunk = (failing.size() + parts - 1) / parts;
        bool smaller = false;
        for (std::size_t start = 0; start < failing.size() && std::chrono::steady_clock::now() < deadline; start += chunk) {
            std::vector<Step> candidate(failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(start));
            candidate.insert(candidate.end(), failing.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, failing.size())), failing.end());
            if (auto kept = stillFails(candidate)) {
                failing = *kept;
                parts = std::max<std::size_t>(parts - 1, 2);
                smaller = true;
                break;
            }
        }
        if (!smaller) {
            if (parts >= failing.size())
                break;
            parts = std::min(failing.size(), parts * 2);
        }
    }
    return failing;
}

std::string asFixedCase(Catalogue catalogue, const std::vector<Step>& steps)
{
    std::string text = std::string("{Catalogue::") + (catalogue == Catalogue::local ? "local" : "kindsApart") + ", {";
    for (const Step& step : steps) {
        text += "\n    ";
        switch (step.kind) {
        case StepKind::look:
            text += "look(" + escapedForSource(step.section) + ")";
            break;
        case StepKind::change: {
            text += "change(" + escapedForSource(step.section) + ", " + escapedForSource(step.control) + ", {";
            for (std::size_t index = 0; index < step.commands.size(); ++index)
                text += (index ? ", " : "") + escapedForSource(step.commands[index]);
            text += "})";
            break;
        }
        case StepKind::changeKind:
            text += "changeKind(" + std::to_string(step.menuKind) + ")";
            break;
        case StepKind::send:
            text += "send()";
            break;
        case StepKind::keepOffline:
            text += "keepOffline()";
            break;
        case StepKind::placeRow:
            text += "placeRow(" + escapedForSource(step.row) + ")";
            break;
        case StepKind::restart:
            text += "restart()";
            break;
        }
        text += ",";
    }
    return text + "\n}}";
}

std::string asConsoleScript(Catalogue catalogue, const Walked& walked)
{
    std::string text;
    if (catalogue == Catalogue::kindsApart)
        text += "#devserver --fixture catalogue.json=catalogue-kinds-apart.json\n";
    text += "type emailTextField demo@velko.test\ntype passwordTextField velko-demo\ntap loginButton\nwait 20\ntap hideNotifications\n";
    for (const std::string& line : walked.script)
        text += line + "\n";
    return text + "quit\n";
}

}
