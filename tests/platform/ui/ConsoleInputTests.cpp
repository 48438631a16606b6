// The console's command lines read from a pipe while the main loop goes on.
#include "platform/ui/ConsoleInput.h"

#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using ui::console::ConsoleInput;

class ConsoleInputTest : public testing::Test {
protected:
    ConsoleInputTest()
    {
        dispatch::resetForTesting();
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    }
    ~ConsoleInputTest() override
    {
        closeWriting();
        ::close(ends[0]);
        dispatch::resetForTesting();
    }
    void write(const std::string& text) { ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void closeWriting()
    {
        if (ends[1] >= 0)
            ::close(ends[1]);
        ends[1] = -1;
    }

    int ends[2] = {-1, -1};
};

// Lines already there are taken at once, in order, a last one without its end too.
TEST_F(ConsoleInputTest, LinesOfAPipeComeInOrder)
{
    ConsoleInput input(ends[0]);
    EXPECT_FALSE(input.edits());
    write("tap loginButton\nshow\n\nquit");
    closeWriting();
    const std::vector<std::string> expected = {"tap loginButton", "show", "", "quit"};
    for (const std::string& line : expected)
        EXPECT_EQ(input.nextLine(nullptr), line);
    EXPECT_EQ(input.nextLine(nullptr), std::nullopt);
}

// While no line comes, the application runs: what falls due runs, and what it starts; the line
// written meanwhile ends the wait.
TEST_F(ConsoleInputTest, TheApplicationRunsWhileTheConsoleWaitsForALine)
{
    ConsoleInput input(ends[0]);
    std::vector<std::string> ran;
    dispatch::main().asyncAfter(20ms, [&] {
        ran.push_back("retry");
        dispatch::global().async([&] {
            dispatch::main().async([&] {
                ran.push_back("reply");
                write("show\n");
            });
        });
    });
    int looked = 0;
    EXPECT_EQ(input.nextLine([&] { ++looked; }), "show");
    EXPECT_EQ(ran, (std::vector<std::string>{"retry", "reply"}));
    EXPECT_GT(looked, 0);
}

}
