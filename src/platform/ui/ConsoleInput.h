#pragma once
// The console's command lines from a terminal or a pipe, read while the application runs: between
// commands the main loop goes on (replies, due tasks, notifications) until a whole line has come.
//
// At a terminal (standard input and output both one, of a kind that moves its cursor: not
// TERM=dumb, nor without TERM) the console echoes and edits the line itself (LineEditor), so that
// what the application prints meanwhile goes above the line being typed (see TypedLine), and keys
// typed while a command runs show at once. An escape sequence that what was read leaves unfinished
// (an ESC alone, or more of it) waits a moment for its rest, which a slow link may bring in a read
// of its own (restOfSequence, counted from the read that brought its ESC); what comes later is
// typed, and the ESC alone is the Escape key. A change of the window's size lays the typed line out
// anew (typedLineResized, whose question to the terminal the keys bring the answer to; at a
// terminal that does not answer, what waited for it is drawn once the wait is over). A prompt
// stands before the line while the console is ready for it. One line is taken at a time: of several
// pasted at once, each is shown with its prompt when its turn comes, after the answer to the one
// before. Ctrl-Z comes as a key: the console gives the terminal back as it found it, and only then
// stops its job (itself and a script that runs it) as the terminal would, so that nothing it sets
// lands after the shell's own settings; going on (fg) draws the prompt and the typed line again;
// going on in the background (bg, a kill of the stopped job, or a SIGCONT from elsewhere after a
// SIGSTOP) leaves the terminal to the shell: the console neither draws nor reads the line while the
// application goes on, and a kill then ends the console without it. The fg of a job that runs in
// the background sends no signal: the console notices that the terminal is its own again, and draws
// the line anew. The terminal's own settings come back however the console ends (kill too:
// endAtOnce), with nothing typed left in it for the shell, nor an answer it still owes to a
// question (waited for a moment, owedAnswer; a Ctrl-Z meanwhile stops once it is read); so do a
// terminal's that edits its own lines (output to a pipe: `velko | tee log`).
//
// An interrupt, a termination or a hang-up (Ctrl-C, a polite kill, a closed terminal) asks the
// console to end as its own end does (endingSignal). Once it is ending, a second interrupt ends the
// process at once; a termination or a hang-up changes nothing (a closed terminal brings two, the
// kernel's and the shell's). A quit signal (Ctrl-\) always ends it at once. Ending at once, it says
// that the line being typed is not run, as its own end does.
#include "platform/ui/LineEditor.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::console {

// What the environment says of the terminal, read once where the console starts.
struct TerminalEnvironment {
    // TERM names a kind of terminal that moves its cursor (not dumb).
    bool movesCursor = true;
    // Inside tmux ($TMUX), which wraps its rows anew when its width changes.
    bool tmux = false;
    // How long an escape sequence left unfinished by what was read waits for its rest, and
    // the end of the console for the terminal's answer to a question still on its way.
    std::chrono::milliseconds restOfSequence {500};
    std::chrono::milliseconds owedAnswer {1000};
    // For end-to-end tests only: a pause between finding the terminal still this job's and giving
    // it its settings back, as a loaded machine may take there (VELKO_TEST_TERMINAL_GIVE_BACK_PAUSE,
    // seconds).
    std::chrono::milliseconds giveBackPause {0};

    static TerminalEnvironment read();
};

class ConsoleInput {
public:
    // Reads the descriptor, which stays open and this process's; a terminal is as `terminal` says.
    explicit ConsoleInput(int descriptor, const TerminalEnvironment& terminal = {});
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Whether the console echoes and edits the line itself (a terminal).
    bool edits() const { return editing_; }
    // What Tab offers for the word before the cursor, given the line up to the cursor.
    void setCompletion(std::function<std::vector<std::string>(const std::string& lineBeforeCursor)> completion);
    // The next line, without its end; none at the end of the input or when a signal asked the
    // console to end. A line already there is taken at once; otherwise the main loop runs until one
    // comes, and `afterWork` is called after each piece of its work (to tell what changed).
    std::optional<std::string> nextLine(const std::function<void()>& afterWork);
    // While a command runs: reads the keys typed meanwhile and shows them on the line being edited;
    // a line they enter waits, shown, for nextLine. Nothing for a pipe, whose lines wait where they
    // are, nor for a terminal that edits its lines itself (its output is no terminal) until the
    // console ends. While the console ends, each line entered at a terminal is said to be left
    // unrun. Nothing while the terminal is another job's (the process goes on in the background).
    void takeTypedKeys();
    // The signal that asked the console to end, or 0.
    int endingSignal() const;
    // The console ends from now on: what is typed is shown and left unrun, and the next interrupt
    // ends the process at once, the terminal given back first.
    void beginEnding();
    // The last of the end: what was typed at the terminal and not run, the line not yet ended
    // included, is said to be left unrun, and nothing typed is left in the terminal for the shell,
    // nor the answer it owes to a question still on its way.
    void dropWhatIsLeft();
    // The process ends at once, without the console's end: what was typed is left unrun as
    // dropWhatIsLeft leaves it, and the terminal's settings come back now.
    void endAtOnce();

private:
    std::optional<std::string> lineInHand();
    // Reads what the descriptor has now; false when it has nothing yet.
    bool readAvailable();
    // What was read, through the line editor, up to the first line entered; in full while ending.
    void edit();
    void waitUntilReadable(const std::function<void()>& afterWork);
    // The next keys typed wake the main loop, which sleeps while a command waits.
    void watchForKeys();
    // Reads what the terminal has, up to its end.
    void readTypedKeys();
    void showLine();
    // What a signal that ends the process at once says of the line: set beforehand.
    void noteUnrun(const std::string& line);
    // The terminal given back by fg takes the editing settings again, and the typed line is drawn
    // anew; a change of its size lays the typed line out anew.
    void followTerminal();
    // A change of the window's size not taken yet lays the typed line out anew.
    void takeResize();
    // Whether keys come before the deadline (not while the terminal is another job's).
    bool keysComeBefore(std::chrono::steady_clock::time_point deadline) const;
    // The terminal's answer to a question still on its way, read and dropped, for a moment at most.
    void awaitOwedAnswers();
    // A Ctrl-Z read as a key: the terminal's answers read, the terminal given back as it was, then
    // the whole job stopped; going on, the terminal is looked at again.
    void stopJob();
    void complete();
    // A line typed while the console ends: it stands, and is not run.
    void leaveUnrun(const std::string& line);
    // The same for the line being edited, which stands as it was typed.
    void leaveTypedLineUnrun();
    // The same for each whole line read and not taken.
    void leaveEndedLinesUnrun();

    struct Watch;
    const int descriptor_;
    const TerminalEnvironment environment_;
    const bool terminal_;   // the input is a terminal
    const bool editing_;
    std::string pending_;   // read, not yet taken
    // Whether lines are still read: until Ctrl-D is typed at the terminal (which is still there:
    // what is typed while the console ends is read, shown and left unrun), or the descriptor ends
    // or fails (nothing more to read).
    enum class Input { reading, endTyped, closed };
    Input input_ = Input::reading;
    bool ending_ = false;
    bool ready_ = false;    // waiting for a line: the prompt stands before it
    bool background_ = false;   // the terminal was another job's when last looked at
    bool stopAsked_ = false;    // Ctrl-Z was read
    bool stopping_ = false;     // stopJob runs
    LineEditor editor_;
    std::optional<std::string> entered_;   // entered, shown, waiting for its turn
    std::function<std::vector<std::string>(const std::string&)> completion_;
    std::shared_ptr<Watch> watch_;
};

}
