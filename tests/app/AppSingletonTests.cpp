/*
 * Checks how the session's two documents are written to the device and read back: the login result
 * and the catalogue. Restoring treats each file separately and succeeds only with both, while
 * saving replaces the whole file, leaves the bearer token out and reports failure through its
 * result. The tests place files directly in the documents folder or make writing impossible, then
 * look at both the returned values and the disk.
 */
#include "app/AppSingleton.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "app/AppTestSupport.h"
#include "platform/foundation/DeviceFolders.h"

namespace {

std::string fixture(const std::string& name) { return testsupport::readFile(testsupport::fixturePath("models/" + name)); }

void writeDocument(std::string_view name, const std::string& contents)
{
    // Does not create the folder, so it relies on the documents folder being there already; a
    // failed open would go unnoticed.
    std::ofstream(foundation::documentsDirectory() / name, std::ios::binary) << contents;
}

class AppSingletonTest : public apptest::ShellTest { };

TEST_F(AppSingletonTest, RestoreTakesEachFileOrMakesItsFieldAbsent)
{
    enum class File { valid, missing, truncated };
    struct Case {
        File login;
        File catalogue;
        bool restored;
    };
    // A missing and a truncated file have to give the same result: that field is absent, the other
    // is kept, and the restore as a whole reports false.
    const Case cases[] = {
        {File::valid, File::valid, true},
        {File::missing, File::valid, false},
        {File::truncated, File::valid, false},
        {File::valid, File::missing, false},
        {File::valid, File::truncated, false},
        {File::missing, File::missing, false},
    };
    // Removes the file of the previous row first, otherwise a "missing" case would still find it.
    // The truncated form keeps the first half of the text, which leaves the JSON object unclosed.
    const auto place = [](std::string_view name, File file, const std::string& contents) {
        std::filesystem::remove(foundation::documentsDirectory() / name);
        if (file == File::valid)
            writeDocument(name, contents);
        else if (file == File::truncated)
            writeDocument(name, contents.substr(0, contents.size() / 2));
    };
    for (const auto& c : cases) {
        place(loginResultFileName, c.login, fixture("login.json"));
        place(applicationInformationFileName, c.catalogue, fixture("catalogue.json"));
        // A separate object for each row, so nothing carries over from the shared one.
        AppSingleton state;
        // Whatever was in memory is replaced by what the files hold.
        state.loginResult = LoginResult{};
        state.applicationInformation = ApplicationInformation{};

        EXPECT_EQ(state.restoreStoredSession(), c.restored);
        EXPECT_EQ(state.loginResult.has_value(), c.login == File::valid);
        EXPECT_EQ(state.applicationInformation.has_value(), c.catalogue == File::valid);
        if (state.loginResult) {
            // A default LoginResult was put in above, so 4711 shows that the value came from the
            // file.
            EXPECT_EQ(state.loginResult->userIdentifier, 4711);
        }
    }
}

TEST_F(AppSingletonTest, StoredLoginRoundTripsWithoutItsBearerTokenAndOwnerOnly)
{
    auto login = json::decode<LoginResult>(fixture("login.json"));
    ASSERT_TRUE(login.ok());
    // Without a token in the source, its absence from the file would prove nothing.
    ASSERT_TRUE(login->token);

    writeDocument(loginResultFileName, "an older, longer file that must not survive the save at all");
    ASSERT_TRUE(saveToDocuments(loginResultFileName, *login));

    const auto path = foundation::documentsDirectory() / loginResultFileName;
    const std::string stored = testsupport::readFile(path);
    // Looks for the value and then for the key, so neither a renamed field nor an empty one slips
    // through.
    EXPECT_EQ(stored.find("tok-abc"), std::string::npos);
    EXPECT_EQ(stored.find("\"token\""), std::string::npos);
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file-type bits of st_mode. What remains, 0600, is read and write for the
    // owner and nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    auto restored = loadDocumentsJSON<LoginResult>(loginResultFileName);
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->token);
    EXPECT_EQ(restored->userToken, login->userToken);  // the online-menu preview needs it after a restart
    LoginResult expected = *login;
    expected.token.reset();
    // Comparing the encoded texts covers the fields that are written without naming them one by
    // one; the token is the only difference allowed.
    EXPECT_EQ(json::encode(*restored), json::encode(expected));
}

TEST_F(AppSingletonTest, StoredCatalogueRoundTripsWhole)
{
    auto catalogue = json::decode<ApplicationInformation>(fixture("catalogue.json"));
    ASSERT_TRUE(catalogue.ok());
    ASSERT_TRUE(saveToDocuments(applicationInformationFileName, *catalogue));
    auto restored = loadDocumentsJSON<ApplicationInformation>(applicationInformationFileName);
    ASSERT_TRUE(restored);
    // Unlike the login, the catalogue has nothing held back, so the two texts must match exactly.
    EXPECT_EQ(json::encode(*restored), json::encode(*catalogue));
}

TEST_F(AppSingletonTest, AFailedSaveReportsFalseAndLeavesNoFile)
{
    // A folder in the file's place makes the write fail.
    std::filesystem::create_directories(foundation::documentsDirectory() / "temporalBrochure" / "inside");
    // The inner folder keeps the obstacle non-empty, so it cannot be replaced as an empty folder
    // might be.
    EXPECT_FALSE(saveToDocuments("temporalBrochure", LoginResult{}));
    EXPECT_TRUE(std::filesystem::is_directory(foundation::documentsDirectory() / "temporalBrochure"));
    // Followed literally, this name would land beside the documents folder, in the device home;
    // the save has to refuse it and leave nothing there.
    EXPECT_FALSE(saveToDocuments("../QZLOGINRESULT", LoginResult{}));
    EXPECT_FALSE(std::filesystem::exists(foundation::deviceHome() / "QZLOGINRESULT"));
    EXPECT_FALSE(loadDocumentsJSON<LoginResult>("missing"));
}

// A device folder where Documents cannot be made (a read-only disk) says so, not that a folder is
// missing.
TEST_F(AppSingletonTest, ADocumentsFolderThatCannotBeMadeIsTheCause)
{
    // With the folder gone, the write must first try to make it, and that is the step expected to
    // fail.
    std::filesystem::remove_all(foundation::deviceHome() / "Documents");
    testsupport::WriteFailure readOnly(std::errc::read_only_file_system);
    const foundation::WriteResult written = writeToDocuments("temporalBrochure", LoginResult{});
    // The original error has to come through; a "no such folder" error would hide the read-only
    // disk from the user.
    EXPECT_EQ(written.error, std::errc::read_only_file_system);
    EXPECT_EQ(written.cause(), "carpeta de solo lectura");
}

}
