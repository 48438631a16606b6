/*
 * Listens for kernel route messages on a thread of its own and treats them only as a signal that
 * something changed. start() opens the netlink socket and an eventfd and launches watch(), which
 * waits on both; stop() writes to the eventfd, joins the thread and closes the descriptors.
 */
#include "platform/net/NetworkMonitor.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <system_error>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/dispatch/Dispatch.h"

namespace net {

namespace {

// Reads errno, so it must be called before anything else can overwrite it; start() therefore
// builds the reason before closing descriptors.
std::string failure(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

}

NetworkMonitor::NetworkMonitor(std::function<bool()> isUsable)
    : isUsable_(std::move(isUsable))
{
}

NetworkMonitor::~NetworkMonitor()
{
    stop();
}

std::optional<std::string> NetworkMonitor::start()
{
    if (isRunning())
        return std::nullopt;
    // Non-blocking, because watch() reads until the socket reports that nothing is left.
    routeSocket_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (routeSocket_ < 0)
        return failure("socket");
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(routeSocket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::string reason = failure("bind");
        closeDescriptors();
        return reason;
    }
    wakeUp_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeUp_ < 0) {
        std::string reason = failure("eventfd");
        closeDescriptors();
        return reason;
    }
    try {
        thread_ = std::thread([this] { watch(); });
    } catch (const std::system_error& error) {
        closeDescriptors();
        return std::string("thread: ") + error.what();
    }
    return std::nullopt;
}

void NetworkMonitor::stop()
{
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        if (write(wakeUp_, &one, sizeof one) != static_cast<ssize_t>(sizeof one))
            std::clog << "Network monitor: " << failure("eventfd write") << std::endl;
        // Joined before the descriptors are closed, so the thread never polls a closed or reused
        // one.
        thread_.join();
    }
    closeDescriptors();
}

bool NetworkMonitor::isRunning() const
{
    return thread_.joinable();
}

// Runs isUsable_ on the calling thread, which for watch() is the monitor's own, so the function
// given to the constructor must be fit to run there.
void NetworkMonitor::interfacesChanged()
{
    // Nothing of the monitor travels with it: it may be gone by the time the main loop runs it.
    if (isUsable_())
        dispatch::main().async([] { reportNetworkRegained(); });
}

void NetworkMonitor::watch()
{
    pollfd watched[2] = {{routeSocket_, POLLIN, 0}, {wakeUp_, POLLIN, 0}};
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::clog << "Network monitor stopped: " << failure("poll") << std::endl;
            return;
        }
        // Tested before the socket, so a stop wins over messages still waiting.
        if (watched[1].revents != 0)
            return;
        // Every waiting message is read, and one reading of the interfaces answers them all; a
        // full socket buffer (ENOBUFS) lost some, which that reading makes up for.
        for (;;) {
            // The contents are ignored and overwritten by the next read; only the arrival counts.
            if (recv(routeSocket_, buffer, sizeof buffer, 0) >= 0 || errno == ENOBUFS || errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            std::clog << "Network monitor stopped: " << failure("recv") << std::endl;
            return;
        }
        interfacesChanged();
    }
}

void NetworkMonitor::closeDescriptors()
{
    for (int* descriptor : {&routeSocket_, &wakeUp_}) {
        if (*descriptor >= 0)
            close(*descriptor);
        *descriptor = -1;
    }
}

}
