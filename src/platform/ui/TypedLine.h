#pragma once
// The line a person types at the terminal, as the console draws it there below every line the
// process writes (see foundation::TerminalFooter): the prompt and what has been typed, laid out in
// the terminal's rows, the cursor in its place. TypedLine works out what to write for each change
// from what stands on the screen, and writes nothing itself; the functions after it write that to
// standard output, under the writer's lock, so that a line and the typed line never mix.
#include "platform/foundation/TerminalText.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ui::console {

// The terminal as it is at a moment: its size, whether it is this process's own (not another job's,
// as while the process goes on in the background), and when.
struct TerminalNow {
    std::size_t width = 80;
    std::size_t height = 0;   // 0: not told
    bool own = true;
    std::chrono::steady_clock::time_point at {};
};

// The question that asks the terminal where its cursor stands and how wide it is: two answers,
// ESC [ ROW ; COLUMN R each. The first is the cursor's; for the second the cursor goes back one
// column from the start of its row and then to the last column, so that its column is the
// terminal's width, and its row the one above where a Backspace at a row's start goes back into
// the row before it when that row wraps into it (tmux). The cursor goes back where it stood.
inline constexpr std::string_view whereAndHowWide = "\x1b[6n\x1b" "7\r\b\x1b[999C\x1b[6n\x1b" "8";

class TypedLine {
public:
    // Which answer to the last question the line waits for, if any.
    enum class Awaiting { nothing, column, width };

    // `wrapsAnew`: how the terminal takes a change of width, when that is known from the start
    // (tmux wraps its rows anew); otherwise the terminal's answers show it. `answerWait`: how long
    // a change waits for the terminal's answer before it is drawn without it.
    explicit TypedLine(std::optional<bool> wrapsAnew = std::nullopt, std::chrono::milliseconds answerWait = std::chrono::seconds(1));

    // What stands on the line: `text` (the prompt and what has been typed, escaped here as every
    // line is), the cursor at its byte `cursor`. Written only when it changes; while the terminal is
    // another job's it is kept, and drawn once the terminal is this process's again; while the
    // answer to a change of size is due, it is drawn with the answer (or once answerWait is over).
    std::string show(std::string_view text, std::size_t cursor, const TerminalNow& terminal);
    // Entered or given up: it stands whole, the cursor at the start of the next row, and no line is
    // kept below what is written from then on. Nothing when it is empty. Lines kept for the answer
    // go above it.
    std::string end(const TerminalNow& terminal);
    // Lines of another job took its place on the screen: the next change draws it anew where the
    // cursor is, and the terminal's answers still owed went to that job. Answers the lines kept for
    // the answer, to be written as they are.
    std::string lost();

    // The terminal's size changed. A terminal that keeps its rows as they were (xterm) and one that
    // wraps them anew (tmux) leave the line on different rows, and over a slow link the size told
    // here may already be an earlier one: the terminal is asked where its cursor stands and how wide
    // it is (whereAndHowWide), and nothing is written until it answers. Nothing while the line does
    // not stand on the screen.
    std::string resized(const TerminalNow& terminal);
    // One of the terminal's answers, its row and column from 1. The answers come in the order of
    // the questions, the cursor's column and then the width for each (awaiting); an answer that
    // comes when none is awaited is dropped, and one awaited as a width that stands on neither the
    // cursor's row nor the one above is the cursor's column itself (the one before it was none of
    // this question's), so that no lost or extra answer swaps the two for the questions after it.
    // Only the answers to the last question lay the line out, at the width they tell: the
    // terminal's own, whatever the size told here. A terminal that wraps its rows anew has laid the
    // line out itself already, and nothing is written but what changed meanwhile; one that keeps
    // them gets the line drawn anew. The cursor's column, where only one of the two ways puts it,
    // tells the terminal's way for good; until then the fewer rows are wiped, so that no row above
    // the line ever goes.
    std::string answered(std::size_t row, std::size_t column, const TerminalNow& terminal);
    // The answers awaited are not awaited any longer once answerWait has passed since the last
    // question: what waited for them (keys typed, lines kept) is drawn without them.
    std::string waitOver(const TerminalNow& terminal);
    Awaiting awaiting() const { return awaiting_; }
    // The questions asked after the one whose answer is awaited.
    std::size_t laterQuestions() const { return laterQuestions_; }
    // The answers the terminal still owes, whether awaited or not.
    std::size_t unanswered() const { return owed_; }

    // Around a line written to the terminal: whether the typed line stands below the lines written
    // (it is being typed, and not empty); whether the line (a whole one or a piece) waits, kept
    // here, for the answers the terminal owes, to go above the typed line once it is known where
    // the terminal shows it; what takes it off the screen (nothing when it is not on it), the lines
    // kept with it; what draws it again below a whole line.
    bool belowLines() const { return active_ && !text_.empty(); }
    bool keeps(std::string_view line, const TerminalNow& terminal);
    std::string takeOff();
    std::string drawAgain(const TerminalNow& terminal);
    // The lines kept for the answer, and the rows of the line drawn below the cursor, or -1 when
    // none is on the screen: what a signal handler needs to leave it standing.
    std::string_view kept() const { return kept_; }
    long rowsBelowCursor() const;

    // The most a line may keep for the answer: more goes at once.
    static constexpr std::size_t keptAtMost = 16384;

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
    struct Answer {
        std::size_t row = 0;
        std::size_t column = 0;
    };

    // The terminal as it is, at the width it last answered while that answer still holds (no size
    // told since): over a slow link the size told may lag behind it.
    TerminalNow asAnswered(const TerminalNow& terminal) const;
    // The bytes that draw `text` from where the cursor stands (a row's start), laid out for the
    // terminal as it is, and the cursor back at `cursor`; changes nothing.
    Drawing render(std::string text, std::size_t cursor, const TerminalNow& terminal) const;
    // The line is as `drawing` drew it.
    void commit(Drawing drawing);
    // The line as it stands drawn wiped, the lines kept written, and `text` drawn in their place
    // (below whole lines only).
    std::string redraw(std::string text, std::size_t cursor, const TerminalNow& terminal);
    // The answers are no longer awaited: they lay nothing out when they come.
    void stopAwaiting();
    // What waited for the answers, drawn without them: the keys typed meanwhile, the lines kept.
    std::string drawWhatWaited(const TerminalNow& terminal);
    // The last question's answers: the line laid out as they tell.
    std::string layOut(std::size_t column, std::size_t width, const TerminalNow& terminal);
    // The wrap the terminal held pending at a row's end, lost with its saved cursor, back.
    std::string pendingWrap(std::size_t width) const;
    // Back to the start of the row where the line began, and everything from there cleared.
    std::string wipe() const;
    std::string_view drawn() const;
    // Where the cursor stands in the line as drawn, on rows of `width` columns.
    foundation::TerminalPlace placeAt(std::size_t width) const;
    std::size_t rowsAboveCursor() const;
    bool fitsAfter(std::string_view more, const TerminalNow& terminal) const;
    // Whether the answers to a change of size are still awaited before drawing.
    bool awaitingAnswer(const TerminalNow& terminal) const;

    bool active_ = false;
    std::string text_;         // what stands on the line, or is to stand once the answer comes
    std::size_t cursor_ = 0;
    bool onScreen_ = false;
    Layout layout_;
    // What is to stand on the line once the terminal's answer comes, when it changed meanwhile.
    std::optional<std::pair<std::string, std::size_t>> wanted_;
    // Lines written while the answer was awaited, to go above the line once it comes.
    std::string kept_;
    // The terminal's width as last told or answered, since the line was drawn: a terminal that
    // wraps its rows anew shows the drawing on rows of that width. The narrowest told, for a
    // terminal that keeps its rows, which keeps the cursor inside each.
    std::size_t shownWidth_ = 80;
    std::size_t narrowest_ = 80;
    // The width the terminal last answered, and the size told when it did.
    std::size_t answeredWidth_ = 0;
    std::size_t toldWhenAnswered_ = 0;
    // Which way this terminal takes a change of width, once known; and whether a Backspace at a
    // row's start goes back into the row before it when that row wraps into it, once seen.
    std::optional<bool> wrapsAnew_;
    bool backspaceCrossesRows_ = false;
    std::chrono::milliseconds answerWait_;
    std::size_t owed_ = 0;
    Awaiting awaiting_ = Awaiting::nothing;
    std::size_t laterQuestions_ = 0;
    std::chrono::steady_clock::time_point askedAt_ {};
    Answer columnAnswer_;   // the cursor's, of the question being answered
};

// --- The typed line at standard output ----------------------------------------------------------

// From now on the typed line is drawn at standard output, below the lines written there; as at the
// start, nothing stands on it. `wrapsAnew` and `answerWait` as for TypedLine.
void startTypedLine(std::optional<bool> wrapsAnew, std::chrono::milliseconds answerWait);
// TypedLine::show, end, resized, answered, waitOver and unanswered on that line.
void showTypedLine(std::string_view text, std::size_t cursor);
void endTypedLine();
void typedLineResized();
void terminalCursorAnswer(std::size_t row, std::size_t column);
void typedLineWaitOver();
std::size_t questionsUnanswered();
// The typed line is off the screen (the terminal went to another job): safe in a signal handler.
void typedLineLost();
// Whether the console has the terminal (its settings set, the typed line followed) or not (it went
// to another job): until it is taken back no line is drawn below what is written, even when the
// terminal is this process's again. Safe in a signal handler.
void typedLineTaken(bool taken);
// Whether the terminal owes an answer to a question: safe in a signal handler.
bool typedLineOwesAnswers();
// For a signal handler that ends the process at once: the typed line stands as drawn and the
// cursor goes to the start of the row below it (nothing when no typed line is on the screen),
// and the lines kept for the terminal's answer follow.
void leaveTypedLineAtOnce();

}
