#pragma once
// What a screen test does as a person at the console: runs a line (the test fails when it cannot
// be carried out), reads the screen, and takes the alerts shown since it last looked.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Alert.h"
#include "platform/ui/Console.h"

namespace apptest {

class ConsoleUser {
protected:
    void run(const std::string& line)
    {
        const auto result = console.execute(line);
        EXPECT_TRUE(result.ok) << line << ": " << result.output;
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
