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
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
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

// The line being typed goes through the same escaping as every other line, wherever the cursor
// stands in it; it is written only when it changes, and an empty one leaves no blank line.
TEST(LogWriter, TheTypedLineIsEscapedAndWrittenOnlyWhenItChanges)
{
    foundation::installOutputWriter();
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "stdout.log";
    {
        StandardErrorInFile redirected(file, STDOUT_FILENO);
        // A pasted CSI, the cursor between its two bytes.
        foundation::showTypedLine("velko> \xc2\x9b" "2J", 8);
        foundation::showTypedLine("velko> \xc2\x9b" "2J", 8);
        foundation::endTypedLine();
        // Drawn, then erased by the person: nothing stands on the row.
        foundation::showTypedLine("", 0);
        foundation::endTypedLine();
    }
    // Drawn once, the cursor back at the escape's start, then left whole with the cursor below it.
    const std::string line = "velko> \\u009B2J";
    EXPECT_EQ(testsupport::readFile(file), line + "\r\x1b[7C" + "\r\x1b[J" + line + "\n");
}

}

namespace {

// A row split by a wide character that does not fit in its last column: the terminal puts the
// character at the next row's start, and the cursor is drawn where the terminal shows it.
TEST(LogWriter, TheCursorStandsWhereTheTerminalPutsAWideCharacter)
{
    foundation::installOutputWriter();
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "stdout.log";
    std::string line = "velko> ";
    for (int i = 0; i < 37; ++i)
        line += "日";   // 36 fill 79 of the 80 columns; the 37th starts the second row
    line += "ab";
    {
        StandardErrorInFile redirected(file, STDOUT_FILENO);
        foundation::showTypedLine(line, line.size() - 1);   // before «b»
        foundation::endTypedLine();
    }
    EXPECT_EQ(testsupport::readFile(file), line + "\r\x1b[3C" + "\r\x1b[1A\x1b[J" + line + "\n");
}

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
        std::clog << "Local notification: Pedido guardado" << std::endl;
        std::cout << "sho no se ejecuta" << std::endl;
        std::_Exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeWithoutReader(), testing::ExitedWithCode(0),
        "^Esperando a que termine lo que va camino del servidor\nLocal notification: Pedido guardado\nsho no se ejecuta\n$");
}

// Standard output on a pseudo-terminal of the given size, whose bytes the test reads.
class OutputAtTerminal {
public:
    OutputAtTerminal(unsigned short columns, unsigned short rows)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(::grantpt(master_), 0);
        EXPECT_EQ(::unlockpt(master_), 0);
        const int terminal = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(terminal, 0);
        termios settings {};
        ::tcgetattr(terminal, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(terminal, TCSANOW, &settings);
        resize(columns, rows);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(terminal, STDOUT_FILENO);
        ::close(terminal);
        // A new terminal, of no known way with a change of width (whatever runs the tests).
        ::unsetenv("TMUX");
        foundation::forgetTerminalReflow();
    }
    ~OutputAtTerminal()
    {
        foundation::endTypedLine();
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        ::close(master_);
    }
    void resize(unsigned short columns, unsigned short rows)
    {
        winsize size {};
        size.ws_col = columns;
        size.ws_row = rows;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    // What reached the terminal since the last call: its bytes come a moment after the write,
    // so it waits until they stop coming for a while.
    std::string written()
    {
        std::string bytes;
        char buffer[4096];
        pollfd descriptor = {master_, POLLIN, 0};
        while (::poll(&descriptor, 1, 500) > 0) {
            const ssize_t count = ::read(master_, buffer, sizeof buffer);
            if (count <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

private:
    int master_ = -1;
    int saved_ = -1;
};

// A change of the terminal's width: the terminal is asked where its cursor is, and the typed line
// is wiped by the rows that the answer shows, whether the terminal kept its rows as they were
// (xterm: the cursor at the same row, held inside the new width) or wrapped them anew (tmux).
// Wiping by the new width alone erased the row above the line, or left its first row behind.
// (What reaches the terminal is checked once standard output is back, where failures are told.)
TEST(LogWriter, AResizedTerminalsAnswerTellsTheRowsToWipe)
{
    foundation::installOutputWriter();
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 80 + 68
    const struct {
        const char* name;
        unsigned short width;
        std::size_t column;   // the terminal's answer, from 1
        std::size_t rows;     // above the cursor
    } cases[] = {
        {"narrower, rows kept", 50, 50, 1},
        {"narrower, rows wrapped anew", 50, 49, 2},
        {"wider, rows kept", 200, 69, 1},
        {"wider, rows wrapped anew", 200, 149, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> written;
        bool asked = false;
        {
            OutputAtTerminal terminal(80, 24);
            foundation::showTypedLine(line, line.size());
            written.push_back(terminal.written());
            terminal.resize(test.width, 24);
            asked = foundation::typedLineResized();
            written.push_back(terminal.written());
            foundation::terminalCursorColumn(test.column);
            written.push_back(terminal.written());
        }
        const std::string up = test.rows == 0 ? "" : "\x1b[" + std::to_string(test.rows) + "A";
        EXPECT_TRUE(asked);
        EXPECT_EQ(written, (std::vector<std::string>{line, "\x1b[6n", "\r" + up + "\x1b[J" + line}));
    }
    // A line written before the answer wipes only the rows the typed line holds either way; once
    // the line is drawn again, the answer changes nothing.
    std::vector<std::string> written;
    {
        OutputAtTerminal terminal(80, 24);
        foundation::showTypedLine(line, line.size());
        terminal.written();
        terminal.resize(50, 24);
        foundation::typedLineResized();
        terminal.written();
        std::cout << "Alerta «Error»" << std::endl;
        written.push_back(terminal.written());
        foundation::terminalCursorColumn(49);
        written.push_back(terminal.written());
    }
    EXPECT_EQ(written, (std::vector<std::string>{"\r\x1b[1A\x1b[J" "Alerta «Error»\n" + line, ""}));
}

// A change that both layouts answer alike (the line's last row shorter than the new width): the
// rows wiped are those of the terminal's way, once an earlier answer showed it or the terminal is
// tmux's; else the fewer, a row-keeping terminal's, so that no row above the line is ever wiped.
// Wiping the fewer in tmux left the line's first row behind.
TEST(LogWriter, AnAnswerBothLayoutsGiveWipesAsTheTerminalWasSeenToDo)
{
    foundation::installOutputWriter();
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns
    struct Change {
        unsigned short width;
        std::size_t column;
    };
    const struct {
        const char* name;
        bool tmux;
        std::vector<Change> before;   // from 80 columns, answered as the terminal did
        std::size_t rows;             // wiped when 100 columns become 50
    } cases[] = {
        {"a terminal not seen yet", false, {}, 1},
        {"seen to wrap its rows anew", false, {{50, 49}}, 2},
        {"seen to keep its rows", false, {{50, 50}}, 1},
        {"tmux", true, {}, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string written;
        {
            OutputAtTerminal terminal(80, 24);
            if (test.tmux) {
                ::setenv("TMUX", "/tmp/tmux-1000/default,4242,0", 1);
                foundation::forgetTerminalReflow();
            }
            foundation::showTypedLine(line, line.size());
            for (const Change& change : test.before) {
                terminal.resize(change.width, 24);
                if (foundation::typedLineResized())
                    foundation::terminalCursorColumn(change.column);
            }
            // At 100 columns from either width the cursor stands at column 49 in both layouts.
            terminal.resize(100, 24);
            if (foundation::typedLineResized())
                foundation::terminalCursorColumn(49);
            terminal.written();
            terminal.resize(50, 24);
            EXPECT_TRUE(foundation::typedLineResized());
            terminal.written();
            foundation::terminalCursorColumn(49);
            written = terminal.written();
        }
        ::unsetenv("TMUX");
        EXPECT_EQ(written, "\r\x1b[" + std::to_string(test.rows) + "A\x1b[J" + line);
    }
    foundation::forgetTerminalReflow();
}

// A typed line taller than the window: only the rows that fit are drawn, those around the cursor,
// so that none goes to the scrollback, where each drawing left a copy.
TEST(LogWriter, ALineTallerThanTheWindowShowsTheRowsThatFit)
{
    foundation::installOutputWriter();
    std::string line = "velko> ";
    for (char letter = 'a'; letter <= 'z'; ++letter)
        line += std::string(10, letter);   // 267 columns: 14 rows of 20
    std::vector<std::string> written;
    {
        OutputAtTerminal terminal(20, 5);
        foundation::showTypedLine(line, line.size());
        written.push_back(terminal.written());
        foundation::showTypedLine(line, line.size() - 30);
        written.push_back(terminal.written());
        foundation::showTypedLine(line, 0);
        written.push_back(terminal.written());
    }
    // The last four rows, one row of the window left for what stands above; the same rows while
    // the cursor moves among them; the first four when it goes to the line's start.
    const std::string lastRows = line.substr(line.size() - 7 - 60);
    EXPECT_EQ(written, (std::vector<std::string>{lastRows, "\r\x1b[3A\x1b[J" + lastRows + "\r\x1b[2A\x1b[17C",
                           "\r\x1b[1A\x1b[J" + line.substr(0, 80) + "\r\x1b[3A"}));
}

}
