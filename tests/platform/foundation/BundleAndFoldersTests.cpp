/*
 * Checks that a bundle finds its resources and reads its version from Info.plist, and that the
 * device folders are made under a home that is either set by call or taken from the environment.
 * The home belongs to the whole process, so the default is worked out in child processes, where no
 * earlier test has set it.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Bundle, FindsTheSourceTreeResourcesAndReadsTheVersion)
{
    // With no folder chosen the bundle has to find the source tree's resources itself, so the
    // values below follow the Info.plist kept there.
    foundation::Bundle bundle;
    EXPECT_TRUE(std::filesystem::exists(bundle.resourceDirectory() / "Info.plist"));
    EXPECT_EQ(bundle.shortVersion(), "1.0.0");
    EXPECT_EQ(bundle.buildNumber(), "1");
    EXPECT_EQ(bundle.pathForResource("Info", "plist"), bundle.resourceDirectory() / "Info.plist");
}

TEST(Bundle, ChosenResourceFolder)
{
    testsupport::TemporaryFolder folder;
    // The build number stands before the version, so the values must be found by key and not by
    // position.
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleVersion</key><string>45</string>"
        "<key>CFBundleShortVersionString</key><string>2.3.1</string></dict></plist>"));
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "logo", "png"));
    foundation::Bundle bundle;
    bundle.setResourceDirectory(folder.path());
    EXPECT_EQ(bundle.shortVersion(), "2.3.1");
    EXPECT_EQ(bundle.buildNumber(), "45");
    // An empty extension adds no dot: the result is "logo", not "logo.".
    EXPECT_EQ(bundle.pathForResource("logo", ""), folder.path() / "logo");
    EXPECT_FALSE(bundle.pathForResource("missing", "png"));
    EXPECT_FALSE(bundle.pathForResource("../Info", "plist"));

    bundle.setResourceDirectory(folder.path() / "nowhere");
    // A change of folder must also drop the version read before; a folder that does not exist
    // gives an empty string.
    EXPECT_EQ(bundle.shortVersion(), "");
}

TEST(DeviceFolders, DocumentsAndCachesAreMadeInsideTheChosenHome)
{
    testsupport::TemporaryFolder folder;
    const auto home = folder.path() / "device";
    foundation::setDeviceHome(home);
    EXPECT_EQ(foundation::deviceHome(), home);
    // Asking for the path also makes the folder, along with the home, which does not exist yet.
    EXPECT_EQ(foundation::documentsDirectory(), home / "Documents");
    EXPECT_EQ(foundation::cachesDirectory(), home / "Caches");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "Caches"));
    EXPECT_EQ(foundation::preferencesFile().parent_path(), home);
}

// The default home is chosen once per process, so each case runs in a fresh one.
TEST(DeviceFoldersDeathTest, DefaultHomeFromTheEnvironment)
{
    // In this style the child starts the test program afresh, so no home has been chosen in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A null leaves the variable unset. The first variable is used as it stands, the second gets a
    // subfolder, and the third is the last resort. An empty value counts as unset, and a relative
    // data folder is passed over.
    const struct {
        const char* velkoHome;
        const char* dataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        { "/v", "/data", "/h", "/v" },
        { "", "/data", "/h", "/data/velko" },
        { nullptr, "relative", "/h", "/h/.local/share/velko" },
        { nullptr, nullptr, "/h", "/h/.local/share/velko" },
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const auto& testCase : cases) {
        // The environment is changed in the child alone, whose exit code carries the result of the
        // comparison back.
        EXPECT_EXIT(
            {
                set("VELKO_HOME", testCase.velkoHome);
                set("XDG_DATA_HOME", testCase.dataHome);
                set("HOME", testCase.home);
                std::exit(foundation::deviceHome() == testCase.expected ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << testCase.expected;
    }
}

}
