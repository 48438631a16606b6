#pragma once
// Local notifications: permission, categories with actions, requests with a time-interval
// trigger, the pending and delivered lists, and the delegate that decides how a notification
// shows while the application is in front and hears the user's response.
// Delivery waits on the dispatch clock, so a test with a ManualClock sees it at once.
// A delivered notification that is to be shown goes to the desktop through `notify-send`
// when that is enabled and installed, and to the log when it is not, or when notify-send did not
// take it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace services {

enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

// Bit masks; alert | sound | badge is 7, as the platform counts them.
enum AuthorizationOption : unsigned { authorizationBadge = 1, authorizationSound = 2, authorizationAlert = 4 };
enum PresentationOption : unsigned { presentationBadge = 1, presentationSound = 2, presentationAlert = 4 };

// The action identifiers of a tap on the notification itself and of a dismissal.
inline constexpr const char* defaultActionIdentifier = "com.velko.notification.default";
inline constexpr const char* dismissActionIdentifier = "com.velko.notification.dismiss";

using UserInfoValue = std::variant<std::int64_t, double, bool, std::string>;
using UserInfo = std::map<std::string, UserInfoValue>;

struct NotificationSettings {
    AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
};

struct NotificationAction {
    std::string identifier;
    std::string title;
    bool opensApplication = false;       // brings the application to the foreground
};

struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> actions;
};

struct NotificationContent {
    std::string title;
    std::string body;
    UserInfo userInfo;
    bool defaultSound = false;
    std::optional<std::string> categoryIdentifier;
};

struct TimeIntervalTrigger {
    dispatch::Duration interval{};
    bool repeats = false;
};

struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    std::optional<TimeIntervalTrigger> trigger;   // none: delivered at once
};

struct DeliveredNotification {
    NotificationRequest request;
    dispatch::TimePoint date;
};

struct NotificationResponse {
    DeliveredNotification notification;
    std::string actionIdentifier;
};

class UserNotificationCenter;

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // Asked on the main loop for a notification delivered while the application runs; the
    // options decide whether it is shown. Without a delegate every notification is shown.
    virtual void willPresentNotification(UserNotificationCenter& center, const DeliveredNotification& notification,
                                         std::function<void(unsigned presentationOptions)> completion) = 0;
    // The user tapped the notification, one of its actions, or dismissed it.
    virtual void didReceiveNotificationResponse(UserNotificationCenter& center, const NotificationResponse& response,
                                                std::function<void()> completion) = 0;
};

class UserNotificationCenter {
public:
    static UserNotificationCenter& current();

    // Every completion below runs on the main loop.
    void requestAuthorization(unsigned options, std::function<void(bool granted)> completion);
    void getNotificationSettings(std::function<void(NotificationSettings)> completion);

    // Replaces the whole set of categories.
    void setNotificationCategories(std::vector<NotificationCategory> categories);
    std::vector<NotificationCategory> notificationCategories() const;

    // Schedules the request; one with the identifier of a pending request replaces it. Fails
    // (with a message, nothing added) without permission or with a trigger that is not positive.
    void addNotificationRequest(NotificationRequest request,
                                std::function<void(std::optional<std::string> error)> completion = {});
    std::vector<NotificationRequest> pendingNotificationRequests() const;
    std::vector<DeliveredNotification> deliveredNotifications() const;
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers);
    void removeAllPendingNotificationRequests();
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers);
    void removeAllDeliveredNotifications();

    // Held weakly, as the platform does.
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

    // The user acts on a delivered notification: its default action, the dismissal, or an
    // action of its category. The notification leaves the delivered list and the delegate
    // hears the response on the main loop. False when there is no such notification or action.
    bool respond(const std::string& requestIdentifier, const std::string& actionIdentifier);

    // What the user answers to the next authorisation request (true unless changed).
    void setAuthorizationAnswer(bool granted);
    // Sets the status directly, as if the user had answered earlier.
    void setAuthorizationStatus(AuthorizationStatus status);
    // Shown notifications go to the desktop through notify-send; off by default so tests never
    // touch the desktop. The application's entry turns it on.
    void setDesktopNotificationsEnabled(bool enabled);
    // Every notification shown (after the delegate allowed it), in order.
    std::vector<DeliveredNotification> shownNotifications() const;

    void resetForTesting();

    struct State;

private:
    UserNotificationCenter();
    std::shared_ptr<State> state_;
};

}
