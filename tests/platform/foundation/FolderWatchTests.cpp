#include "platform/foundation/FolderWatch.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// A copy of a folder tree as `cp -a` makes it: new folders, new files.
void copyTree(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive);
}

// The folders watched are those at their paths, whatever happened to a parent: one whose parent was
// moved away (and the tree copied back, as a backup or sync tool does), or removed and made again,
// is told as `everything` and watched no more; watched again, the new one's changes are told.
TEST(FolderWatch, AFolderWhoseParentWasReplacedIsToldAsEverything)
{
    const struct {
        const char* how;
        void (*replace)(const fs::path& parent);
    } cases[] = {
        { "moved away and copied back",
            [](const fs::path& parent) {
                fs::rename(parent, parent.string() + ".old");
                copyTree(parent.string() + ".old", parent);
            } },
        { "moved away and made again empty",
            [](const fs::path& parent) {
                fs::rename(parent, parent.string() + ".old");
                fs::create_directories(parent / "orders" / "draft");
            } },
        { "removed and made again",
            [](const fs::path& parent) {
                fs::remove_all(parent);
                fs::create_directories(parent / "orders" / "draft");
            } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.how);
        testsupport::TemporaryFolder home;
        const fs::path documents = home.path() / "Documents";
        const fs::path drafts = documents / "orders" / "draft";
        const fs::path other = home.path() / "other";
        fs::create_directories(drafts);
        fs::create_directories(other);
        foundation::FolderWatch watch;
        ASSERT_TRUE(watch.watch(drafts));
        ASSERT_TRUE(watch.watch(other));
        touch(drafts / "A.vdo");
        auto changes = watch.changes();
        ASSERT_TRUE(changes.contains(drafts));
        EXPECT_EQ(changes[drafts].names, std::set<std::string> { "A.vdo" });
        EXPECT_FALSE(changes[drafts].everything);

        each.replace(documents);
        touch(other / "B.vdo");
        changes = watch.changes();
        ASSERT_TRUE(changes.contains(drafts));
        EXPECT_TRUE(changes[drafts].everything);
        EXPECT_EQ(changes[other].names, std::set<std::string> { "B.vdo" });
        EXPECT_FALSE(changes[other].everything);
        // Watched no more: what happens in the folder it followed, or at its path, is not told.
        touch(documents.string() + ".old/orders/draft/C.vdo");
        touch(drafts / "D.vdo");
        EXPECT_FALSE(watch.changes().contains(drafts));

        ASSERT_TRUE(watch.watch(drafts));
        touch(drafts / "E.vdo");
        changes = watch.changes();
        EXPECT_EQ(changes[drafts].names, std::set<std::string> { "E.vdo" });
        EXPECT_FALSE(changes[drafts].everything);
    }
}

}
