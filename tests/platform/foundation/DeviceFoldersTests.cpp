/*
 * Checks the folder where the application keeps its data: how its place is chosen, that new
 * folders are open to their owner alone, that one application at a time can claim it, and which
 * warnings it gives at the start. Most tests set the home to a temporary folder, change its mode
 * or simulate a failing disk, and then compare the Spanish messages. Whatever would alter the
 * whole process, such as the environment or the file size limit, is done in a child process.
 */
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the low twelve bits, so that the sticky bit of a mode such as 01777 is compared too. The
// status starts zeroed: a path that cannot be examined gives 0, which no test here expects.
unsigned permissions(const std::filesystem::path& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// False for an empty list, so a warning that never came fails the check.
bool anyHolds(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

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
    // The home is checked with its two subfolders, since it was made along the way and must be
    // just as closed.
    for (const auto& made : {home, home / "Documents", home / "Caches"})
        EXPECT_EQ(permissions(made), 0700u) << made;
}

// A second application on the folder is refused while the first lives, and only then.
TEST(DeviceFolders, OneApplicationPerDeviceFolder)
{
    testsupport::TemporaryFolder folder;
    foundation::setDeviceHome(folder.path() / "taken");
    std::filesystem::create_directory(folder.path() / "taken");
    // The other application: its own hold on the folder, as another process has.
    const int other = ::open((folder.path() / "taken").c_str(), O_RDONLY | O_DIRECTORY);
    // A flock lock belongs to the opened description and not to the process, so this second
    // opening conflicts with the claim just as another process would.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // The result is the refusal's text, or nothing when the claim succeeds.
    const auto refusal = foundation::claimDeviceHome();
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("otra copia de la aplicación ya usa la carpeta del dispositivo"), std::string::npos) << *refusal;
    ::close(other);   // it ends, and the system lets go of its lock

    EXPECT_EQ(foundation::claimDeviceHome(), std::nullopt);
    // A claim that opened and locked the folder anew would collide with this process's own lock,
    // so a repeated claim has to recognise the one it holds.
    EXPECT_EQ(foundation::claimDeviceHome(), std::nullopt);   // this process holds it already
    const int late = ::open((folder.path() / "taken").c_str(), O_RDONLY | O_DIRECTORY);
    // Shows that the claim is still held after both calls: a newcomer cannot get the lock.
    EXPECT_NE(::flock(late, LOCK_EX | LOCK_NB), 0);
    ::close(late);

    // A new folder is made for the claim, owner-only.
    foundation::setDeviceHome(folder.path() / "new" / "device");
    // With the home changed, the claim has to apply to the new folder, even though the old one was
    // claimed before. Both missing levels are made.
    EXPECT_EQ(foundation::claimDeviceHome(), std::nullopt);
    EXPECT_EQ(permissions(folder.path() / "new" / "device"), 0700u);
}

// Any permission of the group or others is told, with what it really lets them do in the folder:
// changing its files takes writing and entering in one class, and the sticky bit keeps others'
// hands off the owner's files.
TEST(DeviceFolders, StartWarnsOfEveryPermissionOthersHave)
{
    const std::string list = "ver qué ficheros hay en ella";
    const std::string change = "añadir, borrar o sustituir ficheros en ella";
    const std::string add = "añadir ficheros en ella (no borrar ni sustituir los de usted: lo impide el bit t)";
    const std::string enter = "entrar en ella y leer los ficheros cuyos permisos lo permitan";
    const std::string writeOnly = "otros usuarios tienen permiso de escritura en ella, aunque sin el de entrar (x) aún no pueden "
                                  "añadir, borrar ni sustituir ficheros";
    // Joins the actions with semicolons after a fixed opening, in the order given, so the order in
    // the table is part of the expected text.
    auto can = [](std::initializer_list<std::string> actions) {
        std::string text;
        for (const std::string& action : actions)
            text += (text.empty() ? "" : "; ") + action;
        return "otros usuarios pueden " + text;
    };
    // Group and others are judged apart. In 0721 the group may write but not enter and others may
    // enter but not write, so together they can just enter. In 0723 others have both, which allows
    // changes. With the sticky bit, as in 01730, the same two permissions allow adding only.
    const struct {
        unsigned mode;
        std::string allowed;   // empty: no warning
    } cases[] = {
        { 0700, {} },
        { 0755, can({ list, enter }) },
        { 0733, can({ change, enter }) },
        { 0730, can({ change, enter }) },
        { 0711, can({ enter }) },
        { 0770, can({ list, change, enter }) },
        { 0704, can({ list }) },
        { 0701, can({ enter }) },
        // Writing without entering changes nothing, in the class that has it.
        { 0720, writeOnly },
        { 0702, writeOnly },
        { 0721, can({ enter }) },
        { 0723, can({ change, enter }) },
        // Shared with the sticky bit, as /tmp is.
        { 01777, can({ list, add, enter }) },
        { 01730, can({ add, enter }) },
    };
    testsupport::TemporaryFolder folder;
    foundation::setDeviceHome(folder.path());
    for (const auto& testCase : cases) {
        char mode[8];
        // Four octal digits, as the message shows them: 0755, or 1777 with the sticky bit.
        std::snprintf(mode, sizeof mode, "%04o", testCase.mode);
        SCOPED_TRACE(mode);
        std::filesystem::permissions(folder.path(), std::filesystem::perms(testCase.mode));
        const auto warnings = foundation::deviceHomeWarnings();
        EXPECT_EQ(permissions(folder.path()), testCase.mode);   // the user's folder stays as the user made it
        // Put back before the checks, because a failed ASSERT leaves the test at once.
        std::filesystem::permissions(folder.path(), std::filesystem::perms(0700));
        if (testCase.allowed.empty()) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Must stop the test when it fails, since the next line reads the first element.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "la carpeta del dispositivo " + folder.path().string() + " (permisos " + mode
            + "), donde están los pedidos guardados, no es solo suya: " + testCase.allowed
            + ". Para que sea solo suya: chmod 700 " + folder.path().string());
    }
}

TEST(DeviceFolders, StartWarnsOfAFolderNobodyCanWrite)
{
    testsupport::TemporaryFolder folder;
    foundation::setDeviceHome(folder.path());
    // A closed folder gives no warning about other users, so the single one expected below has to
    // come from the failed write.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0700));
    std::vector<std::string> warnings;
    {
        // Writes fail as long as this object lives; the block ends the simulation before the
        // results are checked.
        testsupport::WriteFailure readOnly(std::errc::read_only_file_system);
        warnings = foundation::deviceHomeWarnings();
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no se puede escribir en la carpeta del dispositivo"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("(carpeta de solo lectura)"), std::string::npos) << warnings[0];
    // Trying whether the folder can be written must leave nothing behind in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
}

TEST(DeviceFolders, StartWarnsOfAFolderWithoutWritePermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root's writes; the simulated read-only disk covers the warning";
    testsupport::TemporaryFolder folder;
    foundation::setDeviceHome(folder.path());
    // Takes away the owner's write permission but leaves reading and entering, so the folder can
    // still be examined.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0500));
    const auto warnings = foundation::deviceHomeWarnings();
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0700));
    EXPECT_TRUE(anyHolds(warnings, "(la carpeta del dispositivo no permite escribir (permisos))"));
}

// A full disk still lets an empty file be made; only a write finds it full.
TEST(DeviceFoldersDeathTest, StartWarnsOfAFullDisk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit would also hit the test program's own output, so it is lowered in a child. The
    // folder is made first. With a limit of 0 a file can still be created, but its first byte
    // fails, and the call before it turns the signal that would end the process into an error.
    // Whether the folder is empty is noted before it is removed.
    EXPECT_EXIT(
        {
            testsupport::TemporaryFolder folder;
            foundation::setDeviceHome(folder.path());
            foundation::failWritesPastTheFileSizeLimit();
            struct rlimit limit { };
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const auto warnings = foundation::deviceHomeWarnings();
            const bool empty = std::filesystem::is_empty(folder.path());
            std::filesystem::remove_all(folder.path());  // _Exit runs no destructor
            std::_Exit(anyHolds(warnings, "(sin espacio en el dispositivo)") && empty ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The default home is chosen once per process, so each case runs in a fresh one.
TEST(DeviceFoldersDeathTest, DefaultHomeFromTheEnvironment)
{
    // The child starts the program again from the beginning, so homes set by the tests above are
    // unknown to it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Null means unset and "" means set but empty; both fall through to the next variable. "/data"
    // gets a subfolder, while "relative" is no absolute path and is skipped in favour of the
    // home's .local/share.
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
        // The parent's environment stays untouched; the child reports a match as exit code 0.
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
