#include "platform/foundation/LogWriter.h"

#include "platform/foundation/FileIO.h"
#include "platform/foundation/TerminalText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <csignal>
#include <streambuf>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

void writeWhole(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

namespace {

// Every line is written under it, the footer's changes too.
std::mutex& outputMutex()
{
    // Never destroyed: threads may write while the process exits.
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

TerminalFooter* footer = nullptr;   // under outputMutex

// Where lines go, and how the last write there ended; every member under outputMutex.
struct Destination {
    explicit Destination(int standardStream)
        : descriptor(standardStream)
    {
    }
    Destination(std::filesystem::path logFile, std::uintmax_t logLimit)
        : file(std::move(logFile))
        , limit(logLimit)
    {
    }

    int descriptor = -1;
    // The last byte that reached it ended no line...
    bool lineOpen = false;
    // ...and a refused write has cut that line short: the next line starts on a line of its own.
    bool lineCutShort = false;
    // A log file (none for the standard streams): it is opened again when it could not be, and
    // past its limit it becomes its FILE.1 and starts anew.
    std::filesystem::path file;
    std::uintmax_t limit = 0;
    std::uintmax_t size = 0;

    bool isLogFile() const { return !file.empty(); }

    // False when the log file cannot be opened: its line is dropped, and the next tries again.
    bool ready(std::size_t lineSize)
    {
        if (!isLogFile())
            return true;
        const bool lineStarts = !lineOpen || lineCutShort;
        if (descriptor >= 0 && lineStarts && size > 0 && size + lineSize > limit)
            startAnew();
        if (descriptor < 0)
            open(false);
        return descriptor >= 0;
    }

    void open(bool truncate)
    {
        createOwnerOnlyDirectories(file.parent_path());
        descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0600);
        struct stat status {};
        size = descriptor >= 0 && ::fstat(descriptor, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
        lineOpen = false;
        lineCutShort = false;
    }

    // The full file becomes the one before (the one before it goes); when it cannot be renamed,
    // it is emptied, so that the log never fills the device.
    void startAnew()
    {
        ::close(descriptor);
        descriptor = -1;
        std::filesystem::path previous = file;
        previous += ".1";
        open(::rename(file.c_str(), previous.c_str()) != 0);
    }
};

Destination* const standardErrorDestination = new Destination(STDERR_FILENO);   // never destroyed, as above
Destination* const standardOutputDestination = new Destination(STDOUT_FILENO);

// Each thread gathers its own line for each stream, so that lines of different threads never mix
// and each goes out in one write. Plain bytes: usable up to the thread's very end, static
// destructors included.
struct PendingText {
    char bytes[4096];
    std::size_t size;
};
enum Stream { logStream, standardError, standardOutput, streamCount };
thread_local PendingText pending[streamCount];

class LineWriter final : public std::streambuf {
public:
    LineWriter(Destination* destination, Stream stream)
        : destination_(destination)
        , stream_(stream)
    {
    }

    // Under outputMutex: the lines from now on go there.
    void sendTo(Destination* destination) { destination_ = destination; }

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
        Destination& destination = *destination_;
        while (size > 0) {
            const ssize_t written = ::write(destination.descriptor, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && errno == EPIPE && stream_ == standardOutput && destination.descriptor != STDERR_FILENO) {
                destination.descriptor = STDERR_FILENO;
                continue;
            }
            if (written <= 0)
                return false;
            destination.lineOpen = data[written - 1] != '\n';
            destination.size += static_cast<std::uintmax_t>(written);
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
        {
            std::lock_guard lock(outputMutex());
            const int descriptor = destination_->descriptor;
            const bool aboveFooter = footer && footer->standsBelow(descriptor);
            if (!aboveFooter || !footer->keeps(descriptor, text))
                writeLine(text, aboveFooter);
        }
        std::memmove(pendingText.bytes, pendingText.bytes + pendingText.size - unfinished, unfinished);
        pendingText.size = unfinished;
        errno = savedErrno;
    }

    // Under the lock: the text, the footer taken off before it and drawn again after a whole line.
    void writeLine(std::string_view text, bool aboveFooter)
    {
        Destination& destination = *destination_;
        // A log file that cannot be opened drops the line, as a full disk does.
        if (!destination.ready(text.size()))
            return;
        if (aboveFooter)
            writeWhole(destination.descriptor, footer->takeOff());
        bool written = true;
        if (std::exchange(destination.lineCutShort, false))
            written = writeSome("\n", 1);
        if (written)
            written = writeSome(text.data(), text.size());
        // A refused line is dropped, and the stream never hears of it.
        if (!written && destination.lineOpen)
            destination.lineCutShort = true;
        // The footer comes back below a whole line, not after a piece of one.
        if (aboveFooter && text.back() == '\n')
            writeWhole(destination.descriptor, footer->drawAgain());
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

    Destination* destination_;   // under outputMutex
    const Stream stream_;
};

// The writer of std::clog, once installed (under outputMutex).
LineWriter* logWriter = nullptr;

}

void installLogWriter()
{
    // Never destroyed: threads may log while the process exits.
    static LineWriter* const errorWriter = [] {
        auto* made = new LineWriter(standardErrorDestination, standardError);
        auto* log = new LineWriter(standardErrorDestination, logStream);
        std::clog.flush();
        std::cerr.flush();
        std::clog.rdbuf(log);
        std::cerr.rdbuf(made);
        // Flushed at each end of line, not after every piece of it.
        std::cerr.unsetf(std::ios::unitbuf);
        std::lock_guard lock(outputMutex());
        logWriter = log;
        return made;
    }();
    (void)errorWriter;
}

void sendLogToFile(const std::filesystem::path& file, std::uintmax_t limit)
{
    installLogWriter();
    auto* destination = new Destination(file, limit);   // never destroyed, as above
    std::lock_guard lock(outputMutex());
    destination->open(false);
    logWriter->sendTo(destination);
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
        auto* made = new LineWriter(standardOutputDestination, standardOutput);
        std::cout.flush();
        std::cout.rdbuf(made);
        return made;
    }();
    (void)writer;
}

void setTerminalFooter(TerminalFooter* newFooter)
{
    std::lock_guard lock(outputMutex());
    footer = newFooter;
}

std::unique_lock<std::mutex> lockTerminalOutput()
{
    return std::unique_lock(outputMutex());
}

}
