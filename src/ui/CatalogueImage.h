#pragma once
// Shows a catalogue picture through the shared image cache, known by its cache key and fetched
// from its address; no placeholder and no handlers. None clears the view.
#include <optional>

#include "models/HashedResource.h"

namespace ui {
class Button;
class ImageView;
}

void setCatalogueImage(ui::ImageView& view, const std::optional<HashedResource>& image);
// The button's image for the normal state.
void setCatalogueImage(ui::Button& button, const std::optional<HashedResource>& image);
