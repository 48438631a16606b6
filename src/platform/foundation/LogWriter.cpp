#include "platform/foundation/LogWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <streambuf>

#include <unistd.h>

namespace foundation {

namespace {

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
        bool written = true;
        if (lineCutShort_.exchange(false))
            written = writeSome("\n", 1);
        if (written)
            written = writeSome(text.bytes, text.size);
        // A refused line is dropped, and the stream never hears of it.
        if (!written && lineOpen_)
            lineCutShort_ = true;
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

}
