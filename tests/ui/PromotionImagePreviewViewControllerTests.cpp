/*
 * Pushes an image preview that was given no picture and checks that the image already on its
 * button survives.
 */
#include "app/AppTestSupport.h"
#include "ui/PromotionImagePreviewViewController.h"

namespace {

class PromotionImagePreviewViewControllerTest : public apptest::NavigationShellTest {};

TEST_F(PromotionImagePreviewViewControllerTest, ImagePreviewWithoutAPictureKeepsItsOwnImage)
{
    auto window = show(navigation);
    auto preview = std::make_shared<PromotionImagePreviewViewController>();
    // The view is loaded before the push so that the placeholder is there when the screen appears,
    // and an overwrite at that moment would show.
    preview->loadViewIfNeeded();
    preview->imageButton->setImage(ui::Image::named("placeholder"));
    navigation->pushViewController(preview, false);
    ASSERT_TRUE(preview->imageButton->image());
    EXPECT_EQ(preview->imageButton->image()->assetName(), "placeholder");
}

// The opening screen of the date selector: keeps what the unwind hands back.

}
