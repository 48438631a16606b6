#pragma once
// The line a person types at the terminal, as the console draws it there below every line the
// process writes (see foundation::TerminalFooter): the prompt and what has been typed, laid out in
// the terminal's rows, the cursor in its place. TypedLine works out what to write for each change
// from what stands on the screen, and writes nothing itself; the functions after it write that to
// standard output, under the writer's lock, so that a line and the typed line never mix.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui::console {

// The terminal as it is at a moment: its size, and whether it is this process's own (not another
// job's, as while the process goes on in the background).
struct TerminalNow {
    std::size_t width = 80;
    std::size_t height = 0;   // 0: not told
    bool own = true;
};

class TypedLine {
public:
    // `wrapsAnew`: how the terminal takes a change of width, when that is known from the start
    // (tmux wraps its rows anew); otherwise the terminal's answers show it.
    explicit TypedLine(std::optional<bool> wrapsAnew = std::nullopt);

    // What stands on the line: `text` (the prompt and what has been typed, escaped here as every
    // line is), the cursor at its byte `cursor`. Written only when it changes; while the terminal is
    // another job's it is kept, and drawn once the terminal is this process's again.
    std::string show(std::string_view text, std::size_t cursor, const TerminalNow& terminal);
    // Entered or given up: it stands whole, the cursor at the start of the next row, and no line is
    // kept below what is written from then on. Nothing when it is empty.
    std::string end(const TerminalNow& terminal);
    // Lines of another job took its place on the screen: the next change draws it anew where the
    // cursor is, and the terminal's answers still owed went to that job.
    void lost();

    // The terminal's size changed: a terminal that keeps its rows as they were and one that wraps
    // them anew leave the line on different rows. Where that puts the cursor on another row, the
    // terminal is asked where it stands (ESC [ 6 n); else the line is drawn anew at once.
    std::string resized(const TerminalNow& terminal);
    // The terminal's answer, the column of its cursor from 1. Only the answer to the last question,
    // given at the width the terminal has now, lays the line out anew: an earlier one, or one given
    // before the window changed again (whose change asks anew), changes nothing and shows nothing.
    // An answer that only one of the two layouts gives is kept as the terminal's way, for the
    // changes after it where both give the same (until then the fewer rows are wiped).
    std::string answered(std::size_t column, const TerminalNow& terminal);
    // The questions the terminal has not answered yet.
    std::size_t unanswered() const { return unanswered_; }

    // Around a line written to the terminal: whether the typed line stands below the lines written
    // (it is being typed, and not empty); what takes it off the screen (nothing when it is not on
    // it); what draws it again below a whole line.
    bool belowLines() const { return active_ && !text_.empty(); }
    std::string takeOff();
    std::string drawAgain(const TerminalNow& terminal);
    // The rows of the line drawn below the cursor, or -1 when none is on the screen: what a signal
    // handler needs to leave it standing.
    long rowsBelowCursor() const;

private:
    // How the line stands drawn: laid out in rows of `width` columns, its bytes from `from` to `to`
    // (a line taller than the window shows the rows around the cursor, so that none goes to the
    // scrollback).
    struct Layout {
        std::size_t width = 80;
        std::size_t from = 0;
        std::size_t to = 0;
    };
    struct Drawing {
        std::string bytes;
        std::string text;
        std::size_t cursor = 0;
        Layout layout;
    };

    // The bytes that draw `text` from where the cursor stands (a row's start), laid out for the
    // terminal as it is, and the cursor back at `cursor`; changes nothing.
    Drawing render(std::string text, std::size_t cursor, const TerminalNow& terminal) const;
    // The line is as `drawing` drew it.
    void commit(Drawing drawing);
    // Back to the start of the row where the line began, and everything from there cleared.
    std::string wipe() const;
    std::string_view drawn() const;
    std::size_t rowsAboveCursor() const;
    std::size_t rowsAboveAfter(std::size_t columns) const;
    bool fitsAfter(std::string_view more, const TerminalNow& terminal) const;

    bool active_ = false;
    std::string text_;
    std::size_t cursor_ = 0;
    bool onScreen_ = false;
    Layout layout_;
    // The terminal's width since it changed, until the rows drawn before are wiped.
    std::optional<std::size_t> newWidth_;
    // Which way this terminal takes a change of width, once known.
    std::optional<bool> wrapsAnew_;
    std::size_t unanswered_ = 0;
};

// --- The typed line at standard output ----------------------------------------------------------

// From now on the typed line is drawn at standard output, below the lines written there; as at the
// start, nothing stands on it. `wrapsAnew` as for TypedLine.
void startTypedLine(std::optional<bool> wrapsAnew);
// TypedLine::show, end, resized, answered and unanswered on that line.
void showTypedLine(std::string_view text, std::size_t cursor);
void endTypedLine();
void typedLineResized();
void terminalCursorAnswer(std::size_t column);
std::size_t questionsUnanswered();
// The typed line is off the screen (the terminal went to another job): safe in a signal handler.
void typedLineLost();
// For a signal handler that ends the process at once: the typed line stands as drawn and the
// cursor goes to the start of the row below it. Nothing when no typed line is on the screen.
void leaveTypedLineAtOnce();

}
