#include "platform/ui/ConsoleInput.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LogWriter.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ui::console {

namespace {

// --- the terminal's settings ------------------------------------------------------------------
// Kept where a signal handler reaches them: the handlers below only call tcsetattr, signal and raise.

termios originalSettings {};
termios editingSettings {};
std::atomic<int> editedTerminal { -1 };   // the descriptor whose settings are the editing ones

const int leavingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restoreTerminal()
{
    if (const int terminal = editedTerminal.load(); terminal >= 0)
        ::tcsetattr(terminal, TCSANOW, &originalSettings);
}

void applyEditing()
{
    if (const int terminal = editedTerminal.load(); terminal >= 0)
        ::tcsetattr(terminal, TCSANOW, &editingSettings);
}

void installHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// The signal's own action, once the terminal is as it was.
void leaveOnSignal(int signal)
{
    const int savedErrno = errno;
    restoreTerminal();
    installHandler(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

// A stop (Ctrl-Z) leaves the terminal as the shell expects it; going on takes the editing back.
void suspendOnSignal(int)
{
    const int savedErrno = errno;
    restoreTerminal();
    installHandler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    installHandler(SIGTSTP, suspendOnSignal);
    applyEditing();
    errno = savedErrno;
}

void resumeOnSignal(int)
{
    const int savedErrno = errno;
    applyEditing();
    errno = savedErrno;
}

// Only where the signal does its default: one ignored (Ctrl-C under a script that runs the
// console in the background) stays ignored.
void handleIfDefault(int signal, void (*handler)(int))
{
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        installHandler(signal, handler);
}

bool startEditing(int descriptor)
{
    if (::isatty(descriptor) != 1 || ::isatty(STDOUT_FILENO) != 1 || ::tcgetattr(descriptor, &originalSettings) != 0)
        return false;
    editingSettings = originalSettings;
    // Keys come one at a time and unechoed; the terminal still makes Ctrl-C and Ctrl-Z signals,
    // turns Return into a new line, and starts output lines at their left.
    editingSettings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    editingSettings.c_cc[VMIN] = 1;
    editingSettings.c_cc[VTIME] = 0;
    for (const int signal : leavingSignals)
        handleIfDefault(signal, leaveOnSignal);
    handleIfDefault(SIGTSTP, suspendOnSignal);
    handleIfDefault(SIGCONT, resumeOnSignal);
    editedTerminal = descriptor;
    if (::tcsetattr(descriptor, TCSANOW, &editingSettings) != 0) {
        editedTerminal = -1;
        return false;
    }
    return true;
}

void stopEditing()
{
    restoreTerminal();
    editedTerminal = -1;
}

}

// --- LineEditor ---------------------------------------------------------------------------------

LineEditor::Step LineEditor::take(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    // Escape sequences (arrows, function keys) move nothing here.
    switch (escape_) {
    case Escape::started:
        escape_ = code == '[' ? Escape::controlSequence : code == 'O' ? Escape::singleShift : Escape::none;
        return Step::editing;
    case Escape::controlSequence:
        if (code >= 0x40 && code <= 0x7E)
            escape_ = Escape::none;
        return Step::editing;
    case Escape::singleShift:
        escape_ = Escape::none;
        return Step::editing;
    case Escape::none:
        break;
    }
    switch (code) {
    case '\n':
    case '\r':
        return Step::entered;
    case 0x04:   // Ctrl-D
        return text_.empty() ? Step::endOfInput : Step::editing;
    case 0x7F:   // Backspace
    case 0x08:
        // The whole last character, however many bytes it takes.
        while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80)
            text_.pop_back();
        if (!text_.empty())
            text_.pop_back();
        return Step::editing;
    case 0x15:   // Ctrl-U
        text_.clear();
        return Step::editing;
    case 0x17:   // Ctrl-W: the blanks before the cursor, then the word
        while (!text_.empty() && text_.back() == ' ')
            text_.pop_back();
        while (!text_.empty() && text_.back() != ' ')
            text_.pop_back();
        return Step::editing;
    case 0x1B:
        escape_ = Escape::started;
        return Step::editing;
    default:
        if (code >= 0x20)
            text_ += byte;
        return Step::editing;
    }
}

// --- ConsoleInput -------------------------------------------------------------------------------

// A thread that waits for the descriptor to have something to read and then wakes the main loop
// with a task, so that the loop sleeps while nothing happens. It looks only when asked.
struct ConsoleInput::Watch {
    int descriptor = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::mutex mutex;
    std::condition_variable asked;
    bool wanted = false;
    bool stopping = false;
    std::atomic<bool> readable = false;
    std::thread thread;

    void run()
    {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                asked.wait(lock, [this] { return wanted || stopping; });
                if (stopping)
                    return;
                wanted = false;
            }
            pollfd descriptors[2] = {{descriptor, POLLIN, 0}, {wakeRead, POLLIN, 0}};
            int ready = 0;
            do
                ready = ::poll(descriptors, 2, -1);
            while (ready < 0 && errno == EINTR);
            if (descriptors[1].revents != 0)
                return;
            // Readable, at its end, or failed: in each case the reader has something to learn.
            readable = true;
            dispatch::main().async([] { });
        }
    }
};

ConsoleInput::ConsoleInput(int descriptor)
    : descriptor_(descriptor)
    , editing_(startEditing(descriptor))
    , watch_(std::make_shared<Watch>())
{
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0)
        return;
    watch_->descriptor = descriptor;
    watch_->wakeRead = wake[0];
    watch_->wakeWrite = wake[1];
    watch_->thread = std::thread([watch = watch_] { watch->run(); });
}

ConsoleInput::~ConsoleInput()
{
    if (watch_->thread.joinable()) {
        {
            std::lock_guard lock(watch_->mutex);
            watch_->stopping = true;
        }
        watch_->asked.notify_all();
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(watch_->wakeWrite, &stop, 1);
        watch_->thread.join();
        ::close(watch_->wakeRead);
        ::close(watch_->wakeWrite);
    }
    if (editing_) {
        foundation::endTypedLine();
        stopEditing();
    }
}

std::optional<std::string> ConsoleInput::lineInHand()
{
    if (!editing_) {
        const std::size_t end = pending_.find('\n');
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
    }
    std::size_t used = 0;
    std::optional<std::string> line;
    while (used < pending_.size() && !line && !ended_) {
        switch (editor_.take(pending_[used++])) {
        case LineEditor::Step::entered:
            foundation::showTypedLine(editor_.text());
            foundation::endTypedLine();
            line = editor_.text();
            editor_.clear();
            break;
        case LineEditor::Step::endOfInput:
            ended_ = true;
            break;
        case LineEditor::Step::editing:
            break;
        }
    }
    pending_.erase(0, used);
    return line;
}

bool ConsoleInput::readAvailable()
{
    pollfd descriptor = {descriptor_, POLLIN, 0};
    if (::poll(&descriptor, 1, 0) <= 0)
        return false;
    char buffer[4096];
    ssize_t count = 0;
    do
        count = ::read(descriptor_, buffer, sizeof buffer);
    while (count < 0 && errno == EINTR);
    // The end of the input, or a terminal that went away.
    if (count <= 0)
        ended_ = true;
    else
        pending_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

void ConsoleInput::waitUntilReadable(const std::function<void()>& afterWork)
{
    if (!watch_->thread.joinable()) {
        // Without its watch the loop cannot sleep: it looks at the input between its steps.
        dispatch::runUntil([&] {
            if (afterWork)
                afterWork();
            pollfd descriptor = {descriptor_, POLLIN, 0};
            return ::poll(&descriptor, 1, 0) > 0;
        }, std::chrono::hours(1));
        return;
    }
    watch_->readable = false;
    {
        std::lock_guard lock(watch_->mutex);
        watch_->wanted = true;
    }
    watch_->asked.notify_all();
    while (!dispatch::runUntilTaskMakes([&] {
        if (afterWork)
            afterWork();
        return watch_->readable.load();
    }, std::chrono::hours(1))) {
    }
}

std::optional<std::string> ConsoleInput::nextLine(const std::function<void()>& afterWork)
{
    for (;;) {
        if (auto line = lineInHand())
            return line;
        if (ended_) {
            if (editing_) {
                foundation::endTypedLine();
                return std::nullopt;
            }
            // A last line without its end is a line.
            if (pending_.empty())
                return std::nullopt;
            return std::exchange(pending_, std::string());
        }
        if (editing_)
            foundation::showTypedLine(editor_.text());
        if (!readAvailable()) {
            waitUntilReadable(afterWork);
            readAvailable();
        }
    }
}

}
