#pragma once
// Which entries of a few folders changed, as the system tells it: a name created, written, renamed
// into or out of the folder, removed, or whose permissions or dates changed, by this process or
// any other. The system tells each change before the call that made it returns, so a change made
// before `changes` is asked is among its answer. The system follows a folder, not its path: a
// folder moved away with a parent (a backup tool's `mv Documents Documents.old`) is followed where
// it went, and nothing is told of what now stands at the path. Each answer checks that every
// folder watched is still the one at its path.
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
    // moved, or another folder stands at its path now, its own or a parent's moved or replaced):
    // the folder is no longer watched then.
    struct FolderChanges {
        std::set<std::string> names;
        bool everything = false;
    };
    // The folders with changes, by the path each was watched under.
    std::map<std::filesystem::path, FolderChanges> changes();

private:
    // Which folder a path named when it was watched: its device and inode.
    struct Identity {
        unsigned long long device = 0;
        unsigned long long inode = 0;

        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct Watched {
        std::filesystem::path path;
        Identity identity;
    };
    static bool identityAt(const std::filesystem::path& folder, Identity& identity);

    int descriptor_ = -1;
    std::map<int, Watched> folders_;   // by the system's number of each watch
};

}
