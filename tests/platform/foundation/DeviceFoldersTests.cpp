#include "platform/foundation/DeviceFolders.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DeviceFolders, DocumentsAndCachesAreMadeInsideTheChosenHome)
{
    testsupport::TemporaryFolder folder;
    const auto home = folder.path() / "device";
    foundation::setDeviceHome(home);
    EXPECT_EQ(foundation::deviceHome(), home);
    EXPECT_EQ(foundation::documentsDirectory(), home / "Documents");
    EXPECT_EQ(foundation::cachesDirectory(), home / "Caches");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "Caches"));
    EXPECT_EQ(foundation::preferencesFile().parent_path(), home);
}

// The default home is chosen once per process, so each case runs in a fresh one.
TEST(DeviceFoldersDeathTest, DefaultHomeFromTheEnvironment)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
