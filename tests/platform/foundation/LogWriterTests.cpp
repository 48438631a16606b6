#include "platform/foundation/LogWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
                << "Fuentes nuevas por descargar: [\"Lobster\x1b[2J\x1b]0;título\a\", \"Tab\tC1\xc2\x9b\"]." << std::endl;
        }
        EXPECT_EQ(testsupport::readFile(file), "Fuentes nuevas por descargar: [\"Lobster\\e[2J\\e]0;título\\x07\", \"Tab\\tC1\\u009B\"].\n")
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
        std::clog << "Notificación: Pedido guardado" << std::endl;
        std::cout << "sho no se ejecuta" << std::endl;
        std::_Exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeWithoutReader(), testing::ExitedWithCode(0),
        "^Esperando a que termine lo que va camino del servidor\nNotificación: Pedido guardado\nsho no se ejecuta\n$");
}

}
