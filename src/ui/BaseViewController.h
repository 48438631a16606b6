#pragma once
// The base of the home, profile and brochure editor screens: a light status bar.
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class BaseViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }
};
