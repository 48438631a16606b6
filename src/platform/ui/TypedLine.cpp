#include "platform/ui/TypedLine.h"

#include "platform/foundation/LogWriter.h"
#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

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

std::string TypedLine::wipe() const
{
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
    return asking_ && unanswered_ > 0 && terminal.at - askedAt_ < answerWait_;
}

std::string TypedLine::show(std::string_view typed, std::size_t cursor, const TerminalNow& terminal)
{
    cursor = std::min(cursor, typed.size());
    std::string text = foundation::withoutControls(typed, cursor);
    if (!terminal.own) {
        // Drawn once the terminal is this process's again.
        active_ = true;
        onScreen_ = false;
        asking_ = false;
        text_ = std::move(text);
        cursor_ = cursor;
        wanted_.reset();
        return {};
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
    asking_ = false;
    wanted_.reset();
    if (shown && text_ == text && cursor_ == cursor)
        return {};
    if (shown && cursor_ == text_.size() && cursor == text.size() && text.starts_with(text_)
        && fitsAfter(std::string_view(text).substr(text_.size()), terminal)) {
        // Keys added at the end: only they are written.
        std::string added = text.substr(text_.size());
        text_ = std::move(text);
        cursor_ = cursor;
        layout_.to = text_.size();
        return added;
    }
    return redraw(std::move(text), cursor, terminal);
}

std::string TypedLine::end(const TerminalNow& terminal)
{
    if (!active_)
        return {};
    std::string bytes;
    // The whole line stands, and the cursor leaves it from its end; an empty one leaves the cursor
    // where it is, at a row's start. Not while the terminal is another job's.
    const std::string& text = wanted_ ? wanted_->first : text_;
    if (!text.empty() && terminal.own) {
        const bool standsAsDrawn = shownWidth_ == layout_.width || wrapsAnew_ == true;
        const bool standsWhole = onScreen_ && !wanted_ && standsAsDrawn && cursor_ == text_.size() && layout_.from == 0;
        if (onScreen_ && !standsWhole)
            bytes = wipe();
        if (!standsWhole)
            bytes += text;
        bytes += "\n";
    }
    active_ = false;
    onScreen_ = false;
    asking_ = false;
    text_.clear();
    cursor_ = 0;
    wanted_.reset();
    return bytes;
}

void TypedLine::lost()
{
    if (wanted_) {
        text_ = std::move(wanted_->first);
        cursor_ = wanted_->second;
        wanted_.reset();
    }
    onScreen_ = false;
    asking_ = false;
    unanswered_ = 0;
}

std::string TypedLine::resized(const TerminalNow& terminal)
{
    if (!active_ || !onScreen_ || text_.empty() || !terminal.own)
        return {};
    // A terminal that wraps its rows anew shows the line on rows of this width now, as far as is
    // known here; the answer tells.
    shownWidth_ = terminal.width;
    narrowest_ = std::min(narrowest_, terminal.width);
    unanswered_ += 2;
    asking_ = true;
    askedAt_ = terminal.at;
    answeredColumn_ = 0;
    return std::string(whereAndHowWide);
}

std::string TypedLine::answered(std::size_t column, const TerminalNow& terminal)
{
    // Answers come in the order of the questions, two for each: the cursor's column, then the
    // width. Those of a question that another followed tell of a window that changed since.
    if (unanswered_ == 0)
        return {};
    --unanswered_;
    if (unanswered_ % 2 == 1) {
        answeredColumn_ = column;
        return {};
    }
    if (unanswered_ > 0 || !asking_ || !active_ || !onScreen_ || !terminal.own || answeredColumn_ == 0)
        return {};
    asking_ = false;
    // The terminal's width as it answered, whatever size was told here: over a slow link the
    // size told may be an earlier one.
    const std::size_t width = column > 0 && column <= 10000 ? column : terminal.width;
    shownWidth_ = width;
    narrowest_ = std::min(narrowest_, width);
    if (!wrapsAnew_ && width != layout_.width) {
        // A terminal keeps the cursor inside its rows: a place past the last column is seen in it,
        // and one that keeps its rows held it inside each narrower width.
        const auto seenAt = [&](std::size_t place) { return std::min(place, width - 1) == std::min(answeredColumn_ - 1, width - 1); };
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
    if (wrapsAnew_ == true && text == text_ && cursor == cursor_ && layout_.from == 0 && layout_.to == text_.size()) {
        // The terminal laid the whole line out on its rows itself: writing it again would only
        // leave a copy where a later change takes it otherwise (its rows in the scrollback).
        layout_.width = width;
        narrowest_ = width;
        return {};
    }
    TerminalNow answeredAt = terminal;
    answeredAt.width = width;
    return redraw(std::move(text), cursor, answeredAt);
}

std::string TypedLine::takeOff()
{
    if (!onScreen_)
        return {};
    std::string bytes = wipe();
    onScreen_ = false;
    asking_ = false;
    if (wanted_) {
        text_ = std::move(wanted_->first);
        cursor_ = wanted_->second;
        wanted_.reset();
    }
    return bytes;
}

std::string TypedLine::drawAgain(const TerminalNow& terminal)
{
    Drawing drawing = render(text_, cursor_, terminal);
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

// The shared line, what a signal handler said of it taken in first, under the writer's lock.
TypedLine& lockedLine()
{
    TypedLine& line = sharedLine();
    if (typedLineGone.exchange(false))
        line.lost();
    return line;
}

// Writes what the change made of the line to standard output, and tells the signal handlers.
void drawChange(TypedLine& line, std::string_view bytes)
{
    typedRowsBelowCursor = line.rowsBelowCursor();
    typedAnswersOwed = line.unanswered();
    foundation::writeWhole(STDOUT_FILENO, bytes);
}

// The writer's side: every line written to this process's own terminal goes above the typed line.
class Footer final : public foundation::TerminalFooter {
public:
    bool standsBelow(int descriptor) override
    {
        return lockedLine().belowLines() && ::isatty(descriptor) == 1 && ownsTerminal(descriptor);
    }
    std::string takeOff() override { return told(lockedLine().takeOff()); }
    std::string drawAgain() override { return told(lockedLine().drawAgain(standardOutput())); }

private:
    static std::string told(std::string bytes)
    {
        typedRowsBelowCursor = sharedLine().rowsBelowCursor();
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
        typedRowsBelowCursor = -1;
        typedAnswersOwed = 0;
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

void terminalCursorAnswer(std::size_t column)
{
    const auto lock = foundation::lockTerminalOutput();
    TypedLine& line = lockedLine();
    const std::string bytes = line.answered(column, standardOutput());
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
    if (below < 0)
        return;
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
}

}
