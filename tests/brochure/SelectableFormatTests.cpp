/*
 * Taps one format tile and checks its flag, frame, label colours, the shared draft and the calls
 * to its owner. A refused identifier changes nothing and never reaches the owner, while an
 * accepted one is also written to the draft as selectedFormatIdentifier.
 */
#include "DraftFixture.h"

#include "brochure/SelectableFormat.h"
#include "platform/ui/ViewController.h"

using draft_fixture::DraftTest;

namespace {

class RecordingFormatOwner : public SelectFormatDelegate {
public:
    std::vector<SelectableFormat*> selected;
    void formatSelected(SelectableFormat& tile) override { selected.push_back(&tile); }
};

void tap(ui::Button& button)
{
    button.sendActions(ui::ControlEvent::touchUpInside);
}

}

TEST_F(DraftTest, ChalkboardTileTakesOnlyFormatsTheDraftAccepts)
{
    registerSelectableElementNibs();
    auto owner = std::make_shared<RecordingFormatOwner>();
    auto tile = ui::Nib::instantiate<SelectableFormat>("SelectableFormat");
    ASSERT_TRUE(tile);
    tile->delegate = owner;
    tile->imageView->setImage(ui::Image::named("pizarra"));
    tile->identifier = 7;   // not a catalogue chalkboard format
    tap(*tile->selectButton);
    EXPECT_FALSE(tile->isSelected);
    EXPECT_TRUE(owner->selected.empty());

    tile->identifier = 50;
    tap(*tile->selectButton);
    EXPECT_TRUE(tile->isSelected);
    EXPECT_FALSE(tile->selectedFrameView->isHidden());
    EXPECT_EQ(tile->elementFirstLabel->textColor(), (ui::Color {0.3, 1.0, 0.53, 1.0}));
    EXPECT_FALSE(tile->imageView->image()) << "no picture for the selected state";
    EXPECT_EQ(BrochureIntermediateData::shared()->selectedFormatIdentifier, 50);
    // This tap reports to the owner again although the selection does not change: the refused tap
    // counted 0, the accepted one 1, this one 2.
    tap(*tile->selectButton);
    EXPECT_TRUE(tile->isSelected) << "a tap never deselects";
    EXPECT_EQ(owner->selected.size(), 2u);

    // A tap cannot deselect, so the flag is cleared directly and updateAppearance() brings the
    // frame and colours in line.
    tile->isSelected = false;
    tile->updateAppearance();
    EXPECT_TRUE(tile->selectedFrameView->isHidden());
    EXPECT_EQ(tile->elementSecondLabel->textColor(), ui::Color::white());
}
