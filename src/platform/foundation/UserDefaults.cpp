/*
 * Keeps preferences in a map in memory, backed by a text file. Getters and setters lock the
 * state's mutex and call valuesLocked, which loads the file on first use and again when its path
 * has changed. The setters then change the map and call saveLocked, which writes the whole map to
 * the path last loaded. Copies of a UserDefaults share one State, while two built separately on
 * the same path each keep a map of their own.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

#include <iostream>
#include <map>
#include <mutex>
#include <variant>

namespace foundation {

namespace {

// The file holds one preference a line: kind, key and value separated by tabs, with tab,
// line break and backslash escaped.
using Value = std::variant<bool, std::string>;
using Values = std::map<std::string, Value>;

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char character : text) {
        switch (character) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += character;
        }
    }
    return out;
}

// Undoes escaped. A lone backslash at the end or an unknown escape gives nothing, and parse then
// drops the line.
std::optional<std::string> unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '\\') {
            out += text[index];
            continue;
        }
        if (++index == text.size())
            return std::nullopt;
        switch (text[index]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Lines come out in the map's key order. A true flag under "a" becomes bool, tab, a, tab, 1.
std::string serialise(const Values& values)
{
    std::string out;
    for (const auto& [key, value] : values) {
        if (const bool* flag = std::get_if<bool>(&value))
            out += "bool\t" + escaped(key) + "\t" + (*flag ? "1" : "0") + "\n";
        else
            out += "string\t" + escaped(key) + "\t" + escaped(std::get<std::string>(value)) + "\n";
    }
    return out;
}

// A line that cannot be read is dropped; the others still count.
Values parse(std::string_view text)
{
    Values values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::size_t firstTab = line.find('\t');
        // Without a first tab there must be no second search: npos + 1 is 0, which would start
        // again at the front.
        const std::size_t secondTab = firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
        if (secondTab == std::string_view::npos)
            continue;
        const std::string_view kind = line.substr(0, firstTab);
        auto key = unescaped(line.substr(firstTab + 1, secondTab - firstTab - 1));
        const std::string_view rawValue = line.substr(secondTab + 1);
        if (!key)
            continue;
        // Kind and value must fit together: a bool that reads "yes" is dropped. A key that comes
        // twice keeps its last readable value.
        if (kind == "bool" && (rawValue == "0" || rawValue == "1")) {
            values[*key] = rawValue == "1";
        } else if (kind == "string") {
            if (auto value = unescaped(rawValue))
                values[*key] = std::move(*value);
        }
    }
    return values;
}

}

// The mutex guards the values, their path and the loaded flag; fixedPath is set in the constructor
// and not changed after.
struct UserDefaults::State {
    std::mutex mutex;
    std::string fixedPath;      // empty: the preferences file of the current device folder
    std::string loadedPath;
    bool loaded = false;
    Values values;

    std::string currentPath() const { return fixedPath.empty() ? preferencesFile().string() : fixedPath; }

    // The standard defaults follow the device folder, which tests change between cases.
    Values& valuesLocked()
    {
        // Needs the mutex held, and the reference it returns is to be used only under that same
        // lock.
        const std::string path = currentPath();
        if (!loaded || path != loadedPath) {
            auto contents = readFile(path);
            values = contents ? parse(*contents) : Values {};
            loadedPath = path;
            loaded = true;
        }
        return values;
    }

    // valuesLocked must have run first under the same lock, as it sets loadedPath. When the write
    // fails the change stays in memory, and the next save writes the whole map again.
    void saveLocked()
    {
        const std::filesystem::path path(loadedPath);
        if (path.has_parent_path())
            createOwnerOnlyDirectories(path.parent_path());
        if (!writeFileAtomically(path, serialise(values)))
            std::cerr << "No se pudieron guardar las preferencias en " << loadedPath << std::endl;
    }
};

// Never deleted, so code that runs while the program ends can still use it. The empty path makes
// it follow the device folder.
UserDefaults& UserDefaults::standard()
{
    static UserDefaults* defaults = new UserDefaults(std::string());
    return *defaults;
}

UserDefaults::UserDefaults(std::string path)
    : state_(std::make_shared<State>())
{
    state_->fixedPath = std::move(path);
}

// Takes no lock of its own: optionalBoolForKey does, and one thread must not lock a std::mutex
// twice.
bool UserDefaults::boolForKey(const std::string& key) const
{
    return optionalBoolForKey(key).value_or(false);
}

// A string stored under the key counts as absent; not even "1" is converted.
std::optional<bool> UserDefaults::optionalBoolForKey(const std::string& key) const
{
    std::lock_guard lock(state_->mutex);
    const Values& values = state_->valuesLocked();
    auto found = values.find(key);
    if (found == values.end() || !std::holds_alternative<bool>(found->second))
        return std::nullopt;
    return std::get<bool>(found->second);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    std::lock_guard lock(state_->mutex);
    const Values& values = state_->valuesLocked();
    auto found = values.find(key);
    if (found == values.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

void UserDefaults::setBool(const std::string& key, bool value)
{
    std::lock_guard lock(state_->mutex);
    state_->valuesLocked()[key] = value;
    state_->saveLocked();
}

void UserDefaults::setString(const std::string& key, const std::string& value)
{
    std::lock_guard lock(state_->mutex);
    state_->valuesLocked()[key] = value;
    state_->saveLocked();
}

// The file is written only when the key was there.
void UserDefaults::removeObject(const std::string& key)
{
    std::lock_guard lock(state_->mutex);
    if (state_->valuesLocked().erase(key) > 0)
        state_->saveLocked();
}

}
