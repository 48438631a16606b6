// The watchdog every test program runs (TestMain.cpp), tried on this program: it runs itself with
// one test that waits, under the bounds given, and reads what it printed and how it ended.
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Run only by the tests below, as a program of its own: it ends when a line arrives on its input.
TEST(WatchdogChild, DISABLED_EndsWhenALineArrives)
{
    std::string line;
    std::getline(std::cin, line);
}

// Run only by the tests below: it waits for what never comes, naming no bound.
TEST(WatchdogChild, DISABLED_WaitsWithoutABound)
{
    EXPECT_FALSE(dispatch::runUntil([] { return false; }));
}

struct Bounds {
    std::optional<int> program;   // VELKO_TEST_TIMEOUT, as CTest gives it
    std::optional<int> eachTest;  // VELKO_TEST_CASE_TIMEOUT
};

struct Ended {
    std::string output;
    int status = -1;   // the exit status; -1 when it did not exit
    std::chrono::milliseconds took {};
};

// Runs a waiting test of WatchdogChild under `bounds`. With `endAfterNotice`, a line goes to it once
// the watchdog said the program is near its time-out; without, it waits for ever.
Ended runWaitingTest(const Bounds& bounds, bool endAfterNotice, const std::string& test = "DISABLED_EndsWhenALineArrives")
{
    // The child runs the one test its command line names: a runner's sharding or report file
    // (GTEST_SHARD_INDEX, GTEST_OUTPUT, ...) is this program's, never the child's.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!variable.starts_with("VELKO_TEST_TIMEOUT=") && !variable.starts_with("VELKO_TEST_CASE_TIMEOUT=")
            && !variable.starts_with("GTEST_"))
            environment.push_back(variable);
    }
    if (bounds.program)
        environment.push_back("VELKO_TEST_TIMEOUT=" + std::to_string(*bounds.program));
    if (bounds.eachTest)
        environment.push_back("VELKO_TEST_CASE_TIMEOUT=" + std::to_string(*bounds.eachTest));
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=WatchdogChild." + test, disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};

    int input[2], output[2];
    Ended ended;
    if (::pipe(input) != 0 || ::pipe(output) != 0) {
        ADD_FAILURE() << "no pipe";
        return ended;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    for (int descriptor : {input[0], input[1], output[0], output[1]})
        posix_spawn_file_actions_addclose(&actions, descriptor);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(input[1]);
        ::close(output[0]);
        ADD_FAILURE() << "the test program could not be run again";
        return ended;
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        const bool noticedBefore = ended.output.find("límite de tiempo (") != std::string::npos;
        ended.output.append(buffer, static_cast<std::size_t>(got));
        if (endAfterNotice && !noticedBefore && ended.output.find("límite de tiempo (") != std::string::npos)
            (void)!::write(input[1], "\n", 1);
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(input[1]);
    ended.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ended;
}

// A test that runs past where the program is said to be near its time-out, and ends before it,
// passes: no test is stopped sooner than CTest would stop it.
TEST(Watchdog, ATestThatEndsWithinTheProgramsTimeOutPasses)
{
    const Ended ended = runWaitingTest({.program = 10, .eachTest = std::nullopt}, true);
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_NE(ended.output.find("velko-test: el programa llega a su límite de tiempo (10 s) en "), std::string::npos) << ended.output;
    EXPECT_NE(ended.output.find(" s; corre la prueba WatchdogChild.DISABLED_EndsWhenALineArrives desde hace "), std::string::npos)
        << ended.output;
}

// A test that hangs is named before the time-out, and the program ends at it, not sooner; a bound of
// each test's own, given, names it at that bound.
TEST(Watchdog, AHangingTestIsNamedAndItsProgramEndsAtItsBound)
{
    const struct {
        Bounds bounds;
        std::vector<std::string> said;
        std::chrono::seconds notBefore;
    } cases[] = {
        {{.program = 4, .eachTest = std::nullopt},
            {"velko-test: el programa llega a su límite de tiempo (4 s) en ",
                " s; corre la prueba WatchdogChild.DISABLED_EndsWhenALineArrives desde hace ", "velko-test: la prueba WatchdogChild.DISABLED_EndsWhenALineArrives (tras ",
                " s) no acaba dentro del límite de tiempo del programa; se detiene"},
            std::chrono::seconds(4)},
        {{.program = 60, .eachTest = 1},
            {"velko-test: la prueba WatchdogChild.DISABLED_EndsWhenALineArrives sigue tras 1 s (su límite); se da por colgada"},
            std::chrono::seconds(1)},
    };
    for (const auto& each : cases) {
        const Ended ended = runWaitingTest(each.bounds, false);
        EXPECT_EQ(ended.status, 1) << ended.output;
        for (const std::string& line : each.said)
            EXPECT_NE(ended.output.find(line), std::string::npos) << line << "\n--- printed:\n" << ended.output;
        EXPECT_GE(ended.took, each.notBefore) << ended.output;
    }
}

// A wait that names no bound lasts as long as the runner lets the test run: however loaded the
// machine, no wait ends a test sooner than CTest would.
TEST(Watchdog, AWaitWithoutABoundLastsUntilTheProgramsTimeOut)
{
    const Ended ended = runWaitingTest({.program = 15, .eachTest = std::nullopt}, false, "DISABLED_WaitsWithoutABound");
    EXPECT_EQ(ended.status, 1) << ended.output;
    EXPECT_NE(ended.output.find("velko-test: la prueba WatchdogChild.DISABLED_WaitsWithoutABound (tras "), std::string::npos) << ended.output;
}

}
