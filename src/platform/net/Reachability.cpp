/*
 * Answers whether a request could leave the device, and keeps a registry of callbacks to run when
 * the network returns. isConnectedToNetwork asks the offline switch first, then makes an exception
 * for loopback servers, then looks at the system's current interface list. The two switches are
 * atomics read without a lock, while the registry and its token counter share one mutex, which
 * stays held while the callbacks run.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/URL.h"

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <ifaddrs.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <string>

namespace net {

namespace {

std::atomic<bool> forcedOffline = false;
std::atomic<bool> forcedWithoutRoute = false;

std::mutex observersMutex;
std::map<int, std::function<void()>>& regainedObservers()
{
    static auto* observers = new std::map<int, std::function<void()>>;   // outlives every static observer
    return *observers;
}
int nextObserverToken = 1;

void tellRegainedObservers()
{
    // Held through the calls, so once removeNetworkRegainedObserver has returned, the removed
    // observer is no longer running on another thread.
    std::lock_guard lock(observersMutex);
    for (const auto& [token, observer] : regainedObservers())
        observer();
}

bool isLoopbackHost(std::string host)
{
    // inet_pton takes an IPv6 address without brackets, so "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    for (char& character : host)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    if (host == "localhost" || host.ends_with(".localhost"))
        return true;
    in_addr address4{};
    if (inet_pton(AF_INET, host.c_str(), &address4) == 1)
        return (ntohl(address4.s_addr) >> 24) == 127;
    in6_addr address6{};
    if (inet_pton(AF_INET6, host.c_str(), &address6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&address6);
    return false;
}

std::string hostOf(std::string_view server)
{
    if (server.find("://") != std::string_view::npos) {
        if (auto url = foundation::URL::parse(server))
            return url->host();
        // An empty host matches no loopback form, so the answer then rests on the interfaces.
        return {};
    }
    return std::string(server);
}

}

bool hasUsableInterface()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (ifaddrs* item = interfaces; item && !found; item = item->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (!item->ifa_addr || (item->ifa_flags & IFF_LOOPBACK))
            continue;
        bool up = (item->ifa_flags & IFF_UP) && (item->ifa_flags & IFF_RUNNING);
        int family = item->ifa_addr->sa_family;
        found = up && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(interfaces);
    return found;
}

bool isConnectedToNetwork(std::string_view server)
{
    if (forcedOffline)
        return false;
    if (!server.empty() && isLoopbackHost(hostOf(server)))
        return true;
    return hasUsableInterface();
}

void setForcedOffline(bool offline)
{
    // The exchange reads and sets in one step, so of two threads turning the switch off only one
    // sees true and tells the observers.
    const bool wasOffline = forcedOffline.exchange(offline);
    if (offline || !wasOffline)
        return;
    tellRegainedObservers();
}

void reportNetworkRegained()
{
    // The switch stands for a device without network: nothing comes back while it is on.
    if (!forcedOffline)
        tellRegainedObservers();
}

int addNetworkRegainedObserver(std::function<void()> observer)
{
    std::lock_guard lock(observersMutex);
    const int token = nextObserverToken++;
    regainedObservers().emplace(token, std::move(observer));
    return token;
}

void removeNetworkRegainedObserver(int token)
{
    std::lock_guard lock(observersMutex);
    regainedObservers().erase(token);
}

bool isForcedOffline()
{
    return forcedOffline;
}

void setForcedWithoutRoute(bool withoutRoute)
{
    forcedWithoutRoute = withoutRoute;
}

bool isForcedWithoutRoute()
{
    return forcedWithoutRoute;
}

}
