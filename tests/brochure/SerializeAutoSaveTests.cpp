// The editor's autosave of the shared draft.
#include "brochure/SerializeAutoSave.h"

#include "brochure/DraftFixture.h"

namespace {

using draft_fixture::DraftTest;

TEST_F(DraftTest, AutosaveWritesTheIncompleteDraftThatReadsBackIntoTheSameOrder)
{
    auto draft = BrochureIntermediateData::shared();
    draft->editedAs = BrochureType::beer;
    // A second language the beer menu does not send, and another kind's own style.
    ASSERT_TRUE(draft->setSelectedLanguages(BrochureType::beer, 1, 2));
    draft->chooseStyle(BrochureType::beverage, StyleSide::printed, 21);
    ASSERT_TRUE(draft->makeOrder(NetworkManager::OrderRequestType::saveCloud, true, BrochureType::beer) == std::nullopt)
        << "the fixture's draft is expected to be incomplete";
    ASSERT_TRUE(saveAutosaveDraft());
    auto stored = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(makeJSONEncoder().encode(*stored),
        makeJSONEncoder().encode(draft->autosaveAs(BrochureType::beer)));
    EXPECT_EQ(stored->menu.orderType, BrochureType::beer);
    EXPECT_EQ(stored->menu.language2Id, 2) << "the user's own pair, for the next kind that offers it";
    BrochureIntermediateData restored;
    restored.restoreAutosave(*stored);
    EXPECT_EQ(restored.choicesOf(BrochureType::beverage).style, 21);
}

// The autosave is the menu of the kind the editor was opened as, whichever module is open now; a
// draft no editor holds has none.
TEST_F(DraftTest, AutosaveIsOfTheKindTheEditorWasOpenedAs)
{
    auto draft = BrochureIntermediateData::shared();
    EXPECT_FALSE(saveAutosaveDraft());
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / std::string(temporalBrochureFileName)));
    draft->editedAs = BrochureType::wineA4;
    AppSingleton::shared().actualSection = SectionIdentifier(SectionIdentifier::Textile{ApplicationType::textil});
    ASSERT_TRUE(saveAutosaveDraft());
    const auto stored = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->menu.orderType, BrochureType::wineA4);
}

}
