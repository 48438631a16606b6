#pragma once
// One brand logo printed on an order sheet, framed green when the menu includes the brand and
// red when it does not.
#include <string_view>

#include "models/HashedResource.h"
#include "platform/ui/CollectionView.h"
#include "ui/RoundedUIView.h"

class BrandLogoCell : public ui::CollectionViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "BrandLogoCell";
    // The frame of a brand the menu includes, and of one it lacks.
    static ui::Color includedColour();
    static ui::Color missingColour();

    BrandLogoCell();

    ui::Outlet<ui::ImageView> imageCell;
    ui::Outlet<RoundedUIView> borderView;

    void setLogo(const HashedResource& image);
    // What the frame's colour tells a person looking at it.
    std::string consoleValue() const override;
};
