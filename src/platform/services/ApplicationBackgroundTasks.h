#pragma once
// Background time asked for around work that should finish after the user leaves the
// application: begin with a name and an expiration handler, end by identifier.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services {

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier invalidBackgroundTask = 0;

class ApplicationBackgroundTasks {
public:
    static ApplicationBackgroundTasks& shared();

    // Safe from any thread. Never returns the invalid identifier.
    BackgroundTaskIdentifier beginBackgroundTask(const std::string& name, std::function<void()> expirationHandler);
    // Ending an unknown, ended or invalid identifier does nothing.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);

    // Names of the tasks begun and not yet ended.
    std::vector<std::string> activeTaskNames() const;
    // The background time is over: every active task's expiration handler runs on the main
    // loop. The tasks stay active until their owners end them.
    void expireAll();

    void resetForTesting();

    struct State;

private:
    ApplicationBackgroundTasks();
    std::shared_ptr<State> state_;
};

}
