/*
 * Exercises the task queues, groups, clocks and loops of the dispatch library, with the test
 * thread as the main thread. Tasks posted to the main queue wait until that thread drives a loop
 * such as runUntilIdle or runUntil, while global work runs on a worker and often posts its result
 * back to the main queue. Queues and time source are shared by the whole process, so the fixture
 * resets them around each test. Locals written just by main-queue tasks are plain; those that
 * workers and the test thread share are atomic or locked.
 */
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class DispatchTest : public testing::Test {
protected:
    void SetUp() override { dispatch::resetForTesting(); }
    // Runs after the test body's locals are gone. Tasks still queued then, such as the one due in
    // an hour in the settling test, hold references to those locals, so they must be dropped here
    // and not run.
    void TearDown() override { dispatch::resetForTesting(); }
};

TEST_F(DispatchTest, MainTasksRunInOrderOnTheMainThreadOnlyInsideTheLoop)
{
    std::vector<int> order;
    bool ranOnMain = true;
    dispatch::main().async([&] {
        order.push_back(1);
        ranOnMain = ranOnMain && dispatch::isMainThread();
        // Posted from inside a running task, it joins the queue behind the 2 that already waits:
        // the order is 1, 2, 3 and not 1, 3, 2.
        dispatch::main().async([&] { order.push_back(3); });
    });
    dispatch::main().async([&] { order.push_back(2); });
    // Posting from the main thread must not run the task in place, even though that thread is
    // free.
    EXPECT_TRUE(order.empty());

    EXPECT_TRUE(dispatch::runUntilIdle(1s));
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(dispatch::isMainThread());
}

TEST_F(DispatchTest, IdleWaitsForBackgroundWorkAndWhatItPostsBack)
{
    // Starts as true, so the last check passes only if the worker ran and stored false.
    std::atomic<bool> onWorkerWasMain { true };
    int result = 0;
    dispatch::global(dispatch::QualityOfService::utility).async([&] {
        onWorkerWasMain = dispatch::isMainThread();
        // Keeps the worker busy while the main queue is empty. A loop that watched the main queue
        // alone would return now, with result still 0.
        std::this_thread::sleep_for(20ms);
        dispatch::main().async([&] { result = 42; });
    });
    EXPECT_TRUE(dispatch::runUntilIdle(5s));
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(onWorkerWasMain);
}

TEST_F(DispatchTest, ManualClockBringsDelayedTasksForwardInTimeOrderOnEveryQueue)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    // Read after the manual clock is installed, because now() answers from the current time source
    // and the differences below need both times from the same clock.
    const auto start = dispatch::now();
    auto serial = dispatch::makeSerialQueue("delayed");

    std::mutex mutex;
    std::vector<std::string> fired;
    // Notes the name with the whole seconds of dispatch time since start, as in "serial@5". The
    // lock is needed because tasks of different queues may call it from different threads.
    auto record = [&](std::string name) {
        std::lock_guard lock(mutex);
        fired.push_back(std::move(name) + "@" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(dispatch::now() - start).count()));
    };
    // Posted in the order 10, 3, 5, 0 seconds; the expected list follows the delays and not the
    // order of posting.
    dispatch::main().asyncAfter(10s, [&] { record("main"); });
    dispatch::global().asyncAfter(3s, [&] { record("global"); });
    serial->asyncAfter(5s, [&] { record("serial"); });
    dispatch::main().asyncAfter(0s, [&] { record("now"); });

    // A bound far below the delays: the waits must take no real time.
    const auto realStart = std::chrono::steady_clock::now();
    // Nothing here calls advance: once no other work is left, the loop itself moves the manual
    // clock to the next due time. The 3s bound counts real time, so even the 10s task fires within
    // it.
    EXPECT_TRUE(dispatch::runUntilIdle(3s));
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 3s);
    EXPECT_EQ(fired, (std::vector<std::string> { "now@0", "global@3", "serial@5", "main@10" }));
}

TEST_F(DispatchTest, ManualAdvanceFiresOnlyWhatIsDue)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    std::atomic<int> fired { 0 };
    dispatch::Group group;
    // The group lets the test wait for the global task without a loop; runUntilIdle would move the
    // clock by itself and spoil the check.
    group.enter();
    dispatch::global().asyncAfter(5s, [&] {
        ++fired;
        group.leave();
    });

    // After 4 of the 5 seconds nothing is due. The 50ms of real waiting give a task that started
    // too early time to show itself.
    clock->advance(4s);
    EXPECT_FALSE(group.wait(50ms));
    EXPECT_EQ(fired, 0);
    // Advances add up: 4s and 1s reach exactly the due time, which must already count as due.
    clock->advance(1s);
    // The task increments before it leaves the group, so the count is 1 by the time the wait
    // succeeds.
    EXPECT_TRUE(group.wait(5s));
    EXPECT_EQ(fired, 1);
}

TEST_F(DispatchTest, RealClockDelaysFireInRealTime)
{
    bool fired = false;
    const auto start = std::chrono::steady_clock::now();
    dispatch::main().asyncAfter(30ms, [&] { fired = true; });
    EXPECT_TRUE(dispatch::runUntil([&] { return fired; }, 5s));
    // The start was taken before the task was posted, so the measured span covers the full delay;
    // 5s is just the upper bound.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

// Settling waits for what falls due within its time, and what that starts, but not for what lies
// beyond.
TEST_F(DispatchTest, SettlingRunsDelayedWorkDueWithinItsTime)
{
    std::vector<std::string> ran;
    dispatch::main().asyncAfter(30ms, [&] {
        ran.push_back("soon");
        // This goes from main to a worker and back, so settling has to wait for the worker as well
        // as for the two main tasks.
        dispatch::global().async([&] { dispatch::main().async([&] { ran.push_back("started"); }); });
    });
    // An hour lies beyond the 30s given, so the loop returns true with this task still pending.
    dispatch::main().asyncAfter(1h, [&] { ran.push_back("later"); });
    EXPECT_TRUE(dispatch::runUntilSettled(30s));
    EXPECT_EQ(ran, (std::vector<std::string>{"soon", "started"}));
}

// While a request is on its way, or a task falls due later, settling sleeps: it wakes for what
// happens (the reply, the task), never to look again every few milliseconds. A loop that looked
// again would soon have looked 20 times; the transfer waits for that, or for a second.
TEST_F(DispatchTest, SettlingSleepsUntilSomethingHappens)
{
    constexpr int manyLooks = 20;
    std::atomic<int> looks = 0;
    // Answers false each time and counts how often the loop asks. The other thread reads the
    // count, hence the atomic.
    const auto look = [&] {
        ++looks;
        return false;
    };
    bool delivered = false;
    auto work = std::make_unique<dispatch::ExternalWork>();
    std::thread transfer([&] {
        const auto bound = std::chrono::steady_clock::now() + 1s;
        while (looks.load() < manyLooks && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(1ms);
        // The reply is posted before the external work is released. The other way round, the loop
        // could find nothing pending in between and return without delivering it.
        dispatch::main().async([&] { delivered = true; });
        work.reset();
    });
    EXPECT_TRUE(dispatch::runUntilSettled(30s, look));
    transfer.join();
    EXPECT_TRUE(delivered);
    EXPECT_LT(looks.load(), manyLooks) << "held";

    // Safe to restart the count here because the thread that reads it has been joined.
    looks = 0;
    bool due = false;
    // Now a timer alone keeps the loop waiting. Twenty looks in 300ms is one every 15ms, so a loop
    // that polls faster than that fails.
    dispatch::main().asyncAfter(300ms, [&] { due = true; });
    EXPECT_TRUE(dispatch::runUntilSettled(30s, look));
    EXPECT_TRUE(due);
    EXPECT_LT(looks.load(), manyLooks);
}

TEST_F(DispatchTest, SerialQueueRunsOneAtATimeInOrderFromManyThreads)
{
    auto serial = dispatch::makeSerialQueue("serial");
    constexpr int producers = 4;
    constexpr int perProducer = 200;
    std::atomic<int> concurrent { 0 };
    std::atomic<bool> overlapped { false };
    // One list for each producer, since the order between producers is not fixed; the order within
    // one producer is.
    std::vector<std::vector<int>> seen(producers);  // touched only by the serial queue

    std::vector<std::thread> threads;
    for (int producer = 0; producer < producers; ++producer) {
        // The producer number is captured by value because the loop variable moves on while the
        // thread runs.
        threads.emplace_back([&, producer] {
            for (int index = 0; index < perProducer; ++index) {
                serial->async([&, producer, index] {
                    // Raised on entry and lowered at the end, the counter reaches 2 only if two
                    // tasks overlap.
                    if (++concurrent > 1)
                        overlapped = true;
                    seen[producer].push_back(index);
                    --concurrent;
                });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The joins ensure that all 4 x 200 = 800 tasks are posted, not that they have run. The loop
    // drains them before this thread reads the lists.
    EXPECT_TRUE(dispatch::runUntilIdle(10s));

    EXPECT_FALSE(overlapped);
    for (const auto& values : seen) {
        // The size shows lost or extra tasks, which a sorted list alone would not reveal.
        ASSERT_EQ(values.size(), static_cast<std::size_t>(perProducer));
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}

TEST_F(DispatchTest, GroupNotifiesOnTheQueueOnceEveryEnterHasLeft)
{
    dispatch::Group group;
    std::atomic<int> done { 0 };
    bool notifiedOnMain = false;
    // Minus one tells a notification that never ran from one that ran with nothing done.
    int doneWhenNotified = -1;
    for (int index = 0; index < 5; ++index) {
        // Entered here and not inside the task: otherwise notify or wait could find the group
        // empty before the first worker starts.
        group.enter();
        dispatch::global().async([&] {
            std::this_thread::sleep_for(5ms);
            ++done;
            group.leave();
        });
    }
    group.notify(dispatch::main(), [&] {
        notifiedOnMain = dispatch::isMainThread();
        doneWhenNotified = done;
    });
    EXPECT_TRUE(group.wait(5s));
    // The wait ends when the group is empty, but the notification is a main-queue task and needs
    // the loop to run it.
    EXPECT_TRUE(dispatch::runUntilIdle(5s));
    EXPECT_EQ(doneWhenNotified, 5);
    EXPECT_TRUE(notifiedOnMain);

    // An empty group notifies at once; an unbalanced leave must not notify again.
    int emptyNotified = 0;
    dispatch::Group empty;
    empty.notify(dispatch::main(), [&] { ++emptyNotified; });
    empty.leave();
    EXPECT_TRUE(dispatch::runUntilIdle(1s));
    EXPECT_EQ(emptyNotified, 1);
}

TEST_F(DispatchTest, GroupWaitTimesOutWhileWorkIsEntered)
{
    dispatch::Group group;
    group.enter();
    EXPECT_FALSE(group.wait(20ms));
    group.leave();
    // With the enter balanced, a wait succeeds even when it is given no time at all.
    EXPECT_TRUE(group.wait(0ms));
}

TEST_F(DispatchTest, RunUntilReturnsFalseWhenTheTimeoutRunsOut)
{
    EXPECT_FALSE(dispatch::runUntil([] { return false; }, 30ms));
    // A delayed task beyond the timeout does not count with the real clock.
    bool fired = false;
    dispatch::main().asyncAfter(10s, [&] { fired = true; });
    // The real clock is not moved forward by the loop, unlike a manual one, so the 10s task stays
    // pending and the 30ms run out.
    EXPECT_FALSE(dispatch::runUntil([&] { return fired; }, 30ms));
}

// Waiting for what another thread posts, the loop still runs what falls due and what background
// work sends back meanwhile; the posted task ends the wait.
TEST_F(DispatchTest, WaitingForATaskRunsEverythingElseMeanwhile)
{
    std::vector<std::string> ran;
    std::atomic<bool> posted = false;
    dispatch::main().asyncAfter(20ms, [&] {
        ran.push_back("due");
        dispatch::global().async([&] { dispatch::main().async([&] { ran.push_back("sent back"); }); });
    });
    std::thread other([&] {
        // Only once the loop has run both does the other thread post what ends the wait.
        while (!posted.load())
            std::this_thread::sleep_for(1ms);
        dispatch::main().async([&] { ran.push_back("posted"); });
    });
    // The condition is also the signal: at two entries, "due" and "sent back", it lets the other
    // thread post. It therefore has to be checked again after "sent back" runs, or the post would
    // never come.
    EXPECT_TRUE(dispatch::runUntilTaskMakes([&] {
        if (ran.size() == 2)
            posted = true;
        return !ran.empty() && ran.back() == "posted";
    }, 30s));
    // Should the loop have missed a step, the thread still ends.
    posted = true;
    other.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"due", "sent back", "posted"}));
    // Nothing is queued any more, so only the bound ends this wait.
    EXPECT_FALSE(dispatch::runUntilTaskMakes([] { return false; }, 30ms));
}

TEST_F(DispatchTest, ExternalWorkHoldsTheLoopBusyUntilReleased)
{
    auto work = std::make_unique<dispatch::ExternalWork>();
    bool delivered = false;
    std::thread transfer([&] {
        // For these 50ms no task is queued or running; the external work alone keeps the loop from
        // returning.
        std::this_thread::sleep_for(50ms);
        dispatch::main().async([&] { delivered = true; });
        work.reset();
    });
    EXPECT_TRUE(dispatch::runUntilIdle(5s));
    EXPECT_TRUE(delivered);
    transfer.join();

    // Still pending: the loop reports the timeout.
    dispatch::ExternalWork stuck;
    EXPECT_FALSE(dispatch::runUntilIdle(30ms));
}

TEST_F(DispatchTest, ExternalWorkKeepsAManualClockFromJumping)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    bool timeoutFired = false;
    dispatch::main().asyncAfter(10s, [&] { timeoutFired = true; });
    {
        dispatch::ExternalWork work;
        // Without the external work the loop would jump straight to the 10s task. With it dispatch
        // time stands still and the 30ms of real time run out.
        EXPECT_FALSE(dispatch::runUntilIdle(30ms));
        EXPECT_FALSE(timeoutFired);
    }
    // The block's end has released the work, so the clock may jump the 10s at once, well inside
    // one real second.
    EXPECT_TRUE(dispatch::runUntilIdle(1s));
    EXPECT_TRUE(timeoutFired);
}

TEST_F(DispatchTest, ResetDropsQueuedWorkAndRestoresTheRealClock)
{
    auto clock = std::make_shared<dispatch::ManualClock>();
    dispatch::setTimeSource(clock);
    clock->advance(std::chrono::hours(24));
    bool ran = false;
    // Made before the reset and used again after it: a reset empties the queues but existing
    // handles must stay usable.
    auto serial = dispatch::makeSerialQueue("dropped");
    dispatch::main().async([&] { ran = true; });
    // One task is ready and one is delayed, so both kinds of pending work have to be dropped.
    dispatch::main().asyncAfter(1s, [&] { ran = true; });

    dispatch::resetForTesting();
    EXPECT_TRUE(dispatch::runUntilIdle(1s));
    EXPECT_FALSE(ran);
    EXPECT_LT(dispatch::now() - std::chrono::steady_clock::now(), 1h);

    // Queues keep working after a reset.
    serial->async([&] { dispatch::main().async([&] { ran = true; }); });
    EXPECT_TRUE(dispatch::runUntilIdle(5s));
    EXPECT_TRUE(ran);
}

}
