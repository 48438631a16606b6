#pragma once
// One typography of the textile form: the text to print (or the font's name) in that font. A font
// the device lacks shows in the default font in red.
#include <string>
#include <string_view>

#include "platform/ui/CollectionView.h"

class SelectableTextCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "SelectableTextCollectionViewCell";

    SelectableTextCollectionViewCell();

    ui::Outlet<ui::Label> label;

    // The label's font becomes the named font at its current size, white, when the device has
    // it; otherwise the default font in "#FF4A4A".
    void setFontName(const std::string& fontName);
    // The console names the font, and says when the device lacks it.
    std::string consoleValue() const override;

private:
    std::string fontName_;
    bool fontAvailable_ = false;
};
