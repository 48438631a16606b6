/*
 * Finds an image in memory, then on disk, then on the network, and hands the result to everyone
 * waiting for its key. retrieveImage queues the caller under the key; only the first caller starts
 * the work, the disk read runs on a background queue, and finish stores the image and answers the
 * whole queue. Both setImage calls build on this, numbering each load so that a late image reaches
 * its view only if nothing newer was asked for. Everything shares one State guarded by its mutex;
 * work under way holds that State weakly and stops when it is gone.
 */
#include "platform/services/ImageCache.h"

#include <algorithm>
#include <iostream>
#include <list>
#include <map>
#include <mutex>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/StableHash.h"
#include "platform/net/Download.h"
#include "platform/ui/Controls.h"

namespace services {

namespace {

using Completion = std::function<void(ImageRetrieveResult)>;

// A stable name for the key's file. The file also holds the key, so two keys
// that share a hash never see each other's image.
std::string fileNameForKey(const std::string& key)
{
    return foundation::stableHashText(key);
}

// The disk file: the key's length in decimal, a line feed, the key, then the image's bytes.
std::string diskRecord(const std::string& key, const std::string& data)
{
    // The length marks where the key ends, so the key itself may hold line feeds. Key "a/b" with
    // data "XYZ" gives "3", a line feed, then "a/bXYZ".
    return std::to_string(key.size()) + "\n" + key + data;
}

std::optional<std::string> imageDataFromRecord(const std::string& key, const std::string& record)
{
    auto newline = record.find('\n');
    if (newline == std::string::npos || record.compare(0, newline, std::to_string(key.size())) != 0)
        return std::nullopt;
    // A file cut short within the key, or written for another key with the same hash, gives
    // nothing, and retrieveImage goes on to download. With a three-byte key the length and line
    // feed take 2 bytes, so the image starts at offset 5.
    if (record.size() < newline + 1 + key.size() || record.compare(newline + 1, key.size(), key) != 0)
        return std::nullopt;
    return record.substr(newline + 1 + key.size());
}

// Only bytes whose header gives a pixel size count as an image.
std::optional<ui::Image> decodeImage(std::string data, const std::string& key)
{
    auto image = ui::Image::withData(std::move(data), key);
    if (image.size().width <= 0 || image.size().height <= 0)
        return std::nullopt;
    return image;
}

}

// Everything the cache changes while running, held by shared pointer so that callbacks can tell
// whether it still exists. lookUp, store and pruneTargets expect the caller to hold the mutex;
// finish takes it itself and must be called without it.
struct ImageCache::State {
    mutable std::mutex mutex;
    // Memory level, most recently used first.
    std::list<std::pair<std::string, ui::Image>> recent;
    // Points into the list above. List iterators survive splicing and insertion, so an entry stays
    // valid until its element is erased; the two must therefore change together.
    std::map<std::string, decltype(recent)::iterator> memory;
    // Sum of data().size() over the list, kept up to date by store and clearMemoryCache.
    std::size_t memoryBytes = 0;
    std::size_t memoryLimit = 128u << 20;
    // Keys being looked up on disk or downloaded, with everyone waiting for them.
    std::map<std::string, std::vector<Completion>> inFlight;
    // The last resource each view was given (main loop only), so a late image never replaces a newer one.
    struct Target {
        std::weak_ptr<ui::View> view;
        std::uint64_t generation = 0;
    };
    std::map<const ui::View*, Target> targets;
    // Grows with each load and is never reused, so two loads for one view can't be confused.
    std::uint64_t nextGeneration = 1;
    std::size_t pruneThreshold = 64;

    // Drops the views that are gone, once the map has doubled since the last time: laying out
    // thousands of views stays linear.
    void pruneTargets()
    {
        if (targets.size() < pruneThreshold)
            return;
        // With 50 views left the next pass waits for 100 entries; with 10 left it waits for 64,
        // the minimum.
        std::erase_if(targets, [](const auto& entry) { return entry.second.view.expired(); });
        pruneThreshold = std::max<std::size_t>(64, targets.size() * 2);
    }

    std::optional<ui::Image> lookUp(const std::string& key)
    {
        auto found = memory.find(key);
        if (found == memory.end())
            return std::nullopt;
        // A hit counts as a use: the element moves to the front without being copied, and the
        // map's iterator to it stays good.
        recent.splice(recent.begin(), recent, found->second);
        return found->second->second;
    }

    void store(const std::string& key, const ui::Image& image)
    {
        // A key stored again is taken out first, bytes included; otherwise its old size would stay
        // in the total for good.
        if (auto found = memory.find(key); found != memory.end()) {
            memoryBytes -= found->second->second.data().size();
            recent.erase(found->second);
            memory.erase(found);
        }
        memoryBytes += image.data().size();
        recent.emplace_front(key, image);
        memory[key] = recent.begin();
        // Evicts from the least recently used end but keeps the newest image even when it alone
        // exceeds the limit. With a limit of 100, storing 60 and then 70 bytes makes 130, so the
        // first goes and 70 remain; a single image of 150 stays.
        while (memoryBytes > memoryLimit && recent.size() > 1) {
            memoryBytes -= recent.back().second.data().size();
            memory.erase(recent.back().first);
            recent.pop_back();
        }
    }

    void finish(const std::string& key, const ImageRetrieveResult& result)
    {
        std::vector<Completion> waiting;
        {
            // Storing the image and removing the waiting list happen under one lock. A request
            // arriving before it joins the list, one arriving after it finds the image in memory,
            // and neither starts a second download.
            std::lock_guard lock(mutex);
            if (result.image)
                store(key, *result.image);
            auto found = inFlight.find(key);
            if (found != inFlight.end()) {
                waiting = std::move(found->second);
                inFlight.erase(found);
            }
        }
        // Runs after the lock is released, because completions call back into the cache: the one
        // from setImageOn locks this same mutex, and the prefetcher's asks for its next image.
        for (auto& completion : waiting)
            completion(result);
    }
};

namespace {

void download(const std::shared_ptr<ImageCache::State>& state, const ImageResource& resource,
              const std::filesystem::path& file)
{
    // Held weakly, so a response arriving after resetForTesting is dropped.
    std::weak_ptr<ImageCache::State> weak = state;
    net::download(resource.downloadURL, [weak, key = resource.cacheKey, file](net::Response response) {
        auto state = weak.lock();
        if (!state)
            return;
        ImageRetrieveResult result;
        if (response.error) {
            result.error = response.error->message;
        } else if (response.statusCode < 200 || response.statusCode > 299) {
            result.error = "HTTP status " + std::to_string(response.statusCode);
        } else if (auto image = decodeImage(std::move(response.body), key)) {
            result.image = image;
            // The write goes to a background queue and the result doesn't wait for it. A failed
            // write is only logged: the image is still delivered and kept in memory.
            dispatch::global(dispatch::QualityOfService::utility).async([file, key, image = *image] {
                foundation::createOwnerOnlyDirectories(file.parent_path());
                if (!foundation::writeFileAtomically(file, diskRecord(key, image.data())))
                    std::clog << "Could not store a downloaded image in the cache" << std::endl;
            });
        } else {
            result.error = "The downloaded data is not an image";
        }
        // Each outcome above, failures included, must end here. A key left in inFlight would make
        // every later request for it wait without starting any work.
        state->finish(key, result);
    });
}

// Shared by image views and buttons: `show` puts an image (or none) on the view.
void setImageOn(const std::shared_ptr<ImageCache::State>& state, ui::View& view,
                const std::optional<ImageResource>& resource, const std::function<void(ui::View&, std::optional<ui::Image>)>& show)
{
    std::uint64_t generation = 0;
    std::optional<ui::Image> cached;
    bool loading = false;
    {
        std::lock_guard lock(state->mutex);
        if (resource)
            cached = state->lookUp(resource->cacheKey);
        loading = resource && !cached;
        if (loading) {
            state->pruneTargets();
            generation = state->nextGeneration++;
            // Replaces the number of an earlier load for this view, whose image will then be
            // ignored when it arrives.
            state->targets[&view] = {view.weak_from_this(), generation};
        } else {
            // Shown at once: an image still on its way for the view must not replace it.
            state->targets.erase(&view);
        }
    }
    if (!loading) {
        show(view, cached);
        return;
    }
    show(view, std::nullopt);
    std::weak_ptr<ui::View> weakView = view.weak_from_this();
    std::weak_ptr<ImageCache::State> weakState = state;
    // Called with the lock released, since retrieveImage takes the same mutex.
    ImageCache::shared().retrieveImage(*resource, [weakView, weakState, generation, show](ImageRetrieveResult result) {
        auto target = weakView.lock();
        auto state = weakState.lock();
        if (!target || !state)
            return;
        {
            std::lock_guard lock(state->mutex);
            auto entry = state->targets.find(target.get());
            // No entry means the view has since been shown a cached image or cleared; another
            // number means a newer load has taken over.
            if (entry == state->targets.end() || entry->second.generation != generation)
                return;
            state->targets.erase(entry);
        }
        if (result.image)
            show(*target, result.image);
    });
}

}

ImageCache::ImageCache() : state_(std::make_shared<State>()) {}

ImageCache& ImageCache::shared()
{
    // Never destroyed, so callbacks that run while the process exits still find it.
    static ImageCache* cache = new ImageCache();
    return *cache;
}

std::optional<ui::Image> ImageCache::imageFromMemoryCache(const std::string& cacheKey) const
{
    std::lock_guard lock(state_->mutex);
    return state_->lookUp(cacheKey);
}

bool ImageCache::isCachedInMemory(const std::string& cacheKey) const
{
    std::lock_guard lock(state_->mutex);
    return state_->memory.contains(cacheKey);
}

void ImageCache::retrieveImage(const ImageResource& resource, std::function<void(ImageRetrieveResult)> completion)
{
    auto state = state_;
    {
        std::lock_guard lock(state->mutex);
        // Even a memory hit is answered through the main loop, so the completion never runs inside
        // this call.
        if (auto image = state->lookUp(resource.cacheKey)) {
            dispatch::main().async([completion = std::move(completion), image] {
                completion({image, ImageCacheType::memory, std::nullopt});
            });
            return;
        }
        auto& waiting = state->inFlight[resource.cacheKey];
        waiting.push_back(std::move(completion));
        // Someone is already fetching this key, so this caller only waits. The download uses the
        // first request's address, even if this one names another.
        if (waiting.size() > 1)
            return;
    }

    auto file = diskCacheDirectory() / fileNameForKey(resource.cacheKey);
    std::weak_ptr<State> weak = state;
    dispatch::global(dispatch::QualityOfService::userInitiated).async([weak, resource, file] {
        std::optional<ui::Image> image;
        // A missing file, a record for another key and bytes that don't decode all leave the image
        // empty and lead to a download.
        if (auto record = foundation::readFile(file)) {
            if (auto data = imageDataFromRecord(resource.cacheKey, *record))
                image = decodeImage(std::move(*data), resource.cacheKey);
        }
        dispatch::main().async([weak, resource, file, image] {
            auto state = weak.lock();
            if (!state)
                return;
            if (image)
                state->finish(resource.cacheKey, {image, ImageCacheType::disk, std::nullopt});
            else
                download(state, resource, file);
        });
    });
}

void ImageCache::setImage(ui::ImageView& view, const std::optional<ImageResource>& resource)
{
    view.setRequestedImageKey(resource ? std::optional(resource->cacheKey) : std::nullopt);
    // The callback gets back the very view passed here, which is why the cast to its own type
    // holds.
    setImageOn(state_, view, resource, [](ui::View& target, std::optional<ui::Image> image) {
        static_cast<ui::ImageView&>(target).setImage(std::move(image));
    });
}

void ImageCache::setImage(ui::Button& button, const std::optional<ImageResource>& resource)
{
    button.setRequestedImageKey(resource ? std::optional(resource->cacheKey) : std::nullopt);
    setImageOn(state_, button, resource, [](ui::View& target, std::optional<ui::Image> image) {
        static_cast<ui::Button&>(target).setImage(std::move(image), ui::ControlState::normal);
    });
}

void ImageCache::clearMemoryCache()
{
    std::lock_guard lock(state_->mutex);
    // Loads under way are untouched and will fill the memory level again when they finish.
    state_->memory.clear();
    state_->recent.clear();
    state_->memoryBytes = 0;
}

void ImageCache::clearDiskCache()
{
    std::error_code ignored;
    // A missing folder is no error. The next stored download creates it again.
    std::filesystem::remove_all(diskCacheDirectory(), ignored);
}

std::filesystem::path ImageCache::diskCacheDirectory() const
{
    return foundation::cachesDirectory() / "ImageCache";
}

void ImageCache::setMemoryLimit(std::size_t bytes)
{
    std::lock_guard lock(state_->mutex);
    // Takes effect at the next store; nothing is evicted here.
    state_->memoryLimit = bytes;
}

void ImageCache::resetForTesting()
{
    // Requests still waiting on the old state are dropped without their completions being called.
    // The memory limit returns to its default, and files on disk stay.
    state_ = std::make_shared<State>();
}

}
