#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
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

// Names the test that runs when the program comes near the time-out CTest gives it
// (VELKO_TEST_TIMEOUT), and every test that starts after, so that a program CTest kills for hanging
// says where it hung; at the time-out itself it ends the program, should CTest not have. No test is
// stopped sooner than CTest would stop it: a test that ends in time passes, however loaded the
// machine. VELKO_TEST_CASE_TIMEOUT, when given, bounds each test to that many seconds, to find a
// hang sooner by hand. Run without either, a program has no bound. The watchdog lives as long as
// the process, its thread detached: a death test's forked child, which has no such thread, never
// joins it.
class Watchdog {
public:
    Watchdog()
    {
        caseBound_ = secondsFromEnvironment("VELKO_TEST_CASE_TIMEOUT", std::chrono::seconds(0));
        programTimeout_ = secondsFromEnvironment("VELKO_TEST_TIMEOUT", std::chrono::seconds(0));
        if (programTimeout_.count() > 0) {
            programDeadline_ = Clock::now() + programTimeout_;
            // Early enough to be read before the end, and never before half the time.
            const auto notice = std::min(std::max<std::chrono::seconds>(std::chrono::seconds(10), programTimeout_ / 10), programTimeout_ / 2);
            noticeAt_ = programDeadline_ - notice;
        }
        std::thread([this] { watch(); }).detach();
    }

    // A wait that names no bound outlasts the runner's end of the test: twice that, since a wait
    // of the same length, begun later, could end first on a loaded machine and let a hang pass.
    // Run by hand, within an hour.
    std::chrono::seconds bound() const
    {
        if (caseBound_.count() > 0 && (programTimeout_.count() == 0 || caseBound_ < programTimeout_))
            return 2 * caseBound_;
        return programTimeout_.count() > 0 ? 2 * programTimeout_ : std::chrono::hours(1);
    }

    void started(const testing::TestInfo& test)
    {
        {
            std::lock_guard lock(mutex_);
            running_ = std::string(test.test_suite_name()) + "." + test.name();
            started_ = Clock::now();
            namedYet_ = false;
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
            Clock::time_point wake = programDeadline_;
            if (!noticed_)
                wake = std::min(wake, noticeAt_);
            if (!running_.empty() && caseBound_.count() > 0)
                wake = std::min(wake, started_ + caseBound_);
            changed_.wait_until(lock, wake);
            const Clock::time_point now = Clock::now();
            const auto ran = static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(now - started_).count());
            const auto left = static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(programDeadline_ - now).count());
            std::fflush(stdout);
            if (!running_.empty() && caseBound_.count() > 0 && now >= started_ + caseBound_) {
                stop("la prueba " + running_ + " sigue tras " + std::to_string(ran) + " s (su límite); se da por colgada");
            } else if (now >= programDeadline_) {
                stop(running_.empty() ? std::string("el programa llega a su límite de tiempo entre dos pruebas; se detiene")
                                      : "la prueba " + running_ + " (tras " + std::to_string(ran)
                                            + " s) no acaba dentro del límite de tiempo del programa; se detiene");
            } else if (now >= noticeAt_ && (!noticed_ || (!running_.empty() && !namedYet_))) {
                const std::string limit = "el programa llega a su límite de tiempo (" + std::to_string(programTimeout_.count())
                    + " s) en " + std::to_string(left) + " s";
                say(running_.empty() ? limit : limit + "; corre la prueba " + running_ + " desde hace " + std::to_string(ran) + " s");
                noticed_ = true;
                namedYet_ = !running_.empty();
            }
        }
    }

    static void say(const std::string& line)
    {
        std::fprintf(stderr, "\nvelko-test: %s\n", line.c_str());
        std::fflush(stderr);
    }

    [[noreturn]] static void stop(const std::string& line)
    {
        say(line);
        // Nothing more runs: whatever hangs may hold what an orderly exit would wait for.
        std::_Exit(1);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::seconds caseBound_;
    std::chrono::seconds programTimeout_;
    Clock::time_point programDeadline_ = Clock::now() + std::chrono::hours(24 * 365);
    Clock::time_point noticeAt_ = programDeadline_;
    bool noticed_ = false;
    bool namedYet_ = false;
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
    dispatch::setDefaultWait(watchdog->bound());
    testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    return RUN_ALL_TESTS();
}
