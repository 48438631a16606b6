#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Bundle, FindsTheSourceTreeResourcesAndReadsTheVersion)
{
    foundation::Bundle bundle;
    EXPECT_TRUE(std::filesystem::exists(bundle.resourceDirectory() / "Info.plist"));
    EXPECT_EQ(bundle.shortVersion(), "1.0.0");
    EXPECT_EQ(bundle.buildNumber(), "1");
    EXPECT_EQ(bundle.pathForResource("Info", "plist"), bundle.resourceDirectory() / "Info.plist");
}

TEST(Bundle, ChosenResourceFolder)
{
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleVersion</key><string>45</string>"
        "<key>CFBundleShortVersionString</key><string>2.3.1</string></dict></plist>"));
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "logo", "png"));
    foundation::Bundle bundle;
    bundle.setResourceDirectory(folder.path());
    EXPECT_EQ(bundle.shortVersion(), "2.3.1");
    EXPECT_EQ(bundle.buildNumber(), "45");
    EXPECT_EQ(bundle.pathForResource("logo", ""), folder.path() / "logo");
    EXPECT_FALSE(bundle.pathForResource("missing", "png"));
    EXPECT_FALSE(bundle.pathForResource("../Info", "plist"));

    bundle.setResourceDirectory(folder.path() / "nowhere");
    EXPECT_EQ(bundle.shortVersion(), "");
}

}
