#pragma once
// Broadcast notifications by name, delivered synchronously on the posting thread.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace foundation {

struct Notification {
    std::string name;
    std::any object;                          // empty when the poster sends none
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using Observer = const void*;             // identity only: the observing object's address
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void addObserver(Observer observer, const std::string& name, Handler handler);
    // Removes every registration of the observer, or only those for `name`.
    void removeObserver(Observer observer);
    void removeObserver(Observer observer, const std::string& name);
    // Calls every handler registered for the name before returning; handlers may add or
    // remove observers while it runs.
    void post(const Notification& notification);
    void post(const std::string& name);

private:
    struct State;
    std::shared_ptr<State> state_ = makeState();
    static std::shared_ptr<State> makeState();
};

}
