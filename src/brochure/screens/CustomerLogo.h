#pragma once
// The bar's own logo as a drink-menu customer record keeps it: "data:image/png;base64," followed
// by the standard Base64 text, without line breaks, of the image's PNG representation.
#include <optional>
#include <string>

#include "platform/ui/Image.h"

// The image of a stored logo text: what follows its first "," read as strict Base64 and decoded as
// an image. Nothing for an absent or empty text, a text without ",", bad Base64 or bytes that are
// no image.
std::optional<ui::Image> customerLogoImage(const std::optional<std::string>& text);

// The stored text of an image; nothing when the image has no PNG representation.
std::optional<std::string> customerLogoText(const ui::Image& image);
