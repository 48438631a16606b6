/*
 * Checks that a font file can be registered, found by its PostScript name and unregistered again,
 * and that files without a font are refused. The first test copies an installed font into a
 * temporary folder and reads its name with Fontconfig directly, so the expected name does not come
 * from the registry under test.
 */
#include "platform/services/FontRegistry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

std::optional<std::filesystem::path> installedFont()
{
    // With an error code the iterator does not throw when the folder is missing: the loop then has
    // no entries, the result is empty and the test skips itself.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts", error)) {
        auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".ttf" || extension == ".otf"))
            return entry.path();
    }
    return std::nullopt;
}

std::string postScriptName(const std::filesystem::path& file)
{
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
    FcChar8* name = nullptr;
    std::string result;
    // The string belongs to the pattern, so it is copied into the result before the pattern is
    // destroyed. Without a name the result stays empty.
    if (pattern && FcPatternGetString(pattern, FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch)
        result = reinterpret_cast<const char*>(name);
    if (pattern)
        FcPatternDestroy(pattern);
    return result;
}

class FontRegistryTest : public testing::Test {
protected:
    // Only registered fonts are known.
    static void SetUpTestSuite() { testsupport::useFontConfigurationWithoutFontFolders(); }

    testsupport::TemporaryFolder folder;
};

TEST_F(FontRegistryTest, RegisteredFontIsFoundByItsPostScriptNameUntilUnregistered)
{
    auto installed = installedFont();
    if (!installed)
        GTEST_SKIP() << "no font file under /usr/share/fonts";
    // Downloaded fonts are stored under the catalogue's file name, which may lack an extension.
    auto file = folder.path() / "Typography1";
    std::filesystem::copy_file(*installed, file);
    std::string name = postScriptName(file);
    ASSERT_FALSE(name.empty());
    auto& registry = services::FontRegistry::shared();

    EXPECT_FALSE(registry.isFontAvailable(name));
    EXPECT_TRUE(registry.registerFont(file));
    EXPECT_TRUE(registry.isFontAvailable(name));
    EXPECT_TRUE(registry.registerFont(file));   // again, as every refresh does
    EXPECT_TRUE(registry.isFontAvailable(name));

    EXPECT_TRUE(registry.unregisterFont(file));
    EXPECT_FALSE(registry.isFontAvailable(name));
    // One unregister undoes both registrations: they are not counted, so a second call finds
    // nothing to remove.
    EXPECT_FALSE(registry.unregisterFont(file));
}

TEST_F(FontRegistryTest, FilesThatHoldNoFontAreRefused)
{
    auto text = folder.path() / "NotAFont.ttf";
    std::ofstream(text) << "<html>404 Not Found</html>";
    auto empty = folder.path() / "Empty";
    std::ofstream{empty};
    auto& registry = services::FontRegistry::shared();
    // Covers text under a font extension, an empty file, a missing path and a folder.
    for (const auto& file : {text, empty, folder.path() / "Missing", folder.path()})
        EXPECT_FALSE(registry.registerFont(file)) << file;
    EXPECT_FALSE(registry.unregisterFont(text));
}

}
