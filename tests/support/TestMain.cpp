#include <gtest/gtest.h>

#include "platform/foundation/LogWriter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::seconds secondsFromEnvironment(const char* name, std::chrono::seconds fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    return *end == '\0' && seconds > 0 ? std::chrono::seconds(seconds) : fallback;
}

// Ends the program, naming the test that runs, when a test runs past its bound or the program
// comes near the time-out CTest gives it (VELKO_TEST_TIMEOUT): a hang fails by its name, before
// CTest kills a program that says nothing. The bounds are far above what a test takes on a loaded
// machine; VELKO_TEST_CASE_TIMEOUT chooses the test's own. It lives as long as the process, its
// thread detached: a death test's forked child, which has no such thread, never joins it.
class Watchdog {
public:
    Watchdog()
    {
        caseBound_ = secondsFromEnvironment("VELKO_TEST_CASE_TIMEOUT", std::chrono::seconds(120));
        const std::chrono::seconds programTimeout = secondsFromEnvironment("VELKO_TEST_TIMEOUT", std::chrono::seconds(0));
        if (programTimeout.count() > 0)
            programDeadline_ = Clock::now() + programTimeout - std::max<std::chrono::seconds>(std::chrono::seconds(10), programTimeout / 10);
        std::thread([this] { watch(); }).detach();
    }

    void started(const testing::TestInfo& test)
    {
        {
            std::lock_guard lock(mutex_);
            running_ = std::string(test.test_suite_name()) + "." + test.name();
            started_ = Clock::now();
        }
        changed_.notify_all();
    }

    void ended()
    {
        {
            std::lock_guard lock(mutex_);
            running_.clear();
        }
        changed_.notify_all();
    }

private:
    [[noreturn]] void watch()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            Clock::time_point deadline = programDeadline_;
            if (!running_.empty())
                deadline = std::min(deadline, started_ + caseBound_);
            if (changed_.wait_until(lock, deadline) == std::cv_status::no_timeout)
                continue;
            const Clock::time_point now = Clock::now();
            const bool pastCase = !running_.empty() && now >= started_ + caseBound_;
            if (!pastCase && now < programDeadline_)
                continue;
            const auto ran = std::chrono::duration_cast<std::chrono::seconds>(now - started_).count();
            std::fflush(stdout);
            if (running_.empty())
                std::fprintf(stderr, "\nvelko-test: el programa se acerca a su límite de tiempo entre dos pruebas; se detiene\n");
            else if (pastCase)
                std::fprintf(stderr, "\nvelko-test: la prueba %s sigue tras %lld s (su límite); se da por colgada\n", running_.c_str(),
                    static_cast<long long>(ran));
            else
                std::fprintf(stderr, "\nvelko-test: la prueba %s (tras %lld s) no acaba antes del límite de tiempo del programa; se detiene\n",
                    running_.c_str(), static_cast<long long>(ran));
            std::fflush(stderr);
            // Nothing more runs: whatever hangs may hold what an orderly exit would wait for.
            std::_Exit(1);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::seconds caseBound_;
    Clock::time_point programDeadline_ = Clock::now() + std::chrono::hours(24 * 365);
    std::string running_;
    Clock::time_point started_;
};

// Never destroyed: its thread may be waiting on it until the process ends.
Watchdog* watchdog = nullptr;

class WatchdogListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override { watchdog->started(test); }
    void OnTestEnd(const testing::TestInfo&) override { watchdog->ended(); }
};

}

int main(int argc, char** argv)
{
    // What CTest sets, defaulting to this source tree, so a test program also runs as it is.
    const std::string source = VELKO_SOURCE_DIR;
    ::setenv("VELKO_SOURCE_DIR", source.c_str(), 0);
    ::setenv("VELKO_FIXTURES", (source + "/tests/fixtures").c_str(), 0);
    ::setenv("VELKO_RESOURCES", (source + "/resources").c_str(), 0);
    // As the application does: a log line refused by a full disk never silences the later ones.
    foundation::installLogWriter();
    testing::InitGoogleTest(&argc, argv);
    watchdog = new Watchdog;
    testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    return RUN_ALL_TESTS();
}
