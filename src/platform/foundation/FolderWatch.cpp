#include "platform/foundation/FolderWatch.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

constexpr std::uint32_t entryChanges
    = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
constexpr std::uint32_t folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

}

FolderWatch::FolderWatch()
    : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderWatch::~FolderWatch()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool FolderWatch::identityAt(const std::filesystem::path& folder, Identity& identity)
{
    struct stat status { };
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    identity = { static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino) };
    return true;
}

bool FolderWatch::watch(const std::filesystem::path& folder)
{
    if (descriptor_ < 0)
        return false;
    // The folder watched is the one at the path before and after the watch began: one replaced
    // meanwhile cannot be told apart, and is not watched.
    Identity before;
    Identity after;
    if (!identityAt(folder, before))
        return false;
    const int watch = ::inotify_add_watch(descriptor_, folder.c_str(), entryChanges | folderGone | IN_ONLYDIR);
    if (watch < 0)
        return false;
    if (!identityAt(folder, after) || after != before) {
        if (!folders_.contains(watch))
            ::inotify_rm_watch(descriptor_, watch);
        return false;
    }
    folders_[watch] = Watched { folder, after };
    return true;
}

std::map<std::filesystem::path, FolderWatch::FolderChanges> FolderWatch::changes()
{
    std::map<std::filesystem::path, FolderChanges> changed;
    if (descriptor_ < 0)
        return changed;
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;   // nothing more (EAGAIN), or nothing the system can tell
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(count);) {
            struct inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            offset += sizeof event + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                // Dropped events could be of any folder.
                for (const auto& [watch, folder] : folders_)
                    changed[folder.path].everything = true;
                continue;
            }
            const auto found = folders_.find(event.wd);
            if (found == folders_.end())
                continue;
            if (event.mask & folderGone) {
                changed[found->second.path].everything = true;
                if (event.mask & IN_IGNORED)
                    folders_.erase(found);
                else
                    ::inotify_rm_watch(descriptor_, event.wd);   // its IN_IGNORED follows
                continue;
            }
            if (event.len > 0)
                changed[found->second.path].names.insert(std::string(name, ::strnlen(name, event.len)));
        }
    }
    // A parent moved or replaced tells the folders beneath nothing: the path names another folder
    // now, or none, whose changes no watch followed. Its IN_IGNORED, if any, finds it gone.
    for (auto watched = folders_.begin(); watched != folders_.end();) {
        Identity now;
        if (identityAt(watched->second.path, now) && now == watched->second.identity) {
            ++watched;
            continue;
        }
        changed[watched->second.path].everything = true;
        ::inotify_rm_watch(descriptor_, watched->first);
        watched = folders_.erase(watched);
    }
    return changed;
}

}
