#include "platform/net/NetworkMonitor.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A monitor whose interfaces the test sets, and a regained-network observer that counts its runs
// and checks they come on the main loop.
class NetworkMonitorTest : public ::testing::Test {
protected:
    NetworkMonitorTest()
    {
        observer = net::addNetworkRegainedObserver([this] {
            ++regained;
            if (!dispatch::isMainThread())
                ++offMainLoop;
        });
    }

    ~NetworkMonitorTest() override
    {
        net::removeNetworkRegainedObserver(observer);
        net::setForcedOffline(false);
        dispatch::resetForTesting();
    }

    // As the socket's thread reports a change.
    void interfacesBecome(bool usable)
    {
        interfacesUsable = usable;
        std::thread([this] { monitor.interfacesChanged(); }).join();
        ASSERT_TRUE(dispatch::runUntilIdle());
    }

    std::atomic<bool> interfacesUsable = false;
    net::NetworkMonitor monitor{[this] { return interfacesUsable.load(); }};
    std::atomic<int> regained = 0;
    std::atomic<int> offMainLoop = 0;
    int observer = 0;
};

// Every change after which the network is usable is heard: a route to the server may appear while
// another interface stays up, and what waits for the network tries again.
TEST_F(NetworkMonitorTest, ObserversHearEveryChangeThatLeavesTheNetworkUsable)
{
    struct Step {
        bool usable;
        int regainedSoFar;
    };
    const Step steps[] = {
        {false, 0},   // still without network
        {true, 1},    // an interface came up with an address
        {true, 2},    // another change while usable: an address or a route
        {false, 2},   // lost
        {false, 2},
        {true, 3},    // back again
    };
    for (const Step& step : steps) {
        interfacesBecome(step.usable);
        EXPECT_EQ(regained, step.regainedSoFar) << "usable " << step.usable;
    }
    EXPECT_EQ(offMainLoop, 0);
}

TEST_F(NetworkMonitorTest, NothingComesBackWhileForcedOffline)
{
    net::setForcedOffline(true);
    interfacesBecome(true);
    EXPECT_EQ(regained, 0);

    // The console's switch gives the network back as before.
    net::setForcedOffline(false);
    EXPECT_EQ(regained, 1);

    // Switched off after the change was heard, before the main loop told anyone: still nothing.
    interfacesUsable = true;
    monitor.interfacesChanged();
    net::setForcedOffline(true);
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_EQ(regained, 1);
}

// The real route socket, without touching the machine's interfaces: its thread starts and ends.
TEST_F(NetworkMonitorTest, StartsAndStopsItsWatchCleanly)
{
    if (const auto refused = monitor.start())
        GTEST_SKIP() << "this system refuses a netlink route socket: " << *refused;
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.start(), std::nullopt);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    monitor.stop();

    // Started again, and left running for the destructor to stop.
    EXPECT_EQ(monitor.start(), std::nullopt);
    EXPECT_TRUE(monitor.isRunning());
}

}
