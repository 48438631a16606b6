#pragma once
// Downloaded images kept in memory and on disk, keyed by a resource's cache key. The disk level
// lives in the Caches folder under "ImageCache", one file per key named by a hash of the key
// (never the key itself). Simultaneous requests for one key share one download.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace ui {
class ImageView;
class Button;
}

namespace services {

// A remote image: the key it is cached under and the address it is downloaded from.
struct ImageResource {
    std::string cacheKey;
    std::string downloadURL;

    friend bool operator==(const ImageResource&, const ImageResource&) = default;
};

enum class ImageCacheType { none, memory, disk };

struct ImageRetrieveResult {
    std::optional<ui::Image> image;             // the bytes as downloaded, under the cache key; none on failure
    ImageCacheType cacheType = ImageCacheType::none;   // where it was found; none when downloaded
    std::optional<std::string> error;
};

class ImageCache {
public:
    static ImageCache& shared();

    // The memory level alone: nothing is loaded.
    std::optional<ui::Image> imageFromMemoryCache(const std::string& cacheKey) const;
    bool isCachedInMemory(const std::string& cacheKey) const;

    // Memory, then disk, then a download; the completion runs once, on the main loop. A
    // download counts only with a 2xx status and a body that decodes as an image.
    void retrieveImage(const ImageResource& resource, std::function<void(ImageRetrieveResult)> completion);

    // Shows the resource's image on the view, or clears it when there is none. A cached image
    // shows at once, otherwise the view is cleared and the image shown when it arrives, unless
    // the view was given another resource meanwhile. Failures leave the view empty. A late image
    // reaches only a view held by a shared pointer, as the kit's views are; one that is gone is skipped.
    void setImage(ui::ImageView& view, const std::optional<ImageResource>& resource);
    // The same for a button's image in its normal state.
    void setImage(ui::Button& button, const std::optional<ImageResource>& resource);

    void clearMemoryCache();
    void clearDiskCache();
    std::filesystem::path diskCacheDirectory() const;
    // Least recently used images leave the memory level past this many bytes.
    void setMemoryLimit(std::size_t bytes);

    void resetForTesting();

    struct State;

private:
    ImageCache();
    std::shared_ptr<State> state_;
};

}
