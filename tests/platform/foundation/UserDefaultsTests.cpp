/*
 * Checks a key-value store kept in a file: what one UserDefaults instance stores must be found by
 * a later instance on the same path, standard() must follow the current device home, and a damaged
 * line must cost no more than itself. Temporary folders keep the tests apart.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DeviceFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(UserDefaults, ValuesSurviveANewInstance)
{
    testsupport::TemporaryFolder folder;
    const std::string path = (folder.path() / "preferences").string();
    {
        foundation::UserDefaults defaults(path);
        EXPECT_FALSE(defaults.boolForKey("loadIntoInitialViewController"));
        EXPECT_FALSE(defaults.optionalBoolForKey("loadIntoInitialViewController"));
        defaults.setBool("loadIntoInitialViewController", true);
        defaults.setBool("off", false);
        // Tab and newline separate fields and lines in the stored text, so this value comes back
        // whole just when they are escaped on writing and restored on reading.
        defaults.setString("user", "ana\tmaría\nline\\2 = x");
        defaults.setString("gone", "soon");
        defaults.removeObject("gone");
    }
    // The writing instance ended with the block above, so nothing it held can answer here.
    foundation::UserDefaults reread(path);
    EXPECT_TRUE(reread.boolForKey("loadIntoInitialViewController"));
    EXPECT_EQ(reread.optionalBoolForKey("off"), false);
    EXPECT_EQ(reread.stringForKey("user"), "ana\tmaría\nline\\2 = x");
    EXPECT_FALSE(reread.stringForKey("gone"));
    // A value of the other kind is not converted.
    EXPECT_FALSE(reread.stringForKey("off"));
    EXPECT_FALSE(reread.optionalBoolForKey("user"));
}

TEST(UserDefaults, StandardDefaultsFollowTheDeviceFolder)
{
    testsupport::TemporaryFolder first;
    testsupport::TemporaryFolder second;
    foundation::setDeviceHome(first.path());
    foundation::UserDefaults::standard().setBool("flag", true);
    EXPECT_TRUE(std::filesystem::exists(first.path() / "preferences"));

    foundation::setDeviceHome(second.path());
    EXPECT_FALSE(foundation::UserDefaults::standard().boolForKey("flag"));
    // Returning to the first home must find its flag again: switching homes changes which file is
    // used and erases nothing.
    foundation::setDeviceHome(first.path());
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("flag"));
}

TEST(UserDefaults, UnreadableLinesAreSkipped)
{
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "preferences";
    std::filesystem::create_directories(folder.path());
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        // A stored line is kind, key and value split by tabs; a bool takes 1 here, while "yes"
        // drops the entry.
        std::fputs("garbage\nbool\tgood\t1\nbool\tbad\tyes\nstring\tname\tEva\n", file);
        std::fclose(file);
    }
    foundation::UserDefaults defaults(path.string());
    EXPECT_TRUE(defaults.boolForKey("good"));
    EXPECT_FALSE(defaults.optionalBoolForKey("bad"));
    EXPECT_EQ(defaults.stringForKey("name"), "Eva");
}

}
