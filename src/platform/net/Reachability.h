#pragma once
// Whether a request could leave the device right now; answers from the current state at once.
#include <functional>
#include <string_view>

namespace net {

// True when a network interface other than loopback is up with an address, or when `server`
// (a host, or an address whose host is taken) is a loopback host; false when forced offline.
bool isConnectedToNetwork(std::string_view server = {});

// A process-wide switch that makes isConnectedToNetwork answer false (tests, --offline): the
// device without network, for every request.
void setForcedOffline(bool offline);
bool isForcedOffline();

// Runs `observer` each time the switch gives the network back, on the thread that turned it;
// the number it returns removes it. Observers must not add or remove observers.
int addNetworkRegainedObserver(std::function<void()> observer);
void removeNetworkRegainedObserver(int token);

}
