#pragma once
// Shows an activation's detail document (the PDF cache's local copy or the remote address),
// portrait only, without status bar. The elements screen sets `urlToView` before it shows it.
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

class ActivationDetailViewController : public ui::ViewController {
public:
    ui::Outlet<ui::WebView> webView;
    std::optional<foundation::URL> urlToView;

    bool prefersStatusBarHidden() const { return true; }
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::orientationMask::portrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::portrait;
    }

    void loadView() override;
    void viewDidLoad() override;
};
