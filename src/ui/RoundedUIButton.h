#pragma once
// A button with fully rounded ends, a 1.0 border and its title inset 5 and 20 points.
#include "platform/ui/Controls.h"

class RoundedUIButton : public ui::Button {
public:
    ui::EdgeInsets titleEdgeInsets;

    void layoutSubviews() override
    {
        ui::Button::layoutSubviews();
        setCornerRadius(frame().size.height / 2);
        titleEdgeInsets = {5, 20, 5, 20};
        setBorderWidth(1.0);
    }
};
