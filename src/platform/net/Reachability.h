#pragma once
// Whether a request could leave the device right now; answers from the current state at once.
#include <string_view>

namespace net {

// True when a network interface other than loopback is up with an address, or when `server`
// (a host, or an address whose host is taken) is a loopback host; false when forced offline.
bool isConnectedToNetwork(std::string_view server = {});

// A process-wide switch that makes isConnectedToNetwork answer false (tests, --offline).
void setForcedOffline(bool offline);
bool isForcedOffline();

}
