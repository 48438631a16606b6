#pragma once
// What a screen test does as a person at the console: runs a line, reads the screen, and takes the
// alerts shown since it last looked. A line that cannot be carried out ends the test there, saying
// which and why: what came after it would act on a screen the test did not mean, and could take the
// whole test program down with it, hiding the tests after it.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Alert.h"
#include "platform/ui/Console.h"

namespace apptest {

class ConsoleUser {
protected:
    // GoogleTest reports it, with what it says, as the failure of the test that threw it.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    void run(const std::string& line)
    {
        const auto result = console.execute(line);
        if (!result.ok)
            throw Refused("la orden «" + line + "» no se pudo cumplir: " + result.output);
    }

    std::string shown() const { return console.show(); }

    // The alerts shown since the last call, as "title | message | buttons".
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> history = ui::AlertController::history();
        ui::AlertController::clearHistory();
        return history;
    }

    ui::ConsoleDriver console;
};

}
