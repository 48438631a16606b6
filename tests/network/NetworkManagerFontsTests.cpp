#include <atomic>
#include <fstream>

#include "common/NotificationNames.h"
#include "network/NetworkTestFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/FontRegistry.h"
#include "support/RefusingAddress.h"

namespace {

using testsupport::NetworkTest;

// A real font file when the machine has one; registration of anything else fails and is logged.
std::string fontBytes()
{
    for (const char* candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}) {
        std::string bytes = testsupport::readFile(candidate);
        if (!bytes.empty())
            return bytes;
    }
    return "not a font";
}

class Fonts : public NetworkTest {
protected:
    // Only the fonts the tests register are known.
    static void SetUpTestSuite() { testsupport::useFontConfigurationWithoutFontFolders(); }

    Fonts()
    {
        foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::UpdatingResourcesDidEnd,
            [this](const foundation::Notification&) { ++ended; });
    }
    ~Fonts() override
    {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        // Registrations last for the process: each test lets go of its own.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(NetworkManager::fontsDirectory(), error))
            services::FontRegistry::shared().unregisterFont(entry.path());
    }

    static bool known(const std::string& postScriptName) { return services::FontRegistry::shared().isFontAvailable(postScriptName); }

    // The bytes of DejaVu Sans and DejaVu Serif, and the fonts folder made; nothing when the
    // machine has no such fonts.
    struct DejaVu {
        std::string sans;
        std::string serif;
    };
    static std::optional<DejaVu> dejaVuFonts()
    {
        auto sans = testsupport::installedDejaVuFont("DejaVuSans.ttf");
        auto serif = testsupport::installedDejaVuFont("DejaVuSerif.ttf");
        if (!sans || !serif)
            return std::nullopt;
        std::filesystem::create_directories(NetworkManager::fontsDirectory());
        return DejaVu{std::move(*sans), std::move(*serif)};
    }

    Textile::Typography typography(const std::string& name, const std::string& filename)
    {
        Textile::Typography typography;
        typography.postScriptName = name;
        typography.filename = filename;
        typography.fontURL = foundation::URL::parse(server.baseURL() + "/fonts/" + name).value();
        return typography;
    }

    // Runs until the end of the refresh is announced, then a little longer so a second
    // announcement would show; returns the log.
    std::string downloadAndWait(std::vector<Textile::Typography> typographies)
    {
        testing::internal::CaptureStderr();
        manager.downloadFonts(std::move(typographies));
        const bool announced = dispatch::runUntil([this] { return ended.load() > 0; });
        dispatch::runUntilIdle();
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(announced);
        EXPECT_EQ(ended.load(), 1);
        return log;
    }

    std::atomic<int> ended = 0;
};

TEST_F(Fonts, AllPresentSendsNothingAndRegistersAtOnce)
{
    const auto fonts = dejaVuFonts();
    if (!fonts)
        GTEST_SKIP() << "no DejaVu fonts on this machine";
    const auto folder = NetworkManager::fontsDirectory();
    std::ofstream(folder / "uno.ttf") << fonts->sans;
    std::ofstream(folder / "dos") << fonts->serif;
    ASSERT_FALSE(known("DejaVuSans") || known("DejaVuSerif"));

    const std::string log = downloadAndWait({typography("DejaVuSans", "uno.ttf"), typography("DejaVuSerif", "dos")});
    EXPECT_NE(log.find("New fonts to download: [].\n"), std::string::npos) << log;
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(known("DejaVuSans"));
    EXPECT_TRUE(known("DejaVuSerif"));
    EXPECT_EQ(log.find("Error registering font"), std::string::npos) << log;
}

// A second refresh in the same process lets go of each font it finds registered and registers
// it again from the file now on disk.
TEST_F(Fonts, ASecondRefreshRegistersEachFontAgainFromItsFile)
{
    const auto fonts = dejaVuFonts();
    if (!fonts)
        GTEST_SKIP() << "no DejaVu fonts on this machine";
    const auto folder = NetworkManager::fontsDirectory();
    std::ofstream(folder / "letra.ttf") << fonts->sans;
    downloadAndWait({typography("DejaVuSans", "letra.ttf")});
    ASSERT_TRUE(known("DejaVuSans"));

    std::ofstream(folder / "letra.ttf", std::ios::trunc) << fonts->serif;
    ended = 0;
    const std::string log = downloadAndWait({typography("DejaVuSans", "letra.ttf")});
    EXPECT_TRUE(known("DejaVuSerif"));
    EXPECT_FALSE(known("DejaVuSans")) << "the first registration was let go";
    EXPECT_EQ(log.find("Error registering font"), std::string::npos) << log;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Fonts, EmptyListStillAnnouncesTheEnd)
{
    const std::string log = downloadAndWait({});
    EXPECT_NE(log.find("New fonts to download: []."), std::string::npos) << log;
}

// Four missing: two answered 404 and one that cannot be reached, each logged on its own; every
// font is attempted for registration, the ones without a file included.
TEST_F(Fonts, MissingFontsAreDownloadedAndEachFailureLogged)
{
    const std::string bytes = fontBytes();
    server.reply("GET", "/fonts/Uno-Regular", 200, bytes, "font/ttf");
    server.reply("GET", "/fonts/Tres-Italic", 200, bytes, "font/ttf");
    Textile::Typography unreachable = typography("Cinco-Thin", "cinco.ttf");
    unreachable.fontURL = foundation::URL::parse(testsupport::refusingURL() + "/fonts/Cinco-Thin").value();

    const std::string log = downloadAndWait({typography("Uno-Regular", "uno.ttf"), typography("Dos-Bold", "dos.ttf"),
        typography("Tres-Italic", "tres-sin-extension"), typography("Cuatro-Light", "cuatro.ttf"), unreachable});

    const auto folder = NetworkManager::fontsDirectory();
    EXPECT_EQ(testsupport::readFile(folder / "uno.ttf"), bytes);
    EXPECT_EQ(testsupport::readFile(folder / "tres-sin-extension"), bytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "dos.ttf"));
    EXPECT_NE(log.find(R"(New fonts to download: ["Uno-Regular", "Dos-Bold", "Tres-Italic", "Cuatro-Light", "Cinco-Thin"].)"),
        std::string::npos)
        << log;
    for (const std::string name : {"Dos-Bold", "Cuatro-Light"}) {
        EXPECT_NE(log.find("Failure on the download of the font " + name + " from url: " + server.baseURL() + "/fonts/" + name +
                      " with status code: 404.\n"),
            std::string::npos)
            << log;
    }
    EXPECT_NE(log.find("Failure parsing download font Cinco-Thin from url: " + unreachable.fontURL.absoluteString() + " with error: "),
        std::string::npos)
        << log;
    for (const std::string name : {"Dos-Bold", "Cuatro-Light", "Cinco-Thin"})
        EXPECT_NE(log.find("Error registering font " + name + "\n"), std::string::npos) << log;
    for (const auto& request : server.requests()) {
        // Plain downloads: no headers of the application's own.
        EXPECT_EQ(request.header("Authorization"), "<absent>");
        EXPECT_EQ(request.header("version"), "<absent>");
    }

    // A second refresh finds the files and fetches only the one still missing.
    ended = 0;
    const std::size_t before = server.requests().size();
    const std::string again = downloadAndWait({typography("Uno-Regular", "uno.ttf"), typography("Dos-Bold", "dos.ttf"),
        typography("Tres-Italic", "tres-sin-extension"), typography("Cuatro-Light", "cuatro.ttf")});
    EXPECT_NE(again.find(R"(New fonts to download: ["Dos-Bold", "Cuatro-Light"].)"), std::string::npos) << again;
    EXPECT_EQ(server.requests().size(), before + 2);
}

// A file name from the catalogue is one plain path component or nothing.
TEST_F(Fonts, NamesThatAreNotPlainFileNamesAreSkipped)
{
    server.reply("GET", "/fonts/Malo", 200, "x", "font/ttf");
    const std::string log = downloadAndWait({typography("Malo", "../fuera.ttf"), typography("Vacio", ""), typography("Punto", "..")});
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(NetworkManager::fontsDirectory().parent_path() / "fuera.ttf"));
    EXPECT_NE(log.find("Skipping font Malo"), std::string::npos) << log;
    EXPECT_NE(log.find("New fonts to download: []."), std::string::npos) << log;
}

// A font that cannot be stored is logged with the reason, and the refresh still ends.
TEST_F(Fonts, AFontThatCannotBeStoredIsLoggedWithItsReason)
{
    server.reply("GET", "/fonts/Grande-Bold", 200, std::string(256 * 1024, 'x'), "font/ttf");
    std::string log;
    {
        testsupport::FileSizeLimit limit(64 * 1024);
        log = downloadAndWait({typography("Grande-Bold", "grande.ttf")});
    }
    EXPECT_NE(log.find("Failure on storing font: grande.ttf with message: File too large."), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(NetworkManager::fontsDirectory() / "grande.ttf"));
}

TEST_F(Fonts, FolderThatCannotBeMadeStillAnnouncesTheEnd)
{
    std::ofstream(foundation::cachesDirectory() / "ApplicationFonts") << "a file in the way";
    const std::string log = downloadAndWait({typography("Uno-Regular", "uno.ttf")});
    EXPECT_TRUE(server.requests().empty());
    EXPECT_NE(log.find("Could not create the fonts folder"), std::string::npos) << log;
}

}
