/*
 * Checks file writing that either replaces a document whole or leaves the old one as it was,
 * together with the reading, naming and clean-up around it. A write passes through a temporary
 * file in the same folder, so many tests count the folder's entries afterwards to show that none
 * remains. Failures come back as error codes, which are also put into Spanish for the user. Disk
 * trouble is produced with file size limits or a simulated error, confined to a block or a child
 * process.
 */
#include "platform/foundation/FileIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden names count too, as the iterator leaves out only "." and "..", so a leftover temporary
// file shows up.
std::size_t entryCount(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Gives the nine permission bits, or 0 when the path cannot be examined, which matches none of the
// modes expected here.
mode_t permissions(const std::filesystem::path& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(FileIO, WritesReplaceTheWholeFileAndLeaveNoTemporaryFiles)
{
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "document";
    // The explicit length keeps what follows the NUL; without it the string would end after "a".
    const std::string binary("a\0b\nc", 5);

    // Longer than what follows, so a write that failed to shorten the file would leave a visible
    // tail.
    ASSERT_TRUE(foundation::writeFileAtomically(path, "a much longer first version"));
    ASSERT_TRUE(foundation::writeFileAtomically(path, binary));
    EXPECT_EQ(foundation::readFile(path), binary);
    ASSERT_TRUE(foundation::writeFileAtomically(path, ""));
    // An empty file reads as an empty string, which is not the same as the empty result for a
    // missing file.
    EXPECT_EQ(foundation::readFile(path), "");
    EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(FileIO, AFailedWriteKeepsTheOldContents)
{
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "document";
    ASSERT_TRUE(foundation::writeFileAtomically(path, "old"));

    // The file size limit makes the write fail half way, as a full disk would.
    foundation::WriteResult written;
    {
        // Far below the 4096 bytes written, so the failure comes in the middle. The block lifts
        // the limit again before anything else has to be written.
        testsupport::FileSizeLimit limit(16);
        written = foundation::writeFileAtomically(path, std::string(4096, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error, std::errc::file_too_large);
    EXPECT_EQ(written.description(), "File too large");
    EXPECT_EQ(foundation::readFile(path), "old");
    // Just the old document is left: the half-written data has gone with its temporary file.
    EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(FileIO, UnwritablePlacesReturnFalse)
{
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "file", "x"));
    ASSERT_TRUE(std::filesystem::create_directory(folder.path() / "folder"));

    // Three different obstacles: the parent folder is missing, the parent is a file, and the
    // target is itself a folder, which must not be replaced.
    EXPECT_FALSE(foundation::writeFileAtomically(folder.path() / "missing" / "document", "x"));
    EXPECT_FALSE(foundation::writeFileAtomically(folder.path() / "file" / "document", "x"));
    EXPECT_FALSE(foundation::writeFileAtomically(folder.path() / "folder", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "folder"));

    if (::geteuid() != 0) {  // permissions do not stop root
        const auto locked = folder.path() / "locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(foundation::writeFileAtomically(locked / "document", "x"));
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
    EXPECT_EQ(entryCount(folder.path()), 2u);
}

// Whatever the umask, what the application writes and the folders it makes are its owner's alone;
// a folder that was there already keeps its permissions.
TEST(FileIO, FilesAndNewFoldersAreTheOwnersAlone)
{
    testsupport::TemporaryFolder folder;
    // Fixed so that the shared mode is predictable: 0666 without the bits of 022 is 0644. The
    // owner-only modes must not depend on it.
    const mode_t previousMask = ::umask(022);
    const auto path = folder.path() / "secret";
    ASSERT_TRUE(foundation::writeFileAtomically(path, "private"));
    EXPECT_EQ(permissions(path), 0600u);
    ASSERT_TRUE(foundation::writeNewFileAtomically(folder.path() / "new", "private"));
    EXPECT_EQ(permissions(folder.path() / "new"), 0600u);
    // With false the file is not kept to its owner. The mode follows this call and not the 0600 of
    // the file it replaces.
    ASSERT_TRUE(foundation::writeFileAtomically(path, "shared", false));
    EXPECT_EQ(permissions(path), 0644u);

    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    // The result is an error code, so false means success; both missing levels are made.
    EXPECT_FALSE(foundation::createOwnerOnlyDirectories(folder.path() / "a" / "b"));
    ::umask(previousMask);
    EXPECT_EQ(permissions(folder.path() / "a"), 0700u);
    EXPECT_EQ(permissions(folder.path() / "a" / "b"), 0700u);
    EXPECT_EQ(permissions(folder.path()), 0755u);
    // Folders that are already there are no error.
    EXPECT_FALSE(foundation::createOwnerOnlyDirectories(folder.path() / "a" / "b"));
    // The parent is the regular file written above, so no folder can be made below it.
    EXPECT_EQ(foundation::createOwnerOnlyDirectories(path / "c"), std::errc::not_a_directory);
}

// A new file never takes the place of another: not of a file, nor of a link that leads nowhere.
TEST(FileIO, ANewFileNeverReplacesAnother)
{
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "Sin enviar.vdo";
    ASSERT_TRUE(foundation::writeNewFileAtomically(path, "first"));
    const auto again = foundation::writeNewFileAtomically(path, "second");
    EXPECT_EQ(again.error, std::errc::file_exists);
    EXPECT_EQ(foundation::readFile(path), "first");

    // A check that followed the link would find nothing and take the name as free. The name itself
    // is taken, so the write must be refused and nothing may appear at the link's target.
    std::filesystem::create_symlink(folder.path() / "nowhere", folder.path() / "link");
    EXPECT_EQ(foundation::writeNewFileAtomically(folder.path() / "link", "x").error, std::errc::file_exists);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));
    // The document and the link: neither refused write left a temporary file.
    EXPECT_EQ(entryCount(folder.path()), 2u);
}

TEST(FileIO, TheCauseOfAFailedWriteIsToldInSpanish)
{
    // Several errors share one text, as the user can do the same about them; an exceeded file size
    // is told as a full disk. The input/output error also carries the system's own description in
    // brackets.
    const struct {
        std::errc error;
        const char* cause;
    } cases[] = {
        { std::errc::no_space_on_device, "sin espacio en el dispositivo" },
        { std::errc::file_too_large, "sin espacio en el dispositivo" },
        { std::errc::read_only_file_system, "carpeta de solo lectura" },
        { std::errc::permission_denied, "la carpeta del dispositivo no permite escribir (permisos)" },
        { std::errc::operation_not_permitted, "la carpeta del dispositivo no permite escribir (permisos)" },
        { std::errc::not_a_directory, "falta la carpeta donde guardarlo" },
        { std::errc::io_error, "error de escritura en el dispositivo (Input/output error)" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(foundation::writeFailureCause(std::make_error_code(testCase.error)), testCase.cause);
    // The standard list of error conditions has no name for an exceeded quota, so the code is
    // built from the system's number.
    EXPECT_EQ(foundation::writeFailureCause(std::error_code(EDQUOT, std::generic_category())), "sin espacio en el dispositivo");

    // The seam for tests that need a read-only disk, which permissions cannot give to root.
    testsupport::TemporaryFolder folder;
    foundation::WriteResult written;
    {
        testsupport::WriteFailure readOnly(std::errc::read_only_file_system);
        written = foundation::writeFileAtomically(folder.path() / "document", "x");
    }
    EXPECT_EQ(written.cause(), "carpeta de solo lectura");
    // The same write succeeds once the simulated failure is out of scope, so nothing of it
    // lingers.
    EXPECT_TRUE(foundation::writeFileAtomically(folder.path() / "document", "x"));
}

TEST(FileIO, ReadingAMissingFileOrAFolderGivesNothing)
{
    testsupport::TemporaryFolder folder;
    EXPECT_FALSE(foundation::readFile(folder.path() / "missing"));
    // On POSIX systems a folder can be opened for reading, so a successful open alone must not
    // count as a readable file.
    EXPECT_FALSE(foundation::readFile(folder.path()));

    // The regular-file read takes no link, even to a regular file.
    std::ofstream(folder.path() / "file") << "text";
    std::filesystem::create_symlink(folder.path() / "file", folder.path() / "link");
    EXPECT_EQ(foundation::readRegularFile(folder.path() / "file"), "text");
    EXPECT_EQ(foundation::readFile(folder.path() / "link"), "text");
    // The "." stands for the folder itself.
    for (const char* name : {"link", "missing", "."})
        EXPECT_FALSE(foundation::readRegularFile(folder.path() / name)) << name;

    // A named pipe nobody writes to, or a link to it, is no file to read: refused at once, not
    // waited for.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.path() / "pipe", folder.path() / "pipe-link");
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
    // hang the test here. The link shows that the kind of the target is what counts.
    for (const char* name : {"pipe", "pipe-link"}) {
        const foundation::ReadResult read = foundation::readFileReporting(folder.path() / name);
        EXPECT_FALSE(read.contents) << name;
        EXPECT_EQ(foundation::readFailureCause(read.error), "no es un fichero normal") << name;
    }
}

TEST(FileIO, SafePathComponents)
{
    // Only the exact names "." and ".." are refused, so "..hidden" passes. Slashes and control
    // characters are refused anywhere in a name, and the length of 8 keeps the NUL inside its row.
    const struct {
        std::string_view name;
        bool safe;
    } cases[] = {
        { "order-12.json", true },
        { "Menú de verano", true },
        { "..hidden", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "../etc", false },
        { "a/b", false },
        { "/", false },
        { "line\nbreak", false },
        { std::string_view("nul\0byte", 8), false },
        { "tab\there", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(foundation::isSafePathComponent(testCase.name), testCase.safe) << testCase.name;
    // The limit counts bytes, and 255 is the longest name that common file systems take.
    EXPECT_TRUE(foundation::isSafePathComponent(std::string(255, 'n')));
    EXPECT_FALSE(foundation::isSafePathComponent(std::string(256, 'n')));
}

// The temporary name does not grow with the document's, so every name the check accepts fits.
TEST(FileIO, EveryAcceptedNameCanBeWritten)
{
    testsupport::TemporaryFolder folder;
    // A temporary name made by adding to the document's own would pass the limit for the longer
    // ones: 251 bytes and a four-byte ending still fit, 255 do not.
    for (const std::size_t length : {1, 200, 230, 251, 255}) {
        const std::string name(length, 'n');
        ASSERT_TRUE(foundation::isSafePathComponent(name));
        const auto written = foundation::writeFileAtomically(folder.path() / name, "x");
        EXPECT_TRUE(written) << length << ": " << written.description();
        EXPECT_EQ(foundation::readFile(folder.path() / name), "x");
    }
    EXPECT_EQ(entryCount(folder.path()), 5u);
}

// What writes cut short left behind goes; a file still being written, and anything else, stays.
TEST(FileIO, TheSweepRemovesOnlyAbandonedTemporaryFiles)
{
    testsupport::TemporaryFolder folder;
    const auto& path = folder.path();
    // The pattern is a leading dot, optionally a document name and another dot, then sixteen
    // lower-case hexadecimal digits and .tmp at the very end. Each kept name misses it in some
    // way: capitals, a further ending, no leading dot, or nine digits.
    const std::vector<std::string> abandoned {".0123456789abcdef.tmp", ".pedido.vdo.fedcba9876543210.tmp", ".a.b.0000000000000000.tmp"};
    const std::vector<std::string> kept {"pedido.vdo", ".oculto", ".pedido.vdo.0123456789ABCDEF.tmp", ".0123456789abcdef.tmp.vdo",
        "0123456789abcdef.tmp", ".012345678.tmp"};
    for (const auto& name : abandoned)
        std::ofstream(path / name) << "half a document";
    for (const auto& name : kept)
        std::ofstream(path / name) << "keep";
    // These two names fit the pattern, but a folder and a link are not files left by a write, so
    // the name alone must not decide.
    std::filesystem::create_directory(path / ".1111111111111111.tmp");
    std::filesystem::create_symlink(path / "pedido.vdo", path / ".2222222222222222.tmp");

    std::filesystem::path beingWritten;
    // The descriptor stays open, standing for a write in progress: the sweep has to spare this
    // file although its name fits.
    const int writer = foundation::createTemporaryFile(path, false, beingWritten);
    ASSERT_GE(writer, 0);
    // One dot, sixteen digits and the four characters of .tmp make 21.
    EXPECT_EQ(beingWritten.filename().string().size(), 21u);

    foundation::removeStaleTemporaryFiles(path);
    for (const auto& name : abandoned)
        EXPECT_FALSE(std::filesystem::exists(path / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(path / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(path / ".1111111111111111.tmp"));
    // Asks about the link itself and not the document it leads to.
    EXPECT_TRUE(std::filesystem::is_symlink(path / ".2222222222222222.tmp"));
    EXPECT_TRUE(std::filesystem::exists(beingWritten));

    // Once its writer is gone (a killed process closes it), it is abandoned too.
    ::close(writer);
    foundation::removeStaleTemporaryFiles(path);
    EXPECT_FALSE(std::filesystem::exists(beingWritten));
    // Sweeping a folder that does not exist must simply return; an exception would fail the test.
    foundation::removeStaleTemporaryFiles(path / "missing");
}

// With the file size limit's signal left at its default, a large write would end the process.
TEST(FileIODeathTest, AWritePastTheFileSizeLimitFailsLikeAFullDisk)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Runs in a child because the limit holds for the whole process. If the signal were not dealt
    // with first, writing 4096 bytes against a limit of 16 would kill the child and no exit code 0
    // would come back.
    EXPECT_EXIT(
        {
            testsupport::TemporaryFolder folder;
            foundation::failWritesPastTheFileSizeLimit();
            struct rlimit limit { };
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const auto written = foundation::writeFileAtomically(folder.path() / "document", std::string(4096, 'x'));
            std::filesystem::remove_all(folder.path());  // _Exit runs no destructor
            std::_Exit(!written && written.error == std::errc::file_too_large ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}
