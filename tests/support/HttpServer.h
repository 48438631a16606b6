#pragma once
// Starting a loopback cpp-httplib server in a test.
#include <httplib.h>

#include <chrono>
#include <thread>

namespace testsupport {

// Runs the server's accept loop on `thread` and returns once it runs: a stop() that came before
// the loop would be lost and leave the thread in accept(). The socket already listens since the
// bind; the bound only keeps a broken server from hanging the test.
inline void startAcceptLoop(httplib::Server& server, std::thread& thread)
{
    thread = std::thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}
