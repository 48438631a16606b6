#pragma once
// What the editor's carousels and pickers share: the carousels' option values, the orientation
// they size new items by, and (from the shell) the label of a picker row; and the captions of the
// configuration's options that the style sections depend on.
#include <memory>
#include <string>

#include "common/Enumerations.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Controls.h"
#include "ui/PickerRowLabel.h"

// Wrapping, three items in view on a half circle, no fading but a minimum alpha of 0.6;
// `spacingFactor` scales the carousel's own spacing. Any other option keeps its default.
double sectionCarouselOptionValue(ui::CarouselOption option, double defaultValue, double spacingFactor);

// The status bar's orientation is landscape, left or right.
bool isLandscapeInterface();

// The configuration form's caption of the option a style section needs: the online menu's, or
// the printed menu's for the kind.
std::string styleOptionCaption(BrochureType kind, bool digital);
