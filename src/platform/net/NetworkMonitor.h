#pragma once
// Watches the device's own network through a netlink route socket (links, IPv4 and IPv6
// addresses and routes): after every change that leaves the network usable, the regained-network
// observers of Reachability.h hear it on the main loop, as they hear the switch turned back on. A
// route to the server may appear while another interface stays up: what waits for the network
// tries again at each change. While the switch holds the device offline nothing is heard.
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/Reachability.h"

namespace net {

class NetworkMonitor {
public:
    // `isUsable` answers whether the network is usable now: the device's own interfaces by
    // default, the way to the application's server or a test's answer otherwise.
    explicit NetworkMonitor(std::function<bool()> isUsable = hasUsableInterface);
    // Stops it.
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    // Opens the route socket and the thread that reads it, or says why the system refused;
    // starting a running monitor does nothing. Start and stop from one thread.
    std::optional<std::string> start();
    // Ends the thread and closes the socket; nothing is heard afterwards.
    void stop();
    bool isRunning() const;

    // The interfaces or routes changed: when the network is usable now, the observers are told
    // on the main loop. The socket's thread calls it for each batch of messages; any thread may.
    void interfacesChanged();

private:
    void watch();
    void closeDescriptors();

    std::function<bool()> isUsable_;
    int routeSocket_ = -1;
    int wakeUp_ = -1;   // an eventfd written to end the thread
    std::thread thread_;
};

}
