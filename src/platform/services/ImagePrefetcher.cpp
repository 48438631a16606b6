/*
 * Feeds a list of resources through ImageCache with a bounded number of requests open at once.
 * start fixes the limit and queues the first batch on the main loop; each answer is sorted into
 * one of three lists, reported, and then makes room for the next request. The callbacks own the
 * shared state, which keeps the run alive without the prefetcher.
 */
#include "platform/services/ImagePrefetcher.h"

#include "platform/dispatch/Dispatch.h"

namespace services {

struct ImagePrefetcher::State {
    std::vector<ImageResource> resources;
    Callback progress;
    Callback completion;
    int maxConcurrentDownloads = 5;
    std::size_t next = 0;
    int running = 0;
    bool started = false;
    std::vector<ImageResource> skipped;
    std::vector<ImageResource> failed;
    std::vector<ImageResource> completed;

    std::size_t handled() const { return skipped.size() + failed.size() + completed.size(); }

    // Main loop only: every step below runs there, so nothing needs a lock.
    static void startNext(const std::shared_ptr<State>& state)
    {
        // With 7 resources and a limit of 5, five start at once and each of the first two answers
        // starts one more.
        while (state->running < state->maxConcurrentDownloads && state->next < state->resources.size()) {
            ImageResource resource = state->resources[state->next++];
            ++state->running;
            ImageCache::shared().retrieveImage(resource, [state, resource](ImageRetrieveResult result) {
                --state->running;
                if (!result.image)
                    state->failed.push_back(resource);
                else if (result.cacheType == ImageCacheType::none)
                    state->completed.push_back(resource);
                else
                    state->skipped.push_back(resource);
                if (state->progress)
                    state->progress(state->skipped, state->failed, state->completed);
                // The three lists together grow by one per answer, so this holds exactly once,
                // after the last.
                if (state->handled() == state->resources.size()) {
                    if (state->completion)
                        state->completion(state->skipped, state->failed, state->completed);
                    return;
                }
                startNext(state);
            });
        }
    }
};

ImagePrefetcher::ImagePrefetcher(std::vector<ImageResource> resources, Callback progress, Callback completion)
    : state_(std::make_shared<State>())
{
    state_->resources = std::move(resources);
    state_->progress = std::move(progress);
    state_->completion = std::move(completion);
}

void ImagePrefetcher::start()
{
    if (state_->started)
        return;
    state_->started = true;
    // A limit of zero or less would start nothing and never complete.
    state_->maxConcurrentDownloads = std::max(1, maxConcurrentDownloads);
    auto state = state_;
    dispatch::main().async([state] {
        if (state->resources.empty()) {
            if (state->completion)
                state->completion({}, {}, {});
            return;
        }
        State::startNext(state);
    });
}

}
