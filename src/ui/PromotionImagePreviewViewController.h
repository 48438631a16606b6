#pragma once
// Shows a poster's picture full screen, without status bar; the poster form sets `imageToShow`.
#include <optional>

#include "models/HashedResource.h"
#include "platform/ui/ViewController.h"

class PromotionImagePreviewViewController : public ui::ViewController {
public:
    ui::Outlet<ui::Button> imageButton;
    std::optional<HashedResource> imageToShow;

    void dismissAction();

    bool prefersStatusBarHidden() const { return true; }
    void loadView() override;
    void viewWillAppear(bool animated) override;
};
