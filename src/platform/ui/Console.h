#pragma once
// The console driver: runs the application on the kit from a terminal or a script.
//
// Commands: show | tap ID | type ID TEXT | clear ID | toggle ID | pick ID [COMPONENT] ROW |
// select ID SECTION ROW | swipe ID SECTION ROW ACTION | move ID S R S R | carousel ID INDEX |
// drag ID DX DY | date ID dd-MM-yyyy | alert BUTTON | alert-type TEXT | image FILE | back |
// wait [SECONDS] | quit
// Checks for scripts: expect TEXT | expect-not TEXT (in what `show` prints) | expect-file PATH |
// expect-no-file PATH (in the device folder) | expect-opened TEXT (an address handed to openURL);
// online | offline switch the network the application sees.
//
// IDs are outlet names; a view inside a row or item is `ID@SECTION.ROW`. `type` makes the
// input first responder (asking the delegate) and then types one character (Unicode scalar)
// at a time at the end of the text, each through the should-change delegate call with the
// UTF-16 range and the character as replacement, as a keyboard does; a trailing `\n` presses
// Return. `clear` deletes the whole text through one should-change call with an empty
// replacement. `carousel` also turns the pages of a page controller. `drag` moves a finger by
// (DX, DY) points over the view: the first view from it up that has a pan gesture hears the pan
// begin, pass halfway and end. Between commands the main queue runs until idle.
#include "platform/ui/Application.h"

#include <filesystem>
#include <iosfwd>

namespace ui {

struct ConsoleOptions {
    std::filesystem::path home;
    std::string configPath;   // --config PLIST, for the shell to read
    std::string scriptPath;
    bool offline = false;     // --offline
};

using ApplicationDelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>(const ConsoleOptions&)>;

// Parses the options, sets the device home, launches the delegate's application and runs the
// script (or standard input). In a script, a command that cannot be carried out prints why
// and ends the run with exit status 1; `quit` (or the end of the input) terminates the
// application and returns 0. Bad options return 2.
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
    // What `online` and `offline` call: the application's reachability switch.
    static inline std::function<void(bool offline)> networkSwitch;
    // The outline `show` prints.
    std::string show() const;
    // The view with the console ID on the top screen (or in the open keyboard's input views),
    // or nullptr with the reason.
    View* find(const std::string& id, std::string& why) const;

private:
    Result run(const std::vector<std::string>& words, const std::string& line);
};

}
