#pragma once
// The catalogue's pictures on the activation screens, through the shared image cache, without
// placeholder: a picture that cannot be loaded leaves its view or button without image.
#include <memory>
#include <optional>

#include "models/HashedResource.h"
#include "platform/ui/Controls.h"

void loadActivationImage(ui::ImageView& view, const std::optional<HashedResource>& image);
// The button's image for one state; the button is only reached while it still exists.
void loadActivationImage(const std::shared_ptr<ui::Button>& button, const HashedResource& image, ui::ControlState state);
