#include "platform/foundation/FileIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::size_t entryCount(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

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
    const std::string binary("a\0b\nc", 5);

    ASSERT_TRUE(foundation::writeFileAtomically(path, "a much longer first version"));
    ASSERT_TRUE(foundation::writeFileAtomically(path, binary));
    EXPECT_EQ(foundation::readFile(path), binary);
    ASSERT_TRUE(foundation::writeFileAtomically(path, ""));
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
        testsupport::FileSizeLimit limit(16);
        written = foundation::writeFileAtomically(path, std::string(4096, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error, std::errc::file_too_large);
    EXPECT_EQ(written.description(), "File too large");
    EXPECT_EQ(foundation::readFile(path), "old");
    EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(FileIO, UnwritablePlacesReturnFalse)
{
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "file", "x"));
    ASSERT_TRUE(std::filesystem::create_directory(folder.path() / "folder"));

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

TEST(FileIO, OwnerOnlyFilesAreReadableByTheOwnerAlone)
{
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "secret";
    const mode_t previousMask = ::umask(022);
    ASSERT_TRUE(foundation::writeFileAtomically(path, "shared"));
    EXPECT_EQ(permissions(path), 0644u);
    ASSERT_TRUE(foundation::writeFileAtomically(path, "private", true));
    ::umask(previousMask);
    EXPECT_EQ(permissions(path), 0600u);
}

TEST(FileIO, ReadingAMissingFileOrAFolderGivesNothing)
{
    testsupport::TemporaryFolder folder;
    EXPECT_FALSE(foundation::readFile(folder.path() / "missing"));
    EXPECT_FALSE(foundation::readFile(folder.path()));
}

TEST(FileIO, SafePathComponents)
{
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
}

}
