#pragma once
// A panel with rounded corners; keeps a border width set from outside, else draws 1.0.
#include "platform/ui/View.h"

class RoundedUIView : public ui::View {
public:
    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        setCornerRadius(22.5);
        if (borderWidth() == 0)
            setBorderWidth(1.0);
    }
};
