#include "platform/ui/TypedLine.h"

#include "platform/foundation/LogWriter.h"
#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace ui::console {

using foundation::terminalPlace;
using foundation::TerminalPlace;

namespace {

std::string controlSequence(std::size_t count, char final)
{
    return count == 0 ? std::string() : "\x1b[" + std::to_string(count) + final;
}

std::string wipeRows(std::size_t rows)
{
    return "\r" + controlSequence(rows, 'A') + "\x1b[J";
}

// The rows a typed line may take: the window's but one, for what stands above it.
std::size_t rowsThatFit(const TerminalNow& terminal)
{
    return terminal.height == 0 ? SIZE_MAX : std::max<std::size_t>(terminal.height - 1, 1);
}

}

TypedLine::TypedLine(std::optional<bool> wrapsAnew, std::chrono::milliseconds answerWait)
    : wrapsAnew_(wrapsAnew)
    , answerWait_(answerWait)
{
}

std::string_view TypedLine::drawn() const
{
    return std::string_view(text_).substr(layout_.from, layout_.to - layout_.from);
}

TerminalPlace TypedLine::placeAt(std::size_t width) const
{
    return terminalPlace(drawn(), width, cursor_ - layout_.from);
}

TerminalNow TypedLine::asAnswered(const TerminalNow& terminal) const
{
    TerminalNow answered = terminal;
    if (answeredWidth_ != 0 && terminal.width == toldWhenAnswered_)
        answered.width = answeredWidth_;
    return answered;
}

// The rows drawn above the cursor as the terminal shows them now: on rows of the width it was last
// told of, by a terminal that wraps its rows anew; as drawn, by one that keeps them; the fewer of
// the two while its way is not known, so that no row above the typed line is ever wiped.
std::size_t TypedLine::rowsAboveCursor() const
{
    const std::size_t asDrawn = placeAt(layout_.width).row;
    if (shownWidth_ == layout_.width)
        return asDrawn;
    const std::size_t rewrapped = placeAt(shownWidth_).row;
    if (wrapsAnew_)
        return *wrapsAnew_ ? rewrapped : asDrawn;
    return std::min(asDrawn, rewrapped);
}

// A terminal that wraps its rows anew may already show them at another width than the one last
// known (tmux tells a change of size a while after it made it): where its Backspace goes back
// through the rows of a line, as many as the columns before the cursor take it to the line's start
// at any width. Fewer than the cells there, never more: a row left with a wide character's gap
// ends no nearer than the line's first row, which the carriage return then starts.
std::string TypedLine::wipe() const
{
    if (wrapsAnew_ == true && backspaceCrossesRows_) {
        const std::size_t columns = foundation::terminalColumns(drawn().substr(0, cursor_ - layout_.from));
        return std::string(columns, '\b') + "\r\x1b[J";
    }
    return wipeRows(rowsAboveCursor());
}

// Of a line taller than the window, the rows that fit: those drawn before while the cursor is among
// them, else the cursor's and those before it.
TypedLine::Drawing TypedLine::render(std::string text, std::size_t cursor, const TerminalNow& terminal) const
{
    Layout layout {terminal.width, 0, text.size()};
    const std::size_t fitting = rowsThatFit(terminal);
    const std::size_t rows = terminalPlace(text, layout.width, text.size()).row + 1;
    if (rows > fitting) {
        const std::size_t shownFrom = layout.width == layout_.width ? std::min(layout_.from, text.size()) : 0;
        const std::size_t cursorRow = terminalPlace(text, layout.width, cursor).row;
        std::size_t first = std::clamp(terminalPlace(text, layout.width, shownFrom).row, cursorRow + 1 > fitting ? cursorRow + 1 - fitting : 0, cursorRow);
        first = std::min(first, rows - fitting);
        layout.from = foundation::terminalRowStart(text, layout.width, first);
        layout.to = foundation::terminalRowStart(text, layout.width, first + fitting);
    }
    const std::string_view shown = std::string_view(text).substr(layout.from, layout.to - layout.from);
    std::string bytes(shown);
    if (cursor < layout.to) {
        const TerminalPlace end = terminalPlace(shown, layout.width, shown.size());
        const TerminalPlace place = terminalPlace(shown, layout.width, cursor - layout.from);
        bytes += "\r" + controlSequence(end.row - place.row, 'A') + controlSequence(place.column, 'C');
    }
    return {std::move(bytes), std::move(text), cursor, layout};
}

void TypedLine::commit(Drawing drawing)
{
    active_ = true;
    onScreen_ = true;
    text_ = std::move(drawing.text);
    cursor_ = drawing.cursor;
    layout_ = drawing.layout;
    shownWidth_ = narrowest_ = layout_.width;
    wanted_.reset();
}

std::string TypedLine::redraw(std::string text, std::size_t cursor, const TerminalNow& terminal)
{
    std::string bytes = active_ && onScreen_ ? wipe() : std::string();
    // A line kept without its end leaves the cursor after it: the typed line comes back below the
    // line once it is whole.
    const bool belowWholeLines = kept_.empty() || kept_.back() == '\n';
    bytes += std::exchange(kept_, std::string());
    if (!belowWholeLines) {
        active_ = true;
        onScreen_ = false;
        text_ = std::move(text);
        cursor_ = cursor;
        wanted_.reset();
        return bytes;
    }
    Drawing drawing = render(std::move(text), cursor, terminal);
    bytes += drawing.bytes;
    commit(std::move(drawing));
    return bytes;
}

// Whether `more` typed at the end goes on the rows drawn, without another.
bool TypedLine::fitsAfter(std::string_view more, const TerminalNow& terminal) const
{
    if (shownWidth_ != layout_.width || layout_.to != text_.size() || cursor_ != text_.size())
        return false;
    const std::string after = std::string(drawn()) + std::string(more);
    return terminalPlace(after, layout_.width, after.size()).row < rowsThatFit(terminal);
}

bool TypedLine::awaitingAnswer(const TerminalNow& terminal) const
{
    return awaiting_ != Awaiting::nothing && terminal.at - askedAt_ < answerWait_;
}

void TypedLine::stopAwaiting()
{
    awaiting_ = Awaiting::nothing;
    laterQuestions_ = 0;
}

std::string TypedLine::show(std::string_view typed, std::size_t cursor, const TerminalNow& terminal)
{
    cursor = std::min(cursor, typed.size());
    std::string text = foundation::withoutControls(typed, cursor);
    if (!terminal.own) {
        // Drawn once the terminal is this process's again; the lines kept go as they are.
        active_ = true;
        onScreen_ = false;
        stopAwaiting();
        text_ = std::move(text);
        cursor_ = cursor;
        wanted_.reset();
        return std::exchange(kept_, std::string());
    }
    const bool shown = active_ && onScreen_;
    if (shown && awaitingAnswer(terminal)) {
        // Drawn with the answer, which tells where the line stands.
        if (text != text_ || cursor != cursor_)
            wanted_.emplace(std::move(text), cursor);
        else
            wanted_.reset();
        return {};
    }
    // An answer no longer awaited lays nothing out when it comes.
    stopAwaiting();
    wanted_.reset();
    const TerminalNow now = asAnswered(terminal);
    if (!kept_.empty())
        return redraw(std::move(text), cursor, now);
    if (shown && text_ == text && cursor_ == cursor)
        return {};
    if (shown && cursor_ == text_.size() && cursor == text.size() && text.starts_with(text_)
        && fitsAfter(std::string_view(text).substr(text_.size()), now)) {
        // Keys added at the end: only they are written.
        std::string added = text.substr(text_.size());
        text_ = std::move(text);
        cursor_ = cursor;
        layout_.to = text_.size();
        return added;
    }
    return redraw(std::move(text), cursor, now);
}

std::string TypedLine::end(const TerminalNow& terminal)
{
    std::string bytes;
    if (!kept_.empty()) {
        // The lines kept for the answer go above the line, which then stands whole below them.
        bytes = onScreen_ ? wipe() : std::string();
        bytes += std::exchange(kept_, std::string());
        onScreen_ = false;
    }
    stopAwaiting();
    if (!active_)
        return bytes;
    // The whole line stands, and the cursor leaves it from its end; an empty one leaves the cursor
    // where it is, at a row's start. Not while the terminal is another job's.
    const std::string& text = wanted_ ? wanted_->first : text_;
    if (!text.empty() && terminal.own) {
        const bool standsAsDrawn = shownWidth_ == layout_.width || wrapsAnew_ == true;
        const bool standsWhole = onScreen_ && !wanted_ && standsAsDrawn && cursor_ == text_.size() && layout_.from == 0;
        if (onScreen_ && !standsWhole)
            bytes += wipe();
        if (!standsWhole)
            bytes += text;
        bytes += "\n";
    }
    active_ = false;
    onScreen_ = false;
    text_.clear();
    cursor_ = 0;
    wanted_.reset();
    return bytes;
}

std::string TypedLine::lost()
{
    if (wanted_) {
        text_ = std::move(wanted_->first);
        cursor_ = wanted_->second;
        wanted_.reset();
    }
    onScreen_ = false;
    stopAwaiting();
    owed_ = 0;
    answeredWidth_ = 0;
    return std::exchange(kept_, std::string());
}

std::string TypedLine::resized(const TerminalNow& terminal)
{
    if (!active_ || !onScreen_ || text_.empty() || !terminal.own)
        return {};
    // A terminal that wraps its rows anew shows the line on rows of this width now, as far as is
    // known here; the answer tells.
    shownWidth_ = terminal.width;
    narrowest_ = std::min(narrowest_, terminal.width);
    owed_ += 2;
    if (awaiting_ == Awaiting::nothing)
        awaiting_ = Awaiting::column;
    else
        ++laterQuestions_;
    askedAt_ = terminal.at;
    return std::string(whereAndHowWide);
}

std::string TypedLine::answered(std::size_t row, std::size_t column, const TerminalNow& terminal)
{
    if (owed_ > 0)
        --owed_;
    switch (awaiting_) {
    case Awaiting::nothing:
        // Extra, or late for a question no longer awaited.
        return {};
    case Awaiting::column:
        columnAnswer_ = {row, column};
        awaiting_ = Awaiting::width;
        return {};
    case Awaiting::width:
        if (row != columnAnswer_.row && row + 1 != columnAnswer_.row) {
            columnAnswer_ = {row, column};
            return {};
        }
        break;
    }
    // The Backspace at the start of the cursor's row went back into the row before it.
    if (row + 1 == columnAnswer_.row)
        backspaceCrossesRows_ = true;
    if (laterQuestions_ > 0) {
        // Those of a question that another followed tell of a window that changed since.
        --laterQuestions_;
        awaiting_ = Awaiting::column;
        return {};
    }
    awaiting_ = Awaiting::nothing;
    // Answers come in the order of the questions: once the last one's have come, none is owed.
    owed_ = 0;
    return layOut(columnAnswer_.column, column, terminal);
}

std::string TypedLine::layOut(std::size_t cursorColumn, std::size_t column, const TerminalNow& terminal)
{
    if (!active_ || !onScreen_ || !terminal.own)
        return std::exchange(kept_, std::string());
    if (cursorColumn == 0)
        return drawWhatWaited(terminal);
    // The terminal's width as it answered, whatever size was told here: over a slow link the
    // size told may be an earlier one.
    const std::size_t width = column > 0 && column <= 10000 ? column : terminal.width;
    shownWidth_ = width;
    narrowest_ = std::min(narrowest_, width);
    answeredWidth_ = width;
    toldWhenAnswered_ = terminal.width;
    if (!wrapsAnew_ && width != layout_.width) {
        // A terminal keeps the cursor inside its rows: a place past the last column is seen in it,
        // and one that keeps its rows held it inside each narrower width.
        const auto seenAt = [&](std::size_t place) { return std::min(place, width - 1) == std::min(cursorColumn - 1, width - 1); };
        const std::size_t keptColumn = placeAt(layout_.width).column;
        const bool kept = seenAt(narrowest_ < layout_.width ? std::min(keptColumn, narrowest_ - 1) : keptColumn);
        const bool wrapped = seenAt(placeAt(width).column);
        // An answer that only one layout gives tells how this terminal takes a change, for good.
        if (kept != wrapped)
            wrapsAnew_ = wrapped;
    }
    std::string text = wanted_ ? std::move(wanted_->first) : text_;
    const std::size_t cursor = wanted_ ? wanted_->second : cursor_;
    wanted_.reset();
    if (wrapsAnew_ == true && kept_.empty() && text == text_ && cursor == cursor_ && layout_.from == 0 && layout_.to == text_.size()) {
        // The terminal laid the whole line out on its rows itself: writing it again would only
        // leave a copy where a later change takes it otherwise (its rows in the scrollback).
        layout_.width = width;
        narrowest_ = width;
        return pendingWrap(width);
    }
    TerminalNow answeredAt = terminal;
    answeredAt.width = width;
    return redraw(std::move(text), cursor, answeredAt);
}

// A line that fills its last row to the end leaves the terminal's cursor past the last column,
// until the next character starts a row; tmux forgets that when the question gives the cursor
// back where it was saved, and would write the next key over the last column. The row's last
// character, written again, puts the cursor past it once more.
std::string TypedLine::pendingWrap(std::size_t width) const
{
    const std::string_view shown = drawn();
    const std::size_t at = cursor_ - layout_.from;
    if (at == 0 || at != shown.size() || placeAt(width).column < width)
        return {};
    std::size_t last = at;
    do
        last = foundation::characterStart(shown, last);
    while (last > 0 && foundation::terminalColumns(shown.substr(last, at - last)) == 0);
    return "\r" + controlSequence(terminalPlace(shown, width, last).column, 'C') + std::string(shown.substr(last, at - last));
}

std::string TypedLine::waitOver(const TerminalNow& terminal)
{
    if (awaiting_ == Awaiting::nothing || awaitingAnswer(terminal))
        return {};
    stopAwaiting();
    return drawWhatWaited(terminal);
}

std::string TypedLine::drawWhatWaited(const TerminalNow& terminal)
{
    if (!wanted_ && kept_.empty())
        return {};
    std::string text = wanted_ ? std::move(wanted_->first) : text_;
    const std::size_t cursor = wanted_ ? wanted_->second : cursor_;
    wanted_.reset();
    if (!active_ || !onScreen_ || !terminal.own) {
        text_ = std::move(text);
        cursor_ = cursor;
        return std::exchange(kept_, std::string());
    }
    return redraw(std::move(text), cursor, asAnswered(terminal));
}

bool TypedLine::keeps(std::string_view line, const TerminalNow& terminal)
{
    if (!active_ || !onScreen_ || !awaitingAnswer(terminal) || kept_.size() + line.size() > keptAtMost)
        return false;
    kept_ += line;
    return true;
}

std::string TypedLine::takeOff()
{
    // Not kept: the answers, if any are still awaited, lay nothing out when they come.
    stopAwaiting();
    if (!onScreen_)
        return std::exchange(kept_, std::string());
    std::string bytes = wipe() + std::exchange(kept_, std::string());
    onScreen_ = false;
    if (wanted_) {
        text_ = std::move(wanted_->first);
        cursor_ = wanted_->second;
        wanted_.reset();
    }
    return bytes;
}

std::string TypedLine::drawAgain(const TerminalNow& terminal)
{
    Drawing drawing = render(text_, cursor_, asAnswered(terminal));
    std::string bytes = std::move(drawing.bytes);
    commit(std::move(drawing));
    return bytes;
}

long TypedLine::rowsBelowCursor() const
{
    if (!active_ || !onScreen_ || text_.empty())
        return -1;
    const std::size_t width = wrapsAnew_ == true ? shownWidth_ : layout_.width;
    const std::size_t end = terminalPlace(drawn(), width, drawn().size()).row;
    return static_cast<long>(end - placeAt(width).row);
}

// --- The typed line at standard output ----------------------------------------------------------

namespace {

// Set from a signal handler: the typed line is off the screen.
std::atomic<bool> typedLineGone = false;
// For a signal handler that ends the process at once: TypedLine::rowsBelowCursor as last drawn.
std::atomic<long> typedRowsBelowCursor = -1;
// For a signal handler that stops the process: TypedLine::unanswered as last changed.
std::atomic<std::size_t> typedAnswersOwed = 0;
// For a signal handler that ends the process at once: TypedLine::kept as last changed. Lines are
// only added to what is kept, or all of it goes: the size is set once the bytes are there.
char keptLines[TypedLine::keptAtMost];
std::atomic<std::size_t> keptSize = 0;

// Whether the console has taken the terminal back since it was another job's (typedLineTaken).
std::atomic<bool> terminalTaken = true;

// Whether the terminal on the descriptor is this process's own now, not another job's (the
// shell's, while this process goes on in the background), and the console has taken it back: only
// then is the typed line drawn there.
bool ownsTerminal(int descriptor)
{
    const pid_t foreground = ::tcgetpgrp(descriptor);
    return (foreground <= 0 || foreground == ::getpgrp()) && terminalTaken.load();
}

// Whether the descriptor writes to the terminal standard output writes to, where the typed line is.
bool atStandardOutput(int descriptor)
{
    struct stat one {};
    struct stat other {};
    return descriptor == STDOUT_FILENO
        || (::fstat(descriptor, &one) == 0 && ::fstat(STDOUT_FILENO, &other) == 0 && one.st_rdev == other.st_rdev && one.st_ino == other.st_ino);
}

TerminalNow standardOutput()
{
    return {foundation::terminalWidth(STDOUT_FILENO), foundation::terminalHeight(STDOUT_FILENO), ownsTerminal(STDOUT_FILENO),
        std::chrono::steady_clock::now()};
}

// Never destroyed: threads may write while the process exits. Used under the writer's lock only.
TypedLine& sharedLine()
{
    static TypedLine* const line = new TypedLine;
    return *line;
}

// Tells the signal handlers what the line is now.
void follow(const TypedLine& line)
{
    typedRowsBelowCursor = line.rowsBelowCursor();
    typedAnswersOwed = line.unanswered();
    const std::string_view kept = line.kept();
    const std::size_t had = keptSize.load();
    if (kept.size() < had)
        keptSize = 0;
    const std::size_t from = keptSize.load();
    std::memcpy(keptLines + from, kept.data() + from, kept.size() - from);
    keptSize = kept.size();
}

// The shared line, what a signal handler said of it taken in first, under the writer's lock.
TypedLine& lockedLine()
{
    TypedLine& line = sharedLine();
    if (typedLineGone.exchange(false)) {
        foundation::writeWhole(STDOUT_FILENO, line.lost());
        follow(line);
    }
    return line;
}

// Writes what the change made of the line to standard output, and tells the signal handlers.
void drawChange(TypedLine& line, std::string_view bytes)
{
    follow(line);
    foundation::writeWhole(STDOUT_FILENO, bytes);
}

// The writer's side: every line written to this process's own terminal goes above the typed line.
class Footer final : public foundation::TerminalFooter {
public:
    bool standsBelow(int descriptor) override
    {
        return lockedLine().belowLines() && ::isatty(descriptor) == 1 && ownsTerminal(descriptor);
    }
    bool keeps(int descriptor, std::string_view text) override
    {
        TypedLine& line = lockedLine();
        const bool kept = atStandardOutput(descriptor) && line.keeps(text, standardOutput());
        follow(line);
        return kept;
    }
    std::string takeOff() override { return told(lockedLine().takeOff()); }
    std::string drawAgain() override { return told(lockedLine().drawAgain(standardOutput())); }

private:
    static std::string told(std::string bytes)
    {
        follow(sharedLine());
        return bytes;
    }
};

}

void startTypedLine(std::optional<bool> wrapsAnew, std::chrono::milliseconds answerWait)
{
    static Footer* const footer = new Footer;
    {
        const auto lock = foundation::lockTerminalOutput();
        sharedLine() = TypedLine(wrapsAnew, answerWait);
        typedLineGone = false;
        follow(sharedLine());
    }
    foundation::setTerminalFooter(footer);
}

void showTypedLine(std::string_view text, std::size_t cursor)
{
    const auto lock = foundation::lockTerminalOutput();
    TypedLine& line = lockedLine();
    const std::string bytes = line.show(text, cursor, standardOutput());
    drawChange(line, bytes);
}

void endTypedLine()
{
    const auto lock = foundation::lockTerminalOutput();
    TypedLine& line = lockedLine();
    const std::string bytes = line.end(standardOutput());
    drawChange(line, bytes);
}

void typedLineResized()
{
    const auto lock = foundation::lockTerminalOutput();
    TypedLine& line = lockedLine();
    const std::string bytes = line.resized(standardOutput());
    drawChange(line, bytes);
}

void terminalCursorAnswer(std::size_t row, std::size_t column)
{
    const auto lock = foundation::lockTerminalOutput();
    TypedLine& line = lockedLine();
    const std::string bytes = line.answered(row, column, standardOutput());
    drawChange(line, bytes);
}

void typedLineWaitOver()
{
    const auto lock = foundation::lockTerminalOutput();
    TypedLine& line = lockedLine();
    const std::string bytes = line.waitOver(standardOutput());
    drawChange(line, bytes);
}

std::size_t questionsUnanswered()
{
    const auto lock = foundation::lockTerminalOutput();
    return lockedLine().unanswered();
}

void typedLineLost()
{
    typedLineGone = true;
    typedRowsBelowCursor = -1;
    typedAnswersOwed = 0;
}

void typedLineTaken(bool taken)
{
    terminalTaken = taken;
}

bool typedLineOwesAnswers()
{
    return typedAnswersOwed.load() > 0;
}

void leaveTypedLineAtOnce()
{
    const long below = typedRowsBelowCursor.load();
    const std::size_t kept = keptSize.load();
    if (below < 0) {
        foundation::writeWhole(STDOUT_FILENO, std::string_view(keptLines, kept));
        return;
    }
    // "ESC [ n B" by hand: nothing that allocates in a signal handler.
    char bytes[32] = "\r";
    std::size_t size = 1;
    if (below > 0) {
        char digits[20];
        std::size_t count = 0;
        for (long rest = below; rest > 0; rest /= 10)
            digits[count++] = static_cast<char>('0' + rest % 10);
        bytes[size++] = '\x1b';
        bytes[size++] = '[';
        while (count > 0)
            bytes[size++] = digits[--count];
        bytes[size++] = 'B';
    }
    bytes[size++] = '\n';
    foundation::writeWhole(STDOUT_FILENO, std::string_view(bytes, size));
    foundation::writeWhole(STDOUT_FILENO, std::string_view(keptLines, kept));
}

}
