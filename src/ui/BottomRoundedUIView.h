#pragma once
// A panel whose two bottom corners are rounded.
#include "platform/ui/View.h"
#include "ui/MaskedCorners.h"

class BottomRoundedUIView : public ui::View {
public:
    unsigned maskedCorners = maskedCorners::all;

    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        setCornerRadius(22.5);
        setBorderWidth(1.0);
        maskedCorners = maskedCorners::bottomLeft | maskedCorners::bottomRight;
    }
};
