#include "brochure/screens/SectionControls.h"

#include <numbers>

#include "platform/ui/Application.h"

double sectionCarouselOptionValue(ui::CarouselOption option, double defaultValue, double spacingFactor)
{
    switch (option) {
    case ui::CarouselOption::wrap:
        return 1.0;
    case ui::CarouselOption::visibleItems:
        return 3;
    case ui::CarouselOption::arc:
        return std::numbers::pi;
    case ui::CarouselOption::spacing:
        return defaultValue * spacingFactor;
    case ui::CarouselOption::fadeMin:
    case ui::CarouselOption::fadeMax:
        return 0.0;
    case ui::CarouselOption::fadeMinAlpha:
        return 0.6;
    default:
        return defaultValue;
    }
}

bool isLandscapeInterface()
{
    const auto orientation = ui::Application::shared().statusBarOrientation();
    return orientation == ui::InterfaceOrientation::landscapeLeft || orientation == ui::InterfaceOrientation::landscapeRight;
}

std::shared_ptr<ui::Label> pickerRowLabel(std::shared_ptr<ui::View> reusingView, const std::string& title, double fontSize)
{
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setFont({"Montserrat-Regular", fontSize});
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::center);
    }
    label->setText(title);
    return label;
}
