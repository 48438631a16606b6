#pragma once
// A collection cell that shows one picture (activation elements).
#include <string_view>

#include "platform/ui/CollectionView.h"

class SimpleImageCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "SimpleImageCollectionViewCell";

    SimpleImageCollectionViewCell() { imageView = contentView().add<ui::ImageView>("imageView"); }

    ui::Outlet<ui::ImageView> imageView;
};
