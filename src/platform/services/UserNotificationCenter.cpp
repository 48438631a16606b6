/*
 * Carries a local notification from request to screen. An accepted request waits in the pending
 * list for a main-loop timer; deliver then records it as delivered and either asks the delegate or
 * shows it directly, and show sends it to notify-send or the terminal. respond takes a delivered
 * notification out again and tells the delegate which action was chosen. The lists, the permission
 * and the delegate sit in one State behind one mutex, which is released before the delegate is
 * called, so the delegate may call back into the center.
 */
#include "platform/services/UserNotificationCenter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>

extern char** environ;

namespace services {

namespace {

// The serial tells requests with the same identifier apart. Adding "a" twice gives serials 1 and
// 2; the timer of the first still fires, but finds no "a" with serial 1 and does nothing.
struct PendingEntry {
    NotificationRequest request;
    std::uint64_t serial = 0;
    // A notification shown once is due before the application may end: none is lost by quitting.
    std::shared_ptr<dispatch::DueBeforeEnd> due;
};

// Takes the first executable match from left to right, or nothing when PATH is unset or has none.
// With "/opt/bin::/usr/bin" it tries /opt/bin/notify-send, skips the empty entry and tries
// /usr/bin/notify-send.
std::optional<std::filesystem::path> findNotifySend()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view rest(path);
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (directory.empty())
            continue;
        std::filesystem::path candidate = std::filesystem::path(directory) / "notify-send";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// In place of the banner: on the person's screen, not in the log.
void showOnTerminal(const std::string& title, const std::string& body)
{
    std::cerr << "Notificación: " << title << ": " << body << std::endl;
}

// The title and body are arguments of their own after "--": no shell sees them and a text
// that starts with '-' is not taken for an option. Without notify-send, or when it did not take
// the notification (no notification service on the session's bus, no bus at all), the
// notification goes to the log instead, so that it is never lost.
void showOnDesktop(const std::string& title, const std::string& body)
{
    auto program = findNotifySend();
    if (!program) {
        showOnTerminal(title, body);
        return;
    }
    // Waiting for the child blocks, so it happens on a background queue; deliveries run on the
    // main loop, which would otherwise stand still until notify-send exits.
    dispatch::global(dispatch::QualityOfService::utility).async([program = *program, title, body] {
        std::vector<std::string> arguments = {program.string(), "--app-name=Velko", "--", title, body};
        // argv points into the strings of arguments, so that vector must be complete before the
        // loop and stay unchanged until the spawn has returned. The closing null marks the end of
        // the list.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Its own complaint (a missing service) would only repeat what the log line says.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const bool started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (started) {
            // Collects the child so that it does not remain as a zombie; a wait interrupted by a
            // signal is repeated.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
        if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            showOnTerminal(title, body);
    });
}

// notDetermined counts as not allowed, so a request added before the permission question is
// refused.
bool allowsNotifications(AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::provisional
        || status == AuthorizationStatus::ephemeral;
}

}

// Held by shared_ptr so that timers and delegate completions can refer to it weakly and outlast
// it. The mutex is not recursive: code that holds it must not call show, deliver or a public
// method of the center.
struct UserNotificationCenter::State {
    mutable std::mutex mutex;
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    bool answer = true;
    bool desktopEnabled = false;
    std::vector<NotificationCategory> categories;
    std::vector<PendingEntry> pending;
    std::vector<DeliveredNotification> delivered;
    // Grows with each notification shown; removing from delivered or responding does not touch it.
    std::vector<DeliveredNotification> shown;
    std::weak_ptr<UserNotificationCenterDelegate> delegate;
    std::uint64_t nextSerial = 1;

    void scheduleDelivery(const std::shared_ptr<State>& self, const std::string& identifier, std::uint64_t serial,
                          dispatch::Duration delay);
    void deliver(const std::string& identifier, std::uint64_t serial, const std::shared_ptr<State>& self);
    void show(const DeliveredNotification& notification);
};

// Both callers hold the mutex, so this must not lock it. The timer carries the identifier and
// serial instead of the request, so deliver goes by what is pending when it fires. self is kept
// weakly, so a waiting timer does not prolong the life of the State.
void UserNotificationCenter::State::scheduleDelivery(const std::shared_ptr<State>& self, const std::string& identifier,
                                                     std::uint64_t serial, dispatch::Duration delay)
{
    std::weak_ptr<State> weak = self;
    dispatch::main().asyncAfter(delay, [weak, identifier, serial] {
        if (auto state = weak.lock())
            state->deliver(identifier, serial, state);
    });
}

// The lists change under the mutex, but show and the delegate are called after its release, since
// show locks it again.
void UserNotificationCenter::State::deliver(const std::string& identifier, std::uint64_t serial,
                                            const std::shared_ptr<State>& self)
{
    DeliveredNotification notification;
    std::shared_ptr<UserNotificationCenterDelegate> currentDelegate;
    std::shared_ptr<dispatch::DueBeforeEnd> due;   // held until the delegate has answered
    {
        std::lock_guard lock(mutex);
        auto entry = std::find_if(pending.begin(), pending.end(), [&](const PendingEntry& candidate) {
            return candidate.request.identifier == identifier && candidate.serial == serial;
        });
        // Removed or replaced since it was scheduled.
        if (entry == pending.end())
            return;
        notification = {entry->request, dispatch::now()};
        bool repeats = entry->request.trigger && entry->request.trigger->repeats;
        due = entry->due;
        // A repeating request stays pending under the same serial and sets its next timer here, so
        // removing the entry is enough to end the series. With an interval of 60 s, deliveries
        // come after about 60, 120 and 180 s.
        if (repeats)
            scheduleDelivery(self, identifier, serial, entry->request.trigger->interval);
        else
            pending.erase(entry);
        // Keeps at most one delivered notification per identifier: the newer one replaces the
        // older and goes to the end.
        std::erase_if(delivered, [&](const DeliveredNotification& old) { return old.request.identifier == identifier; });
        delivered.push_back(notification);
        currentDelegate = delegate.lock();
    }
    if (!currentDelegate) {
        show(notification);
        return;
    }
    std::weak_ptr<State> weak = self;
    // The delegate may keep the completion and call it later. The completion holds due, but the
    // State only weakly, so an answer after a reset shows nothing. Only the alert bit counts:
    // options 3 (badge and sound) show nothing, 7 shows the notification.
    currentDelegate->willPresentNotification(UserNotificationCenter::current(), notification,
                                             [weak, notification, due](unsigned options) {
                                                 auto state = weak.lock();
                                                 if (state && (options & presentationAlert))
                                                     state->show(notification);
                                             });
}

void UserNotificationCenter::State::show(const DeliveredNotification& notification)
{
    bool desktop = false;
    {
        std::lock_guard lock(mutex);
        shown.push_back(notification);
        desktop = desktopEnabled;
    }
    const auto& content = notification.request.content;
    if (desktop)
        showOnDesktop(content.title, content.body);
    else
        showOnTerminal(content.title, content.body);
}

UserNotificationCenter::UserNotificationCenter() : state_(std::make_shared<State>()) {}

// Created on first use and never destroyed, so blocks that run while the program ends can still
// use it.
UserNotificationCenter& UserNotificationCenter::current()
{
    static UserNotificationCenter* center = new UserNotificationCenter();
    return *center;
}

// Only a request made while the status is notDetermined takes the prepared answer; later ones
// report the status as it stands. The options have no effect.
void UserNotificationCenter::requestAuthorization(unsigned, std::function<void(bool granted)> completion)
{
    bool granted = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->status == AuthorizationStatus::notDetermined)
            state_->status = state_->answer ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        granted = allowsNotifications(state_->status);
    }
    if (completion)
        dispatch::main().async([completion = std::move(completion), granted] { completion(granted); });
}

void UserNotificationCenter::getNotificationSettings(std::function<void(NotificationSettings)> completion)
{
    NotificationSettings settings;
    {
        std::lock_guard lock(state_->mutex);
        settings.authorizationStatus = state_->status;
    }
    dispatch::main().async([completion = std::move(completion), settings] { completion(settings); });
}

void UserNotificationCenter::setNotificationCategories(std::vector<NotificationCategory> categories)
{
    std::lock_guard lock(state_->mutex);
    state_->categories = std::move(categories);
}

std::vector<NotificationCategory> UserNotificationCenter::notificationCategories() const
{
    std::lock_guard lock(state_->mutex);
    return state_->categories;
}

// Permission, identifier and interval are checked in that order, and the first failure gives the
// message. A request without a trigger skips the interval check and gets a delay of zero.
void UserNotificationCenter::addNotificationRequest(NotificationRequest request,
                                                    std::function<void(std::optional<std::string> error)> completion)
{
    std::optional<std::string> error;
    {
        std::lock_guard lock(state_->mutex);
        if (!allowsNotifications(state_->status)) {
            error = "Notifications are not allowed for this application";
        } else if (request.identifier.empty()) {
            error = "A notification request needs an identifier";
        } else if (request.trigger && request.trigger->interval <= dispatch::Duration::zero()) {
            error = "The time interval of a trigger must be greater than 0";
        } else {
            std::erase_if(state_->pending, [&](const PendingEntry& old) {
                return old.request.identifier == request.identifier;
            });
            std::uint64_t serial = state_->nextSerial++;
            auto delay = request.trigger ? request.trigger->interval : dispatch::Duration::zero();
            // The timer is set before the entry exists, but deliver needs the mutex held here and
            // so cannot look too early. The identifier, delay and repeats are read before the
            // request is moved into the list.
            state_->scheduleDelivery(state_, request.identifier, serial, delay);
            const bool repeats = request.trigger && request.trigger->repeats;
            // A repeating request has no last delivery to wait for, so it carries no due.
            state_->pending.push_back({std::move(request), serial, repeats ? nullptr : std::make_shared<dispatch::DueBeforeEnd>()});
        }
    }
    if (completion)
        dispatch::main().async([completion = std::move(completion), error] { completion(error); });
}

std::vector<NotificationRequest> UserNotificationCenter::pendingNotificationRequests() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<NotificationRequest> requests;
    for (const auto& entry : state_->pending)
        requests.push_back(entry.request);
    return requests;
}

std::vector<DeliveredNotification> UserNotificationCenter::deliveredNotifications() const
{
    std::lock_guard lock(state_->mutex);
    return state_->delivered;
}

// The timers are not cancelled; they find no entry when they fire. That also ends a repeating
// series, since deliver returns before it sets the next timer.
void UserNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->pending, [&](const PendingEntry& entry) {
        return std::find(identifiers.begin(), identifiers.end(), entry.request.identifier) != identifiers.end();
    });
}

void UserNotificationCenter::removeAllPendingNotificationRequests()
{
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
}

void UserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->delivered, [&](const DeliveredNotification& notification) {
        return std::find(identifiers.begin(), identifiers.end(), notification.request.identifier) != identifiers.end();
    });
}

void UserNotificationCenter::removeAllDeliveredNotifications()
{
    std::lock_guard lock(state_->mutex);
    state_->delivered.clear();
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate)
{
    std::lock_guard lock(state_->mutex);
    state_->delegate = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const
{
    std::lock_guard lock(state_->mutex);
    return state_->delegate.lock();
}

// Checks come before changes: an unknown action returns false and leaves the notification in the
// delivered list. Success returns true even when there is no delegate to tell.
bool UserNotificationCenter::respond(const std::string& requestIdentifier, const std::string& actionIdentifier)
{
    NotificationResponse response;
    std::shared_ptr<UserNotificationCenterDelegate> currentDelegate;
    {
        std::lock_guard lock(state_->mutex);
        auto found = std::find_if(state_->delivered.begin(), state_->delivered.end(),
                                  [&](const DeliveredNotification& notification) {
                                      return notification.request.identifier == requestIdentifier;
                                  });
        if (found == state_->delivered.end())
            return false;
        // Any action other than the default and the dismissal must belong to the notification's
        // category as registered now. Without a category, or with an unregistered one, owner stays
        // at the end and the result is false.
        if (actionIdentifier != defaultActionIdentifier && actionIdentifier != dismissActionIdentifier) {
            const auto& category = found->request.content.categoryIdentifier;
            auto owner = std::find_if(state_->categories.begin(), state_->categories.end(),
                                      [&](const NotificationCategory& candidate) {
                                          return category && candidate.identifier == *category;
                                      });
            if (owner == state_->categories.end())
                return false;
            bool known = std::any_of(owner->actions.begin(), owner->actions.end(),
                                     [&](const NotificationAction& action) { return action.identifier == actionIdentifier; });
            if (!known)
                return false;
        }
        // Copied before the erase, which invalidates found.
        response = {*found, actionIdentifier};
        state_->delivered.erase(found);
        currentDelegate = state_->delegate.lock();
    }
    if (currentDelegate) {
        // The block holds the delegate strongly, so it lives until the response has reached it.
        dispatch::main().async([currentDelegate, response] {
            currentDelegate->didReceiveNotificationResponse(UserNotificationCenter::current(), response, [] {});
        });
    }
    return true;
}

// Matters only while the status is notDetermined; after that requestAuthorization no longer reads
// the answer.
void UserNotificationCenter::setAuthorizationAnswer(bool granted)
{
    std::lock_guard lock(state_->mutex);
    state_->answer = granted;
}

// Setting notDetermined makes the next requestAuthorization take the prepared answer again.
void UserNotificationCenter::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(state_->mutex);
    state_->status = status;
}

// Read at each showing, so a change also covers requests that are already pending.
void UserNotificationCenter::setDesktopNotificationsEnabled(bool enabled)
{
    std::lock_guard lock(state_->mutex);
    state_->desktopEnabled = enabled;
}

std::vector<DeliveredNotification> UserNotificationCenter::shownNotifications() const
{
    std::lock_guard lock(state_->mutex);
    return state_->shown;
}

// The delegate, the categories and the permission go with the lists, and desktop display falls
// back to off.
void UserNotificationCenter::resetForTesting()
{
    // A fresh state: deliveries still scheduled for the old one find it gone.
    state_ = std::make_shared<State>();
}

}
