#pragma once
// Whether a request could leave the device right now; answers from the current state at once.
#include <functional>
#include <string_view>

namespace net {

// True when a network interface other than loopback is up with an address, or when `server`
// (a host, or an address whose host is taken) is a loopback host; false when forced offline.
bool isConnectedToNetwork(std::string_view server = {});

// True when an interface other than loopback is up and running with an IPv4 or IPv6 address,
// whatever the switch below says.
bool hasUsableInterface();

// A process-wide switch that makes isConnectedToNetwork answer false (tests, --offline): the
// device without network, for every request.
void setForcedOffline(bool offline);
bool isForcedOffline();

// A process-wide switch (tests, the console's "no-route") for a device that keeps its network
// while no route leads to the server: isConnectedToNetwork still answers yes, and every request
// fails as a connection without a route does, before anything leaves. Turning it off changes
// nothing else: the route's return is a change of the device's network, which the NetworkMonitor
// hears.
void setForcedWithoutRoute(bool withoutRoute);
bool isForcedWithoutRoute();

// Runs `observer` each time the network comes back, or changes and is usable: when the switch
// gives it back, on the thread that turned it, and when reportNetworkRegained says so. The number
// it returns removes it. Observers must not add or remove observers.
int addNetworkRegainedObserver(std::function<void()> observer);
void removeNetworkRegainedObserver(int token);

// The device's own network changed and is usable (NetworkMonitor): the observers run on the
// calling thread, unless the switch holds the device offline.
void reportNetworkRegained();

}
