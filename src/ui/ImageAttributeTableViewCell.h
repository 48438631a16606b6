/*
 * Lays out a table cell in its constructor and exposes the five subviews as public outlets. The
 * cell sets no text, image or button action of its own, so the code that uses it has to fill the
 * outlets and wire both buttons.
 */
#pragma once
// One attribute that takes an image (a logo): attach it, see it, remove it.
#include <string_view>

#include "platform/ui/TableView.h"

class ImageAttributeTableViewCell : public ui::TableViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "imageAttributeCell";

    ImageAttributeTableViewCell()
    {
        // The outlets are filled during construction, so they can be used as soon as the cell
        // exists.
        nameLabel = contentView().add<ui::Label>("nameLabel");
        attachLogoImageButton = contentView().add<ui::Button>("attachLogoImageButton");
        attachLogoLabel = contentView().add<ui::Label>("attachLogoLabel");
        imageLogo = contentView().add<ui::ImageView>("imageLogo");
        removeImageLogoButton = contentView().add<ui::Button>("removeImageLogoButton");
    }

    ui::Outlet<ui::Label> nameLabel;
    ui::Outlet<ui::Button> attachLogoImageButton;
    ui::Outlet<ui::Label> attachLogoLabel;
    ui::Outlet<ui::ImageView> imageLogo;
    ui::Outlet<ui::Button> removeImageLogoButton;
};
