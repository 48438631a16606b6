// The line typed at the terminal as the console draws it: what is written for each change, from
// what stands on the screen, and the lines the writer puts above it.
#include "platform/ui/TypedLine.h"

#include "platform/foundation/LogWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using ui::console::TerminalNow;
using ui::console::TypedLine;

std::string wipe(std::size_t rows)
{
    return "\r" + (rows == 0 ? std::string() : "\x1b[" + std::to_string(rows) + "A") + "\x1b[J";
}

// The line goes through the same escaping as every other line, wherever the cursor stands in it;
// it is written only when it changes, and an empty one leaves no blank line.
TEST(TypedLineTest, EscapedAndWrittenOnlyWhenItChanges)
{
    TypedLine typed;
    const TerminalNow terminal {80, 24};
    std::string written;
    // A pasted CSI, the cursor between its two bytes.
    written += typed.show("velko> \xc2\x9b" "2J", 8, terminal);
    written += typed.show("velko> \xc2\x9b" "2J", 8, terminal);
    written += typed.end(terminal);
    // Drawn, then erased by the person: nothing stands on the row.
    written += typed.show("", 0, terminal);
    written += typed.end(terminal);
    // Drawn once, the cursor back at the escape's start, then left whole with the cursor below it.
    const std::string line = "velko> \\u009B2J";
    EXPECT_EQ(written, line + "\r\x1b[7C" + wipe(0) + line + "\n");
}

// A row split by a wide character that does not fit in its last column: the terminal puts the
// character at the next row's start, and the cursor is drawn where the terminal shows it.
TEST(TypedLineTest, TheCursorStandsWhereTheTerminalPutsAWideCharacter)
{
    std::string line = "velko> ";
    for (int i = 0; i < 37; ++i)
        line += "日";   // 36 fill 79 of the 80 columns; the 37th starts the second row
    line += "ab";
    TypedLine typed;
    const TerminalNow terminal {80, 24};
    std::string written = typed.show(line, line.size() - 1, terminal);   // before «b»
    written += typed.end(terminal);
    EXPECT_EQ(written, line + "\r\x1b[3C" + wipe(1) + line + "\n");
}

// A change of the terminal's width: the terminal is asked where its cursor is, and the typed line
// is wiped by the rows that the answer shows, whether the terminal kept its rows as they were
// (xterm: the cursor at the same row, held inside the new width) or wrapped them anew (tmux).
// Wiping by the new width alone erased the row above the line, or left its first row behind.
TEST(TypedLineTest, AResizedTerminalsAnswerTellsTheRowsToWipe)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 80 + 68
    const struct {
        const char* name;
        std::size_t width;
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
        TypedLine typed;
        EXPECT_EQ(typed.show(line, line.size(), {80, 24}), line);
        const TerminalNow resized {test.width, 24};
        EXPECT_EQ(typed.resized(resized), "\x1b[6n");
        EXPECT_EQ(typed.unanswered(), 1u);
        EXPECT_EQ(typed.answered(test.column, resized), wipe(test.rows) + line);
        EXPECT_EQ(typed.unanswered(), 0u);
    }
    // A line written before the answer wipes only the rows the typed line holds either way; once
    // the line is drawn again, the answer changes nothing.
    TypedLine typed;
    typed.show(line, line.size(), {80, 24});
    const TerminalNow narrower {50, 24};
    typed.resized(narrower);
    EXPECT_EQ(typed.takeOff(), wipe(1));
    EXPECT_EQ(typed.drawAgain(narrower), line);
    EXPECT_EQ(typed.answered(49, narrower), "");
}

// A change that both layouts answer alike (the line's last row shorter than the new width): the
// rows wiped are those of the terminal's way, once an earlier answer showed it or the terminal is
// tmux's; else the fewer, a row-keeping terminal's, so that no row above the line is ever wiped.
// Wiping the fewer in tmux left the line's first row behind.
TEST(TypedLineTest, AnAnswerBothLayoutsGiveWipesAsTheTerminalWasSeenToDo)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns
    struct Change {
        std::size_t width;
        std::size_t column;
    };
    const struct {
        const char* name;
        std::optional<bool> wrapsAnew;   // as known from the start
        std::vector<Change> before;      // from 80 columns, answered as the terminal did
        std::size_t rows;                // wiped when 100 columns become 50
    } cases[] = {
        {"a terminal not seen yet", std::nullopt, {}, 1},
        {"seen to wrap its rows anew", std::nullopt, {{50, 49}}, 2},
        {"seen to keep its rows", std::nullopt, {{50, 50}}, 1},
        {"tmux", true, {}, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed(test.wrapsAnew);
        typed.show(line, line.size(), {80, 24});
        const auto change = [&](std::size_t width, std::size_t column) {
            const TerminalNow terminal {width, 24};
            return typed.resized(terminal) == "\x1b[6n" ? typed.answered(column, terminal) : std::string("sin pregunta");
        };
        for (const Change& earlier : test.before)
            change(earlier.width, earlier.column);
        // At 100 columns from either width the cursor stands at column 49 in both layouts.
        change(100, 49);
        EXPECT_EQ(change(50, 49), wipe(test.rows) + line);
    }
}

// A storm of width changes (a window's edge dragged) while the answers come late: each change asks
// again, and only the answer to the last question, given at the width the terminal still has, lays
// the line out, and teaches how the terminal takes a change. An earlier answer, applied at the last
// width, took tmux for a terminal that keeps its rows and left half of the line standing above it.
TEST(TypedLineTest, OnlyTheLastAnswerAtTheWidthThereIsLaysTheLineOut)
{
    const std::string line = "velko> # " + std::string(151, 'x');   // 160 columns: 100 + 60
    // In tmux, which wraps its rows anew: asked at 56 and at 45, answered for each in turn.
    TypedLine typed(true);
    typed.show(line, line.size(), {100, 50});
    const TerminalNow narrowest {45, 50};
    EXPECT_EQ(typed.resized({56, 50}), "\x1b[6n");
    EXPECT_EQ(typed.resized(narrowest), "\x1b[6n");
    EXPECT_EQ(typed.unanswered(), 2u);
    EXPECT_EQ(typed.answered(49, narrowest), "");   // column 49 at 56 columns
    EXPECT_EQ(typed.answered(26, narrowest), wipe(3) + line);

    // An answer given before the window changed again: the change's signal asks anew.
    TypedLine late;
    late.show(line, line.size(), {100, 50});
    EXPECT_EQ(late.resized({56, 50}), "\x1b[6n");
    EXPECT_EQ(late.answered(49, narrowest), "");
    EXPECT_EQ(late.resized(narrowest), "\x1b[6n");
    EXPECT_EQ(late.answered(26, narrowest), wipe(3) + line);

    // Nothing is learnt from a stale answer: the last one showed a terminal that wraps its rows
    // anew, and a later change that both layouts answer alike goes by it.
    TypedLine learning;
    learning.show(line, line.size(), {100, 50});
    learning.resized({56, 50});
    learning.resized(narrowest);
    learning.answered(49, narrowest);   // as a row-keeping terminal's at 45 would read
    learning.answered(26, narrowest);
    const std::string wider = "velko> # " + std::string(141, 'x');
    learning.show(wider, wider.size(), {80, 50});
    EXPECT_EQ(learning.resized({100, 50}), wipe(1) + wider);   // row 1 either way: no question
    EXPECT_EQ(learning.resized({50, 50}), "\x1b[6n");
    // Column 50 in both layouts: row 1 kept, row 2 wrapped anew.
    EXPECT_EQ(learning.answered(50, {50, 50}), wipe(2) + wider);
}

// Questions whose answers went to another job (the terminal was the shell's a while) are no longer
// waited for.
TEST(TypedLineTest, ALostLineOwesNoAnswer)
{
    const std::string line = "velko> " + std::string(141, 'x');
    TypedLine typed;
    typed.show(line, line.size(), {80, 24});
    typed.resized({50, 24});
    typed.lost();
    EXPECT_EQ(typed.unanswered(), 0u);
    EXPECT_EQ(typed.answered(50, {50, 24}), "");
    EXPECT_EQ(typed.show(line, line.size(), {50, 24}), line);
}

// A typed line taller than the window: only the rows that fit are drawn, those around the cursor,
// so that none goes to the scrollback, where each drawing left a copy.
TEST(TypedLineTest, ALineTallerThanTheWindowShowsTheRowsThatFit)
{
    std::string line = "velko> ";
    for (char letter = 'a'; letter <= 'z'; ++letter)
        line += std::string(10, letter);   // 267 columns: 14 rows of 20
    TypedLine typed;
    const TerminalNow terminal {20, 5};
    std::vector<std::string> written;
    written.push_back(typed.show(line, line.size(), terminal));
    written.push_back(typed.show(line, line.size() - 30, terminal));
    written.push_back(typed.show(line, 0, terminal));
    // The last four rows, one row of the window left for what stands above; the same rows while
    // the cursor moves among them; the first four when it goes to the line's start.
    const std::string lastRows = line.substr(line.size() - 7 - 60);
    EXPECT_EQ(written, (std::vector<std::string>{lastRows, wipe(3) + lastRows + "\r\x1b[2A\x1b[17C",
                           wipe(1) + line.substr(0, 80) + "\r\x1b[3A"}));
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
        winsize size {};
        size.ws_col = columns;
        size.ws_row = rows;
        ::ioctl(master_, TIOCSWINSZ, &size);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(terminal, STDOUT_FILENO);
        ::close(terminal);
    }
    ~OutputAtTerminal()
    {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        ::close(master_);
    }
    // The first `size` bytes that reached the terminal: they come a moment after the write.
    std::string written(std::size_t size)
    {
        std::string bytes;
        char buffer[4096];
        pollfd descriptor = {master_, POLLIN, 0};
        while (bytes.size() < size && ::poll(&descriptor, 1, 60'000) > 0) {
            const ssize_t count = ::read(master_, buffer, std::min(sizeof buffer, size - bytes.size()));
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

// The writer and the typed line at standard output: a line written while a line is being typed
// goes above it, the typed line taken off first and drawn again below the line, whole.
TEST(TypedLineTest, ALineWrittenGoesAboveTheTypedLine)
{
    foundation::installOutputWriter();
    ui::console::startTypedLine(std::nullopt);
    const std::string typed = "velko> sho";
    const std::string expected = typed + wipe(0) + "Alerta «Error»\n" + typed + wipe(0) + typed + "\r\x1b[3C" + wipe(0) + typed + "\n";
    std::string written;
    {
        OutputAtTerminal terminal(80, 24);
        ui::console::showTypedLine(typed, typed.size());
        std::cout << "Alerta «Error»" << std::endl;
        // As it stands: nothing; the cursor moved: drawn anew; entered: it stands whole.
        ui::console::showTypedLine(typed, typed.size());
        ui::console::showTypedLine(typed, 3);
        ui::console::endTypedLine();
        written = terminal.written(expected.size());
    }
    EXPECT_EQ(written, expected);
}

}
