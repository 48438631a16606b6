#pragma once
// The full-screen picture of a cover style or a brand QR that the style screen zooms to. It does
// what the poster preview does: shows `imageToShow` on `imageButton`, without status bar, and
// closes when the picture is tapped.
#include "ui/PromotionImagePreviewViewController.h"

class BrochureImagePreviewViewController : public PromotionImagePreviewViewController {
public:
    static constexpr const char* storyboardIdentifier = "BrochureImagePreviewViewController";
};
