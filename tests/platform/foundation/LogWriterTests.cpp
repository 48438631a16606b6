#include "platform/foundation/LogWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard error (or output) goes to a regular file while the value lives, as with `2>file`.
class StandardErrorInFile {
public:
    explicit StandardErrorInFile(const std::filesystem::path& file, int stream = STDERR_FILENO)
        : stream_(stream)
        , saved_(::dup(stream))
    {
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(descriptor, stream);
        ::close(descriptor);
    }
    ~StandardErrorInFile()
    {
        ::dup2(saved_, stream_);
        ::close(saved_);
    }

private:
    int stream_;
    int saved_;
};

// A line the disk refuses is lost alone: the stream never fails, and the next line arrives, on a
// line of its own even when the refused one got out in part.
TEST(LogWriter, ALineTheDiskRefusesSilencesNoLaterLine)
{
    const std::string first = "primera línea\n";
    const struct {
        const char* name;
        std::size_t room;      // what the file takes after the first line
        std::string written;
    } cases[] = {
        { "no room at all", 0, first + "tercera línea\ncuarta\n" },
        { "room for part of it", 4, first + "segu\ntercera línea\ncuarta\n" },
    };
    foundation::installLogWriter();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testsupport::TemporaryFolder folder;
        const auto file = folder.path() / "stderr.log";
        {
            StandardErrorInFile redirected(file);
            std::clog << "primera " << "línea" << std::endl;
            {
                testsupport::FileSizeLimit full(first.size() + testCase.room);
                errno = EACCES;
                std::clog << "segunda línea, que no cabe" << std::endl;
                EXPECT_EQ(errno, EACCES);   // a caller may still read the cause it logged about
                EXPECT_TRUE(std::clog.good());
            }
            std::clog << "tercera línea" << std::endl;
            std::cerr << "cuarta\n";
            EXPECT_TRUE(std::clog.good());
            EXPECT_TRUE(std::cerr.good());
        }
        EXPECT_EQ(testsupport::readFile(file), testCase.written);
    }
}

// Each thread's line goes out whole, however the threads' pieces interleave.
TEST(LogWriter, LinesOfDifferentThreadsNeverMix)
{
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 200;
    foundation::installLogWriter();
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "stderr.log";
    {
        StandardErrorInFile redirected(file);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < threadCount; ++thread) {
            threads.emplace_back([thread] {
                for (int line = 0; line < linesPerThread; ++line)
                    std::clog << "hilo " << thread << ", línea " << line << ", fin" << std::endl;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    std::istringstream written(testsupport::readFile(file));
    std::vector<int> nextLine(threadCount, 0);
    for (std::string line; std::getline(written, line);) {
        int thread = -1;
        int number = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "hilo %d, línea %d, fin", &thread, &number), 2) << line;
        ASSERT_TRUE(thread >= 0 && thread < threadCount) << line;
        EXPECT_EQ(number, nextLine[thread]++) << line;
        EXPECT_TRUE(line.ends_with(", fin")) << line;
    }
    EXPECT_EQ(nextLine, std::vector<int>(threadCount, linesPerThread));
}

// std::cerr writes a line at its end, not piece by piece: the line one thread is still putting
// together stays whole while another thread's line goes out.
TEST(LogWriter, AStandardErrorLineIsWrittenWhole)
{
    foundation::installLogWriter();
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "stderr.log";
    {
        StandardErrorInFile redirected(file);
        std::cerr << "velko: aviso: " << "la carpeta";
        std::thread([] { std::cerr << "otro hilo" << '\n'; }).join();
        std::cerr << " no es solo suya" << '\n';
    }
    EXPECT_EQ(testsupport::readFile(file), "otro hilo\nvelko: aviso: la carpeta no es solo suya\n");
}

// The console's output outlives a refused write as the log does: after a full disk, the next
// line is shown again.
TEST(LogWriter, TheConsoleOutputSurvivesARefusedWrite)
{
    foundation::installOutputWriter();
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "stdout.log";
    {
        StandardErrorInFile redirected(file, STDOUT_FILENO);
        std::cout << "Pantalla LoginViewController" << std::endl;
        {
            testsupport::FileSizeLimit full(std::string("Pantalla LoginViewController\n").size());
            std::cout << "> tap loginButton" << std::endl;
            EXPECT_TRUE(std::cout.good());
        }
        std::cout << "> show\n" << std::flush;
        EXPECT_TRUE(std::cout.good());
    }
    EXPECT_EQ(testsupport::readFile(file), "Pantalla LoginViewController\n> show\n");
}

}

namespace {

// A line whose text came from outside (a font's name from the server) is written with its control
// characters escaped, on either stream: none reaches the terminal as it is.
TEST(LogWriter, ControlCharactersInALineAreWrittenEscaped)
{
    foundation::installLogWriter();
    foundation::installOutputWriter();
    testsupport::TemporaryFolder folder;
    for (const int stream : {STDERR_FILENO, STDOUT_FILENO}) {
        const auto file = folder.path() / "written.log";
        {
            StandardErrorInFile redirected(file, stream);
            (stream == STDERR_FILENO ? std::clog : std::cout)
                << "New fonts to download: [\"Lobster\x1b[2J\x1b]0;título\a\", \"Tab\tC1\xc2\x9b\"]." << std::endl;
        }
        EXPECT_EQ(testsupport::readFile(file), "New fonts to download: [\"Lobster\\e[2J\\e]0;título\\x07\", \"Tab\\tC1\\u009B\"].\n")
            << stream;
    }
}

}

namespace {

// A C1 control (U+009B, which some terminals obey as ESC [) is one character of two bytes: escaped
// wherever the line's bytes are cut, past the writer's buffer or at a flush.
TEST(LogWriter, AControlCutByTheBufferOrAFlushIsStillEscaped)
{
    foundation::installLogWriter();
    testsupport::TemporaryFolder folder;
    const std::string before(4095, 'a');   // the control's first byte ends the writer's buffer
    const auto file = folder.path() / "stderr.log";
    {
        StandardErrorInFile redirected(file);
        std::clog << before << "\xc2\x9b" "2J" << std::endl;
        std::clog << "b\xc2" << std::flush << "\x9b" "2J" << std::endl;
    }
    EXPECT_EQ(testsupport::readFile(file), before + "\\u009B2J\nb\\u009B2J\n");
}

}

namespace {

// Standard output whose reader has gone (velko | tee, the tee ended by the same Ctrl-C): what the
// console says goes to standard error, the terminal, and the process goes on. In a process of its
// own, since the writer keeps to standard error from then on; what it writes there is matched.
TEST(LogWriter, LinesRefusedByAGoneReaderGoToStandardError)
{
    const auto writeWithoutReader = [] {
        foundation::installLogWriter();
        foundation::installOutputWriter();
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            std::_Exit(2);
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        std::cout << "Esperando a que termine lo que va camino del servidor" << std::endl;
        std::cerr << "Notificación: Pedido guardado" << std::endl;
        std::cout << "sho no se ejecuta" << std::endl;
        std::_Exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeWithoutReader(), testing::ExitedWithCode(0),
        "^Esperando a que termine lo que va camino del servidor\nNotificación: Pedido guardado\nsho no se ejecuta\n$");
}

}

namespace {

// What is wrong with the log file and the one before it, once lines numbered 0 to `last` went to
// it with `limit`: both owner-only, neither past the limit, every line whole and, read one after the
// other, the latest lines in order. Empty when nothing is.
std::string problemsOfTheLog(const std::filesystem::path& file, std::uintmax_t limit, int last)
{
    std::string problems;
    const auto permissions = [](const std::filesystem::path& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    using std::filesystem::perms;
    if (permissions(file.parent_path()) != perms::owner_all)
        problems += "the log's folder is not owner-only; ";
    std::filesystem::path previous = file;
    previous += ".1";
    std::string lines;
    for (const auto& each : {previous, file}) {
        if (permissions(each) != (perms::owner_read | perms::owner_write))
            problems += each.filename().string() + " is not owner-only; ";
        if (std::filesystem::file_size(each) > limit)
            problems += each.filename().string() + " is past the limit; ";
        lines += testsupport::readFile(each);
    }
    std::istringstream written(lines);
    int expected = -1;
    for (std::string line; std::getline(written, line);) {
        int number = -1;
        char end[16] = {};
        if (std::sscanf(line.c_str(), "línea %d del registro, %15s", &number, end) != 2 || std::string(end) != "entera"
            || (expected >= 0 && number != expected))
            problems += "line not whole or out of order: " + line + "; ";
        expected = number + 1;
    }
    if (expected != last + 1)
        problems += "the last line is not the latest; ";
    return problems;
}

// The log file, as velko writes it: what the developer's log says goes there and not to the
// terminal, where what the person is told stays. A file that cannot be opened (a file in the way of
// its folder) loses its lines alone, and the log goes on once it can be opened. Past its limit
// it becomes the file before and a new one starts. In a process of its own, since the log keeps
// to its file from then on; what reaches standard error is matched.
TEST(LogWriter, TheLogFileIsOwnerOnlyBoundedAndOfWholeLines)
{
    const auto logToAFile = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("registro-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto file = folder / "Logs" / "velko.log";
        std::ofstream(folder / "Logs") << "un fichero donde iría la carpeta";
        constexpr std::uintmax_t limit = 300;
        foundation::installLogWriter();
        foundation::sendLogToFile(file, limit);
        std::clog << "línea perdida: no hay dónde escribirla" << std::endl;
        std::filesystem::remove(folder / "Logs");
        constexpr int last = 40;
        for (int line = 0; line <= last; ++line)
            std::clog << "línea " << line << " del registro, entera" << std::endl;
        std::cerr << "Notificación: Pedido guardado" << std::endl;
        const std::string problems = problemsOfTheLog(file, limit, last);
        std::filesystem::remove_all(folder);
        if (!problems.empty()) {
            std::cerr << problems << std::endl;
            std::_Exit(1);
        }
        std::_Exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(logToAFile(), testing::ExitedWithCode(0), "^Notificación: Pedido guardado\n$");
}

}
