/*
 * Keeps handlers as shared registrations in one mutex-guarded list, in the order they were added,
 * and runs those whose name equals the posted one. Adding and removing change the list under the
 * lock; posting copies the matching pointers under it, then calls the handlers once it is
 * released. A copied pointer keeps a removed registration alive until that post ends.
 */
#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace foundation {

namespace {

struct Registration {
    NotificationCenter::Observer observer;
    std::string name;
    NotificationCenter::Handler handler;
    // Cleared on removal, so that a post already under way skips the handler.
    std::atomic<bool> active { true };
};

}

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;

    void removeWhere(auto matches)
    {
        std::vector<std::shared_ptr<Registration>> removed;
        {
            std::lock_guard lock(mutex);
            // The predicate also marks and collects what it erases, which works because erase_if
            // applies it exactly once to each element.
            std::erase_if(registrations, [&](const std::shared_ptr<Registration>& registration) {
                if (!matches(*registration))
                    return false;
                registration->active = false;
                removed.push_back(registration);
                return true;
            });
        }
        // Handlers' captures die outside the lock: their destructors may touch the centre.
    }
};

std::shared_ptr<NotificationCenter::State> NotificationCenter::makeState()
{
    // Made here because the header only declares State, and make_shared needs the whole type.
    return std::make_shared<State>();
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed, so static destructors can still reach it while the process exits.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(Observer observer, const std::string& name, Handler handler)
{
    // Filled in before the lock is taken. Duplicates are kept: an observer added twice for one
    // name is called twice.
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    registration->handler = std::move(handler);
    std::lock_guard lock(state_->mutex);
    state_->registrations.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(Observer observer)
{
    state_->removeWhere([&](const Registration& registration) { return registration.observer == observer; });
}

void NotificationCenter::removeObserver(Observer observer, const std::string& name)
{
    state_->removeWhere([&](const Registration& registration) {
        return registration.observer == observer && registration.name == name;
    });
}

void NotificationCenter::post(const Notification& notification)
{
    // Handlers run without the lock, on a snapshot: observers added meanwhile wait for the
    // next post, observers removed meanwhile are skipped.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& registration : state_->registrations) {
            if (registration->name == notification.name)
                matching.push_back(registration);
        }
    }
    for (const auto& registration : matching) {
        // The flag is read just before each call: if the first handler removes the second's
        // observer, the second is skipped in this same post. An empty handler would throw when
        // called.
        if (registration->active && registration->handler)
            registration->handler(notification);
    }
}

void NotificationCenter::post(const std::string& name)
{
    post(Notification { name, {}, {} });
}

}
