/*
 * Turns an optional catalogue picture into the image cache's resource and hands it to the shared
 * cache, for image views and buttons alike.
 */
#include "ui/CatalogueImage.h"

#include "platform/services/ImageCache.h"

namespace {

std::optional<services::ImageResource> resource(const std::optional<HashedResource>& image)
{
    // None is passed on, not skipped, so a former picture does not remain.
    if (!image)
        return std::nullopt;
    return services::ImageResource{image->cacheKey, image->downloadURL.absoluteString()};
}

}

void setCatalogueImage(ui::ImageView& view, const std::optional<HashedResource>& image)
{
    services::ImageCache::shared().setImage(view, resource(image));
}

void setCatalogueImage(ui::Button& button, const std::optional<HashedResource>& image)
{
    services::ImageCache::shared().setImage(button, resource(image));
}
