#pragma once
// The console driver: runs the application on the kit from a terminal, a pipe or a script.
//
// The commands and checks, each with its arguments and meaning, are in one table in
// ConsoleCommands.cpp; `help` (or `?`) prints it, and a command with missing, extra or malformed
// arguments answers with its own usage line. IDs are outlet names; a view inside a row or item is
// `ID@SECTION.ROW`. `type` makes the input first responder (asking the delegate) and then
// types one character (Unicode scalar) at a time at the end of the text, each through the
// should-change delegate call with the UTF-16 range and the character as replacement, as a
// keyboard does; a trailing `\n` presses Return; a character the field's pad keyboard has no key
// for refuses the whole line (see userType). `clear` deletes the whole text through one
// should-change call with an empty replacement. `carousel` also turns the pages of a page
// controller. `drag` moves a finger by (DX, DY) points over the view: the first view from it up
// that has a pan gesture hears the pan begin, pass halfway and end. `open-url` delivers an
// address as the system does for the application's URL scheme. After each command of a script or a
// pipe the main queue runs until idle (10 s at most); at a terminal only until the command's own
// work is done, not for the server's answers. From a terminal or a pipe the main queue goes on
// running while the console waits for the next line (ConsoleInput), and every alert that opens,
// during a command or between two, is shown once. Every command that works a view first asks the
// kit's hit test (touchRefusal) whether a finger reaches it. Token values in the addresses the
// console prints are shown as dots; control characters in any text it shows are escaped.
//
// The driver's files: ConsoleLine (reading a command line), ConsoleScene (the screen on top and
// finding a view by ID), ConsoleOutline (printing the screen), ConsoleCommands (the command table
// and what each command does), ConsoleActions (a tap, the way back), ConsoleInput (lines from a
// terminal or a pipe) and this file's runConsole.
#include "platform/ui/Application.h"

#include <filesystem>
#include <iosfwd>

namespace ui {

class AlertController;

struct ConsoleOptions {
    std::filesystem::path home;
    std::string configPath;   // --config PLIST, for the shell to read
    std::string scriptPath;
    bool offline = false;     // --offline
};

using ApplicationDelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>(const ConsoleOptions&)>;

// Parses the options (`--help` describes them), sets the device home, launches the delegate's
// application and runs the script (or standard input, while the application goes on between its
// lines; what does not come from a terminal is echoed, secure text as dots, and a command's error
// is then written under it too) after printing the screen. In a script, a command that cannot be
// carried out prints why and ends the run with exit status 1; `quit` (or the end of the input)
// terminates the application and returns 0. From a terminal or a pipe, `quit`, the end of the
// input, an interrupt, a termination or a hang-up first sends the application to the background,
// then waits for the requests on their way (saying so; a second signal ends at once), then
// terminates it. Bad options return 2. Addresses the application opens are told on standard output.
int runConsole(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate);

class ConsoleDriver {
public:
    struct Result {
        bool ok = true;
        bool quit = false;
        std::string output;   // what the command printed (show), or why it failed
    };

    // Runs one command line against the key window's top screen, then runs the main queue
    // until idle. Blank lines and lines starting with # do nothing.
    Result execute(const std::string& line);
    // The same without running the main queue after it: the caller runs it as it waits.
    Result carryOut(const std::string& line);
    // The line as a transcript shows it: text typed into a secure field becomes dots.
    std::string transcript(const std::string& line) const;
    // Every command and check with its arguments and meaning, laid out for lines of `width`
    // columns.
    static std::string help(std::size_t width = 100);
    // The columns of the terminal the console writes to, for help; none: a pipe or a file, whose
    // lines are as long as a script's, the same at every run.
    static inline std::function<std::size_t()> outputWidth;
    // What `online` and `offline` call: the application's reachability switch.
    static inline std::function<void(bool offline)> networkSwitch;
    // What `no-route` and `route` call: the route to the server goes, or comes back as a change of
    // the device's network.
    static inline std::function<void(bool withoutRoute)> routeSwitch;
    // Looked at while `wait` lets the application work: true ends the wait (the console ends).
    static inline std::function<bool()> whileWaiting;
    // Called by `kill` before the process ends at once: the terminal goes back as it was.
    static inline std::function<void()> beforeEndingAtOnce;
    // The outline `show` prints.
    std::string show() const;
    // The outline of one view and what it holds, as `show ID` prints it.
    static std::string outline(const View& view);
    // Its first part: the open alert with its message, fields and numbered buttons; empty without one.
    std::string showAlert() const;
    // The open alert as showAlert prints it, when it is another than the one printed last (by this
    // call or by `show`); it counts as printed from now on. Empty otherwise.
    std::string newAlert();
    // The IDs a command takes for the views show prints (`ID@SECCIÓN.FILA` inside a row).
    static std::vector<std::string> identifiersShown();
    // What Tab offers for the last word of a line being typed: the commands for the first word,
    // the IDs on the screen for a command's ID, the commands again after help.
    std::vector<std::string> completions(const std::string& lineBeforeCursor) const;
    // The view with the console ID on the top screen (or in the open keyboard's input views),
    // or nullptr with the reason.
    View* find(const std::string& id, std::string& why) const;

private:
    Result run(const std::vector<std::string>& words, const std::string& line);
    // Whether the open alert (if any) is another than the one printed last; it is printed from now on.
    bool takeAlert();

    // The alert printed last; its address may be a new alert's once it has gone.
    const AlertController* printedAlert_ = nullptr;
    std::weak_ptr<ViewController> printedAlertOwner_;
};

}
