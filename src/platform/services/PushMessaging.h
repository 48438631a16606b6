#pragma once
// Stand-in for the push-messaging service: it keeps what it is given. There is no remote
// service here, so a registration token arrives only when someone hands one in.
#include <memory>
#include <optional>
#include <string>

namespace services {

class PushMessaging;

class PushMessagingDelegate {
public:
    virtual ~PushMessagingDelegate() = default;
    virtual void didReceiveRegistrationToken(PushMessaging& messaging, const std::string& token) = 0;
};

class PushMessaging {
public:
    static PushMessaging& shared();

    void configure();
    bool isConfigured() const;

    // Held weakly. A delegate set after a token arrived hears that token at once.
    void setDelegate(std::weak_ptr<PushMessagingDelegate> delegate);
    // The device's platform token for remote notifications (bytes).
    void setPlatformNotificationToken(std::string bytes);
    std::optional<std::string> platformNotificationToken() const;

    // The service issued a registration token: kept, and handed to the delegate on the main loop.
    void receiveRegistrationToken(std::string token);
    std::optional<std::string> registrationToken() const;

    void resetForTesting();

    struct State;

private:
    PushMessaging();
    std::shared_ptr<State> state_;
};

}
