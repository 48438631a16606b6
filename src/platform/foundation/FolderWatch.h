#pragma once
// Which entries of a few folders changed, as the system tells it: a name created, written, renamed
// into or out of the folder, removed, or whose permissions or dates changed, by this process or
// any other. The system tells each change before the call that made it returns, so a change made
// before `changes` is asked is among its answer.
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace foundation {

class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folder from now on (again, once its changes came as `everything`). False when the
    // system cannot (no such folder, its limits reached): nothing is told of it then.
    bool watch(const std::filesystem::path& folder);

    // What changed in a folder since it was last asked: the names, or `everything` when some
    // changes may have gone untold (the system dropped them, the folder itself was removed or
    // moved): the folder is no longer watched then.
    struct FolderChanges {
        std::set<std::string> names;
        bool everything = false;
    };
    // The folders with changes, by the path each was watched under.
    std::map<std::filesystem::path, FolderChanges> changes();

private:
    int descriptor_ = -1;
    std::map<int, std::filesystem::path> folders_;   // by the system's number of each watch
};

}
