#pragma once
// Fills the image cache ahead of use, a few downloads at a time. After each resource is
// handled the progress callback hears the three lists so far: skipped (already cached),
// failed and completed (downloaded now); the completion hears the final lists. Both run on
// the main loop. Every resource of the list is counted once, duplicates included.
#include <functional>
#include <memory>
#include <vector>

#include "platform/services/ImageCache.h"

namespace services {

class ImagePrefetcher {
public:
    using Callback = std::function<void(const std::vector<ImageResource>& skipped, const std::vector<ImageResource>& failed,
                                        const std::vector<ImageResource>& completed)>;

    ImagePrefetcher(std::vector<ImageResource> resources, Callback progress = {}, Callback completion = {});

    int maxConcurrentDownloads = 5;

    // Once; the work goes on when the prefetcher itself is gone. An empty list completes at once.
    void start();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}
