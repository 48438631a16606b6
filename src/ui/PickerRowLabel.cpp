/*
 * Reuses the offered view only if it is a label; null or another type gets a new one. Size and
 * shrinking apply to new labels alone, while the title is set every time.
 */
#include "ui/PickerRowLabel.h"

std::shared_ptr<ui::Label> pickerRowLabel(std::shared_ptr<ui::View> reusingView, const std::string& title, double fontSize,
    bool shrinksToFit)
{
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setFont({"Montserrat-Regular", fontSize});
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::center);
        label->setAdjustsFontSizeToFitWidth(shrinksToFit);
    }
    label->setText(title);
    return label;
}
