/*
 * Checks a tile whose selection belongs to its owner. A tap asks the owner for the opposite of the
 * state shown, and the tile then follows what the owner reports, not what was requested. The owner
 * is either a scripted checker or the shared draft, and the tile holds it weakly. The last test
 * covers the height constraint of the tile's image.
 */
#include "DraftFixture.h"

#include "brochure/SelectableFormat.h"
#include "brochure/SelectableHighlightableElement.h"
#include "platform/ui/ViewController.h"

using draft_fixture::DraftTest;

namespace {

// An owner that answers as told and records what it was asked.
class ScriptedChecker : public SelectHighlightCheckerDelegate {
public:
    bool accepts = true;
    // Empty means the owner has no answer, which differs from false: the tile then keeps the state
    // it shows.
    std::optional<bool> state;
    std::vector<bool> requests;

    bool setFormatSelected(bool selected, std::int64_t, std::int64_t) override
    {
        requests.push_back(selected);
        return accepts;
    }
    std::optional<bool> isFormatSelected(std::int64_t, std::int64_t) override { return state; }
};

// The tile does not keep the delegate alive, so a caller that needs an answering owner must hold
// it for as long as the tile is used.
std::shared_ptr<SelectableHighlightableElement> elementTile(std::shared_ptr<SelectHighlightCheckerDelegate> delegate)
{
    registerSelectableElementNibs();
    auto tile = ui::Nib::instantiate<SelectableHighlightableElement>("SelectableHighlightableElement");
    tile->identifiers = SelectableHighlightableElement::Identifiers {12, 3};
    tile->delegate = std::move(delegate);
    // Takes the starting state from the owner, so a checker with state true yields a selected tile
    // before any tap.
    tile->refreshSelection();
    return tile;
}

void tap(ui::Button& button)
{
    button.sendActions(ui::ControlEvent::touchUpInside);
}

}

TEST_F(DraftTest, ElementTileShowsWhatItsOwnerReports)
{
    auto checker = std::make_shared<ScriptedChecker>();
    checker->state = true;
    auto tile = elementTile(checker);
    ASSERT_TRUE(tile->isSelected);
    EXPECT_FALSE(tile->selectedFrameView->isHidden());

    checker->accepts = false;
    tap(*tile->selectButton);
    EXPECT_EQ(checker->requests, std::vector<bool> {false});
    EXPECT_TRUE(tile->isSelected) << "a refused deselection leaves the tile selected";
    EXPECT_FALSE(tile->selectedFrameView->isHidden());

    checker->accepts = true;
    checker->state.reset();
    tap(*tile->selectButton);
    EXPECT_TRUE(tile->isSelected) << "no answer: the tile stays as it was";

    checker->state = false;
    tap(*tile->selectButton);
    EXPECT_FALSE(tile->isSelected);
    EXPECT_TRUE(tile->selectedFrameView->isHidden());
}

TEST_F(DraftTest, ElementTileSelectsTheFormatInTheDraft)
{
    auto draft = BrochureIntermediateData::shared();
    auto tile = elementTile(draft);
    EXPECT_FALSE(tile->isSelected);
    tap(*tile->selectButton);
    EXPECT_TRUE(tile->isSelected);
    // The draft groups formats by brand: identifiers {12, 3} become format 12 under brand 3.
    // Deselecting the brand's last format must remove the brand too, not leave an empty entry.
    EXPECT_EQ(draft->selectedBrands, (BrochureIntermediateData::BrandFormats {{3, {12}}}));
    tap(*tile->selectButton);
    EXPECT_FALSE(tile->isSelected);
    EXPECT_TRUE(draft->selectedBrands.empty());
}

TEST_F(DraftTest, ElementTileDoesNotKeepItsOwnerAlive)
{
    auto checker = std::make_shared<ScriptedChecker>();
    checker->state = true;
    auto tile = elementTile(checker);
    std::weak_ptr<ScriptedChecker> watched = checker;
    checker.reset();
    EXPECT_TRUE(watched.expired()) << "the screen that owns the tile would never be freed";
    tap(*tile->selectButton);
    tile->refreshSelection();
    EXPECT_TRUE(tile->isSelected) << "without its owner the tile stays as it was";
}

TEST_F(DraftTest, ElementTileImageProportionReplacesTheHeightConstraint)
{
    auto tile = elementTile(std::make_shared<ScriptedChecker>());
    auto old = tile->imageHeightConstraint;
    ASSERT_EQ(old->multiplier(), 1.0);
    tile->setImageProportion(0.5);
    // The constraint is replaced, not changed, so a pointer taken before setImageProportion() is
    // left with an inactive one. The new one must keep the identifier and be among the tile's own
    // constraints.
    EXPECT_NE(tile->imageHeightConstraint, old);
    EXPECT_EQ(tile->imageHeightConstraint->multiplier(), 0.5);
    EXPECT_EQ(tile->imageHeightConstraint->constant(), 0.0);
    EXPECT_EQ(tile->imageHeightConstraint->identifier(), old->identifier());
    EXPECT_FALSE(old->isActive());
    const auto& constraints = tile->constraints();
    EXPECT_NE(std::find(constraints.begin(), constraints.end(), tile->imageHeightConstraint), constraints.end());
}
