/*
 * Shows a font's name setting in that very font: setFontName looks the font up and styles the
 * label, and consoleValue reports the name with the result of that last lookup.
 */
#include "textile/SelectableTextCollectionViewCell.h"

#include "common/TextInputFilters.h"
#include "platform/services/FontRegistry.h"

SelectableTextCollectionViewCell::SelectableTextCollectionViewCell()
{
    auto text = contentView().add<ui::Label>("label");
    text->setTextAlignment(ui::TextAlignment::center);
    label = text;
}

void SelectableTextCollectionViewCell::setFontName(const std::string& fontName)
{
    fontName_ = fontName;
    fontAvailable_ = services::FontRegistry::shared().isFontAvailable(fontName);
    // Read first, because setFont replaces the whole font and the label's size has to survive.
    const double size = label->font().size;
    if (fontAvailable_) {
        label->setFont(ui::Font{fontName, size});
        label->setTextColor(ui::Color::white());
    } else {
        label->setFont(ui::Font{"", size});
        label->setTextColor(colorFromHexString("#FF4A4A"));
    }
}

std::string SelectableTextCollectionViewCell::consoleValue() const
{
    return fontAvailable_ ? fontName_ : fontName_ + " (fuente no instalada)";
}
