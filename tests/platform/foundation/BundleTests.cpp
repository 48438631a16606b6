/*
 * Checks how a bundle finds resources and version strings, and how it explains that it cannot
 * serve. The tests write an Info.plist into a temporary folder, point the bundle at it and read
 * the answers back. The last test keeps one bundle while the file changes under it, so its reports
 * must follow what is on disk at the time of the call.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Bundle, FindsTheSourceTreeResourcesAndReadsTheVersion)
{
    // No folder is chosen here, so this depends on the source tree's own Info.plist: a new version
    // number there has to be matched below.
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
    // A resource without an extension is asked for with an empty one, and no dot is added to its
    // name.
    EXPECT_EQ(bundle.pathForResource("logo", ""), folder.path() / "logo");
    EXPECT_FALSE(bundle.pathForResource("missing", "png"));
    // A name that climbs out of the resource folder gives no path.
    EXPECT_FALSE(bundle.pathForResource("../Info", "plist"));

    bundle.setResourceDirectory(folder.path() / "nowhere");
    // Nothing of the 2.3.1 read from the previous folder may remain.
    EXPECT_EQ(bundle.shortVersion(), "");
}

// What the person is told when the bundle cannot serve the application: what of it cannot be used.
TEST(Bundle, SaysWhyItCannotServe)
{
    testsupport::TemporaryFolder folder;
    // Wraps the given entries in a minimal property list, so each case below states only the keys
    // that matter to it.
    const auto info = [](const std::string& dictionary) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dictionary + "</dict></plist>";
    };
    const std::string version = "<key>CFBundleShortVersionString</key><string>2.3.1</string>";
    const std::string build = "<key>CFBundleVersion</key><string>45</string>";
    struct Case {
        const char* name;
        std::optional<std::string> infoPlist;   // none: no Info.plist
        std::string cause;                       // empty: it serves
    };
    // Each failing case has one fault, so the cause to expect is clear: "no version" still has its
    // build number, and "an empty build" has the key with an empty string, which counts as not
    // given.
    const Case cases[] = {
        {"whole", info(version + build), ""},
        {"no Info.plist", std::nullopt, "no se puede leer Info.plist en la carpeta de recursos del paquete " + folder.path().string() + ": no existe"},
        {"not XML", "versión 2", "no es una lista de propiedades en XML"},
        {"no version", info(build), "no da la versión de la aplicación (CFBundleShortVersionString)"},
        {"an empty build", info(version + "<key>CFBundleVersion</key><string></string>"),
            "no da el número de compilación de la aplicación (CFBundleVersion)"},
    };
    foundation::Bundle bundle;
    bundle.setResourceDirectory(folder.path());
    for (const Case& item : cases) {
        // Clears the file of the round before, without which the case with no Info.plist would
        // find the first one's. Removing a file that is not there is no error.
        std::filesystem::remove(folder.path() / "Info.plist");
        if (item.infoPlist) {
            ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "Info.plist", *item.infoPlist));
        }
        const std::optional<foundation::Problem> problem = bundle.problem();
        if (item.cause.empty()) {
            EXPECT_FALSE(problem) << item.name;
            continue;
        }
        ASSERT_TRUE(problem) << item.name;
        // Looked for as a part of the cause, because some rows give just the telling words and not
        // the whole sentence.
        EXPECT_NE(problem->cause.find(item.cause), std::string::npos) << item.name << ": " << problem->cause;
        EXPECT_NE(problem->detail.find("Info.plist"), std::string::npos) << item.name << ": " << problem->detail;
    }

    bundle.setResourceDirectory(folder.path() / "nowhere");
    ASSERT_TRUE(bundle.problem());
    EXPECT_EQ(bundle.problem()->cause, "no se puede leer la carpeta de recursos del paquete " + (folder.path() / "nowhere").string() + ": no existe");
    // The last case left an Info.plist behind, so this path exists but is a file. That gives "no
    // es una carpeta" where the missing folder gave "no existe".
    bundle.setResourceDirectory(folder.path() / "Info.plist");
    ASSERT_TRUE(bundle.problem());
    EXPECT_EQ(bundle.problem()->cause, "no se puede leer la carpeta de recursos del paquete " + (folder.path() / "Info.plist").string() + ": no es una carpeta");
}

}
