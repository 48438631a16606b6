#pragma once
// A coloured disc inside a ring: one colour of the textile colour picker. Loaded from the
// interface file "SelectableCircleUIView".
#include <optional>

#include "platform/ui/View.h"

class SelectableCircleUIView : public ui::View {
public:
    static constexpr const char* nibName = "SelectableCircleUIView";
    static void registerNib();

    ui::Outlet<ui::View> backCircleView;
    ui::Outlet<ui::View> ringView;

    // The disc's colour.
    std::optional<ui::Color> color() const;
    void setColor(std::optional<ui::Color> color);
    // The ring's colour; none makes it clear.
    ui::Color ringColor() const;
    void setRingColor(std::optional<ui::Color> color);

    // Makes both views circles; called once they are sized.
    void roundCorners();
};
