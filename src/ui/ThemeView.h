#pragma once
// Shows a selling-sheet style's picture full screen, portrait only, without status bar; the
// style page sets `imageToShow`.
#include <optional>

#include "models/HashedResource.h"
#include "platform/ui/ViewController.h"

class ThemeView : public ui::ViewController {
public:
    ui::Outlet<ui::Button> showingImageButton;
    std::optional<HashedResource> imageToShow;

    void doDismissController();

    bool prefersStatusBarHidden() const { return true; }
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::orientationMask::portrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::portrait;
    }

    void loadView() override;
    void viewWillAppear(bool animated) override;
};
