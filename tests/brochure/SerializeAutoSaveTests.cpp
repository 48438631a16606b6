// The editor's autosave of the shared draft.
#include "brochure/SerializeAutoSave.h"

#include "brochure/DraftFixture.h"

namespace {

using draft_fixture::DraftTest;

TEST_F(DraftTest, AutosaveWritesTheIncompleteDraftThatReadsBackIntoTheSameOrder)
{
    auto draft = BrochureIntermediateData::shared();
    ASSERT_TRUE(draft->makeOrder(NetworkManager::OrderRequestType::saveCloud, true) == std::nullopt)
        << "the fixture's draft is expected to be incomplete";
    ASSERT_TRUE(saveAutosaveDraft());
    auto stored = loadDocumentsJSON<SaveBrochuresOrder>(temporalBrochureFileName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(makeJSONEncoder().encode(*stored),
        makeJSONEncoder().encode(*draft->makeOrder(NetworkManager::OrderRequestType::saveCloud, false)));
}

TEST_F(DraftTest, AutosaveWithoutAnOpenDrinkMenuWritesNothing)
{
    AppSingleton::shared().actualSection = std::nullopt;
    EXPECT_FALSE(saveAutosaveDraft());
    EXPECT_FALSE(std::filesystem::exists(foundation::documentsDirectory() / std::string(temporalBrochureFileName)));
}

}
