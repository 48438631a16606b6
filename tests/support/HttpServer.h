#pragma once
// Serving a loopback server on a thread of its own in a test.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace testsupport {

// Serves a server on a thread of its own while the value lives. Its end stops the server and waits
// until the serving thread, and with it every handler, has returned: declared after what the
// handlers use (as it must be, when they capture it), it goes first.
class ServingThread {
public:
    // `serve` runs until `stop`; `running` says when a stop is no longer lost.
    ServingThread(std::function<void()> serve, std::function<bool()> running, std::function<void()> stop)
        : stop_(std::move(stop))
    {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        thread_ = std::thread([serve = std::move(serve), ended] {
            serve();
            *ended = true;
        });
        // A stop that came before the serving loop would be lost and leave the thread serving. The
        // socket already listens since the bind. No clock bounds the wait, which a loaded machine
        // may outlast: a server that ends without serving ends it too.
        while (!running() && !*ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Serves an httplib server already bound to its port.
    explicit ServingThread(httplib::Server& server)
        : ServingThread([&server] { server.listen_after_bind(); }, [&server] { return server.is_running(); },
              [&server] { server.stop(); })
    {
    }
    ~ServingThread()
    {
        stop_();
        thread_.join();
    }
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

private:
    std::function<void()> stop_;
    std::thread thread_;
};

}
