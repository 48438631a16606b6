#pragma once
// A picture with a caption, loaded from the interface file "NamedImageView" (textile screens).
#include "platform/ui/Controls.h"

class NamedImageView : public ui::View {
public:
    static constexpr const char* nibName = "NamedImageView";
    static void registerNib();

    ui::Outlet<ui::ImageView> cardImage;
    ui::Outlet<ui::Label> cardLabel;
};
