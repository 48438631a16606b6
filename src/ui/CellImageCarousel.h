#pragma once
// A collection cell that shows one picture (poster styles, textile products).
#include <string_view>

#include "platform/ui/CollectionView.h"

class CellImageCarousel : public ui::CollectionViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "CellImageCarousel";

    CellImageCarousel() { imageView = contentView().add<ui::ImageView>("imageView"); }

    ui::Outlet<ui::ImageView> imageView;
};
