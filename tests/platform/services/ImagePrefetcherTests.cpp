/*
 * Checks that the prefetcher skips cached images, downloads the rest with at most five at once and
 * sorts the resources into three lists: skipped, failed and completed. The progress callback gets
 * the lists as they grow, and the completion callback gets them once at the end.
 */
#include "platform/services/ImageServerFixture.h"

namespace {

using namespace imagetest;

class ImagePrefetcherTest : public ImageCacheTest {};

TEST_F(ImagePrefetcherTest, PrefetchRunsAtMostFiveAtATimeAndCountsEveryResourceOnce)
{
    // Already cached: skipped.
    ImageResource cached{"cached", server.url("/img/1x1/cached.png")};
    // This fetch has to come before holdUntilInFlight is set: a single request could not bring
    // five together and would sit out the server's wait.
    ASSERT_TRUE(retrieve(cached).image);

    // The first pictures are answered only once five are in flight together.
    server.holdUntilInFlight = 5;
    std::vector<ImageResource> resources{cached};
    for (int i = 0; i < 10; ++i)
        resources.push_back({"key" + std::to_string(i), server.url("/img/2x2/" + std::to_string(i) + ".png")});
    resources.push_back({"missing", server.url("/missing")});

    std::vector<std::size_t> progress;
    std::optional<std::array<std::size_t, 3>> finished;
    ImagePrefetcher prefetcher(
        resources,
        [&](const auto& skipped, const auto& failed, const auto& completed) {
            // The three sizes add up to the number of resources settled so far, so a step that
            // settled none or two would break the sequence 1 to 12 expected below.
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

    // Twelve resources in all: one cached, one missing, ten pictures.
    EXPECT_EQ(*finished, (std::array<std::size_t, 3>{1, 1, 10}));
    std::vector<std::size_t> expected(resources.size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(server.maximumInFlight(), 5);             // they do run side by side, five at most
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(cache().isCachedInMemory("key" + std::to_string(i)));
}

TEST_F(ImagePrefetcherTest, EmptyPrefetchCompletesAtOnce)
{
    bool finished = false;
    ImagePrefetcher prefetcher({}, {}, [&](const auto& skipped, const auto& failed, const auto& completed) {
        finished = skipped.empty() && failed.empty() && completed.empty();
    });
    prefetcher.start();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(finished);
}

}
