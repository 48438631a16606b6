#pragma once
// An address on this machine that refuses every connection, whatever services the machine runs (a
// well-known port such as 9 may have a discard service behind it, which takes a request and never
// answers). Its port is held for the process's life by a socket bound to it that never listens.
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>

namespace testsupport {

inline const std::string& refusingURL()
{
    static const std::string url = [] {
        const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (holder < 0 || ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no port to hold for a refusing address");
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }();
    return url;
}

}
