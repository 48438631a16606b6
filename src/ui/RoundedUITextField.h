#pragma once
// A text field with fully rounded ends and its text inset by 10 points on each side.
#include "platform/ui/TextField.h"

class RoundedUITextField : public ui::TextField {
public:
    double leftMargin = 10.0;

    // Where the text is laid out, shown and edited alike: the bounds narrowed by the margin on
    // each side.
    ui::Rect textRect(const ui::Rect& bounds) const
    {
        return {bounds.origin.x + leftMargin, bounds.origin.y, bounds.size.width - 2 * leftMargin, bounds.size.height};
    }
    ui::Rect editingRect(const ui::Rect& bounds) const { return textRect(bounds); }

    void layoutSubviews() override
    {
        ui::TextField::layoutSubviews();
        setCornerRadius(frame().size.height / 2);
        setBorderWidth(0.5);
    }
};
