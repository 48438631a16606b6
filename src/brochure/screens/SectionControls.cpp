/*
 * Stateless answers shared by the carousels and style sections: fixed option values, the current
 * orientation and the caption of a menu option.
 */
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
        // The only case that uses the factor: a default of 1.0 with a factor of 1.2 gives 1.2.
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

std::string styleOptionCaption(BrochureType kind, bool digital)
{
    // Checked first, so an online menu gets the same caption whatever its kind; `kind` decides
    // only between the video and the printed one.
    if (digital)
        return "Solicitar Carta Online";
    return std::string("Solicitar ") + (kind == BrochureType::video ? "Carta en formato Vídeo" : "Carta Impresa en papel (no recomendado)");
}
