#pragma once
// What a drink menu of one kind shows: one rule, from the kind's catalogue rules and the menu's own
// switches. The send narrows the menu to it, the record of sends compares menus by it, and the
// editor's screens and the validation ask it which of their parts apply.
#include <cstdint>

#include "brochure/document/SaveBrochuresOrder.h"
#include "common/Enumerations.h"
#include "models/Brochures.h"

// The switches of one menu as the user set them, whether or not its kind offers them.
struct MenuSwitches {
    bool paper = false;          // the printed menu
    bool online = false;         // the online menu
    bool printedQr = false;      // the online menu's printed QR material
    bool withoutPrices = false;  // «sin precios»
    bool secondPrice = false;    // a second price type chosen
};

// The switches of a menu whose user never set them: the online menu with its printed QR material,
// no printed menu.
inline constexpr MenuSwitches switchesNeverSet {.paper = false, .online = true, .printedQr = true};

// Which parts of a kind's screens apply to a menu under its switches.
struct KindShows {
    bool paperSwitch = false;     // the form shows the printed-menu switch: the user may leave it out
    bool paper = false;           // the printed menu (a kind that must print prints)
    bool onlineSwitch = false;    // the kind offers the online menu
    bool online = false;          // the online menu, and its style section unveiled
    bool printedQrSwitch = false; // the online menu's printed QR material is the user's to ask for
    bool qrMaterial = false;      // the QR material of the online style section
    bool woodenStands = false;    // ... with wooden stands among it
    bool printedStyle = false;    // the printed style section unveiled: its style and cover brands
    bool counts = false;          // the numbers of printed menus
    bool secondCount = false;     // ... and the number at the second price, where there is one
    bool withoutPricesSwitch = false;  // the price table offers «sin precios»
    bool withoutPrices = false;   // ... and it is on
    bool secondPrice = false;     // the configuration's second-price group, and the second price
    bool secondLanguage = false;
    bool orderSheet = false;
    bool menuLayout = false;
    bool wineLayout = false;
    bool chalkboardFormat = false; // the form shows the chalkboard formats, and one is asked for
    bool qrOtherMenu = false;     // the table linen's QR to the other menu
    bool featured = false;        // the featured product
    bool socialMedia = false;
    std::int64_t freeTexts = 0;   // free-text fields, 0 to 3
    bool otherDrinks = false;     // the other drinks go with the menu (beverage and menu kinds)
};

// What a menu of kind `kind` shows under `switches`, by the kind's catalogue rules `rules` (none when
// they are not known: every part the switches leave is shown).
KindShows kindShows(BrochureType kind, const Brochures::Type* rules, const MenuSwitches& switches);

// The switches a document carries: the user's where the kind offers them.
MenuSwitches switchesOf(const SaveBrochuresOrder& order);
// The user's switches a document names, the second of each pair, whatever its kind shows.
MenuSwitches usersSwitchesNamedBy(const SaveBrochuresOrder& order);

// The user's switches once a menu of a kind that shows `shows` gives `given` (a document read back, a
// server's order converted, the form's controls): those the kind shows as hers, the ones its form
// shows, are `given`'s; the others are the kind's own there, never hers, and stay as `held`. The one
// rule of which switches each reader takes (the printed menu, the online menu, its printed QR).
MenuSwitches usersSwitchesTaken(const KindShows& shows, MenuSwitches held, const MenuSwitches& given);

// The second language of a menu whose first language is `first`: none where it is the first again.
std::optional<std::int64_t> secondLanguageOf(std::int64_t first, std::optional<std::int64_t> second);

// What a narrowing keeps. A send keeps what the server takes though the kind's screens do not show it
// (the beer prices of a menu «sin precios», the other drinks as an empty list, every text of the
// bar); a comparison drops it, so that it never decides whether two menus are one order.
enum class NarrowedFor { sending, comparing };

// The menu as a menu of its kind shows it, by the kind's rules `rules` (none: those of the note the
// document carries, else only what its switches and kind decide). A made document carries the note
// of its kind; comparing, an earlier version's note is read as that version wrote it (its brands of
// another family and its featured format). Narrowing twice gives what narrowing once gives.
void narrowToItsKind(SaveBrochuresOrder& order, const Brochures::Type* rules, NarrowedFor purpose);
