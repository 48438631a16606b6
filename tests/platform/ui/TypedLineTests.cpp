// The line typed at the terminal as the console draws it: what is written for each change, from
// what stands on the screen, and the lines the writer puts above it.
#include "platform/ui/TypedLine.h"

#include "platform/foundation/LogWriter.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The row of the terminal's answers: the cursor's, for both (a terminal whose Backspace at a row's
// start stays in that row).
constexpr std::size_t row = 24;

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

using ui::console::whereAndHowWide;

// A change of the terminal's size, answered: the question, then the cursor's column and the width
// (from 1); what the answers write.
std::string change(TypedLine& typed, std::size_t width, std::size_t column, std::size_t answeredWidth = 0)
{
    const TerminalNow terminal {width, 24};
    EXPECT_EQ(typed.resized(terminal), whereAndHowWide);
    EXPECT_EQ(typed.answered(row, column, terminal), "");
    return typed.answered(row, answeredWidth == 0 ? width : answeredWidth, terminal);
}

// A change of the terminal's width: the terminal is asked where its cursor is and how wide it is,
// and nothing is written before it answers. A terminal that kept its rows as they were (xterm: the
// cursor at the same row, held inside the new width) gets the line drawn anew, wiped by its rows
// as drawn; one that wrapped them anew (tmux) laid the line out itself, and nothing is written.
// Wiping by the new width alone erased the row above the line, or left its first row behind.
TEST(TypedLineTest, AResizedTerminalsAnswerTellsHowItTookTheChange)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 80 + 68
    const struct {
        const char* name;
        std::size_t width;
        std::size_t column;   // the terminal's answer, from 1
        std::string written;
    } cases[] = {
        {"narrower, rows kept", 50, 50, wipe(1) + line},
        {"narrower, rows wrapped anew", 50, 49, ""},
        {"wider, rows kept", 200, 69, wipe(1) + line},
        {"wider, rows wrapped anew", 200, 149, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed;
        EXPECT_EQ(typed.show(line, line.size(), {80, 24}), line);
        EXPECT_EQ(typed.resized({test.width, 24}), whereAndHowWide);
        EXPECT_EQ(typed.unanswered(), 2u);
        EXPECT_EQ(typed.answered(row, test.column, {test.width, 24}), "");
        EXPECT_EQ(typed.answered(row, test.width, {test.width, 24}), test.written);
        EXPECT_EQ(typed.unanswered(), 0u);
        // Typed on: the line stands as the terminal shows it.
        EXPECT_EQ(typed.show(line + "y", line.size() + 1, {test.width, 24}), "y");
    }
}

// A line written while the answers are awaited (an alert that comes while the window is dragged)
// waits for them, kept, and goes above the typed line laid out as they tell: no row above is
// wiped, and no row of the typed line is left. It once wiped the rows of the size last told, and
// the answers, dropped, laid nothing out. With no answer within the wait it goes once the wait is
// over, the fewer rows wiped; so does a line that would keep too much.
TEST(TypedLineTest, ALineWrittenWhileTheAnswerIsAwaitedGoesWithIt)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 80 + 68
    const std::string alert = "Alerta «Error»\n";
    const struct {
        const char* name;
        std::size_t column;   // at 50 columns: the cursor's
        std::string written;
    } cases[] = {
        {"rows kept", 50, wipe(1) + alert + line},
        {"rows wrapped anew", 49, wipe(2) + alert + line},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed;
        typed.show(line, line.size(), {80, 24});
        const TerminalNow narrower {50, 24};
        typed.resized(narrower);
        EXPECT_TRUE(typed.keeps(alert, narrower));
        EXPECT_EQ(typed.kept(), alert);
        EXPECT_EQ(typed.answered(row, test.column, narrower), "");
        EXPECT_EQ(typed.answered(row, 50, narrower), test.written);
        EXPECT_EQ(typed.kept(), "");
        EXPECT_FALSE(typed.keeps(alert, narrower));
    }
    const auto start = std::chrono::steady_clock::now();
    const auto at = [&](int milliseconds) { return TerminalNow {50, 24, true, start + std::chrono::milliseconds(milliseconds)}; };
    TypedLine unanswered;
    unanswered.show(line, line.size(), at(0));
    unanswered.resized(at(0));
    EXPECT_TRUE(unanswered.keeps(alert, at(500)));
    EXPECT_TRUE(unanswered.keeps("Notificación: ", at(600)));
    EXPECT_EQ(unanswered.waitOver(at(900)), "");
    EXPECT_EQ(unanswered.waitOver(at(1000)), wipe(2) + alert + "Notificación: ");
    EXPECT_FALSE(unanswered.keeps("Guardado\n", at(1000)));
    EXPECT_EQ(unanswered.takeOff(), "");
    EXPECT_EQ(unanswered.drawAgain(at(1000)), line);
    TypedLine tooMuch;
    tooMuch.show(line, line.size(), at(0));
    tooMuch.resized(at(0));
    EXPECT_TRUE(tooMuch.keeps(alert, at(0)));
    EXPECT_FALSE(tooMuch.keeps(std::string(TypedLine::keptAtMost, 'y'), at(0)));
    EXPECT_EQ(tooMuch.takeOff(), wipe(2) + alert);
    // Entered while lines are kept: they go above it, and it stands whole below them.
    TypedLine entered;
    entered.show(line, line.size(), at(0));
    entered.resized(at(0));
    EXPECT_TRUE(entered.keeps(alert, at(0)));
    EXPECT_EQ(entered.end(at(0)), wipe(2) + alert + line + "\n");
}

// The answers the typed line awaits after each event, read as a table: a question (?) asks for
// the cursor's column (c) and then the width (w); x is an answer nobody asked for (a Shift-F3,
// ESC [ 1 ; 2 R), t the wait over. Only the last question's pair lays the line out, at the width
// it tells (then 2 rows above the cursor are wiped; 1 at the size told, 3 at the column taken for
// the width). A lost or extra answer never swaps column and width for the questions after it, as
// counting answers two by two did.
TEST(TypedLineTest, TheAnswersAwaitedFollowEachQuestion)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 80 + 68
    const struct {
        const char* name;
        const char* events;
        const char* awaiting;   // after each: n nothing, c the column, w the width
        std::size_t rowsWiped;
    } cases[] = {
        {"answered", "?cw", "cwn", 2},
        {"asked again before the answers", "??cwcw", "ccwcwn", 2},
        {"an extra answer, none awaited", "x?cw", "ncwn", 2},
        {"an extra answer before the column", "?xcw", "cwwn", 2},
        {"an extra answer after the width", "?cwx", "cwnn", 2},
        {"the column lost, asked again", "?wt?cw", "cwncwn", 2},
        {"the width lost, asked again", "?ct?cw", "cwncwn", 2},
        {"the width lost, another question on its way", "?c?cwt?cw", "cwwcwncwn", 2},
        {"the answers after the wait", "?tcw", "cnnn", 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed(true);
        auto now = std::chrono::steady_clock::now();
        typed.show(line, line.size(), {80, 24, true, now});
        std::string awaiting;
        for (const char* event = test.events; *event; ++event) {
            // Told 100 columns, while the terminal has 50 already (a slow link).
            const TerminalNow terminal {100, 24, true, now};
            switch (*event) {
            case '?':
                typed.resized(terminal);
                break;
            case 'c':
                typed.answered(row, 49, terminal);
                break;
            case 'w':
                typed.answered(row, 50, terminal);
                break;
            case 'x':
                typed.answered(1, 2, terminal);
                break;
            case 't':
                now += std::chrono::seconds(2);
                typed.waitOver({100, 24, true, now});
                break;
            }
            awaiting += "ncw"[static_cast<int>(typed.awaiting())];
        }
        EXPECT_EQ(awaiting, test.awaiting);
        EXPECT_EQ(typed.laterQuestions(), 0u);
        EXPECT_EQ(typed.unanswered(), 0u);
        EXPECT_EQ(typed.takeOff(), wipe(test.rowsWiped));
    }
}

// A terminal that wraps its rows anew and whose Backspace at a row's start goes back into the row
// before it when that row wraps into it (tmux), as the answer to the width shows (on the row
// above the cursor's): the line is wiped by going back through its own rows, as many columns as
// stand before the cursor, which takes it to the line's start whatever width the terminal shows it
// at now (tmux tells a change of size up to a quarter of a second after it made it, and a line
// written meanwhile wiped rows above the typed line, or left rows of it).
TEST(TypedLineTest, ATerminalWhoseBackspaceGoesBackThroughRowsIsWipedThatWay)
{
    const std::string line = "velko> # " + std::string(250, 'x') + "日";   // 261 columns
    const std::string back = std::string(261, '\b') + "\r\x1b[J";
    TypedLine typed(true);
    typed.show(line, line.size(), {100, 50});
    EXPECT_EQ(typed.takeOff(), wipe(2));
    EXPECT_EQ(typed.drawAgain({100, 50}), line);
    // Answered on the cursor's row: nothing is known of its Backspace yet.
    EXPECT_EQ(change(typed, 90, 82), "");
    EXPECT_EQ(typed.takeOff(), wipe(2));
    EXPECT_EQ(typed.drawAgain({90, 50}), line);
    const TerminalNow narrower {60, 50};
    typed.resized(narrower);
    typed.answered(row, 22, narrower);
    EXPECT_EQ(typed.answered(row - 1, 60, narrower), "");
    EXPECT_EQ(typed.takeOff(), back);
    EXPECT_EQ(typed.drawAgain({60, 50}), line);
    // Edited in the middle: back from where the cursor stands, and the cursor put back there.
    const std::string edited = line.substr(0, 20) + line.substr(21);
    EXPECT_EQ(typed.show(edited, 20, {60, 50}), back + edited + "\r\x1b[4A\x1b[20C");
    EXPECT_EQ(typed.takeOff(), std::string(20, '\b') + "\r\x1b[J");
}

// In tmux a line that fills its last row to the end leaves the cursor past the last column, until
// the next key starts a row; the cursor saved and given back by the question loses that, and the
// next key went over the line's last character. After the answers the row's last character is
// written again, which puts the cursor past it once more; a wide one from its first column.
TEST(TypedLineTest, ALineEndingAtARowsEndStaysWholeAfterTheQuestion)
{
    const struct {
        const char* name;
        std::string line;
        std::string written;
    } cases[] = {
        {"to the last column", "velko> " + std::string(193, 'x'), "\r\x1b[99Cx"},
        {"a wide character last", "velko> " + std::string(191, 'x') + "日", "\r\x1b[98C日"},
        {"short of it", "velko> " + std::string(192, 'x'), ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed(true);
        typed.show(test.line, test.line.size(), {100, 50});
        // A change of height: the column past the last is where tmux answers it stands.
        const TerminalNow shorter {100, 30};
        typed.resized(shorter);
        typed.answered(row, test.written.empty() ? 100 : 101, shorter);
        EXPECT_EQ(typed.answered(row - 1, 100, shorter), test.written);
        EXPECT_EQ(typed.show(test.line + "y", test.line.size() + 1, shorter), "y");
    }
}

// A change that both layouts answer alike (the line's last row shorter than the new width): the
// rows are those of the terminal's way, once an earlier answer showed it or the terminal is tmux's;
// else the fewer are wiped, a row-keeping terminal's, so that no row above the line is ever wiped.
TEST(TypedLineTest, AnAnswerBothLayoutsGiveGoesAsTheTerminalWasSeenToDo)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 100 + 48
    struct Change {
        std::size_t width;
        std::size_t column;
    };
    const struct {
        const char* name;
        std::optional<bool> wrapsAnew;   // as known from the start
        std::vector<Change> before;      // from 100 columns, answered as the terminal did
        std::string written;             // when 100 columns become 50: column 49 both ways
    } cases[] = {
        {"a terminal not seen yet", std::nullopt, {}, wipe(1) + line},
        {"seen to wrap its rows anew", std::nullopt, {{60, 29}, {100, 49}}, ""},
        {"seen to keep its rows", std::nullopt, {{60, 49}, {100, 29}}, wipe(1) + line},
        {"tmux", true, {}, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed(test.wrapsAnew);
        typed.show(line, line.size(), {100, 24});
        for (const Change& earlier : test.before)
            change(typed, earlier.width, earlier.column);
        EXPECT_EQ(change(typed, 50, 49), test.written);
    }
}

// A storm of width changes (a window's edge dragged) over a slow link, which brings the sizes late
// as well as the answers: only the answers to the last question lay the line out, at the width the
// terminal answered, not the size last told (an earlier one, its change still on its way). Applied
// at the size told, an answer took tmux for a terminal that keeps its rows and wiped the row above
// the line, or left half of it standing above.
TEST(TypedLineTest, TheLastAnswersLayTheLineOutAtTheWidthTheTerminalAnswered)
{
    const std::string line = "velko> # " + std::string(151, 'x');   // 160 columns: 100 + 60
    // The terminal went on to 45 while the size told here is still 56: its answers say so.
    TypedLine typed;
    typed.show(line, line.size(), {100, 50});
    EXPECT_EQ(typed.resized({56, 50}), whereAndHowWide);
    EXPECT_EQ(typed.answered(row, 26, {56, 50}), "");   // 160 = 3 × 45 + 25
    EXPECT_EQ(typed.answered(row, 45, {56, 50}), "");   // wrapped anew: the terminal laid it out
    EXPECT_EQ(typed.resized({45, 50}), whereAndHowWide);
    EXPECT_EQ(typed.resized({45, 50}), whereAndHowWide);
    EXPECT_EQ(typed.answered(row, 26, {45, 50}), "");
    EXPECT_EQ(typed.answered(row, 45, {45, 50}), "");
    EXPECT_EQ(typed.answered(row, 26, {45, 50}), "");
    EXPECT_EQ(typed.answered(row, 45, {45, 50}), "");
    // Its rows of 45 are those wiped when the line changes.
    EXPECT_EQ(typed.show(line, 9, {45, 50}), wipe(3) + line + "\r\x1b[3A\x1b[9C");

    // A terminal that keeps its rows, answering at 45 while the size told is 56: the line is drawn
    // for 45 columns, wiped by its rows as drawn.
    TypedLine keeping;
    keeping.show(line, line.size(), {100, 50});
    keeping.resized({56, 50});
    keeping.answered(row, 45, {56, 50});   // column 60 held inside 45
    EXPECT_EQ(keeping.answered(row, 45, {56, 50}), wipe(1) + line);
    EXPECT_EQ(keeping.show(line, 9, {45, 50}), wipe(3) + line + "\r\x1b[3A\x1b[9C");
}

// Keys typed while the answers are due are drawn with them, laid out as the terminal shows the line
// (they were once drawn with the fewer rows wiped, and the answer that followed was ignored,
// leaving a row of the line standing); when no answer comes in time, they are drawn without it.
TEST(TypedLineTest, KeysTypedWhileTheAnswerIsDueAreDrawnWithIt)
{
    const std::string line = "velko> " + std::string(141, 'x');   // 148 columns: 80 + 68
    const std::string typedOn = line + "yz";
    const struct {
        const char* name;
        std::size_t column;
        std::string written;
    } cases[] = {
        {"rows kept", 50, wipe(1) + typedOn},
        {"rows wrapped anew", 49, wipe(2) + typedOn},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TypedLine typed;
        typed.show(line, line.size(), {80, 24});
        EXPECT_EQ(typed.resized({50, 24}), whereAndHowWide);
        EXPECT_EQ(typed.show(line + "y", line.size() + 1, {50, 24}), "");
        EXPECT_EQ(typed.show(typedOn, typedOn.size(), {50, 24}), "");
        EXPECT_EQ(typed.answered(row, test.column, {50, 24}), "");
        EXPECT_EQ(typed.answered(row, 50, {50, 24}), test.written);
    }
    // No answer within the wait: the keys are drawn, the fewer rows wiped, and the answers that
    // come after lay nothing out.
    TypedLine typed(std::nullopt, std::chrono::seconds(1));
    const auto start = std::chrono::steady_clock::now();
    typed.show(line, line.size(), {80, 24, true, start});
    typed.resized({50, 24, true, start});
    EXPECT_EQ(typed.show(line + "y", line.size() + 1, {50, 24, true, start + std::chrono::milliseconds(500)}), "");
    EXPECT_EQ(typed.show(typedOn, typedOn.size(), {50, 24, true, start + std::chrono::seconds(2)}), wipe(1) + typedOn);
    EXPECT_EQ(typed.answered(row, 49, {50, 24}), "");
    EXPECT_EQ(typed.answered(row, 50, {50, 24}), "");
    EXPECT_EQ(typed.unanswered(), 0u);
}

// A window made shorter than the typed line and then tall again, in tmux: the terminal lays the
// whole line out itself, the rows it put in its scrollback included, and nothing is written, so
// that no copy of those rows comes back above the line.
TEST(TypedLineTest, AWindowShorterThanTheLineLeavesItToTheTerminal)
{
    const std::string line = "velko> " + std::string(422, 'x');   // 429 columns: 3 rows of 160
    TypedLine typed(true);
    typed.show(line, line.size(), {160, 50});
    EXPECT_EQ(change(typed, 30, 10), "");    // 429 = 14 × 30 + 9
    EXPECT_EQ(change(typed, 160, 110), "");
    EXPECT_EQ(typed.end({160, 50}), "\n");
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
    EXPECT_EQ(typed.answered(row, 50, {50, 24}), "");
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
    ui::console::startTypedLine(std::nullopt, std::chrono::seconds(1));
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
