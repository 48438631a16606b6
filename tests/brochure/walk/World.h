#pragma once
// The application a walk drives: the local server, the client logged in to it, the screens, and one
// walk's device folder, console and steps. The judges (Judge.h) read it; only the steps change it.
#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "brochure/walk/Walk.h"
#include "common/Enumerations.h"
#include "devserver/DevServer.h"
#include "devserver/OrderLedger.h"
#include "models/ApplicationInformation.h"
#include "network/NetworkManager.h"
#include "platform/ui/Console.h"
#include "support/TestSupport.h"

class BrochureIntermediateData;
class BrochureMenuViewController;
namespace ui {
class AlertController;
class NavigationController;
class View;
class Window;
}

namespace walk {

class Judge;

// Which catalogue the application was last started with.
enum class Edition { given, reordered, retiredValues, retiredChoices };

// The local server, the shared client logged in to it as the demonstration user, and the screens
// registered as the application registers them. Pictures point at a port that refuses every
// connection: none ever arrives, so a screen prints the same whenever it is read.
class Program {
public:
    static Program& get();

    const LoginResult& login() const { return login_; }
    DevServer& server() { return server_; }
    const std::optional<std::string>& problem() const { return problem_; }
    // The catalogue as the server gives it, or as an update gives it (Edition::reordered): the
    // featured formats ranked the other way round, the online styles, the QR brands and the vinyl
    // numbers in the reverse order; or one of the local server's that retire values or choices.
    const ApplicationInformation& catalogue(Catalogue catalogue, Edition edition);
    // The server's orders and cloud drafts as it starts: every walk starts on them.
    void resetServer();

private:
    Program();

    testsupport::TemporaryFolder folder_;
    testsupport::RefusingPort pictures_;
    DevServer& server_;
    std::string serverStart_;
    LoginResult login_;
    std::map<std::pair<Catalogue, Edition>, ApplicationInformation> catalogues_;
    std::optional<std::string> problem_;
};

// The local server's data file of `catalogue`.
const char* dataFile(Catalogue catalogue);
// The home-screen module that opens the editor of `kind`, and its button.
ApplicationType moduleOf(BrochureType kind);
std::string homeButton(BrochureType kind);
// The button a walk answers an alert with: `preferred` where the alert offers it, else «Aceptar»,
// else its cancel button, else its first.
std::string buttonToAnswer(const ui::AlertController& alert, const std::string& preferred);
// The console lines that give the control `identifier` shown as `view` another value it offers,
// drawn from `random`; none when it offers no other.
std::vector<std::string> linesChanging(std::mt19937_64& random, const std::string& identifier, ui::View& view);
// The editor's sections, by their menu buttons; the send screen is where the walk rests.
const std::vector<std::string>& editingSections();
inline constexpr const char* sendSection = "sendButton";

// What the step being taken met, for its verdict.
struct Outcome {
    BrochureType from = BrochureType::beer;   // the kind the editor held when the step began
    std::vector<std::string> alerts;
    std::size_t requestsBefore = 0;
    std::optional<std::string> kept;   // keepOffline, keepAs and the keeps read back: the name kept under
    bool asked = false;
    bool placed = false;
    bool incomplete = false;
    bool rowFound = false;   // placeRow: the row was there to send
    // The draft as the menu left the editor (kept, placed, waiting in the outbox), before anything
    // read back took its place.
    std::shared_ptr<const BrochureIntermediateData> left;
    int leftOn = 0;   // the device it left the editor on
    std::optional<BrochureType> opened;   // reopen, copyPlaced and the read-backs: the kind of the menu opened
};

class World {
public:
    World(Catalogue catalogue, std::uint64_t seed);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const std::optional<std::string>& problem() const { return problem_; }
    void fail(std::string why);
    bool followed() const { return followed_; }
    const std::vector<std::string>& script() const { return script_; }

    // The next step of a generated walk, chosen from what the screens offer now; taken. `judge`
    // says what the walk placed and kept, and what the user chose.
    std::optional<Step> takeChosenStep(const Judge& judge);
    // A recorded step, taken as it was; false when it could not be.
    bool takeRecordedStep(const Step& step);
    const Outcome& outcome() const { return outcome_; }

    // ---- What the judges read ----
    Catalogue catalogueName() const { return catalogue_; }
    Edition edition() const { return edition_; }
    const ApplicationInformation& catalogue() const;
    const std::vector<BrochureType>& kinds() const { return kinds_; }
    BrochureType openKind() const { return open_; }
    ui::ConsoleDriver& console() { return console_; }
    // The device the walk is on (0 or 1), and its folder.
    int device() const { return onDevice_; }
    const std::filesystem::path& deviceFolder() const { return (onDevice_ == 0 ? device_ : otherDevice_).path(); }
    const std::filesystem::path& scratchFolder() const { return scratch_.path(); }
    ui::Window* window() const { return window_.get(); }
    bool shown(const std::string& identifier) const;
    std::string kindName(BrochureType kind) const;
    std::size_t requestsNow() const;
    // The documents the server received since `from` that send a menu to print.
    std::vector<std::string> placedOrdersSince(std::size_t from) const;

private:
    // ---- The application ----
    // Started on the device the walk is on; on its first start it fills the first menu, later it
    // opens the kind it held (unless `toTheKind` is false: the home screen).
    void startApplication(bool firstStart, bool toTheKind = true);
    void closeApplication();
    void fillFirstMenu();
    ui::NavigationController* navigation() const;
    BrochureMenuViewController* editor() const;

    // ---- The console ----
    bool run(const std::string& line);
    // Every alert open, answered with `answer` where it offers it, else «Aceptar», else its cancel
    // button; what each said, as "title | message".
    std::vector<std::string> answerAlerts(const std::string& answer = "Aceptar");
    std::vector<std::string> shownSections() const;
    std::string shownText(const std::string& identifier) const;
    // What the console prints of the editor's open section.
    std::string openSectionText() const;
    // The menu controls of the open section a person may touch now.
    std::vector<std::string> menuControlsShown() const;

    // ---- Steps ----
    bool lookAt(const std::string& section);
    bool lookAtEverySection();
    bool openKind(BrochureType kind);
    std::optional<Step> chooseChange(const std::string& section);
    std::optional<Step> chooseBrowse(const std::string& section, const Judge& judge);
    std::optional<Step> chooseNightPrice();
    std::optional<Step> chooseFormatAgain();
    // What the open kind's «Precios» shows in each price field a person may type in.
    std::map<std::string, std::string> typablePrices();
    // The new-product marks «Precios» shows set, by their buttons.
    std::set<std::string> newMarks();
    // The format tiles «Marcas» shows that a person may tap: the button of each, whether its format
    // is chosen, its brand and format, and the row it is on.
    struct FormatTile {
        std::string button;
        bool chosen = false;
        std::int64_t brand = 0;
        std::int64_t format = 0;
        std::string row;
    };
    std::vector<FormatTile> formatTilesShown() const;
    bool takeChange(const Step& step);
    // How a send ended, by the alerts it showed (its question answered «Cancelar»): asked about,
    // placed, or incomplete.
    void noteHowTheSendEnded(const std::vector<std::string>& alerts);
    bool takeSend();
    bool takeKeepOffline();
    bool takePlaceRow(const std::string& name);
    bool takeKeepAs(const std::string& name);
    bool takeReopen(const std::string& name);
    bool takeCopyPlaced(const std::string& name);
    bool takeRestart(std::optional<Edition> edition);
    bool takeKeepAndReopen(const std::string& name);
    bool takeSendAndCopy(const std::string& name);
    bool takeKeepAndOpenElsewhere(const std::string& name);
    // The application closed on this device and started on the other one, at the home screen.
    bool toTheOtherDevice();
    // The menu leaves the editor as the draft holds it now.
    void noteTheMenuLeft();
    bool backToTheSendScreen();
    bool tapAnswering(const std::string& control);
    // A line of a step being chosen: recorded in it, run, and a change asked about confirmed.
    bool runInto(Step& step, const std::string& line);
    // From the editor (or the home screen) to «Pedidos», and the row of its saved orders' table that
    // names `name`.
    bool toTheOrdersScreen();
    // From the editor, or from «Pedidos», to the home screen.
    bool toTheHomeScreen();
    std::optional<std::string> savedRowNamed(const std::string& name) const;
    // Opens the saved order of that row in the editor, and goes to its send screen.
    bool editSavedRow(const std::string& row);

    // ---- Roads of several steps (Roads.cpp) ----
    // What the walk means to do over its next steps, one step each: open a kind; place it printed,
    // sending and mending what the send refuses, as a person does; read the menu back; turn a kind's
    // printed menu on.
    struct Intention {
        enum class What { open, place, readBack, printedOn };
        What what = What::open;
        BrochureType kind = BrochureType::beer;   // open, place, printedOn
        StepKind last = StepKind::send;   // place: send or sendAndCopy; readBack: keepAndReopen or keepAndOpenElsewhere
        int sends = 0;                    // place: the sends it took
        std::deque<std::string> refusals; // place: what its last send refused, mended one a step
        bool mended = false;              // place: a step mended one of them since that send
    };
    // Now and then a road is set out, drawn apart: a kind placed printed, or a menu read back from a
    // kind whose switches are its own, between a kind that offers them, its printed menu turned on
    // before, and that kind opened again after it.
    void setOutRoads();
    // The step, taken as recorded; nothing where it could not be.
    std::optional<Step> takenAsRecorded(Step step);
    // The next step of the road under way, taken; nothing once it has none.
    std::optional<Step> takePlannedStep();
    std::optional<Step> takePlacingStep(Intention& placing);
    // A change that mends what a send refused with `refusal`, taken; nothing where it sees none.
    std::optional<Step> takeMending(const std::string& refusal, BrochureType kind);
    // Opens `section`, runs the lines `choose` gives for one of its controls (its ID and the lines;
    // nothing: no change) and goes back to the send screen. Nothing, untaken, where the editor does
    // not show the section.
    using ChangeChooser = std::function<std::optional<std::pair<std::string, std::vector<std::string>>>()>;
    std::optional<Step> takeChangeIn(const std::string& section, const ChangeChooser& choose);
    // The kinds of the catalogue that can go printed (a minimum of printed menus, a printed style), those
    // whose switches are their own (they print, or go online, whatever the switch says), and those
    // that offer both switches.
    std::vector<BrochureType> kindsThatPrint() const;
    std::vector<BrochureType> kindsWithTheirOwnSwitches() const;
    std::vector<BrochureType> kindsWithBothSwitches() const;
    std::string newName(const char* what);

    Catalogue catalogue_;
    Edition edition_ = Edition::given;
    std::mt19937_64 random_;
    // Chooses the steps that came later, so that a seed walks as it did until it takes one of them.
    std::mt19937_64 laterRandom_;
    // The walk's two devices, on which one user works in turn.
    testsupport::TemporaryFolder device_;
    testsupport::TemporaryFolder otherDevice_;
    int onDevice_ = 0;
    testsupport::TemporaryFolder scratch_;
    std::shared_ptr<ui::Window> window_;
    ui::ConsoleDriver console_;
    std::vector<BrochureType> kinds_;
    BrochureType open_ = BrochureType::beer;
    std::optional<std::string> problem_;
    bool followed_ = true;
    std::vector<std::string> script_;
    Outcome outcome_;
    int namesGiven_ = 0;   // the names of kept menus and copies given so far
    std::deque<Intention> plan_;
    // What a recorded step needs taken before it: the rows kept in the outbox and the menus kept
    // with «Guardar como», by name, each with the device that keeps it, and the sends placed.
    std::map<std::string, int> outboxKept_;
    std::map<std::string, int> keptAs_;
    int placedSends_ = 0;
};

}
