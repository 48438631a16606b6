#include "platform/foundation/LogWriter.h"

#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <streambuf>
#include <string>

#include <unistd.h>

namespace foundation {

namespace {

// Writes all of it, or gives up on a refusal: the typed line is only ever shown again.
void writeAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string controlSequence(std::size_t count, char final)
{
    return count == 0 ? std::string() : "\x1b[" + std::to_string(count) + final;
}

// Set from a signal handler: the typed line is off the screen.
std::atomic<bool> typedLineGone = false;
// For a signal handler that ends the process at once: the rows of the typed line below the cursor
// (the line then stands, and what follows gets a row of its own), or -1 when none is on screen.
std::atomic<long> typedRowsBelowCursor = -1;

// Whether the terminal on the descriptor is this process's own now, not another job's (the
// shell's, while this process goes on in the background): only then is the typed line drawn there.
bool ownsTerminal(int descriptor)
{
    const pid_t foreground = ::tcgetpgrp(descriptor);
    return foreground <= 0 || foreground == ::getpgrp();
}

// The command line being typed at the terminal (showTypedLine). Every write of the writers below
// takes its lock, so that a line and the typed line are never written into each other.
struct TypedLine {
    std::mutex mutex;
    bool active = false;
    std::string text;        // what stands on it, prompt included
    std::size_t cursor = 0;  // where the cursor stands in it
    bool onScreen = false;   // drawn, with the cursor at `cursor`
    // How it was drawn: laid out in rows of `width` columns, the bytes from `from` to `to` (a line
    // taller than the window shows the rows around the cursor, so that none goes to the scrollback).
    std::size_t width = 80;
    std::size_t from = 0;
    std::size_t to = 0;
    // The terminal's width since it changed, until the rows drawn before are wiped: a terminal keeps
    // its rows as they were (xterm, the Linux console) or wraps them anew (tmux, most others).
    std::optional<std::size_t> newWidth;
    // Which of the two this terminal does, once known: an answer after a change showed it (a place
    // of the cursor that only one of them gives), or it is tmux's, which always wraps them anew.
    std::optional<bool> wrapsAnew = startingReflow();

    static std::optional<bool> startingReflow()
    {
        const char* tmux = std::getenv("TMUX");
        return tmux && *tmux ? std::optional(true) : std::nullopt;
    }

    void forgetIfGone()
    {
        if (typedLineGone.exchange(false))
            onScreen = false;
    }

    std::string_view drawn() const { return std::string_view(text).substr(from, to - from); }

    // The cursor's place in what was drawn, laid out in rows of `columns`.
    TerminalPlace cursorPlace(std::size_t columns) const { return terminalPlace(drawn(), columns, cursor - from); }

    // The rows drawn above the cursor; after a change of width not settled yet, those of the layout
    // the terminal takes.
    std::size_t rowsAboveCursor() const { return newWidth ? rowsAboveAfter(*newWidth) : cursorPlace(width).row; }

    // The rows drawn above the cursor once the terminal is `columns` wide: as this terminal takes a
    // change, or, while that is not known, the fewer of the two layouts, so that no row above the
    // typed line is ever wiped.
    std::size_t rowsAboveAfter(std::size_t columns) const
    {
        const std::size_t kept = cursorPlace(width).row;
        const std::size_t wrapped = cursorPlace(columns).row;
        if (wrapsAnew)
            return *wrapsAnew ? wrapped : kept;
        return std::min(kept, wrapped);
    }

    // The rows a typed line may take: the window's but one, for what stands above it.
    static std::size_t rowsThatFit()
    {
        const std::size_t height = terminalHeight(STDOUT_FILENO);
        return height == 0 ? SIZE_MAX : std::max<std::size_t>(height - 1, 1);
    }

    static std::string wipeRows(std::size_t rows) { return "\r" + controlSequence(rows, 'A') + "\x1b[J"; }

    // Back to the start of the row where the typed line began, and everything from there cleared.
    std::string wipe() const { return wipeRows(rowsAboveCursor()); }

    // The line from where the cursor stands (a row's start), laid out for the terminal as it is now,
    // then the cursor back to its place. Of a line taller than the window, the rows that fit: those
    // drawn before while the cursor is among them, else the cursor's and those before it.
    std::string draw()
    {
        const bool sameWidth = width == terminalWidth(STDOUT_FILENO);
        width = terminalWidth(STDOUT_FILENO);
        newWidth.reset();
        const std::size_t fitting = rowsThatFit();
        const std::size_t rows = terminalPlace(text, width, text.size()).row + 1;
        const std::size_t shownFrom = sameWidth ? std::min(from, text.size()) : 0;
        from = 0;
        to = text.size();
        if (rows > fitting) {
            const std::size_t cursorRow = terminalPlace(text, width, cursor).row;
            std::size_t first = std::clamp(terminalPlace(text, width, shownFrom).row, cursorRow + 1 > fitting ? cursorRow + 1 - fitting : 0, cursorRow);
            first = std::min(first, rows - fitting);
            from = terminalRowStart(text, width, first);
            to = terminalRowStart(text, width, first + fitting);
        }
        std::string written(drawn());
        if (cursor < to) {
            const TerminalPlace end = terminalPlace(drawn(), width, to - from);
            const TerminalPlace place = cursorPlace(width);
            written += "\r" + controlSequence(end.row - place.row, 'A') + controlSequence(place.column, 'C');
        }
        return written;
    }

    // Whether `more` typed at the end goes on the rows drawn, without another.
    bool fitsAfter(std::string_view more) const
    {
        if (newWidth || to != text.size() || cursor != text.size())
            return false;
        const std::string after = std::string(drawn()) + std::string(more);
        return terminalPlace(after, width, after.size()).row < rowsThatFit();
    }

    // What a signal handler needs to leave the line standing.
    void tellHandlers() const
    {
        const bool shown = active && onScreen && !text.empty();
        long below = -1;
        if (shown)
            below = static_cast<long>(terminalPlace(drawn(), width, to - from).row - cursorPlace(width).row);
        typedRowsBelowCursor = below;
    }
};

TypedLine& typedLine()
{
    // Never destroyed: threads may write while the process exits.
    static TypedLine* const line = new TypedLine;
    return *line;
}

// Each thread gathers its own line for each stream, so that lines of different threads never mix
// and each goes out in one write. Plain bytes: usable up to the thread's very end, static
// destructors included.
struct PendingText {
    char bytes[4096];
    std::size_t size;
};
enum Stream { standardError, standardOutput, streamCount };
thread_local PendingText pending[streamCount];

class LineWriter final : public std::streambuf {
public:
    LineWriter(int descriptor, Stream stream)
        : descriptor_(descriptor)
        , stream_(stream)
    {
    }

protected:
    int_type overflow(int_type character) override
    {
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        add(&byte, 1);
        return character;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        add(text, static_cast<std::size_t>(count));
        return count;
    }

    // A flush writes what this thread has gathered, whole line or not.
    int sync() override
    {
        writeOut(pending[stream_]);
        return 0;
    }

private:
    // Writes what the system takes; false when it refused the rest. Standard output whose reader
    // has gone (the tee of `velko | tee log`, ended by the same Ctrl-C) refuses every line from then
    // on: they go to standard error, the terminal, so that the person still sees what is said there
    // (that the application waits for the server, and how to leave at once).
    bool writeSome(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(descriptor_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && errno == EPIPE && stream_ == standardOutput && descriptor_ != STDERR_FILENO) {
                descriptor_ = STDERR_FILENO;
                continue;
            }
            if (written <= 0)
                return false;
            lineOpen_ = data[written - 1] != '\n';
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Writes what was gathered but the start of a character it ends with, which waits for the rest
    // of its bytes: escaping sees whole characters (a C1 control's two bytes together), wherever
    // the buffer is cut and whenever the stream is flushed.
    void writeOut(PendingText& pendingText)
    {
        const std::size_t unfinished = unfinishedCharacter(std::string_view(pendingText.bytes, pendingText.size));
        if (pendingText.size == unfinished)
            return;
        const int savedErrno = errno;   // a caller may log between a failure and reading its cause
        std::string_view text(pendingText.bytes, pendingText.size - unfinished);
        std::string escaped;
        if (hasControls(text)) {
            escaped = withoutControls(text);
            text = escaped;
        }
        TypedLine& typed = typedLine();
        std::lock_guard lock(typed.mutex);
        typed.forgetIfGone();
        // A terminal that is another job's now gets the line plainly, as a pipe would.
        const bool aboveTypedLine = typed.active && !typed.text.empty() && ::isatty(descriptor_) == 1 && ownsTerminal(descriptor_);
        if (aboveTypedLine && typed.onScreen) {
            writeAll(descriptor_, typed.wipe());
            typed.onScreen = false;
        }
        bool written = true;
        if (lineCutShort_.exchange(false))
            written = writeSome("\n", 1);
        if (written)
            written = writeSome(text.data(), text.size());
        // A refused line is dropped, and the stream never hears of it.
        if (!written && lineOpen_)
            lineCutShort_ = true;
        // The typed line comes back below a whole line, not after a piece of one.
        if (aboveTypedLine && text.back() == '\n') {
            writeAll(descriptor_, typed.draw());
            typed.onScreen = true;
        }
        if (aboveTypedLine)
            typed.tellHandlers();
        std::memmove(pendingText.bytes, pendingText.bytes + pendingText.size - unfinished, unfinished);
        pendingText.size = unfinished;
        errno = savedErrno;
    }

    void add(const char* text, std::size_t count)
    {
        PendingText& line = pending[stream_];
        while (count > 0) {
            std::size_t taken = std::min(count, sizeof line.bytes - line.size);
            const void* newline = std::memchr(text, '\n', taken);
            if (newline)
                taken = static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1;
            std::memcpy(line.bytes + line.size, text, taken);
            line.size += taken;
            text += taken;
            count -= taken;
            if (newline || line.size == sizeof line.bytes)
                writeOut(line);
        }
    }

    std::atomic<int> descriptor_;
    const Stream stream_;
    // The last byte that reached the file ended no line...
    std::atomic<bool> lineOpen_ = false;
    // ...and a refused write has cut that line short: the next line starts on a line of its own.
    std::atomic<bool> lineCutShort_ = false;
};

}

void installLogWriter()
{
    // Never destroyed: threads may log while the process exits.
    static LineWriter* const writer = [] {
        auto* made = new LineWriter(STDERR_FILENO, standardError);
        std::clog.flush();
        std::cerr.flush();
        std::clog.rdbuf(made);
        std::cerr.rdbuf(made);
        // Flushed at each end of line, not after every piece of it.
        std::cerr.unsetf(std::ios::unitbuf);
        return made;
    }();
    (void)writer;
}

namespace {

// A handler that does nothing: the write fails with EPIPE instead. Not SIG_IGN, which the programs
// this one starts would inherit.
void hearBrokenPipe(int)
{
}

}

void installOutputWriter()
{
    // Never destroyed, as above.
    static LineWriter* const writer = [] {
        // A reader of the output that goes away must not end the process: its end may be saving.
        struct sigaction action {};
        action.sa_handler = hearBrokenPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGPIPE, &action, nullptr);
        auto* made = new LineWriter(STDOUT_FILENO, standardOutput);
        std::cout.flush();
        std::cout.rdbuf(made);
        return made;
    }();
    (void)writer;
}

void showTypedLine(std::string_view typedText, std::size_t cursor)
{
    cursor = std::min(cursor, typedText.size());
    const std::string text = withoutControls(typedText, cursor);
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    typed.forgetIfGone();
    // While the terminal is another job's, the line is kept, and drawn once it is this one's again.
    if (!ownsTerminal(STDOUT_FILENO)) {
        typed.active = true;
        typed.onScreen = false;
        typed.text = text;
        typed.cursor = cursor;
        typed.tellHandlers();
        return;
    }
    // Shown as it stands already: nothing to write.
    if (typed.active && typed.onScreen && typed.text == text && typed.cursor == cursor)
        return;
    const bool typedOn = typed.active && typed.onScreen && typed.cursor == typed.text.size() && cursor == text.size()
        && text.starts_with(typed.text) && typed.fitsAfter(std::string_view(text).substr(typed.text.size()));
    std::string drawn;
    if (typedOn) {
        // Keys added at the end: only they are written.
        drawn = std::string_view(text).substr(typed.text.size());
        typed.to = text.size();
    } else {
        if (typed.active && typed.onScreen)
            drawn = typed.wipe();
        typed.text = text;
        typed.cursor = cursor;
        drawn += typed.draw();
    }
    typed.active = true;
    typed.onScreen = true;
    typed.text = text;
    typed.cursor = cursor;
    typed.tellHandlers();
    writeAll(STDOUT_FILENO, drawn);
}

void endTypedLine()
{
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    if (!typed.active)
        return;
    typed.forgetIfGone();
    // The whole line stands, and the cursor leaves it from its end; an empty one leaves the cursor
    // where it is, at a row's start. Not while the terminal is another job's.
    if (!typed.text.empty() && ownsTerminal(STDOUT_FILENO)) {
        const bool standsWhole = typed.onScreen && typed.cursor == typed.text.size() && typed.from == 0 && !typed.newWidth;
        std::string drawn;
        if (typed.onScreen && !standsWhole)
            drawn = typed.wipe();
        if (!standsWhole)
            drawn += typed.text;
        writeAll(STDOUT_FILENO, drawn + "\n");
    }
    typed.active = false;
    typed.onScreen = false;
    typed.text.clear();
    typed.cursor = 0;
    typed.tellHandlers();
}

void typedLineLost()
{
    typedLineGone = true;
    typedRowsBelowCursor = -1;
}

bool typedLineResized()
{
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    typed.forgetIfGone();
    if (!typed.active || !typed.onScreen || typed.text.empty() || !ownsTerminal(STDOUT_FILENO))
        return false;
    const std::size_t width = terminalWidth(STDOUT_FILENO);
    typed.newWidth.reset();
    if (width != typed.width && typed.cursorPlace(typed.width).row != typed.cursorPlace(width).row) {
        // Either way the terminal took the change, the line stands on another number of rows
        // above the cursor: the terminal's own answer says which (terminalCursorColumn).
        typed.newWidth = width;
        writeAll(STDOUT_FILENO, "\x1b[6n");
        return true;
    }
    const std::string wiped = typed.wipe();
    writeAll(STDOUT_FILENO, wiped + typed.draw());
    typed.tellHandlers();
    return false;
}

void terminalCursorColumn(std::size_t column)
{
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    typed.forgetIfGone();
    if (column == 0 || !typed.newWidth || !typed.active || !typed.onScreen || !ownsTerminal(STDOUT_FILENO))
        return;
    const std::size_t width = *typed.newWidth;
    // A terminal keeps the cursor inside its rows: a place past the last column is seen in it.
    const auto seenAt = [&](TerminalPlace place) { return std::min(place.column, width - 1) == std::min(column - 1, width - 1); };
    const TerminalPlace kept = typed.cursorPlace(typed.width);
    const TerminalPlace wrapped = typed.cursorPlace(width);
    // An answer that only one layout gives tells how this terminal takes a change, this time and
    // the next, when both may give the same.
    if (seenAt(kept) != seenAt(wrapped))
        typed.wrapsAnew = seenAt(wrapped);
    const std::string wiped = TypedLine::wipeRows(typed.rowsAboveAfter(width));
    writeAll(STDOUT_FILENO, wiped + typed.draw());
    typed.tellHandlers();
}

void forgetTerminalReflow()
{
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    typed.wrapsAnew = TypedLine::startingReflow();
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
    writeAll(STDOUT_FILENO, std::string_view(bytes, size));
}

}
