/*
 * Checks how submitted background requests turn into launched tasks and how running tasks are
 * expired. The fixture puts in a manual clock and its own network check, and a registered handler
 * collects what is launched. A request goes in through submit and is launched once its date and
 * the network allow it; the tests drain the dispatch loop before they look at what reached the
 * handler. Scheduler, dispatch state and offline switch are shared between tests, hence the resets
 * before and after.
 */
#include "platform/services/ApplicationBackgroundTasks.h"
#include "platform/services/BackgroundTaskScheduler.h"

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/net/Reachability.h"

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using services::BackgroundTask;
using services::BackgroundTaskRequest;
using services::BackgroundTaskScheduler;

namespace {

const std::string taskIdentifier = "com.Velko.brochures";

// Gives a test a scheduler with one registered identifier. The handler keeps a launched task
// without completing it, so the task counts as running until the test completes or expires it.
class BackgroundTaskSchedulerTest : public testing::Test {
protected:
    void SetUp() override
    {
        dispatch::resetForTesting();
        // The clock goes in after the dispatch reset and before the first request, so request
        // dates and the loop's waits are measured on the same clock.
        dispatch::setTimeSource(clock);
        scheduler().resetForTesting();
        services::ApplicationBackgroundTasks::shared().resetForTesting();
        // A loopback server counts as reachable, so only the forced-offline switch decides.
        scheduler().setNetworkCheck([] { return net::isConnectedToNetwork("127.0.0.1"); });
        ASSERT_TRUE(scheduler().registerForTaskWithIdentifier(taskIdentifier, [this](std::shared_ptr<BackgroundTask> task) {
            launched.push_back(task);
        }));
    }
    void TearDown() override
    {
        // The switch outlives the fixture: left on, it would keep the next test's network-bound
        // requests from launching.
        net::setForcedOffline(false);
        scheduler().resetForTesting();
        services::ApplicationBackgroundTasks::shared().resetForTesting();
        dispatch::resetForTesting();
    }
    static BackgroundTaskScheduler& scheduler() { return BackgroundTaskScheduler::shared(); }

    // The date comes from the dispatch clock, so with after = 1s the request is due once the
    // manual clock has moved one second. The third field asks for the network.
    BackgroundTaskRequest request(dispatch::Duration after) const
    {
        return {taskIdentifier, dispatch::now() + after, true, false};
    }

    std::shared_ptr<dispatch::ManualClock> clock = std::make_shared<dispatch::ManualClock>();
    std::vector<std::shared_ptr<BackgroundTask>> launched;
};

TEST_F(BackgroundTaskSchedulerTest, DueTaskRunsOnlyOnceItsDateHasComeAndTheNetworkIsUp)
{
    // submit returns an error or nothing, so a false value means the request was accepted.
    ASSERT_FALSE(scheduler().submit(request(1s)));

    EXPECT_EQ(scheduler().runDueTasks(), 0u);            // not yet due
    clock->advance(1s);
    net::setForcedOffline(true);
    EXPECT_EQ(scheduler().runDueTasks(), 0u);            // due, but offline
    // Draining the loop gives a wrongly queued launch the chance to show; without it the empty
    // vector would prove little.
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(scheduler().pendingTaskRequests().size(), 1u);

    net::setForcedOffline(false);
    EXPECT_EQ(scheduler().runDueTasks(), 1u);
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0]->identifier(), taskIdentifier);
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
    EXPECT_EQ(scheduler().runDueTasks(), 0u);            // a request runs once
}

// As on the device, nobody has to ask: the network's return launches what is due, and what is
// not due yet once its date comes.
TEST_F(BackgroundTaskSchedulerTest, TheNetworksReturnLaunchesTheDueTasks)
{
    net::setForcedOffline(true);
    ASSERT_FALSE(scheduler().submit(request(0s)));
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(launched.empty());

    net::setForcedOffline(false);
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(launched.size(), 1u);

    net::setForcedOffline(true);
    ASSERT_FALSE(scheduler().submit(request(1s)));
    // The loop does not run between this reading and the drain, so the time still stands at the
    // submission. The network is back at once but the request is due a second later: the drain has
    // to carry the clock over that second, and the difference comes out as exactly 1s.
    const auto wentOffline = dispatch::now();
    net::setForcedOffline(false);
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(dispatch::now() - wentOffline, 1s);
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
}

// The device's own network, as the network monitor hears it, launches what is due just as the
// console's switch does.
TEST_F(BackgroundTaskSchedulerTest, TheDevicesNetworkComingBackLaunchesTheDueTasks)
{
    std::atomic<bool> deviceNetwork = false;
    scheduler().setNetworkCheck([&] { return deviceNetwork.load(); });
    net::NetworkMonitor monitor([&] { return deviceNetwork.load(); });
    ASSERT_FALSE(scheduler().submit(request(0s)));
    EXPECT_EQ(scheduler().runDueTasks(), 0u);

    deviceNetwork = true;
    // The change is reported from another thread. The join makes sure the report is in before the
    // loop is drained, as runUntilIdle could otherwise find nothing to do and return early.
    std::thread([&] { monitor.interfacesChanged(); }).join();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(launched.size(), 1u);
}

// While the application runs a request is launched once its date comes, with nothing else asking:
// a task's own delay is waited out by the scheduler.
TEST_F(BackgroundTaskSchedulerTest, ARequestIsLaunchedWhenItIsDue)
{
    const auto submitted = dispatch::now();
    ASSERT_FALSE(scheduler().submit(request(1min)));
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(launched.size(), 1u);
    // The minute passes on the manual clock during the drain, which is why an exact comparison
    // holds.
    EXPECT_EQ(dispatch::now() - submitted, 1min);
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
}

TEST_F(BackgroundTaskSchedulerTest, DelayedRunGoesThroughTheDispatchClock)
{
    ASSERT_FALSE(scheduler().submit(request(1s)));
    // The request is due at 1s and the extra run comes at 5s. Whichever of the two picks it up, it
    // must be launched once in total.
    scheduler().runDueTasksAfter(5s);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(BackgroundTaskSchedulerTest, ExpirationRunsTheHandlerAndOnlyTheFirstCompletionCounts)
{
    ASSERT_FALSE(scheduler().submit(request(0s)));
    ASSERT_EQ(scheduler().runDueTasks(), 1u);
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(launched.size(), 1u);
    auto task = launched[0];
    // The handler answers with false, and that is the first completion. The true sent later must
    // not overwrite it.
    task->setExpirationHandler([task] { task->setTaskCompleted(false); });
    EXPECT_EQ(scheduler().runningTasks().size(), 1u);

    scheduler().expireRunningTasks();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(task->hasExpired());
    EXPECT_EQ(task->completedSuccessfully(), false);
    task->setTaskCompleted(true);                          // a late reply
    EXPECT_EQ(task->completedSuccessfully(), false);
    EXPECT_TRUE(scheduler().runningTasks().empty());

    // A task completed in time never hears of an expiry.
    ASSERT_FALSE(scheduler().submit(request(0s)));
    scheduler().runDueTasks();
    ASSERT_TRUE(dispatch::runUntilIdle());
    ASSERT_EQ(launched.size(), 2u);
    bool expired = false;
    launched[1]->setExpirationHandler([&] { expired = true; });
    // Completing comes before the expiry, so expireRunningTasks must leave the task alone although
    // a handler is set.
    launched[1]->setTaskCompleted(true);
    scheduler().expireRunningTasks();
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_FALSE(expired);
    EXPECT_EQ(launched[1]->completedSuccessfully(), true);
}

TEST_F(BackgroundTaskSchedulerTest, SubmitReplacesCancelsAndRefusesUnregisteredTasks)
{
    EXPECT_FALSE(scheduler().registerForTaskWithIdentifier(taskIdentifier, [](std::shared_ptr<BackgroundTask>) {}));
    // No handler is registered for this name yet, so the request is refused; further down, once
    // one is, the same request is accepted.
    auto error = scheduler().submit({"com.Velko.other", std::nullopt, false, false});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, services::BackgroundTaskSchedulerError::Code::notPermitted);
    EXPECT_FALSE(error->localizedDescription.empty());

    ASSERT_FALSE(scheduler().submit(request(1s)));
    ASSERT_FALSE(scheduler().submit(request(3s)));
    // Both requests share an identifier, and the later one replaces the earlier: one is left,
    // dated 3s and not 1s from now. The clock has not moved since, so now() + 3s matches exactly.
    auto pending = scheduler().pendingTaskRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].earliestBeginDate, dispatch::now() + 3s);
    EXPECT_TRUE(pending[0].requiresNetworkConnectivity);

    scheduler().cancelTaskRequest(taskIdentifier);
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
    ASSERT_TRUE(scheduler().registerForTaskWithIdentifier("com.Velko.other", [](std::shared_ptr<BackgroundTask>) {}));
    ASSERT_FALSE(scheduler().submit(request(1s)));
    ASSERT_FALSE(scheduler().submit({"com.Velko.other", std::nullopt, false, false}));
    scheduler().cancelAllTaskRequests();
    EXPECT_TRUE(scheduler().pendingTaskRequests().empty());
}

TEST_F(BackgroundTaskSchedulerTest, ApplicationBackgroundTasksExpireUntilEnded)
{
    auto& tasks = services::ApplicationBackgroundTasks::shared();
    std::vector<std::string> expired;
    auto first = tasks.beginBackgroundTask("Sync Brochure Task", [&] { expired.push_back("first"); });
    auto second = tasks.beginBackgroundTask("Other", [&] { expired.push_back("second"); });
    EXPECT_NE(first, services::invalidBackgroundTask);
    EXPECT_NE(first, second);

    tasks.endBackgroundTask(second);
    tasks.endBackgroundTask(second);                         // twice: harmless
    tasks.endBackgroundTask(services::invalidBackgroundTask);
    EXPECT_EQ(tasks.activeTaskNames(), std::vector<std::string>{"Sync Brochure Task"});

    tasks.expireAll();
    EXPECT_TRUE(expired.empty());                            // handlers run on the main loop
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(expired, std::vector<std::string>{"first"});
    // The first handler only records its name and does not end the task, so the test does.
    tasks.endBackgroundTask(first);
    EXPECT_TRUE(tasks.activeTaskNames().empty());
}

}
