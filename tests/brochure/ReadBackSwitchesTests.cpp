// A menu read back into the editor changes only what its kind shows: the user's switches its kind
// does not show as the user's stay as the editor held them.
#include "DraftFixture.h"

#include <filesystem>
#include <functional>

#include "brochure/SerializeAutoSave.h"
#include "brochure/document/KindShows.h"
#include "common/JSONCoders.h"

using draft_fixture::DraftTest;
using draft_fixture::parametersOf;
using Draft = BrochureIntermediateData;

namespace {

struct Switches {
    bool paper = false;
    bool online = false;
    bool printedQr = false;
    friend bool operator==(const Switches&, const Switches&) = default;
};

Switches switchesOf(const Draft& draft)
{
    // Each pair holds one value.
    EXPECT_EQ(draft.includePaperBrochure, draft.includePaperBrochureTmp);
    EXPECT_EQ(draft.includeDigitalBrochure, draft.includeDigitalBrochureTmp);
    EXPECT_EQ(draft.printDigitalBrochure, draft.printDigitalBrochureTmp);
    return {draft.includePaperBrochure, draft.includeDigitalBrochure, draft.printDigitalBrochure};
}

void setSwitches(Draft& draft, Switches switches)
{
    draft.includePaperBrochure = draft.includePaperBrochureTmp = switches.paper;
    draft.includeDigitalBrochure = draft.includeDigitalBrochureTmp = switches.online;
    draft.printDigitalBrochure = draft.printDigitalBrochureTmp = switches.printedQr;
}

// A stored document of `kind` whose pairs name the switches `named`, each of its first values the
// other way round.
SaveBrochuresOrder documentOf(BrochureType kind, Switches named)
{
    SaveBrochuresOrder order;
    order.menu.orderType = kind;
    order.includePaperBrochureTmp = named.paper;
    order.includeDigitalBrochureTmp = named.online;
    order.printDigitalBrochureTmp = named.printedQr;
    order.includePaperBrochure = !named.paper;
    order.includeDigitalBrochure = !named.online;
    order.printDigitalBrochure = !named.printedQr;
    return order;
}

}

TEST_F(DraftTest, AReadBackMenuTakesOnlyTheSwitchesItsKindShowsAsTheUsers)
{
    const Switches held {true, false, false};
    const Switches named {false, true, true};
    struct Case {
        const char* what;
        std::function<void(Brochures::Type::Parameters&)> rules;
        Switches expected;
    };
    const std::vector<Case> cases {
        {"both switches shown", [](auto&) {}, named},
        {"printed only (no online menu)", [](auto& p) { p.allowSelectDigitalBrochure = false; }, held},
        {"a printed menu it must print", [](auto& p) { p.allowNotSelectPaperBrouchure = false; }, {held.paper, named.online, named.printedQr}},
        {"no minimum of printed menus: online only", [](auto& p) { p.minimumOrderQuantity = 0; }, {held.paper, named.online, named.printedQr}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        AppSingleton::shared().applicationInformation = draft_fixture::catalogue();
        each.rules(parametersOf(BrochureType::chalkboard));
        Draft draft;
        setSwitches(draft, held);
        draft.load(documentOf(BrochureType::chalkboard, named));
        EXPECT_EQ(switchesOf(draft), each.expected);
    }

    // A kind the catalogue does not describe shows them all; the autosave holds them all as they are,
    // whatever its kind.
    AppSingleton::shared().applicationInformation = draft_fixture::catalogue();
    parametersOf(BrochureType::chalkboard).allowSelectDigitalBrochure = false;
    for (const bool autosave : {false, true}) {
        SCOPED_TRACE(autosave ? "the autosave of a printed-only kind" : "a kind the catalogue does not describe");
        Draft draft;
        setSwitches(draft, held);
        SaveBrochuresOrder order = documentOf(autosave ? BrochureType::chalkboard : BrochureType::mantel, named);
        if (autosave) {
            order.editorOnly.emplace();
            draft.restoreAutosave(order);
        } else {
            draft.load(order);
        }
        EXPECT_EQ(switchesOf(draft), named);
    }
}

// The draft a menu is read back into holds the switches the editor held: its draft's once it was
// opened in this run, else its autosave's, else those a user who never set them sees.
TEST_F(DraftTest, TheDraftReadBackIntoHoldsTheSwitchesTheEditorHeld)
{
    EXPECT_EQ(switchesOf(*draftToReadBackInto()), (Switches {switchesNeverSet.paper, switchesNeverSet.online, switchesNeverSet.printedQr}));

    Draft saved;
    saved.editedAs = BrochureType::beer;
    setSwitches(saved, {true, false, true});
    ASSERT_TRUE(writeToDocuments(temporalBrochureFileName, saved.autosaveAs(BrochureType::beer)));
    EXPECT_EQ(switchesOf(*draftToReadBackInto()), (Switches {true, false, true})) << "the autosave";

    auto editor = std::make_shared<Draft>();
    editor->editedAs = BrochureType::chalkboard;
    setSwitches(*editor, {false, false, false});
    Draft::setShared(editor);
    const std::shared_ptr<Draft> fresh = draftToReadBackInto();
    EXPECT_EQ(switchesOf(*fresh), (Switches {false, false, false})) << "the editor's draft";
    EXPECT_NE(fresh, editor);
    EXPECT_FALSE(fresh->editedAs);
    EXPECT_TRUE(std::filesystem::exists(foundation::documentsDirectory() / temporalBrochureFileName)) << "read, not removed";
}
