#pragma once
// A miniature of the cover-style strip: the style's thumbnail and, for a preferred style, a badge.
#include <string_view>

#include "platform/ui/CollectionView.h"

class ImageStyleCell : public ui::CollectionViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "imageMiniatureCell";

    ImageStyleCell()
    {
        styleImageCellButton = contentView().add<ui::ImageView>("styleImageCellButton");
        auto cap = contentView().add<ui::ImageView>("capImageView");
        cap->setImage(ui::Image::named("preferente"));
        capImageView = cap;
    }

    ui::Outlet<ui::ImageView> styleImageCellButton;
    ui::Outlet<ui::ImageView> capImageView;
};
