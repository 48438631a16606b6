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

// Runs `observer` each time the network comes back: when the switch gives it back, on the thread
// that turned it, and when reportNetworkRegained says so. The number it returns removes it.
// Observers must not add or remove observers.
int addNetworkRegainedObserver(std::function<void()> observer);
void removeNetworkRegainedObserver(int token);

// The device's own network became usable (NetworkMonitor): the observers run on the calling
// thread, unless the switch holds the device offline.
void reportNetworkRegained();

}
