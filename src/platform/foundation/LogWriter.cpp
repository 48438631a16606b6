#include "platform/foundation/LogWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include <sys/ioctl.h>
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

// The command line being typed at the terminal (showTypedLine). Every write of the writers below
// takes its lock, so that a line and the typed text are never written into each other.
struct TypedLine {
    std::mutex mutex;
    bool active = false;
    std::string text;      // what has been typed
    bool wiped = false;    // written over by a line that has not ended yet

    // Back to the start of the row where the typed text began, and everything from there cleared.
    // Characters are counted as one column each (their lead bytes), which holds for the commands'
    // letters, accented ones included.
    std::string wipe() const
    {
        std::size_t characters = 0;
        for (const char byte : text)
            characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        winsize size {};
        const std::size_t columns = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
        // A row filled to its last column keeps the cursor there until the next character.
        const std::size_t rowsUp = characters > 0 ? (characters - 1) / columns : 0;
        return "\r" + (rowsUp > 0 ? "\x1b[" + std::to_string(rowsUp) + "A" : std::string()) + "\x1b[J";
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

    void writeOut(PendingText& text)
    {
        if (text.size == 0)
            return;
        const int savedErrno = errno;   // a caller may log between a failure and reading its cause
        TypedLine& typed = typedLine();
        std::lock_guard lock(typed.mutex);
        const bool aboveTypedLine = terminal_ && typed.active && !typed.text.empty();
        if (aboveTypedLine && !typed.wiped) {
            writeAll(descriptor_, typed.wipe());
            typed.wiped = true;
        }
        bool written = true;
        if (lineCutShort_.exchange(false))
            written = writeSome("\n", 1);
        if (written)
            written = writeSome(text.bytes, text.size);
        // A refused line is dropped, and the stream never hears of it.
        if (!written && lineOpen_)
            lineCutShort_ = true;
        // The typed text comes back below a whole line, not after a piece of one.
        if (aboveTypedLine && text.bytes[text.size - 1] == '\n') {
            writeAll(descriptor_, typed.text);
            typed.wiped = false;
        }
        text.size = 0;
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

void showTypedLine(std::string_view text)
{
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    if (typed.active && !typed.wiped && text.starts_with(typed.text)) {
        writeAll(STDOUT_FILENO, text.substr(typed.text.size()));
    } else {
        if (typed.active && !typed.wiped && !typed.text.empty())
            writeAll(STDOUT_FILENO, typed.wipe());
        writeAll(STDOUT_FILENO, text);
    }
    typed.active = true;
    typed.wiped = false;
    typed.text = text;
}

void endTypedLine()
{
    TypedLine& typed = typedLine();
    std::lock_guard lock(typed.mutex);
    if (!typed.active)
        return;
    if (typed.wiped)
        writeAll(STDOUT_FILENO, typed.text);
    writeAll(STDOUT_FILENO, "\n");
    typed.active = false;
    typed.wiped = false;
    typed.text.clear();
}

}
