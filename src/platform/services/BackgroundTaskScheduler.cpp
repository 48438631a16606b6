/*
 * Matches submitted requests with handlers registered by identifier and launches those whose
 * conditions hold. A submit stores the request and sets a timer; timers, the network's return and
 * direct calls all end in runDueTasks, which moves due requests from pending to running and queues
 * their handlers on the main loop. A handler must be registered before its identifier is
 * submitted. Each launched task has its own state and mutex, and leaves the running list in a
 * later sweep once it has completed.
 */
#include "platform/services/BackgroundTaskScheduler.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/net/Reachability.h"

namespace services {

// An empty `completed` means still running; once set, it keeps the first result. `expired` is
// separate, so a task can be expired and later complete.
struct BackgroundTask::State {
    mutable std::mutex mutex;
    std::function<void()> expirationHandler;
    std::optional<bool> completed;
    bool expired = false;
};

BackgroundTask::BackgroundTask(std::string identifier)
    : identifier_(std::move(identifier)), state_(std::make_shared<State>())
{
}

void BackgroundTask::setExpirationHandler(std::function<void()> handler)
{
    std::lock_guard lock(state_->mutex);
    state_->expirationHandler = std::move(handler);
}

void BackgroundTask::setTaskCompleted(bool success)
{
    // Declared outside the locked block so that the handler, and whatever it captured, is
    // destroyed after the mutex is released; a destructor that calls back into this task then
    // cannot deadlock.
    std::function<void()> released;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->completed)
            return;
        state_->completed = success;
        // The handler often holds the task itself; letting go of it here breaks that cycle.
        released = std::move(state_->expirationHandler);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        state_->expirationHandler = nullptr;
    }
}

bool BackgroundTask::isCompleted() const
{
    std::lock_guard lock(state_->mutex);
    return state_->completed.has_value();
}

std::optional<bool> BackgroundTask::completedSuccessfully() const
{
    std::lock_guard lock(state_->mutex);
    return state_->completed;
}

bool BackgroundTask::hasExpired() const
{
    std::lock_guard lock(state_->mutex);
    return state_->expired;
}

void BackgroundTask::expire()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(state_->mutex);
        // Completion and an earlier expiry both end the matter here, so the handler runs at most
        // once, and never if the task completed first.
        if (state_->completed || state_->expired)
            return;
        state_->expired = true;
        // Taken out under the lock and called after it: an expiration handler will often call
        // setTaskCompleted, which locks this same non-recursive mutex.
        handler = std::move(state_->expirationHandler);
        state_->expirationHandler = nullptr;
    }
    if (handler)
        handler();
}

// `pending` holds at most one request per identifier, and each has an entry in `handlers`, since
// submit checks for one and none is removed singly. `running` may still hold completed tasks until
// the next sweep.
struct BackgroundTaskScheduler::State {
    mutable std::mutex mutex;
    std::map<std::string, LaunchHandler> handlers;
    std::vector<BackgroundTaskRequest> pending;
    std::vector<std::shared_ptr<BackgroundTask>> running;
    std::function<bool()> networkCheck;
};

BackgroundTaskScheduler::BackgroundTaskScheduler() : state_(std::make_shared<State>())
{
    // The scheduler lives for the whole process, and so does the observer.
    net::addNetworkRegainedObserver([this] { dispatch::main().async([this] { launchWhenDue(); }); });
}

BackgroundTaskScheduler& BackgroundTaskScheduler::shared()
{
    static BackgroundTaskScheduler* scheduler = new BackgroundTaskScheduler();
    return *scheduler;
}

bool BackgroundTaskScheduler::registerForTaskWithIdentifier(const std::string& identifier, LaunchHandler launchHandler)
{
    if (identifier.empty() || !launchHandler)
        return false;
    std::lock_guard lock(state_->mutex);
    // emplace leaves an existing handler in place and reports false, so the first registration
    // wins.
    return state_->handlers.emplace(identifier, std::move(launchHandler)).second;
}

std::optional<BackgroundTaskSchedulerError> BackgroundTaskScheduler::submit(BackgroundTaskRequest request)
{
    dispatch::Duration untilDue{0};
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->handlers.contains(request.identifier)) {
            return BackgroundTaskSchedulerError{BackgroundTaskSchedulerError::Code::notPermitted,
                                                "No launch handler is registered for the task \"" + request.identifier + "\""};
        }
        // A begin date 30 seconds ahead gives a delay of 30 seconds; one 5 seconds in the past
        // would give -5 and is raised to 0. Without a date the delay stays 0.
        if (request.earliestBeginDate)
            untilDue = std::max(dispatch::Duration{0}, *request.earliestBeginDate - dispatch::now());
        // The old request must go before the new one is added, or one identifier would launch
        // twice. The replacement joins at the end of the list.
        std::erase_if(state_->pending, [&](const BackgroundTaskRequest& old) { return old.identifier == request.identifier; });
        state_->pending.push_back(std::move(request));
    }
    // Launched when it is due, as the device's scheduler does while the application runs.
    runDueTasksAfter(untilDue);
    return std::nullopt;
}

void BackgroundTaskScheduler::cancelTaskRequest(const std::string& identifier)
{
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->pending, [&](const BackgroundTaskRequest& request) { return request.identifier == identifier; });
}

void BackgroundTaskScheduler::cancelAllTaskRequests()
{
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
}

std::vector<BackgroundTaskRequest> BackgroundTaskScheduler::pendingTaskRequests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->pending;
}

std::size_t BackgroundTaskScheduler::runDueTasks()
{
    std::function<bool()> networkCheck;
    {
        std::lock_guard lock(state_->mutex);
        networkCheck = state_->networkCheck;
    }
    // Asked outside the lock: the check may take a moment.
    bool online = networkCheck ? networkCheck() : net::isConnectedToNetwork();
    // Read once, so that all requests in this run are judged against the same instant.
    auto now = dispatch::now();

    std::vector<std::pair<LaunchHandler, std::shared_ptr<BackgroundTask>>> launches;
    {
        std::lock_guard lock(state_->mutex);
        std::erase_if(state_->running, [](const auto& task) { return task->isCompleted(); });
        for (auto request = state_->pending.begin(); request != state_->pending.end();) {
            bool due = !request->earliestBeginDate || *request->earliestBeginDate <= now;
            // A request held back stays pending and gets no new timer here. One that is due but
            // lacks the network waits for a later run, such as the one the network's return
            // starts.
            if (!due || (request->requiresNetworkConnectivity && !online)) {
                ++request;
                continue;
            }
            auto task = std::make_shared<BackgroundTask>(request->identifier);
            // The handler is copied because it stays registered for later requests. at() finds it,
            // as submit refuses identifiers without one.
            launches.emplace_back(state_->handlers.at(request->identifier), task);
            state_->running.push_back(task);
            request = state_->pending.erase(request);
        }
    }
    // Queued once the lock is released. The returned count therefore tells how many handlers were
    // queued, not how many have run.
    for (auto& launch : launches)
        dispatch::main().async([handler = std::move(launch.first), task = std::move(launch.second)] { handler(task); });
    return launches.size();
}

void BackgroundTaskScheduler::runDueTasksAfter(dispatch::Duration delay)
{
    // Held weakly so that a pending timer does not keep a replaced state alive; if that state is
    // already gone, lock() gives null, which differs from the current one too. The timer belongs
    // to no single request: if a request due in 10 seconds is replaced by one due in 60, the first
    // timer finds it not yet due and leaves it.
    std::weak_ptr<State> weak = state_;
    dispatch::main().asyncAfter(delay, [this, weak] {
        // The scheduler lives for the whole process; the state check skips a reset one.
        if (weak.lock() == state_)
            runDueTasks();
    });
}

void BackgroundTaskScheduler::launchWhenDue()
{
    runDueTasks();
    std::optional<dispatch::TimePoint> next;
    {
        std::lock_guard lock(state_->mutex);
        for (const BackgroundTaskRequest& request : state_->pending) {
            // Looks for the earliest begin date among what the run left pending. A request without
            // a date has no moment to wait for and does not count.
            if (request.earliestBeginDate && (!next || *request.earliestBeginDate < *next))
                next = request.earliestBeginDate;
        }
    }
    if (next && *next > dispatch::now())
        runDueTasksAfter(*next - dispatch::now());
}

void BackgroundTaskScheduler::expireRunningTasks()
{
    std::vector<std::shared_ptr<BackgroundTask>> tasks;
    {
        std::lock_guard lock(state_->mutex);
        std::erase_if(state_->running, [](const auto& task) { return task->isCompleted(); });
        tasks = state_->running;
    }
    // A task may complete between this snapshot and its turn on the main loop; expire checks again
    // and then does nothing. The captured pointer keeps the task alive until then.
    for (auto& task : tasks)
        dispatch::main().async([task] { task->expire(); });
}

std::vector<std::shared_ptr<BackgroundTask>> BackgroundTaskScheduler::runningTasks() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::shared_ptr<BackgroundTask>> tasks;
    // Completed tasks are passed over, not erased; runDueTasks and expireRunningTasks do the
    // erasing.
    for (const auto& task : state_->running) {
        if (!task->isCompleted())
            tasks.push_back(task);
    }
    return tasks;
}

void BackgroundTaskScheduler::setNetworkCheck(std::function<bool()> check)
{
    std::lock_guard lock(state_->mutex);
    // An empty function brings back the default, net::isConnectedToNetwork().
    state_->networkCheck = std::move(check);
}

void BackgroundTaskScheduler::resetForTesting()
{
    // Drops handlers, requests, running tasks and the network check together. The network observer
    // stays, since it was added once in the constructor and reads whichever state is current.
    state_ = std::make_shared<State>();
}

}
