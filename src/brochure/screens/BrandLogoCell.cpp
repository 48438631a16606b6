/*
 * Builds the logo image inside a bordered view in the constructor, so setLogo and consoleValue can
 * rely on both. Nothing here sets the border colour: whoever fills the cell does, and consoleValue
 * reads it back to choose its text.
 */
#include "brochure/screens/BrandLogoCell.h"

#include "common/TextInputFilters.h"
#include "ui/CatalogueImage.h"

ui::Color BrandLogoCell::includedColour()
{
    return {0.3, 1.0, 0.53, 1.0};
}

ui::Color BrandLogoCell::missingColour()
{
    return colorFromHexString("#FF4A4A").value_or(ui::Color{});
}

BrandLogoCell::BrandLogoCell()
{
    auto border = contentView().add<RoundedUIView>("borderView");
    borderView = border;
    imageCell = border->add<ui::ImageView>("imageCell");
}

void BrandLogoCell::setLogo(const HashedResource& image)
{
    setCatalogueImage(*imageCell, image);
    imageCell->setContentMode(ui::ContentMode::scaleAspectFit);
}

std::string BrandLogoCell::consoleValue() const
{
    const auto& colour = borderView->borderColor();
    // The match is exact, so a colour other than these two gives an empty text.
    if (colour == includedColour())
        return "marco verde: la carta incluye la marca";
    if (colour == missingColour())
        return "marco rojo: la carta no incluye la marca";
    return {};
}
