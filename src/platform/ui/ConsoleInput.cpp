#include "platform/ui/ConsoleInput.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LogWriter.h"
#include "platform/ui/ConsoleLine.h"
#include "platform/ui/TypedLine.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ui::console {

namespace {

constexpr cc_t ctrlZ = 0x1A;

// --- the terminal's settings ------------------------------------------------------------------
// Kept where a signal handler reaches them: the handlers below only call tcgetpgrp, getpgrp,
// tcgetattr, tcsetattr, write, signal, raise and (in tests only) nanosleep.

termios originalSettings {};
termios editingSettings {};
std::atomic<int> editedTerminal { -1 };   // the descriptor whose settings are the editing ones
// Whether the terminal is asked to mark what is pasted (ESC [ 200 ~ ... ESC [ 201 ~) while the
// console edits the line: a paste is then text, and no sequence in it acts as a key.
std::atomic<bool> pasteMarks { false };

// The signals that ask the console to end, and the one that ends it at once.
const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The signal that asked the console to end; -1 once it ends without one.
std::atomic<int> endSignal { 0 };
// Written by the handlers, so that the watch wakes the main loop.
std::atomic<int> signalWrite { -1 };
// Set on going on after a stop: the main loop looks at the terminal again, and draws the typed line.
std::atomic<bool> redrawWanted { false };
// Set on going on: the terminal's settings, if the shell's, tell that the shell's lines took the
// typed line's place (once: a shell may set them again after it gave the terminal back).
std::atomic<bool> continued { false };
// A stop (Ctrl-Z) asked while the terminal owes an answer: the main loop reads the answer first, so
// that it never reaches the shell, then stops (stopNow). `stops` counts the stops made.
std::atomic<bool> stopWanted { false };
std::atomic<bool> stopNow { false };
std::atomic<unsigned> stops { 0 };
// TerminalEnvironment::giveBackPause, in milliseconds, where a signal handler reads it.
std::atomic<long> giveBackPause { 0 };
// Whether Ctrl-Z comes as a key rather than as the terminal's stop (main loop only).
bool ctrlZIsKey = false;
// Set while the console stops its job for a Ctrl-Z it read as a key: the terminal is the shell's as
// it was already, and the stop touches it no more.
std::atomic<bool> stopByKey { false };
// The times the process went on (SIGCONT), and how many when the stop was asked: once it went on
// (fg, bg, or kill %1, which continues a stopped job to end it) the stop is no longer wanted.
std::atomic<unsigned> continues { 0 };
std::atomic<unsigned> continuesAtStopAsked { 0 };
// Set when the terminal's size changes: the typed line is laid out anew.
std::atomic<bool> resizeWanted { false };

// What is said of the line being typed when the process ends at once (a second Ctrl-C, Ctrl-\),
// written beforehand where a signal handler can write it without building it: two buffers, the
// one in use named by `noteInUse` (-1: none).
char unrunNotes[2][4096];
std::size_t unrunNoteSizes[2] = {0, 0};
std::atomic<int> noteInUse { -1 };

// Whether the terminal is another job's now (the shell's, after Ctrl-Z, or while this process
// goes on in the background): its settings and its keys are that job's, and touching them would
// stop this process (SIGTTOU, SIGTTIN). A terminal that is not this process's own has no jobs.
bool inBackground(int terminal)
{
    const pid_t foreground = ::tcgetpgrp(terminal);
    return foreground > 0 && foreground != ::getpgrp();
}

// Does `act` to the terminal unless it is another job's; whether it did. SIGTTOU is held meanwhile:
// the shell may take the terminal between the look and the act (it does as soon as a script that
// runs this process stops at Ctrl-Z, while this process is still stopping), and the act would then
// stop the whole job again each time it goes on, kill %1 included. Held, the act takes place, and
// the shell sets its own settings again before it reads. Async-signal-safe.
template <typename Act>
bool unlessAway(int terminal, Act act)
{
    sigset_t held {};
    sigset_t before {};
    sigemptyset(&held);
    sigaddset(&held, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    const bool done = !inBackground(terminal) && act();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return done;
}

// The terminal as it was, and what was typed into it and not read yet dropped: it was typed for
// the console, never for the shell that reads the terminal next. Nothing while the terminal is
// another job's, which has its own settings.
void restoreTerminal()
{
    if (const int terminal = editedTerminal.load(); terminal >= 0) {
        unlessAway(terminal, [terminal] {
            if (const long pause = giveBackPause.load(); pause > 0) {
                const timespec length {pause / 1000, pause % 1000 * 1000000};
                ::nanosleep(&length, nullptr);
            }
            if (pasteMarks)
                foundation::writeWhole(STDOUT_FILENO, "\x1b[?2004l");
            return ::tcsetattr(terminal, TCSAFLUSH, &originalSettings) == 0;
        });
    }
}

// Whether the terminal has the console's settings still, not those a shell left in it (async-signal-safe).
bool hasEditingSettings(int terminal)
{
    termios current {};
    if (::tcgetattr(terminal, &current) != 0)
        return true;
    constexpr tcflag_t lineEditing = ICANON | ECHO;
    return (current.c_lflag & lineEditing) == (editingSettings.c_lflag & lineEditing)
        && (current.c_iflag & ICRNL) == (editingSettings.c_iflag & ICRNL);
}

// Whether the editing settings were set: not while the terminal is another job's.
bool applyEditing()
{
    const int terminal = editedTerminal.load();
    return terminal >= 0 && unlessAway(terminal, [terminal] {
        if (::tcsetattr(terminal, TCSANOW, &editingSettings) != 0)
            return false;
        if (pasteMarks)
            foundation::writeWhole(STDOUT_FILENO, "\x1b[?2004h");
        return true;
    });
}

void wakeMainLoop()
{
    const char byte = 0;
    if (const int descriptor = signalWrite.load(); descriptor >= 0)
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
}

void installHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// The signal's own action, once the terminal is as it was and the shell's prompt has a row of its
// own: the line being typed stands, and is said not to run.
void leaveOnSignal(int signal)
{
    const int savedErrno = errno;
    if (const int terminal = editedTerminal.load(); terminal >= 0 && !inBackground(terminal)) {
        leaveTypedLineAtOnce();
        if (const int note = noteInUse.load(); note >= 0)
            foundation::writeWhole(STDOUT_FILENO, std::string_view(unrunNotes[note], unrunNoteSizes[note]));
    }
    restoreTerminal();
    installHandler(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

// The first asks the console to end as its own end does. While it ends, an interrupt the person
// typed ends it now; a termination or a hang-up does not (a closed terminal sends two, the
// kernel's and the shell's, and neither is a person who will not wait).
// Only atomics, write, tcsetattr, signal and raise here.
void askToEnd(int signal)
{
    int none = 0;
    if (!endSignal.compare_exchange_strong(none, signal)) {
        if (signal == SIGINT)
            leaveOnSignal(signal);
        return;
    }
    const int savedErrno = errno;
    wakeMainLoop();
    errno = savedErrno;
}

void suspendOnSignal(int);

// Stops this thread's process, or (wholeJob) every process of its job, as a stop does by default,
// and returns once continued, the stop heard as before.
void stopByDefault(bool wholeJob)
{
    installHandler(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigset_t before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, &before);
    if (wholeJob)
        ::kill(0, SIGTSTP);
    else
        ::raise(SIGTSTP);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    installHandler(SIGTSTP, suspendOnSignal);
}

// A stop (Ctrl-Z) leaves the terminal as the shell expects it; going on, the main loop takes the
// editing back and draws the typed line again, where the shell left the cursor. While the terminal
// owes an answer to a question, the main loop stops once it has read it.
void suspendOnSignal(int)
{
    const int savedErrno = errno;
    if (stopByKey.load()) {
        stopByDefault(false);
        errno = savedErrno;
        return;
    }
    if (!stopNow.load() && typedLineOwesAnswers() && !stopWanted.load()) {
        continuesAtStopAsked = continues.load();
        stopWanted = true;
        wakeMainLoop();
        errno = savedErrno;
        return;
    }
    ++stops;
    typedLineLost();
    typedLineTaken(false);
    restoreTerminal();
    stopByDefault(false);
    errno = savedErrno;
}

// Going on, the main loop looks at the terminal (followTerminal): only it decides whether the
// typed line was lost and draws it, so that no decision here comes after its drawing. In the
// background too: the watch stops looking at the shell's keys.
void resumeOnSignal(int)
{
    const int savedErrno = errno;
    ++continues;
    continued = true;
    redrawWanted = true;
    wakeMainLoop();
    errno = savedErrno;
}

void noteResize(int)
{
    const int savedErrno = errno;
    resizeWanted = true;
    wakeMainLoop();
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

// At a terminal that cannot move its cursor the terminal edits the line itself, and nothing is
// drawn again.
bool startEditing(int descriptor, const TerminalEnvironment& terminal)
{
    if (::isatty(descriptor) != 1 || ::isatty(STDOUT_FILENO) != 1 || !terminal.movesCursor
        || ::tcgetattr(descriptor, &originalSettings) != 0)
        return false;
    editingSettings = originalSettings;
    // Keys come one at a time and unechoed; the terminal still makes Ctrl-C and Ctrl-\ signals and
    // starts output lines at their left. Return comes as it is, so that a pasted CR LF ends one line.
    editingSettings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    editingSettings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    editingSettings.c_cc[VMIN] = 1;
    editingSettings.c_cc[VTIME] = 0;
    giveBackPause = static_cast<long>(terminal.giveBackPause.count());
    handleIfDefault(SIGQUIT, leaveOnSignal, replacedActions);
    handleIfDefault(SIGTSTP, suspendOnSignal, replacedActions);
    handleIfDefault(SIGCONT, resumeOnSignal, replacedActions);
    handleIfDefault(SIGWINCH, noteResize, replacedActions);
    // Ctrl-Z comes as a key (stopJob): a stop the terminal makes stops a script that runs this
    // process at once, and the shell then sets its own settings, which the ones given back here
    // could come after (its line echoed twice, its editing keys dead). Not where a stop is ignored.
    struct sigaction stop {};
    ctrlZIsKey = originalSettings.c_cc[VSUSP] == ctrlZ && ::sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler == suspendOnSignal;
    if (ctrlZIsKey)
        editingSettings.c_cc[VSUSP] = _POSIX_VDISABLE;
    editedTerminal = descriptor;
    if (::tcsetattr(descriptor, TCSANOW, &editingSettings) != 0) {
        editedTerminal = -1;
        return false;
    }
    pasteMarks = true;
    foundation::writeWhole(STDOUT_FILENO, "\x1b[?2004h");
    startTypedLine(terminal.tmux ? std::optional(true) : std::nullopt, terminal.owedAnswer);
    return true;
}

// From now on the terminal marks no paste: it goes back to the shell.
void endPasteMarks()
{
    if (pasteMarks.exchange(false))
        foundation::writeWhole(STDOUT_FILENO, "\x1b[?2004l");
}

void stopEditing()
{
    restoreTerminal();
    pasteMarks = false;
    editedTerminal = -1;
}

// What a terminal that edits its lines itself holds of a line not yet ended: read with that
// editing off for a moment, then the terminal as it was, with nothing typed left in it. The
// terminal's echo of that line gets the line break it lacks, so what is said of it has a row.
std::string takeUnendedLine(int terminal)
{
    if (::tcgetattr(terminal, &originalSettings) != 0)
        return {};
    editingSettings = originalSettings;
    editingSettings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    editingSettings.c_cc[VMIN] = 0;
    editingSettings.c_cc[VTIME] = 0;
    editedTerminal = terminal;
    std::string line;
    if (applyEditing()) {
        char buffer[4096];
        for (ssize_t count = 0; (count = ::read(terminal, buffer, sizeof buffer)) > 0;)
            line.append(buffer, static_cast<std::size_t>(count));
    }
    stopEditing();
    if (!line.empty() && line.back() != '\n' && (originalSettings.c_lflag & ECHO) != 0)
        [[maybe_unused]] const ssize_t written = ::write(terminal, "\n", 1);
    return line;
}

constexpr const char* prompt = "velko> ";

// What is said of a line typed and not run, on a line of its own.
std::string unrunNote(const std::string& line)
{
    return inQuotes(line) + " no se ejecuta: la aplicación se está cerrando\n";
}

}

// --- ConsoleInput -------------------------------------------------------------------------------

TerminalEnvironment TerminalEnvironment::read()
{
    TerminalEnvironment terminal;
    const char* kind = std::getenv("TERM");
    terminal.movesCursor = kind && *kind && std::string_view(kind) != "dumb";
    const char* tmux = std::getenv("TMUX");
    terminal.tmux = tmux && *tmux;
    // End-to-end tests of a slow link lengthen both waits, so that their own pace never decides
    // what is a key, nor who reads an answer.
    if (const char* seconds = std::getenv("VELKO_TEST_TERMINAL_WAIT")) {
        char* end = nullptr;
        const long lengthened = std::strtol(seconds, &end, 10);
        if (end != seconds && *end == '\0' && lengthened > 0 && lengthened <= 3600)
            terminal.restOfSequence = terminal.owedAnswer = std::chrono::seconds(lengthened);
    }
    if (const char* seconds = std::getenv("VELKO_TEST_TERMINAL_GIVE_BACK_PAUSE")) {
        char* end = nullptr;
        const long pause = std::strtol(seconds, &end, 10);
        if (end != seconds && *end == '\0' && pause > 0 && pause <= 60)
            terminal.giveBackPause = std::chrono::seconds(pause);
    }
    return terminal;
}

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
            // Not the keys of a terminal that is another job's: they are that job's. The fg of a job
            // that went on running in the background sends no signal: the watch looks now and then
            // whether the terminal is this process's again.
            const bool background = wanted && inBackground(descriptor);
            pollfd descriptors[3] = {{wanted && !background ? descriptor : -1, POLLIN, 0}, {wakeRead, POLLIN, 0}, {signalRead, POLLIN, 0}};
            int ready = 0;
            do
                ready = ::poll(descriptors, 3, background ? 250 : -1);
            while (ready < 0 && errno == EINTR);
            if (background && !inBackground(descriptor)) {
                wanted = false;
                readable = true;
                dispatch::main().async([] { });
            }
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

ConsoleInput::ConsoleInput(int descriptor, const TerminalEnvironment& terminal)
    : descriptor_(descriptor)
    , environment_(terminal)
    , terminal_(::isatty(descriptor) == 1)
    , editing_(startEditing(descriptor, terminal))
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
        endTypedLine();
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
    ending_ = true;
    // Ended by Ctrl-D, the terminal is still there: what is typed while the console ends is shown
    // and left unrun, and the answer it owes is read.
    if (editing_ && input_ == Input::endTyped)
        input_ = Input::reading;
    // A line entered and not yet run stays so.
    if (entered_) {
        leaveUnrun(*entered_);
        entered_.reset();
    }
}

void ConsoleInput::setCompletion(std::function<std::vector<std::string>(const std::string&)> completion)
{
    completion_ = std::move(completion);
}

void ConsoleInput::showLine()
{
    if (!editing_)
        return;
    noteUnrun(entered_ ? *entered_ : editor_.text());
    // The writer escapes it whole, as every line it writes.
    std::string shown = ready_ ? prompt : "";
    if (entered_) {
        shown += *entered_;
        showTypedLine(shown, shown.size());
        return;
    }
    const std::size_t cursor = shown.size() + editor_.cursor();
    shown += editor_.text();
    showTypedLine(shown, cursor);
}

void ConsoleInput::noteUnrun(const std::string& line)
{
    if (line.empty()) {
        noteInUse = -1;
        return;
    }
    std::string note = unrunNote(line);
    const int next = noteInUse.load() == 0 ? 1 : 0;
    if (note.size() > sizeof unrunNotes[next]) {
        // A line that long is named by its start.
        const std::string start = line.substr(0, foundation::characterStart(line, 900)) + "…";
        note = unrunNote(start);
    }
    std::memcpy(unrunNotes[next], note.data(), note.size());
    unrunNoteSizes[next] = note.size();
    noteInUse = next;
}

void ConsoleInput::followTerminal()
{
    if (!editing_)
        return;
    if (stopWanted.load()) {
        // Asked to stop while the terminal owed an answer: read first, a moment at most.
        const unsigned stopsBefore = stops.load();
        if (pasteMarks)
            foundation::writeWhole(STDOUT_FILENO, "\x1b[?2004l");
        awaitOwedAnswers();
        // Not once it went on or was asked to end meanwhile: stopped then, nothing would wake it.
        if (stops.load() == stopsBefore && continues.load() == continuesAtStopAsked.load() && endSignal.load() <= 0) {
            stopNow = true;
            ::raise(SIGTSTP);
            stopNow = false;
        }
        stopWanted = false;
    }
    const bool wentOn = continued.exchange(false);
    if (inBackground(descriptor_)) {
        background_ = true;
        typedLineTaken(false);
        return;
    }
    // Brought back by fg, from a stop or from running in the background: the shell's lines stand
    // where the typed line was, and the terminal may have the shell's settings, whether a SIGCONT
    // came before the shell gave it back or none came. Settings a shell sets again once the line is
    // drawn anew are only set back: the line stands.
    const bool editingSettings = hasEditingSettings(descriptor_);
    if (std::exchange(background_, false) || (wentOn && !editingSettings)) {
        typedLineLost();
        applyEditing();
    } else if (!editingSettings) {
        applyEditing();
    }
    typedLineTaken(true);
    takeResize();
}

void ConsoleInput::takeResize()
{
    if (inBackground(descriptor_) || !resizeWanted.exchange(false))
        return;
    typedLineResized();
    // A terminal that never answers: what waits for the answer is drawn once the wait is over,
    // whether or not a key comes then.
    if (questionsUnanswered() > 0)
        dispatch::main().asyncAfter(environment_.owedAnswer, [] { typedLineWaitOver(); });
}

void ConsoleInput::leaveUnrun(const std::string& line)
{
    if (line.empty())
        return;
    std::cout << unrunNote(line) << std::flush;
}

void ConsoleInput::leaveTypedLineUnrun()
{
    const std::string line = editor_.text();
    editor_.clear();
    noteInUse = -1;
    endTypedLine();
    leaveUnrun(line);
}

void ConsoleInput::leaveEndedLinesUnrun()
{
    for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        leaveUnrun(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
}

void ConsoleInput::complete()
{
    const std::vector<std::string> offered = completion_ ? completion_(editor_.text().substr(0, editor_.cursor())) : std::vector<std::string>();
    const std::vector<std::string> listed = editor_.complete(offered);
    if (listed.empty())
        return;
    // Shown above the line, which stays as it was.
    showLine();
    std::string line;
    for (const std::string& candidate : listed)
        line += (line.empty() ? "" : "  ") + withoutControls(candidate);
    std::cout << line << std::endl;
}

void ConsoleInput::edit()
{
    if (!editing_)
        return;
    std::size_t used = 0;
    // When the rest of an escape sequence the keys left unfinished stops being waited for.
    std::optional<std::chrono::steady_clock::time_point> restDue;
    for (;;) {
        // One line at a time: the next waits, unshown, until this one has run.
        while (used < pending_.size() && input_ == Input::reading && !entered_) {
            switch (editor_.take(pending_[used++])) {
            case LineEditor::Step::entered:
                if (ending_) {
                    showLine();
                    leaveTypedLineUnrun();
                } else {
                    entered_ = editor_.text();
                    editor_.clear();
                }
                break;
            case LineEditor::Step::complete:
                complete();
                break;
            case LineEditor::Step::endOfInput:
                // The console ends already: what follows is shown, and left unrun as well.
                if (!ending_)
                    input_ = Input::endTyped;
                break;
            case LineEditor::Step::cursorReport:
                // A change of size not yet taken asks again: this answer is then an earlier one's.
                takeResize();
                terminalCursorAnswer(editor_.reportedRow(), editor_.reportedColumn());
                break;
            case LineEditor::Step::stop:
                // What came after it was typed for the shell, if for anyone: dropped, as the terminal
                // drops it at a stop it makes.
                if (ctrlZIsKey) {
                    stopAsked_ = true;
                    used = pending_.size();
                }
                break;
            case LineEditor::Step::editing:
                break;
            }
            if (!editor_.holdsUnfinishedKey())
                restDue.reset();
        }
        if (used < pending_.size())
            break;
        // What came in one read ends here, but for an escape sequence it leaves unfinished (its ESC
        // alone, or more): as line editors do, its rest is waited for a moment after the read that
        // brought its ESC, since a slow link may bring it in a read of its own. What comes later is
        // typed: Escape, then «Odalys» typed slowly, is no key.
        if (!editor_.holdsUnfinishedKey())
            break;
        if (!restDue)
            restDue = std::chrono::steady_clock::now() + environment_.restOfSequence;
        if (input_ != Input::reading || !keysComeBefore(*restDue)) {
            editor_.endOfKeys();
            break;
        }
        pending_.erase(0, std::exchange(used, 0));
        readAvailable();
    }
    pending_.erase(0, used);
    stopJob();
}

void ConsoleInput::stopJob()
{
    // A Ctrl-Z read while the answers are awaited (below) is this same stop.
    if (!stopAsked_ || stopping_)
        return;
    stopping_ = true;
    // The answer the terminal owes to a question is read first, so that it never reaches the shell;
    // a moment at most.
    if (pasteMarks)
        foundation::writeWhole(STDOUT_FILENO, "\x1b[?2004l");
    awaitOwedAnswers();
    stopAsked_ = stopping_ = false;
    // Asked to end meanwhile, it ends rather than stops.
    if (endSignal.load() > 0)
        return;
    ++stops;
    typedLineLost();
    typedLineTaken(false);
    // The terminal as it was, while it is still this job's: nothing of the job writes to it after.
    restoreTerminal();
    // Then the whole job stops, as the terminal stops it: this process and a script that runs it.
    // The signal is this thread's to take, on its way out of kill; the handler, should another
    // thread take it, only stops.
    stopByKey = true;
    stopByDefault(true);
    stopByKey = false;
    // Gone on (fg, bg, a kill of the stopped job), or never stopped (a job with no shell to give the
    // terminal to ignores a stop): the terminal is looked at again, and the line drawn if it is ours.
    continued = true;
    redrawWanted = true;
    followTerminal();
}

bool ConsoleInput::keysComeBefore(std::chrono::steady_clock::time_point deadline) const
{
    for (;;) {
        if (inBackground(descriptor_))
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd descriptor = {descriptor_, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX)));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

void ConsoleInput::awaitOwedAnswers()
{
    const auto deadline = std::chrono::steady_clock::now() + environment_.owedAnswer;
    while (questionsUnanswered() > 0 && input_ == Input::reading && keysComeBefore(deadline)) {
        readTypedKeys();
        edit();
    }
}

std::optional<std::string> ConsoleInput::lineInHand()
{
    if (editing_) {
        edit();
        if (!entered_)
            return std::nullopt;
        // Its turn: it stands after the prompt, its answer below it.
        ready_ = true;
        showLine();
        noteInUse = -1;
        endTypedLine();
        return std::exchange(entered_, std::nullopt);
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
    // Reading a terminal that is another job's would stop this process (SIGTTIN).
    if (terminal_ && inBackground(descriptor_))
        return false;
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
        input_ = Input::closed;
    else
        pending_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

void ConsoleInput::takeTypedKeys()
{
    followTerminal();
    // A pipe's lines wait where they are; a terminal's, while it is another job's, are that job's.
    if (!terminal_ || inBackground(descriptor_))
        return;
    if (!editing_) {
        // The terminal edits its lines itself: once the console ends, each line it gives is not run.
        if (ending_) {
            readTypedKeys();
            leaveEndedLinesUnrun();
            watchForKeys();
        }
        return;
    }
    readTypedKeys();
    redrawWanted = false;
    // Keys that came with the command's own line are shown too.
    edit();
    showLine();
    watchForKeys();
}

void ConsoleInput::watchForKeys()
{
    // Once the input has ended it reads as ready for good: nothing more to wake for.
    if (input_ == Input::closed || !watch_->thread.joinable())
        return;
    if (!watch_->wanted.exchange(true))
        watch_->wake();
}

void ConsoleInput::dropWhatIsLeft()
{
    if (!terminal_ || inBackground(descriptor_))
        return;
    takeTypedKeys();
    if (editing_) {
        // The terminal goes back to the shell: it marks no paste from now on, and the answer it
        // still owes to a question is read here, a moment at most, rather than by the shell.
        endPasteMarks();
        awaitOwedAnswers();
        // What was typed and not entered is not run either.
        if (!editor_.text().empty())
            leaveTypedLineUnrun();
        unlessAway(descriptor_, [this] { return ::tcflush(descriptor_, TCIFLUSH) == 0; });
        return;
    }
    pending_ += takeUnendedLine(descriptor_) + "\n";
    leaveEndedLinesUnrun();
}

void ConsoleInput::endAtOnce()
{
    beginEnding();
    dropWhatIsLeft();
    if (editing_) {
        endTypedLine();
        stopEditing();
    }
}

void ConsoleInput::readTypedKeys()
{
    while (input_ != Input::closed && readAvailable()) {
    }
}

void ConsoleInput::waitUntilReadable(const std::function<void()>& afterWork)
{
    if (!watch_->thread.joinable()) {
        // Without its watch the loop cannot sleep: it looks at the input between its steps.
        dispatch::runUntil([&] {
            if (afterWork)
                afterWork();
            pollfd descriptor = {descriptor_, POLLIN, 0};
            return ::poll(&descriptor, 1, 0) > 0 || redrawWanted.load() || resizeWanted.load() || stopWanted.load();
        }, std::chrono::hours(1));
        return;
    }
    watch_->readable = false;
    watch_->wanted = true;
    watch_->wake();
    while (!dispatch::runUntilTaskMakes([&] {
        if (afterWork)
            afterWork();
        return watch_->readable.load() || endingSignal() != 0 || redrawWanted.load() || resizeWanted.load() || stopWanted.load();
    }, std::chrono::hours(1))) {
    }
}

std::optional<std::string> ConsoleInput::nextLine(const std::function<void()>& afterWork)
{
    for (;;) {
        if (endingSignal() != 0) {
            ready_ = false;
            if (editing_)
                leaveTypedLineUnrun();
            return std::nullopt;
        }
        if (auto line = lineInHand()) {
            ready_ = false;
            return line;
        }
        if (input_ != Input::reading) {
            ready_ = false;
            if (editing_) {
                leaveTypedLineUnrun();
                return std::nullopt;
            }
            // A last line without its end is a line.
            if (pending_.empty())
                return std::nullopt;
            return std::exchange(pending_, std::string());
        }
        ready_ = true;
        redrawWanted = false;
        followTerminal();
        showLine();
        if (!readAvailable()) {
            waitUntilReadable(afterWork);
            readAvailable();
        }
    }
}

}
