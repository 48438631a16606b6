#pragma once
// The walk's judges. After every step they read, for every kind of drink menu the home screen
// opens, what that kind shows (what the console prints for each of its editing sections, hidden
// controls and those under a veil left out, the send screen's summary not counted) and its order
// (what the record of sends compares), from a copy of the draft in a device folder of its own, so
// that judging never touches the walk. What must hold:
// - a step that changes no control changes neither what any kind shows nor any kind's order; a
//   control turned away and back is no change;
// - a step that changes a control changes a kind's order exactly where it changes what that kind
//   shows, and what the open kind shows;
// - a kind that shows what it showed at one of its placings on the device is that order again: its
//   send asks «Pedido ya realizado»; one that shows anything else is another order, sent without a
//   question (the record of sends is each device's);
// - the server receives exactly the sends placed, each holding the order of its kind as judged;
// - a menu read back into the editor (kept with «Guardar como» and opened from «Pedidos» on this
//   device or as a cloud draft on the other, or the copy of the order placed last) shows what the
//   menu that left the editor would show now, under the catalogue of now: what it showed when kept
//   or placed, while the catalogue is the same; and its featured product is the user's only where
//   it was when the menu left;
// - a menu read back changes only what its own kind shows of the user's switches: every other kind
//   shows and sends the printed menu, the online menu and its printed QR material as it did when
//   the menu left the editor; a switch the menu's kind does not offer (it prints, or goes online,
//   whatever the switch says) tells nothing of the user's, so there the other kinds show it as the
//   editor the menu is read into showed it just before (on the other device, as the walk left it
//   there, or as a new draft where the walk never was);
// - a catalogue update leaves a kind that shows what it showed when it last left the editor as it
//   was: what it went with is its own.
// A second judge reads what the walk's own draft holds, and computes nothing the editor computes:
// - a step that only looks leaves the autosave's choices of every kind as they were, and a control
//   turned away and back leaves every kind's document to send as it was;
// - a step that changes a control changes, of the autosave's choices, only the open kind's fields
//   that control sets.
// And the first values: what each kind shows in a control the user never set, computed here from
// the catalogue (FirstValues.h), is what the console prints there.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brochure/document/SaveBrochuresOrder.h"
#include "brochure/walk/FirstValues.h"
#include "brochure/walk/Walk.h"
#include "brochure/walk/World.h"
#include "models/OrderKey.h"
#include "orders/sendstates/OrderSendStates.h"

class BrochureIntermediateData;

namespace walk {

class World;

// A draft of its own: the entries the draft shares between its lists are copied, once each.
std::shared_ptr<BrochureIntermediateData> draftCopy(const BrochureIntermediateData& draft);

struct Seen {
    std::string shows;   // what the console prints of each of the kind's editing sections
    // What of it makes the order: its values, whatever order the lists that offer them come in, but
    // the bar's name where the bar has a code. A bar is known by its code, so a corrected name is
    // the same bar and the same order.
    std::string identity;
    OrderDigest order;   // the kind's order, as the record of sends compares it
    std::string held;    // that order in the form the record digests, a key a line, to say what changed
    // What the kind's rules were when it was judged: the device keeps it beside the order, and the
    // server never gets it, so a received order is read with it.
    std::optional<SaveBrochuresOrder::KindNote> kindNote;
    std::optional<OrderKey> key;   // the order it is on the device: its copies are one order
    std::string sent;    // the document a send of it posts, as the server reads it, a key a line
};

// What a kind shows and sends of one of the user's switches: the line of its switch in «Datos del
// local», where the form shows it, and the fields of the document its send posts.
struct SwitchSeen {
    std::string shown;
    std::string sent;
    friend bool operator==(const SwitchSeen&, const SwitchSeen&) = default;
};
// The printed menu, the online menu and the online menu's printed QR material.
inline constexpr int switchCount = 3;
using SwitchesSeen = std::array<SwitchSeen, switchCount>;

struct Snapshot {
    std::map<BrochureType, Seen> kinds;
    std::string choices;   // the autosave's choices of every kind, a key a line
    std::vector<SaveBrochuresOrder::KindChoicesRecord> records;   // the same, kind by kind
};

class Judge {
public:
    explicit Judge(World& world) : world_(world) {}

    // What every kind shows and holds now.
    Snapshot read();
    // Why the step just taken breaks the rules, judged by what the kinds showed and held before it
    // and after it; nothing when it keeps them.
    std::optional<std::string> verdict(const Step& step, const Snapshot& before, const Snapshot& after);

    // What a walk chooses its steps from.
    std::vector<std::string> outboxRows() const;
    std::vector<std::string> keptNames() const;
    bool placedAny() const { return lastPlaced_.has_value(); }
    const FirstValues& firstValues() const { return firstValues_; }

private:
    // A menu that left the editor: its kind, what it showed then, the draft as it left, under which
    // catalogue, whether its featured product was the user's, the device that keeps it, and the
    // user's switches as every kind showed them then.
    struct Waiting {
        BrochureType kind;
        Seen seen;
        std::shared_ptr<const BrochureIntermediateData> draft;
        Edition edition = Edition::given;
        bool featuredChosen = false;
        int device = 0;
        std::map<BrochureType, SwitchesSeen> switches;
    };
    // The menu of `kind` that left the editor now, as the step's outcome holds it; `at` is what every
    // kind showed as it left.
    Waiting leaving(BrochureType kind, const Snapshot& at) const;

    // What `draft` shows and holds as a menu of `kind`, its screens printed unless `printedAlready`.
    Seen seenAs(BrochureType kind, const BrochureIntermediateData& draft, const std::string* printedAlready);
    // What every editing section of `kind` prints, each opened afresh on a copy of `walking`.
    std::string printedSections(BrochureType kind, const BrochureIntermediateData& walking);
    std::optional<std::string> firstJudge(const Step& step, const Snapshot& before, const Snapshot& after);
    std::optional<std::string> secondJudge(const Step& step, const Snapshot& before, const Snapshot& after) const;
    std::optional<std::string> sendJudged(const Step& step, const Snapshot& before);
    // The menu read back shows what `source` would show now; the kinds' featured products follow it.
    std::optional<std::string> openedJudged(const Step& step, const Waiting& source, const Snapshot& after);
    std::string readBackNamed(const Step& step, const Waiting& source) const;
    // Every other kind shows and sends the user's switches as the menu read back holds them, and
    // those it does not hold as `editorHeld`, what every kind showed of them in the editor the menu
    // was read into, just before.
    std::optional<std::string> othersJudged(const Step& step, const Waiting& source,
        const std::map<BrochureType, SwitchesSeen>& editorHeld, const Snapshot& after) const;
    // What the server received since `from` against what a send of `held` should have made.
    std::optional<std::string> receivedCheck(std::size_t from, bool placed, BrochureType kind, const Seen& held) const;
    // A send refused for more brands than the kind takes while the family's chosen brands fit: a
    // featured product the user never chose for that kind took a brand's place.
    std::optional<std::string> brandsRefusedForAFeaturedDefault(BrochureType kind) const;
    // The step's menu left the editor (placed, kept, waiting in the outbox) as `seen` shows it.
    void leftTheEditor(BrochureType kind, const Seen& seen);

    World& world_;
    // Each kind's shows at every placing of it on each device (the device keeps the record of its
    // sends), and the order placed last.
    std::map<std::pair<int, BrochureType>, std::set<std::string>> placedShows_;
    std::optional<Waiting> lastPlaced_;
    // The orders waiting in the outbox, and the menus kept with «Guardar como», by name.
    std::map<std::string, Waiting> outbox_;
    std::map<std::string, Waiting> kept_;
    // What each kind showed when it last left the editor.
    std::map<BrochureType, std::string> lastLeft_;
    // The kinds whose featured product may be the user's: chosen in «Precios», or read back from a
    // menu whose featured product was.
    std::set<BrochureType> featuredMaybeChosen_;
    // The catalogue the last step left the application with.
    Edition edition_ = Edition::given;
    // The user's switches as every kind showed them at the walk's first read, on a new draft, and
    // as the walk left them on each device it left for the other.
    std::map<BrochureType, SwitchesSeen> freshSwitches_;
    std::map<int, std::map<BrochureType, SwitchesSeen>> leftOnDevice_;
    FirstValues firstValues_;
    // What the screens of every kind printed at the last read that opened them, and the draft and
    // catalogue they showed.
    struct Printed {
        std::shared_ptr<const BrochureIntermediateData> draft;
        Edition edition = Edition::given;
        std::map<BrochureType, std::string> shows;
    };
    std::optional<Printed> printed_;
};

}
