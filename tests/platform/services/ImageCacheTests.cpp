#include "platform/services/ImageCache.h"
#include "platform/services/ImagePrefetcher.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <numeric>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/ui/Controls.h"
#include "support/TestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace std::chrono_literals;
using services::ImageCache;
using services::ImageCacheType;
using services::ImagePrefetcher;
using services::ImageResource;
using services::ImageRetrieveResult;

namespace {

std::string makePNG(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3), 0x80);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &png, width, height, 3, pixels.data(), width * 3);
    return png;
}

// Serves /img/<W>x<H>/<anything> as a PNG of that size, /missing as 404 and /text as a non-image,
// counting requests per path and the most that were in flight at once.
class ImageServer {
public:
    ImageServer()
    {
        server_.Get(R"(/img/(\d+)x(\d+)/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            enter(request.path);
            std::this_thread::sleep_for(delay);
            response.set_content(makePNG(std::stoi(request.matches[1]), std::stoi(request.matches[2])), "image/png");
            --inFlight_;
        });
        server_.Get("/missing", [this](const httplib::Request& request, httplib::Response& response) {
            enter(request.path);
            response.status = 404;
            --inFlight_;
        });
        server_.Get("/text", [this](const httplib::Request& request, httplib::Response& response) {
            enter(request.path);
            response.set_content("<html>no</html>", "text/html");
            --inFlight_;
        });
        // One request per connection, so stopping never waits for an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket listens from the bind on; waiting for the accept loop just keeps it tidy.
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(5ms);
    }
    ~ImageServer()
    {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    int maximumInFlight() const { return maximum_; }

    std::chrono::milliseconds delay{0};

private:
    void enter(const std::string& path)
    {
        {
            std::lock_guard lock(mutex_);
            ++hits_[path];
        }
        int now = ++inFlight_;
        int seen = maximum_;
        while (now > seen && !maximum_.compare_exchange_weak(seen, now)) {
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maximum_{0};
};

class ImageCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        dispatch::resetForTesting();
        foundation::setDeviceHome(home.path());
        cache().resetForTesting();
    }
    void TearDown() override
    {
        dispatch::runUntilIdle();
        cache().resetForTesting();
        dispatch::resetForTesting();
    }
    static ImageCache& cache() { return ImageCache::shared(); }

    ImageRetrieveResult retrieve(const ImageResource& resource)
    {
        std::optional<ImageRetrieveResult> result;
        cache().retrieveImage(resource, [&](ImageRetrieveResult answer) { result = std::move(answer); });
        EXPECT_TRUE(dispatch::runUntil([&] { return result.has_value(); }));
        return result.value_or(ImageRetrieveResult{});
    }

    testsupport::TemporaryFolder home;
    ImageServer server;
};

TEST_F(ImageCacheTest, DownloadsOnceThenServesFromMemoryThenFromDisk)
{
    // A key that would escape the folder if it became a file name.
    ImageResource resource{"../../etc/marca", server.url("/img/3x2/a.png")};
    auto first = retrieve(resource);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.cacheType, ImageCacheType::none);
    EXPECT_EQ(first.image->size(), (ui::Size{3, 2}));
    EXPECT_EQ(first.image->cacheKey(), resource.cacheKey);
    EXPECT_TRUE(cache().isCachedInMemory(resource.cacheKey));
    ASSERT_TRUE(cache().imageFromMemoryCache(resource.cacheKey));

    EXPECT_EQ(retrieve(resource).cacheType, ImageCacheType::memory);
    ASSERT_TRUE(dispatch::runUntilIdle());              // the disk write has finished
    cache().clearMemoryCache();
    EXPECT_FALSE(cache().isCachedInMemory(resource.cacheKey));
    auto fromDisk = retrieve(resource);
    ASSERT_TRUE(fromDisk.image);
    EXPECT_EQ(fromDisk.cacheType, ImageCacheType::disk);
    EXPECT_EQ(fromDisk.image->data(), first.image->data());
    EXPECT_TRUE(cache().isCachedInMemory(resource.cacheKey));
    EXPECT_EQ(server.hits("/img/3x2/a.png"), 1);

    // One file, inside the cache folder, not named after the key.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), foundation::cachesDirectory() / "ImageCache");
    EXPECT_EQ(files[0].filename().string().find("marca"), std::string::npos);
}

TEST_F(ImageCacheTest, SimultaneousRequestsShareOneDownloadAndFailuresAreNotCached)
{
    server.delay = 50ms;
    ImageResource resource{"k", server.url("/img/4x4/shared.png")};
    int answers = 0;
    for (int i = 0; i < 3; ++i)
        cache().retrieveImage(resource, [&](ImageRetrieveResult result) { answers += result.image ? 1 : 0; });
    ASSERT_TRUE(dispatch::runUntil([&] { return answers == 3; }));
    EXPECT_EQ(server.hits("/img/4x4/shared.png"), 1);

    for (const char* path : {"/missing", "/text"}) {
        SCOPED_TRACE(path);
        ImageResource bad{path, server.url(path)};
        auto result = retrieve(bad);
        EXPECT_FALSE(result.image);
        EXPECT_TRUE(result.error);
        EXPECT_FALSE(cache().isCachedInMemory(bad.cacheKey));
        retrieve(bad);
        EXPECT_EQ(server.hits(path), 2);               // tried again, not remembered
    }
}

TEST_F(ImageCacheTest, PrefetchRunsAtMostFiveAtATimeAndCountsEveryResourceOnce)
{
    // Already cached: skipped.
    ImageResource cached{"cached", server.url("/img/1x1/cached.png")};
    ASSERT_TRUE(retrieve(cached).image);

    server.delay = 40ms;
    std::vector<ImageResource> resources{cached};
    for (int i = 0; i < 10; ++i)
        resources.push_back({"key" + std::to_string(i), server.url("/img/2x2/" + std::to_string(i) + ".png")});
    resources.push_back({"missing", server.url("/missing")});

    std::vector<std::size_t> progress;
    std::optional<std::array<std::size_t, 3>> finished;
    ImagePrefetcher prefetcher(
        resources,
        [&](const auto& skipped, const auto& failed, const auto& completed) {
            progress.push_back(skipped.size() + failed.size() + completed.size());
        },
        [&](const auto& skipped, const auto& failed, const auto& completed) {
            EXPECT_FALSE(finished.has_value());
            finished = {skipped.size(), failed.size(), completed.size()};
            ASSERT_EQ(skipped.size(), 1u);
            EXPECT_EQ(skipped[0], cached);
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].cacheKey, "missing");
        });
    EXPECT_EQ(prefetcher.maxConcurrentDownloads, 5);
    prefetcher.start();
    ASSERT_TRUE(dispatch::runUntil([&] { return finished.has_value(); }));
    ASSERT_TRUE(dispatch::runUntilIdle());

    EXPECT_EQ(*finished, (std::array<std::size_t, 3>{1, 1, 10}));
    std::vector<std::size_t> expected(resources.size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(progress, expected);
    EXPECT_LE(server.maximumInFlight(), 5);
    EXPECT_GE(server.maximumInFlight(), 2);             // they do run side by side
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(cache().isCachedInMemory("key" + std::to_string(i)));
}

TEST_F(ImageCacheTest, EmptyPrefetchCompletesAtOnce)
{
    bool finished = false;
    ImagePrefetcher prefetcher({}, {}, [&](const auto& skipped, const auto& failed, const auto& completed) {
        finished = skipped.empty() && failed.empty() && completed.empty();
    });
    prefetcher.start();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(finished);
}

TEST_F(ImageCacheTest, ViewsShowTheLatestResourceTheyWereGiven)
{
    auto view = std::make_shared<ui::ImageView>();
    view->setImage(ui::Image::named("placeholder"));
    ImageResource slow{"slow", server.url("/img/5x5/slow.png")};
    ImageResource fast{"fast", server.url("/img/6x6/fast.png")};

    // Not cached: the view is cleared until the image arrives; no placeholder. The console
    // names the image asked for meanwhile.
    server.delay = 100ms;
    cache().setImage(*view, slow);
    EXPECT_FALSE(view->image());
    EXPECT_EQ(view->consoleValue(), "clave slow (sin descargar)");
    // A newer resource wins even when the older download ends later.
    ASSERT_TRUE(retrieve(fast).image);
    cache().setImage(*view, fast);
    ASSERT_TRUE(view->image());                          // cached: shown at once
    EXPECT_EQ(view->image()->cacheKey(), "fast");
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(view->image()->cacheKey(), "fast");
    EXPECT_TRUE(cache().isCachedInMemory("slow"));

    cache().setImage(*view, std::nullopt);
    EXPECT_FALSE(view->image());
    EXPECT_EQ(view->consoleValue(), "sin imagen");

    auto button = std::make_shared<ui::Button>();
    cache().setImage(*button, ImageResource{"button", server.url("/img/7x3/b.png")});
    EXPECT_EQ(button->consoleValue(), "clave button (sin descargar)");
    ASSERT_TRUE(dispatch::runUntil([&] { return button->image().has_value(); }));
    EXPECT_EQ(button->image()->size(), (ui::Size{7, 3}));

    // A view that is gone before its image arrives is left alone.
    auto gone = std::make_shared<ui::ImageView>();
    cache().setImage(*gone, ImageResource{"gone", server.url("/img/2x2/gone.png")});
    gone.reset();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(cache().isCachedInMemory("gone"));
}

}
