#pragma once
// A centred label with fully rounded ends and a 1.5 border.
#include "platform/ui/Controls.h"

class RoundedUILabel : public ui::Label {
public:
    RoundedUILabel() { setTextAlignment(ui::TextAlignment::center); }

    void layoutSubviews() override
    {
        ui::Label::layoutSubviews();
        setCornerRadius(frame().size.height / 2);
        setBorderWidth(1.5);
    }
};
