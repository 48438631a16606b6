#pragma once
// A panel whose two top corners are rounded.
#include "platform/ui/View.h"
#include "ui/MaskedCorners.h"

class TopRoundedUIView : public ui::View {
public:
    unsigned maskedCorners = maskedCorners::all;

    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        setCornerRadius(22.5);
        setBorderWidth(1.0);
        maskedCorners = maskedCorners::topLeft | maskedCorners::topRight;
    }
};
