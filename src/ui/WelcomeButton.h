#pragma once
// One module button of the home screen, loaded from the interface file "WelcomeButton"; the home
// screen sets the label, the button's image, the tag and the action.
#include "platform/ui/Controls.h"

class WelcomeButton : public ui::View {
public:
    static constexpr const char* nibName = "WelcomeButton";
    static void registerNib();

    ui::Outlet<ui::Button> button;
    ui::Outlet<ui::Label> label;
};
