#pragma once
// The launch screen ("LaunchScreen"/"LaunchViewControllerIdentifier"): the logo, shown while the
// application logs in again at start-up.
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"

class LaunchViewController : public ui::ViewController {
public:
    ui::Outlet<ui::ImageView> logoImageView;

    void loadView() override;
};
