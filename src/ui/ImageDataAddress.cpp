/*
 * Converts between images and Base64 data addresses, passing on a failed step as an empty
 * optional. Writing puts the PNG prefix first, while reading accepts whatever stands before the
 * comma.
 */
#include "ui/ImageDataAddress.h"

#include "platform/foundation/Base64.h"

namespace {

constexpr const char* logoPrefix = "data:image/png;base64,";

}

std::optional<ui::Image> imageFromDataAddress(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    // In "data:image/png;base64,AAAA" the comma is at index 21 and the Base64 text starts at 22. A
    // comma at the very end leaves an empty text to decode, which substr allows.
    const std::size_t comma = text->find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    // The media type before the comma is not examined.
    std::optional<std::string> bytes = foundation::base64Decode(std::string_view(*text).substr(comma + 1));
    if (!bytes)
        return std::nullopt;
    return ui::Image::decodedAsPNG(*bytes);
}

std::optional<std::string> pngDataAddress(const ui::Image& image)
{
    std::optional<std::string> png = image.pngData();
    if (!png)
        return std::nullopt;
    return logoPrefix + foundation::base64Encode(*png);
}
