#pragma once
// A generated walk over the drink-menu editor, judged by its screens.
//
// The walk drives the application as a person does at the console, in this process: the home
// screen's drink-menu buttons, the editor's sections and their controls, the send screen, «Pedidos»
// and restarts, against a local server that starts each walk with its sample orders. After every
// step the judges (Judge.h) read, for every kind of drink menu the home screen opens, what that kind
// shows (what the console prints for each of its editing sections, hidden controls and those under
// a veil left out, the send screen's summary not counted), that kind's order (what the record of
// sends compares) and the document its send would post, and check them against the rules of the
// editor; the shrinker (Shrinker.h) shortens a walk that fails.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace walk {

// The catalogue the walk runs over: the local server's, one whose kinds differ from each other in
// every option the catalogue lets differ (tools/devserver/data/catalogue-kinds-apart.json), or one
// whose beer menu takes at most 3 brands, a featured product taking one of them
// (catalogue-three-brands.json; its walks start with two brands and the featured product «Precios»
// proposes).
enum class Catalogue { local, kindsApart, threeBrands };
const char* nameOf(Catalogue catalogue);

enum class StepKind {
    look,              // opens a section of the open kind and leaves it
    lookEverySection,  // opens every section of the open kind in turn, and leaves the last
    change,            // opens a section, changes one control to another value it offers, and leaves
    browse,            // opens a section, turns a carousel or picker to another value and back, and leaves
    changeKind,        // closes the editor and opens another kind's from the home screen
    send,              // sends to print from the send screen
    keepOffline,       // sends without network: the order waits in the outbox
    placeRow,          // places an outbox row from «Pedidos»
    keepAs,            // keeps the menu with «Guardar como» under a name of its own
    reopen,            // opens a menu kept with «Guardar como» from «Pedidos»
    copyPlaced,        // copies the order placed last («Copiar» in «Pedidos») and opens the copy
    restart,           // the application is closed and started again
    catalogueUpdate,   // ... started again with the catalogue re-ranked and reordered, or back
    catalogueRetires,  // ... started again with a catalogue that retires values the menus may hold
    // A menu read back into the editor: kept with «Guardar como» and opened from «Pedidos»; sent and,
    // once placed, copied («Copiar») and the copy opened; kept with «Guardar como» and its cloud draft
    // opened from «Pedidos» on the other device of the walk, where the walk goes on.
    keepAndReopen,
    sendAndCopy,
    keepAndOpenElsewhere,
};

struct Step {
    StepKind kind = StepKind::look;
    std::string section;                 // look, change, browse: the menu button of the section
    std::string control;                 // change, browse: the console ID of the control
    std::vector<std::string> commands;   // change, browse: the console lines that change it (and back)
    int menuKind = 0;                    // changeKind: the kind's number
    std::string row;                     // placeRow, keepAs, reopen, copyPlaced and the read-backs: the
                                         // stored order's name; catalogueRetires: what it retires
                                         // («valores», «elecciones»)

    friend bool operator==(const Step&, const Step&) = default;
};

Step look(std::string section);
Step lookEverySection();
Step change(std::string section, std::string control, std::vector<std::string> commands);
Step browse(std::string section, std::string control, std::vector<std::string> commands);
Step changeKind(int menuKind);
Step send();
Step keepOffline();
Step placeRow(std::string name);
Step keepAs(std::string name);
Step reopen(std::string name);
Step copyPlaced(std::string name);
Step restart();
Step catalogueUpdate();
// The local server's catalogue that retires `what`: «valores» (a QR brand, the table vinyls, a
// featured format, a number of menus) or «elecciones» (a language, a printed and an online style).
Step catalogueRetires(std::string what);
Step keepAndReopen(std::string name);
Step sendAndCopy(std::string name);
Step keepAndOpenElsewhere(std::string name);

// One line: the step, with the console lines it runs.
std::string describe(const Step& step);

// How deep a line of what the console prints sits in its outline: its leading spaces.
std::size_t depthOf(const std::string& line);

struct Walked {
    std::vector<Step> steps;   // the steps taken
    // Why the walk failed, at its last step; nothing when it held throughout.
    std::optional<std::string> failure;
    // Its first line without the step: what a shortened walk must still find.
    std::string finding;
    // False when a recorded step could not be taken as it was (a shortened replay whose earlier
    // steps went): such a replay says nothing.
    bool followed = true;
    // Every console line the walk ran, as a console script of the same road would.
    std::vector<std::string> script;
    // True when its time ran out before its length: its steps are the first of the whole walk's.
    bool cutShort = false;
};

// A walk of at most `length` steps chosen from `seed` (the same seed, the same walk). It ends at
// the first step that fails, or, once `stopAt` has passed, after the step it is at (one at least).
Walked generatedWalk(Catalogue catalogue, std::uint64_t seed, std::size_t length,
    std::chrono::steady_clock::time_point stopAt = std::chrono::steady_clock::time_point::max());
// The steps as recorded.
Walked replayedWalk(Catalogue catalogue, const std::vector<Step>& steps);

// The steps as the source of a fixed case, and the console lines of a walk as a console script.
std::string asFixedCase(Catalogue catalogue, const std::vector<Step>& steps);
std::string asConsoleScript(Catalogue catalogue, const Walked& walked);

}
