#pragma once
// A multi-line text view with rounded corners (the comment fields).
#include "platform/ui/TextField.h"

class RoundedUITextView : public ui::TextView {
public:
    void layoutSubviews() override
    {
        ui::TextView::layoutSubviews();
        setCornerRadius(22.5);
        setBorderWidth(1.0);
    }
};
