#pragma once
// An image as the server takes and gives it inside a document: "data:image/png;base64," followed
// by the standard Base64 text, without line breaks, of the image's PNG representation.
#include <optional>
#include <string>

#include "platform/ui/Image.h"

// The image of such a text: what follows its first "," read as strict Base64 and decoded as an
// image. Nothing for an absent or empty text, a text without ",", bad Base64 or bytes that are
// no image.
std::optional<ui::Image> imageFromDataAddress(const std::optional<std::string>& text);

// The text of an image; nothing when the image has no PNG representation.
std::optional<std::string> pngDataAddress(const ui::Image& image);
