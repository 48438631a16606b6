#pragma once
// What a control of the drink-menu editor shows first, where the user never set it: worked out here
// from the catalogue and the brands and formats the draft holds, never by the editor's own rules,
// and checked field by field against what the console prints. A menu that leaves the editor (placed,
// kept, waiting in the outbox) keeps what it showed then: from then on each such field must show
// what it showed when it left, whatever the catalogue says.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "brochure/document/SaveBrochuresOrder.h"
#include "brochure/walk/Walk.h"
#include "common/Enumerations.h"
#include "models/ApplicationInformation.h"

namespace walk {

class World;

// Why the document a send posted holds another value than the kind's screens printed for one of its
// fields in `shows` (what a count, a style, its cover brands and attribute values, a language, the
// second price and its type, «sin precios», a QR material, a layout, an order sheet or a featured
// product control printed), read with the catalogue `catalogue`; nothing when each field holds what
// its control printed. Computes nothing the editor computes: each printed name or number is looked
// up in the catalogue.
std::optional<std::string> sentAsPrinted(const ApplicationInformation& catalogue, const std::string& shows,
    const SaveBrochuresOrder& sent);

class FirstValues {
public:
    // The controls the step set are the user's, and the fields that follow them; `shown` is what the
    // open kind showed before it.
    void stepTaken(const Step& step, BrochureType open, const std::string& shown);
    // `kind` left the editor showing `shows`: what its fields showed there is its own from then on.
    void left(BrochureType kind, const std::string& shows);
    // The draft was replaced by a stored order of `kind` that shows `shows`: the other kinds show
    // their first values again.
    void replaced(BrochureType kind, const std::string& shows);
    // The catalogue changed what `kind` may hold: what its fields kept show now is what goes (the
    // send's judge compares the document with it), kept from then on.
    void catalogueChanged(BrochureType kind, const std::string& shows);
    // Whether the user set, in the style section `section` of `kind`, what belongs to the style
    // shown: its cover brands or its attribute values.
    bool userSetAfterStyle(BrochureType kind, const std::string& section) const;

    // Why a field of `kind` shows another first value than the catalogue gives, or another value
    // than when it left the editor; nothing when each shows what it should.
    std::optional<std::string> check(const World& world, BrochureType kind, const std::string& shows) const;

private:
    struct Kept {
        std::set<std::string> set;                   // the fields the user set
        std::map<std::string, std::string> held;     // the fields kept when the menu left the editor
        std::set<std::string> styleOwnSet;           // the style sections whose style's own the user set
        // The user took the featured product away, deleting its row in «Precios»: none is featured
        // until the user features one.
        bool featuredTakenAway = false;
    };
    void setField(BrochureType kind, const std::string& field);
    void clearField(BrochureType kind, const std::string& field);
    // A field a control changed may change too: one the kind has of its own is left to the editor.
    void loosen(BrochureType kind, const std::string& field);

    std::map<BrochureType, Kept> kinds_;
};

}
