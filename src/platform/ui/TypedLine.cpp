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

TypedLine::TypedLine(std::optional<bool> wrapsAnew)
    : wrapsAnew_(wrapsAnew)
{
}

std::string_view TypedLine::drawn() const
{
    return std::string_view(text_).substr(layout_.from, layout_.to - layout_.from);
}

// The rows drawn above the cursor; after a change of width not settled yet, those of the layout
// the terminal takes.
std::size_t TypedLine::rowsAboveCursor() const
{
    return newWidth_ ? rowsAboveAfter(*newWidth_) : terminalPlace(drawn(), layout_.width, cursor_ - layout_.from).row;
}

// The rows drawn above the cursor once the terminal is `columns` wide: as this terminal takes a
// change, or, while that is not known, the fewer of the two layouts, so that no row above the
// typed line is ever wiped.
std::size_t TypedLine::rowsAboveAfter(std::size_t columns) const
{
    const std::size_t kept = terminalPlace(drawn(), layout_.width, cursor_ - layout_.from).row;
    const std::size_t wrapped = terminalPlace(drawn(), columns, cursor_ - layout_.from).row;
    if (wrapsAnew_)
        return *wrapsAnew_ ? wrapped : kept;
    return std::min(kept, wrapped);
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
    newWidth_.reset();
}

// Whether `more` typed at the end goes on the rows drawn, without another.
bool TypedLine::fitsAfter(std::string_view more, const TerminalNow& terminal) const
{
    if (newWidth_ || layout_.to != text_.size() || cursor_ != text_.size())
        return false;
    const std::string after = std::string(drawn()) + std::string(more);
    return terminalPlace(after, layout_.width, after.size()).row < rowsThatFit(terminal);
}

std::string TypedLine::show(std::string_view typed, std::size_t cursor, const TerminalNow& terminal)
{
    cursor = std::min(cursor, typed.size());
    std::string text = foundation::withoutControls(typed, cursor);
    if (!terminal.own) {
        active_ = true;
        onScreen_ = false;
        text_ = std::move(text);
        cursor_ = cursor;
        return {};
    }
    const bool shown = active_ && onScreen_;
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
    const std::string wiped = shown ? wipe() : std::string();
    Drawing drawing = render(std::move(text), cursor, terminal);
    std::string bytes = wiped + drawing.bytes;
    commit(std::move(drawing));
    return bytes;
}

std::string TypedLine::end(const TerminalNow& terminal)
{
    if (!active_)
        return {};
    std::string bytes;
    // The whole line stands, and the cursor leaves it from its end; an empty one leaves the cursor
    // where it is, at a row's start. Not while the terminal is another job's.
    if (!text_.empty() && terminal.own) {
        const bool standsWhole = onScreen_ && cursor_ == text_.size() && layout_.from == 0 && !newWidth_;
        if (onScreen_ && !standsWhole)
            bytes = wipe();
        if (!standsWhole)
            bytes += text_;
        bytes += "\n";
    }
    active_ = false;
    onScreen_ = false;
    text_.clear();
    cursor_ = 0;
    return bytes;
}

void TypedLine::lost()
{
    onScreen_ = false;
    unanswered_ = 0;
}

std::string TypedLine::resized(const TerminalNow& terminal)
{
    if (!active_ || !onScreen_ || text_.empty() || !terminal.own)
        return {};
    newWidth_.reset();
    const auto cursorRow = [&](std::size_t columns) { return terminalPlace(drawn(), columns, cursor_ - layout_.from).row; };
    if (terminal.width != layout_.width && cursorRow(layout_.width) != cursorRow(terminal.width)) {
        // Either way the terminal took the change, the line stands on another number of rows above
        // the cursor: the terminal's own answer says which.
        newWidth_ = terminal.width;
        ++unanswered_;
        return "\x1b[6n";
    }
    const std::string wiped = wipe();
    Drawing drawing = render(text_, cursor_, terminal);
    std::string bytes = wiped + drawing.bytes;
    commit(std::move(drawing));
    return bytes;
}

std::string TypedLine::answered(std::size_t column, const TerminalNow& terminal)
{
    // Answers come in the order of the questions: one that another question followed was given for
    // a window that changed since.
    if (unanswered_ > 0)
        --unanswered_;
    if (unanswered_ > 0 || column == 0 || !newWidth_ || !active_ || !onScreen_ || !terminal.own)
        return {};
    // Given before the window changed again: that change's signal asks anew.
    if (terminal.width != *newWidth_)
        return {};
    const std::size_t width = *newWidth_;
    // A terminal keeps the cursor inside its rows: a place past the last column is seen in it.
    const auto seenAt = [&](TerminalPlace place) { return std::min(place.column, width - 1) == std::min(column - 1, width - 1); };
    const TerminalPlace kept = terminalPlace(drawn(), layout_.width, cursor_ - layout_.from);
    const TerminalPlace wrapped = terminalPlace(drawn(), width, cursor_ - layout_.from);
    // An answer that only one layout gives tells how this terminal takes a change, this time and
    // the next, when both may give the same.
    if (seenAt(kept) != seenAt(wrapped))
        wrapsAnew_ = seenAt(wrapped);
    const std::string wiped = wipe();
    Drawing drawing = render(text_, cursor_, terminal);
    std::string bytes = wiped + drawing.bytes;
    commit(std::move(drawing));
    return bytes;
}

std::string TypedLine::takeOff()
{
    if (!onScreen_)
        return {};
    std::string bytes = wipe();
    onScreen_ = false;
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
    const std::size_t end = terminalPlace(drawn(), layout_.width, drawn().size()).row;
    return static_cast<long>(end - terminalPlace(drawn(), layout_.width, cursor_ - layout_.from).row);
}

// --- The typed line at standard output ----------------------------------------------------------

namespace {

// Set from a signal handler: the typed line is off the screen.
std::atomic<bool> typedLineGone = false;
// For a signal handler that ends the process at once: TypedLine::rowsBelowCursor as last drawn.
std::atomic<long> typedRowsBelowCursor = -1;

// Whether the terminal on the descriptor is this process's own now, not another job's (the
// shell's, while this process goes on in the background): only then is the typed line drawn there.
bool ownsTerminal(int descriptor)
{
    const pid_t foreground = ::tcgetpgrp(descriptor);
    return foreground <= 0 || foreground == ::getpgrp();
}

TerminalNow standardOutput()
{
    return {foundation::terminalWidth(STDOUT_FILENO), foundation::terminalHeight(STDOUT_FILENO), ownsTerminal(STDOUT_FILENO)};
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

void startTypedLine(std::optional<bool> wrapsAnew)
{
    static Footer* const footer = new Footer;
    {
        const auto lock = foundation::lockTerminalOutput();
        sharedLine() = TypedLine(wrapsAnew);
        typedLineGone = false;
        typedRowsBelowCursor = -1;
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
