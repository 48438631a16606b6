#pragma once
// Deferred processing tasks: a launch handler registered per task identifier, requests with an
// earliest begin date and a network requirement, and runs of the due requests on the main loop.
// As the device's scheduler would, it launches them when their conditions come to hold: when their
// begin date comes (while the network is there), when the network comes back (Reachability's
// regained-network observers: the switch, the network monitor), and when the application asks.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace services {

// One run of a registered task, handed to its launch handler.
class BackgroundTask {
public:
    explicit BackgroundTask(std::string identifier);

    const std::string& identifier() const { return identifier_; }
    // Called (on the main loop) when the time granted for the run is over.
    void setExpirationHandler(std::function<void()> handler);
    // The first call counts; later ones are ignored.
    void setTaskCompleted(bool success);

    bool isCompleted() const;
    std::optional<bool> completedSuccessfully() const;   // none until completed
    bool hasExpired() const;

private:
    friend class BackgroundTaskScheduler;
    void expire();

    std::string identifier_;
    struct State;
    std::shared_ptr<State> state_;
};

struct BackgroundTaskRequest {
    std::string identifier;
    std::optional<dispatch::TimePoint> earliestBeginDate;   // on the dispatch clock; none: at once
    bool requiresNetworkConnectivity = false;
    bool requiresExternalPower = false;
};

struct BackgroundTaskSchedulerError {
    enum class Code { unavailable, tooManyPendingTaskRequests, notPermitted };
    Code code;
    std::string localizedDescription;
};

class BackgroundTaskScheduler {
public:
    using LaunchHandler = std::function<void(std::shared_ptr<BackgroundTask>)>;

    static BackgroundTaskScheduler& shared();

    // False when the identifier is empty or already has a handler.
    bool registerForTaskWithIdentifier(const std::string& identifier, LaunchHandler launchHandler);
    // Replaces a pending request with the same identifier, and launches it once it is due. Fails for
    // an identifier without a registered handler.
    std::optional<BackgroundTaskSchedulerError> submit(BackgroundTaskRequest request);
    void cancelTaskRequest(const std::string& identifier);
    void cancelAllTaskRequests();
    std::vector<BackgroundTaskRequest> pendingTaskRequests() const;

    // Launches every pending request whose begin date has come and whose network need is met:
    // the request leaves the pending list and its handler runs on the main loop with a new task.
    // Returns how many were launched.
    std::size_t runDueTasks();
    // Runs the due tasks once the dispatch clock has moved `delay` on.
    void runDueTasksAfter(dispatch::Duration delay);
    // Runs the due tasks now, and those not yet due once their begin date comes (if their
    // conditions still hold then). What the network's return does, from the main loop.
    void launchWhenDue();
    // The granted time is over: every launched task not yet completed hears its expiration.
    void expireRunningTasks();
    // Launched tasks not yet completed.
    std::vector<std::shared_ptr<BackgroundTask>> runningTasks() const;

    // How a run asks whether the network is up; by default net::isConnectedToNetwork().
    void setNetworkCheck(std::function<bool()> check);

    void resetForTesting();

    struct State;

private:
    BackgroundTaskScheduler();
    std::shared_ptr<State> state_;
};

}
