#include "platform/services/ImageServerFixture.h"

namespace {

using namespace imagetest;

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
    // The download cannot end before the three requests are made.
    server.holdAll = true;
    ImageResource resource{"k", server.url("/img/4x4/shared.png")};
    int answers = 0;
    for (int i = 0; i < 3; ++i)
        cache().retrieveImage(resource, [&](ImageRetrieveResult result) { answers += result.image ? 1 : 0; });
    server.held.open();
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

TEST_F(ImageCacheTest, ViewsShowTheLatestResourceTheyWereGiven)
{
    auto view = std::make_shared<ui::ImageView>();
    view->setImage(ui::Image::named("placeholder"));
    ImageResource slow{"slow", server.url("/img/5x5/slow.png")};
    ImageResource fast{"fast", server.url("/img/6x6/fast.png")};

    // Not cached: the view is cleared until the image arrives; no placeholder. The console
    // names the image asked for meanwhile.
    server.heldPath = "/img/5x5/slow.png";
    cache().setImage(*view, slow);
    EXPECT_FALSE(view->image());
    EXPECT_EQ(view->consoleValue(), "clave slow (sin descargar)");
    // A newer resource wins even when the older download ends later.
    ASSERT_TRUE(retrieve(fast).image);
    cache().setImage(*view, fast);
    ASSERT_TRUE(view->image());                          // cached: shown at once
    EXPECT_EQ(view->image()->cacheKey(), "fast");
    server.held.open();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(view->image()->cacheKey(), "fast");
    EXPECT_TRUE(cache().isCachedInMemory("slow"));

    cache().setImage(*view, std::nullopt);
    EXPECT_FALSE(view->image());
    EXPECT_EQ(view->consoleValue(), "sin imagen");
    // Cleared while an image is on its way: it stays cleared.
    cache().setImage(*view, ImageResource{"late", server.url("/img/4x4/late.png")});
    cache().setImage(*view, std::nullopt);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_FALSE(view->image());
    EXPECT_TRUE(cache().isCachedInMemory("late"));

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
