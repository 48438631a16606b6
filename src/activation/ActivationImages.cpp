/*
 * Turns the catalogue's hashed pictures into cache resources, keyed by their cacheKey, and has the
 * shared image cache load them into views and buttons.
 */
#include "activation/ActivationImages.h"

#include "platform/services/ImageCache.h"

namespace {

services::ImageResource imageResource(const HashedResource& image)
{
    return services::ImageResource{image.cacheKey, image.downloadURL.absoluteString()};
}

}

void loadActivationImage(ui::ImageView& view, const std::optional<HashedResource>& image)
{
    std::optional<services::ImageResource> resource;
    if (image)
        resource = imageResource(*image);
    // Called even without an image, so the cache is told that the view has none.
    services::ImageCache::shared().setImage(view, resource);
}

void loadActivationImage(const std::shared_ptr<ui::Button>& button, const HashedResource& image, ui::ControlState state)
{
    if (state == ui::ControlState::normal) {
        services::ImageCache::shared().setImage(*button, imageResource(image));
        return;
    }
    // The result is set by hand for the other states. The weak pointer lets the button go away
    // during the retrieval, and a result without an image leaves the button as it was.
    services::ImageCache::shared().retrieveImage(imageResource(image),
        [weak = std::weak_ptr<ui::Button>(button), state](services::ImageRetrieveResult result) {
            auto target = weak.lock();
            if (target && result.image)
                target->setImage(result.image, state);
        });
}
