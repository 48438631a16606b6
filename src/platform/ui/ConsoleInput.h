#pragma once
// The console's command lines from a terminal or a pipe, read while the application runs: between
// commands the main loop goes on (replies, due tasks, notifications) until a whole line has come.
//
// At a terminal (standard input and output both one) the console echoes and edits the line itself,
// so that what the application prints meanwhile goes above the line being typed (see
// foundation::showTypedLine): Backspace erases a character, Ctrl-U the line, Ctrl-W a word, Ctrl-D on
// an empty line ends the input; other control keys and escape sequences (arrows) are ignored.
// Ctrl-C and Ctrl-Z act as the terminal makes them, and the terminal's own settings come back
// however the console ends: its end, an interrupt, a termination, a hang-up, a stop.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui::console {

// What the keys typed make of one line.
class LineEditor {
public:
    enum class Step { editing, entered, endOfInput };

    Step take(char byte);
    // The line as typed so far, or as entered.
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    enum class Escape { none, started, controlSequence, singleShift };
    std::string text_;
    Escape escape_ = Escape::none;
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
    // The next line, without its end; none at the end of the input. A line already there is taken at
    // once; otherwise the main loop runs until one comes, and `afterWork` is called after each piece
    // of its work (to tell what changed).
    std::optional<std::string> nextLine(const std::function<void()>& afterWork);

private:
    std::optional<std::string> lineInHand();
    // Reads what the descriptor has now; false when it has nothing yet.
    bool readAvailable();
    void waitUntilReadable(const std::function<void()>& afterWork);

    struct Watch;
    const int descriptor_;
    const bool editing_;
    std::string pending_;   // read, not yet taken
    bool ended_ = false;
    LineEditor editor_;
    std::shared_ptr<Watch> watch_;
};

}
