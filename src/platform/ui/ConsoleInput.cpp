#include "platform/ui/ConsoleInput.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LogWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>
#include <vector>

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

// The signals that ask the console to end, and the one that ends it at once.
const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The signal that asked the console to end; -1 once it ends without one.
std::atomic<int> endSignal { 0 };
// Written by the handler, so that the watch wakes the main loop.
std::atomic<int> signalWrite { -1 };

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

// The first asks the console to end as its own end does; one that comes while it ends ends it now.
// Only atomics, write, tcsetattr, signal and raise here.
void askToEnd(int signal)
{
    int none = 0;
    if (!endSignal.compare_exchange_strong(none, signal)) {
        leaveOnSignal(signal);
        return;
    }
    const int savedErrno = errno;
    const char byte = 0;
    if (const int descriptor = signalWrite.load(); descriptor >= 0)
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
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
// console in the background) stays ignored. The action it had is kept in `previous`.
void handleIfDefault(int signal, void (*handler)(int), std::vector<std::pair<int, struct sigaction>>& previous)
{
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        previous.emplace_back(signal, current);
        installHandler(signal, handler);
    }
}

// The actions the console replaced, given back when its input goes.
std::vector<std::pair<int, struct sigaction>> replacedActions;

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
    handleIfDefault(SIGQUIT, leaveOnSignal, replacedActions);
    handleIfDefault(SIGTSTP, suspendOnSignal, replacedActions);
    handleIfDefault(SIGCONT, resumeOnSignal, replacedActions);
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

constexpr const char* prompt = "velko> ";

}

// --- LineEditor ---------------------------------------------------------------------------------

LineEditor::Step LineEditor::take(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    switch (escape_) {
    case Escape::started:
        if (code == '[' || code == 'O') {
            escape_ = code == '[' ? Escape::controlSequence : Escape::singleShift;
            return Step::editing;
        }
        // An Escape before another key (Alt with it) leaves the key as it is.
        escape_ = Escape::none;
        break;
    case Escape::controlSequence:
        if (code >= 0x40 && code <= 0x7E) {
            escape_ = Escape::none;
            key(code);
        }
        return Step::editing;
    case Escape::singleShift:
        escape_ = Escape::none;
        key(code);
        return Step::editing;
    case Escape::none:
        break;
    }
    switch (code) {
    case '\n':
    case '\r':
        if (!text_.empty() && (history_.empty() || history_.back() != text_))
            history_.push_back(text_);
        recalled_ = history_.size();
        typed_.clear();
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

void LineEditor::endOfKeys()
{
    if (escape_ == Escape::started)
        escape_ = Escape::none;
}

// The arrows Up and Down recall; other sequences (Left, Right, function keys) move nothing here.
void LineEditor::key(unsigned char finalByte)
{
    if (finalByte == 'A')
        recall(-1);
    else if (finalByte == 'B')
        recall(+1);
}

void LineEditor::recall(int step)
{
    if (step < 0) {
        if (recalled_ == 0)
            return;
        if (recalled_ == history_.size())
            typed_ = text_;
        text_ = history_[--recalled_];
    } else {
        if (recalled_ >= history_.size())
            return;
        ++recalled_;
        text_ = recalled_ == history_.size() ? typed_ : history_[recalled_];
    }
}

// --- ConsoleInput -------------------------------------------------------------------------------

// A thread that waits for the descriptor to have something to read, or for a signal asking the
// console to end, and then wakes the main loop with a task, so that the loop sleeps while nothing
// happens. It looks at the descriptor only when asked.
struct ConsoleInput::Watch {
    int descriptor = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    int signalRead = -1;
    std::atomic<bool> wanted = false;
    std::atomic<bool> stopping = false;
    std::atomic<bool> readable = false;
    std::thread thread;

    void wake()
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    }

    static void drain(int descriptor)
    {
        char bytes[64];
        while (::read(descriptor, bytes, sizeof bytes) > 0) {
        }
    }

    void run()
    {
        for (;;) {
            pollfd descriptors[3] = {{wanted ? descriptor : -1, POLLIN, 0}, {wakeRead, POLLIN, 0}, {signalRead, POLLIN, 0}};
            int ready = 0;
            do
                ready = ::poll(descriptors, 3, -1);
            while (ready < 0 && errno == EINTR);
            if (descriptors[1].revents != 0) {
                drain(wakeRead);
                if (stopping)
                    return;
            }
            if (descriptors[2].revents != 0) {
                drain(signalRead);
                dispatch::main().async([] { });
            }
            // Readable, at its end, or failed: in each case the reader has something to learn.
            if (descriptors[0].revents != 0) {
                wanted = false;
                readable = true;
                dispatch::main().async([] { });
            }
        }
    }
};

ConsoleInput::ConsoleInput(int descriptor)
    : descriptor_(descriptor)
    , editing_(startEditing(descriptor))
    , watch_(std::make_shared<Watch>())
{
    endSignal = 0;
    int wake[2] = {-1, -1};
    int signals[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (::pipe2(signals, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(wake[0]);
        ::close(wake[1]);
        return;
    }
    signalWrite = signals[1];
    for (const int signal : endingSignals)
        handleIfDefault(signal, askToEnd, replacedActions);
    watch_->descriptor = descriptor;
    watch_->wakeRead = wake[0];
    watch_->wakeWrite = wake[1];
    watch_->signalRead = signals[0];
    watch_->thread = std::thread([watch = watch_] { watch->run(); });
}

ConsoleInput::~ConsoleInput()
{
    if (watch_->thread.joinable()) {
        watch_->stopping = true;
        watch_->wake();
        watch_->thread.join();
        const int signalDescriptor = signalWrite.exchange(-1);
        ::close(signalDescriptor);
        ::close(watch_->signalRead);
        ::close(watch_->wakeRead);
        ::close(watch_->wakeWrite);
    }
    if (editing_) {
        foundation::endTypedLine();
        stopEditing();
    }
    for (const auto& [signal, action] : replacedActions)
        ::sigaction(signal, &action, nullptr);
    replacedActions.clear();
}

int ConsoleInput::endingSignal() const
{
    return std::max(endSignal.load(), 0);
}

void ConsoleInput::beginEnding()
{
    int none = 0;
    endSignal.compare_exchange_strong(none, -1);
}

void ConsoleInput::showLine()
{
    if (editing_)
        foundation::showTypedLine((ready_ ? prompt : "") + editor_.text());
}

void ConsoleInput::edit()
{
    if (!editing_)
        return;
    std::size_t used = 0;
    while (used < pending_.size() && !ended_) {
        switch (editor_.take(pending_[used++])) {
        case LineEditor::Step::entered:
            showLine();
            foundation::endTypedLine();
            entered_.push_back(editor_.text());
            editor_.clear();
            break;
        case LineEditor::Step::endOfInput:
            ended_ = true;
            break;
        case LineEditor::Step::editing:
            break;
        }
    }
    // What came in one read ends here.
    editor_.endOfKeys();
    pending_.erase(0, used);
}

std::optional<std::string> ConsoleInput::lineInHand()
{
    if (editing_) {
        edit();
        if (entered_.empty())
            return std::nullopt;
        std::string line = std::move(entered_.front());
        entered_.pop_front();
        return line;
    }
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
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

void ConsoleInput::takeTypedKeys()
{
    if (!editing_ || ended_)
        return;
    while (!ended_ && readAvailable()) {
    }
    // Keys that came with the command's own line are shown too.
    edit();
    showLine();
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
    watch_->wanted = true;
    watch_->wake();
    while (!dispatch::runUntilTaskMakes([&] {
        if (afterWork)
            afterWork();
        return watch_->readable.load() || endingSignal() != 0;
    }, std::chrono::hours(1))) {
    }
}

std::optional<std::string> ConsoleInput::nextLine(const std::function<void()>& afterWork)
{
    for (;;) {
        if (endingSignal() != 0) {
            ready_ = false;
            if (editing_)
                foundation::endTypedLine();
            return std::nullopt;
        }
        if (auto line = lineInHand()) {
            ready_ = false;
            return line;
        }
        if (ended_) {
            ready_ = false;
            if (editing_) {
                foundation::endTypedLine();
                return std::nullopt;
            }
            // A last line without its end is a line.
            if (pending_.empty())
                return std::nullopt;
            return std::exchange(pending_, std::string());
        }
        ready_ = true;
        showLine();
        if (!readAvailable()) {
            waitUntilReadable(afterWork);
            readAvailable();
        }
    }
}

}
