#pragma once
// Small preferences kept in the device folder's preferences file, read lazily and written at once.
#include <memory>
#include <optional>
#include <string>

namespace foundation {

class UserDefaults {
public:
    static UserDefaults& standard();         // on the device folder's preferences file

    explicit UserDefaults(std::string path);
    bool boolForKey(const std::string& key) const;          // false when absent
    std::optional<bool> optionalBoolForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    void removeObject(const std::string& key);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}
