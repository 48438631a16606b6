#pragma once
// The console's command lines from a terminal or a pipe, read while the application runs: between
// commands the main loop goes on (replies, due tasks, notifications) until a whole line has come.
//
// At a terminal (standard input and output both one) the console echoes and edits the line itself,
// so that what the application prints meanwhile goes above the line being typed (see
// foundation::showTypedLine), and keys typed while a command runs show at once: Backspace erases a
// character, Ctrl-U the line, Ctrl-W a word, Up and Down bring back the lines entered earlier,
// Ctrl-D on an empty line ends the input; other control keys and escape sequences are ignored. A
// prompt stands before the line while the console is ready for it. Ctrl-Z acts as the terminal
// makes it, and the terminal's own settings come back however the console ends.
//
// An interrupt, a termination or a hang-up (Ctrl-C, a polite kill, a closed terminal) asks the
// console to end as its own end does (endingSignal); once it is ending, the next one ends the
// process at once. A quit signal (Ctrl-\) always ends it at once.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::console {

// What the keys typed make of one line.
class LineEditor {
public:
    enum class Step { editing, entered, endOfInput };

    Step take(char byte);
    // The keys that came together end here: an Escape that ends them is the key alone, not the start
    // of a sequence, so that it does not take the next key with it.
    void endOfKeys();
    // The line as typed so far, or as entered.
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    enum class Escape { none, started, controlSequence, singleShift };
    // Up (-1) or Down (+1) through the lines entered earlier.
    void recall(int step);
    void key(unsigned char finalByte);
    std::string text_;
    Escape escape_ = Escape::none;
    std::vector<std::string> history_;
    std::size_t recalled_ = 0;   // the entry shown; history_.size(): the line being typed
    std::string typed_;          // the line being typed, kept while an earlier one is shown
};

class ConsoleInput {
public:
    // Reads the descriptor, which stays open and this process's.
    explicit ConsoleInput(int descriptor);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Whether the console echoes and edits the line itself (a terminal).
    bool edits() const { return editing_; }
    // The next line, without its end; none at the end of the input or when a signal asked the
    // console to end. A line already there is taken at once; otherwise the main loop runs until one
    // comes, and `afterWork` is called after each piece of its work (to tell what changed).
    std::optional<std::string> nextLine(const std::function<void()>& afterWork);
    // While a command runs: reads the keys typed meanwhile and shows them on the line being edited;
    // a line they enter waits for nextLine. Nothing for a pipe, whose lines wait where they are.
    void takeTypedKeys();
    // The signal that asked the console to end, or 0.
    int endingSignal() const;
    // The console ends from now on: the next interrupt, termination or hang-up ends the process at
    // once, the terminal given back first.
    void beginEnding();

private:
    std::optional<std::string> lineInHand();
    // Reads what the descriptor has now; false when it has nothing yet.
    bool readAvailable();
    // What was read, through the line editor; lines entered go to entered_.
    void edit();
    void waitUntilReadable(const std::function<void()>& afterWork);
    void showLine();

    struct Watch;
    const int descriptor_;
    const bool editing_;
    std::string pending_;   // read, not yet taken
    bool ended_ = false;
    bool ready_ = false;    // waiting for a line: the prompt stands before it
    LineEditor editor_;
    std::deque<std::string> entered_;
    std::shared_ptr<Watch> watch_;
};

}
