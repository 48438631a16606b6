#pragma once
// A picture server and a fixture for the image cache and prefetcher tests: a temporary device
// folder and a cache emptied before and after each test.
#include "platform/services/ImageCache.h"
#include "platform/services/ImagePrefetcher.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <numeric>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/ui/Controls.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace imagetest {

using namespace std::chrono_literals;
using services::ImageCache;
using services::ImageCacheType;
using services::ImagePrefetcher;
using services::ImageResource;
using services::ImageRetrieveResult;

inline std::string makePNG(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3), 0x80);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &png, width, height, 3, pixels.data(), width * 3);
    return png;
}

// Serves /img/<W>x<H>/<anything> as a PNG of that size, /missing as 404 and /text as a non-image,
// counting requests per path and the most that were in flight at once. A picture's answer can be
// held back: until `held` opens (every picture, or only `heldPath`), or until a number of them
// are in flight together.
class ImageServer {
public:
    ImageServer()
    {
        server_.Get(R"(/img/(\d+)x(\d+)/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            enter(request.path);
            if (holdAll || request.path == heldPath)
                held.waitUntilOpen();
            waitUntilInFlight(holdUntilInFlight);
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
        serving_ = std::make_unique<testsupport::ServingThread>(server_);
    }
    // A held picture goes at once, before the serving thread waits for its handler.
    ~ImageServer() { held.open(); }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    int maximumInFlight() const { return maximum_; }

    // Set before the requests start.
    bool holdAll = false;
    std::string heldPath;
    int holdUntilInFlight = 0;
    testsupport::Gate held;

private:
    void enter(const std::string& path)
    {
        {
            std::lock_guard lock(mutex_);
            ++hits_[path];
            int now = ++inFlight_;
            if (now > maximum_)
                maximum_ = now;
        }
        changed_.notify_all();
    }

    // Bounded, so a client that never sends that many at once fails the test instead of hanging it.
    void waitUntilInFlight(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, dispatch::defaultWait(), [&] { return maximum_ >= count; });
    }

    httplib::Server server_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> hits_;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maximum_{0};
    // Last: its end stops the server and waits for every handler, before what they use goes.
    std::unique_ptr<testsupport::ServingThread> serving_;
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

}
