#include "platform/foundation/LogWriter.h"

#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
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

// The command line being typed at the terminal (showTypedLine). Every write of the writers below
// takes its lock, so that a line and the typed line are never written into each other.
struct TypedLine {
    std::mutex mutex;
    bool active = false;
    std::string text;        // what stands on it, prompt included
    std::size_t cursor = 0;  // where the cursor stands in it
    bool onScreen = false;   // drawn, with the cursor at `cursor`

    void forgetIfGone()
    {
        if (typedLineGone.exchange(false))
            onScreen = false;
    }

    // The row of the terminal, counted from the typed line's first, where the cursor stands after
    // `columns` columns of it. A row filled to its last column keeps the cursor there until the
    // next character, when nothing is written after it.
    static std::size_t rowAfter(std::size_t columns, bool atTheEnd, std::size_t width)
    {
        if (columns == 0)
            return 0;
        if (atTheEnd && columns % width == 0)
            return columns / width - 1;
        return columns / width;
    }

    // Back to the start of the row where the typed line began, and everything from there cleared.
    std::string wipe() const
    {
        const std::size_t width = terminalWidth(STDOUT_FILENO);
        const std::size_t row = rowAfter(terminalColumns(std::string_view(text).substr(0, cursor)), cursor == text.size(), width);
        return "\r" + controlSequence(row, 'A') + "\x1b[J";
    }

    // The whole line from where the cursor stands (a row's start), then the cursor back to its place.
    std::string draw() const
    {
        std::string drawn = text;
        if (cursor < text.size()) {
            const std::size_t width = terminalWidth(STDOUT_FILENO);
            const std::size_t before = terminalColumns(std::string_view(text).substr(0, cursor));
            const std::size_t endRow = rowAfter(terminalColumns(text), true, width);
            drawn += "\r" + controlSequence(endRow - before / width, 'A') + controlSequence(before % width, 'C');
        }
        return drawn;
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
        , terminal_(::isatty(descriptor) == 1)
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
    // Writes what the system takes; false when it refused the rest.
    bool writeSome(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(descriptor_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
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
        const bool aboveTypedLine = terminal_ && typed.active && !typed.text.empty();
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

    const int descriptor_;
    const Stream stream_;
    const bool terminal_;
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

void installOutputWriter()
{
    // Never destroyed, as above.
    static LineWriter* const writer = [] {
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
    // Shown as it stands already: nothing to write.
    if (typed.active && typed.onScreen && typed.text == text && typed.cursor == cursor)
        return;
    const bool typedOn = typed.active && typed.onScreen && typed.cursor == typed.text.size() && cursor == text.size()
        && text.starts_with(typed.text);
    std::string drawn;
    if (typedOn) {
        // Keys added at the end: only they are written.
        drawn = std::string_view(text).substr(typed.text.size());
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
    // where it is, at a row's start.
    if (!typed.text.empty()) {
        std::string drawn;
        if (typed.onScreen && typed.cursor < typed.text.size())
            drawn = typed.wipe();
        if (!typed.onScreen || typed.cursor < typed.text.size())
            drawn += typed.text;
        writeAll(STDOUT_FILENO, drawn + "\n");
    }
    typed.active = false;
    typed.onScreen = false;
    typed.text.clear();
    typed.cursor = 0;
}

void typedLineLost()
{
    typedLineGone = true;
}

}
