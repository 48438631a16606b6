/*
 * Keeps a table of named tasks from begin to end, behind one mutex. Beginning stores the name and
 * handler under a fresh number, ending erases that entry, and expiry queues copies of the stored
 * handlers on the main loop while leaving the table as it was. No time is measured here: handlers
 * run only because expireAll was called.
 */
#include "platform/services/ApplicationBackgroundTasks.h"

#include <map>
#include <mutex>

#include "platform/dispatch/Dispatch.h"

namespace services {

struct ApplicationBackgroundTasks::State {
    struct Entry {
        std::string name;
        std::function<void()> expirationHandler;
    };
    mutable std::mutex mutex;
    std::map<BackgroundTaskIdentifier, Entry> active;
    // Starts at 1 so that 0 stays free for invalidBackgroundTask, and only counts up, so an ended
    // number is not reused within this state.
    BackgroundTaskIdentifier next = 1;
};

ApplicationBackgroundTasks::ApplicationBackgroundTasks() : state_(std::make_shared<State>()) {}

ApplicationBackgroundTasks& ApplicationBackgroundTasks::shared()
{
    static ApplicationBackgroundTasks* tasks = new ApplicationBackgroundTasks();
    return *tasks;
}

BackgroundTaskIdentifier ApplicationBackgroundTasks::beginBackgroundTask(const std::string& name,
                                                                         std::function<void()> expirationHandler)
{
    std::lock_guard lock(state_->mutex);
    BackgroundTaskIdentifier identifier = state_->next++;
    state_->active.emplace(identifier, State::Entry{name, std::move(expirationHandler)});
    return identifier;
}

void ApplicationBackgroundTasks::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    std::lock_guard lock(state_->mutex);
    state_->active.erase(identifier);
}

std::vector<std::string> ApplicationBackgroundTasks::activeTaskNames() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
    for (const auto& [identifier, entry] : state_->active)
        names.push_back(entry.name);
    return names;
}

void ApplicationBackgroundTasks::expireAll()
{
    // Handlers are copied, not moved: their entries stay active, so a second call before the
    // owners end them queues the same handlers again.
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& [identifier, entry] : state_->active) {
            if (entry.expirationHandler)
                handlers.push_back(entry.expirationHandler);
        }
    }
    for (auto& handler : handlers)
        dispatch::main().async(handler);
}

void ApplicationBackgroundTasks::resetForTesting()
{
    state_ = std::make_shared<State>();
}

}
