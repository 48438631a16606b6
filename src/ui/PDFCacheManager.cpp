/*
 * Keeps downloaded PDFs on disk under names hashed from their addresses, and answers a look-up
 * with a local file address or the remote one. A look-up first evicts at most one file, then
 * starts a background download unless that address is already being fetched, and last checks what
 * is on disk. The set of running addresses is shared with the download callbacks, which erase
 * their own entry when they end. Look-ups give nothing until the cache folder exists, so the
 * folder has to be created before the first one.
 */
#include "ui/PDFCacheManager.h"

#include <cstdio>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/net/Download.h"

namespace {

// FNV-1a over 128 bits: a stable name per address whose collisions are out of practical reach.
std::string hash128(const std::string& text)
{
    using u128 = unsigned __int128;
    const u128 prime = (static_cast<u128>(0x0000000001000000ULL) << 64) | 0x000000000000013BULL;
    u128 hash = (static_cast<u128>(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
    // Reading each character as unsigned char keeps bytes above 0x7F from being sign-extended into
    // the upper bits of the hash. The multiplication is meant to wrap modulo 2^128, which unsigned
    // arithmetic guarantees.
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= prime;
    }
    // Two zero-padded halves of 16 hex digits make 32 characters, plus one for the terminating
    // null.
    char name[33];
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(hash >> 64),
        static_cast<unsigned long long>(hash));
    return name;
}

std::optional<foundation::URL> fileAddress(const std::filesystem::path& path)
{
    std::string text = "file://";
    for (const auto& component : path.relative_path())
        text += "/" + foundation::percentEncodeComponent(component.string());
    return foundation::URL::parse(text);
}

// Marks the file as just used, so that eviction follows look-ups whatever the mount's atime policy.
void touchAccessTime(const std::filesystem::path& path)
{
    // Only the access time is set to now; UTIME_OMIT leaves the modification time as it was.
    const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::optional<struct timespec> accessTime(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_atim;
}

// Nanoseconds decide only when the seconds are equal, so {5, 900} is older than {6, 100}. Equal
// times are not older, which lets trimCache keep the first candidate it met.
bool isOlder(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}

PDFCacheManager::PDFCacheManager(std::string cacheFolder, std::int64_t limitSizeInMegaBytes)
    : cacheFolder(std::move(cacheFolder))
    , limitSizeInMegaBytes(limitSizeInMegaBytes)
{
}

// Returns the pointer by reference so that callers can store or replace the shared cache; it
// starts out null.
std::shared_ptr<PDFCacheManager>& PDFCacheManager::current()
{
    static std::shared_ptr<PDFCacheManager> cache;
    return cache;
}

PDFCacheManager& PDFCacheManager::currentOrCreate()
{
    auto& cache = current();
    // The folder is created only along with a new cache. One stored earlier through current() is
    // returned as it is, whether or not its folder exists.
    if (!cache) {
        cache = std::make_shared<PDFCacheManager>(defaultCacheFolder, defaultLimitSizeInMegaBytes);
        cache->createCacheFolder();
    }
    return *cache;
}

std::uint64_t PDFCacheManager::limitInBytes() const
{
    // The cast comes before the multiplication so the product is computed in 64 unsigned bits:
    // 1024 MB gives 1073741824. A zero or negative setting becomes a limit of 0, under which any
    // stored byte counts as excess.
    return limitSizeInMegaBytes <= 0 ? 0 : static_cast<std::uint64_t>(limitSizeInMegaBytes) * 1024 * 1024;
}

std::string PDFCacheManager::cacheFileName(const std::string& absoluteAddress)
{
    return hash128(absoluteAddress) + ".pdf";
}

std::optional<std::filesystem::path> PDFCacheManager::localURL() const
{
    // The name is checked before joining, since an absolute right-hand path would replace the
    // caches directory altogether.
    if (!foundation::isSafePathComponent(cacheFolder))
        return std::nullopt;
    const auto folder = foundation::cachesDirectory() / cacheFolder;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

void PDFCacheManager::createCacheFolder() const
{
    if (!foundation::isSafePathComponent(cacheFolder))
        return;
    foundation::createOwnerOnlyDirectories(foundation::cachesDirectory() / cacheFolder);
}

std::optional<foundation::URL> PDFCacheManager::file(const std::string& remoteAddress)
{
    const auto folder = localURL();
    if (!folder)
        return std::nullopt;
    const auto remote = foundation::URL::parse(remoteAddress);
    if (!remote)
        return std::nullopt;
    // Trimming before the existence test, so the answer never names a file just evicted.
    trimCache();
    const auto cacheFile = *folder / cacheFileName(remote->absoluteString());
    // The same absolute string keys both the file name and the running set, so repeated look-ups
    // during a transfer start no second one. A cached copy does not prevent the download: it is
    // served now and replaced later.
    if (!downloads_->running.count(remote->absoluteString()))
        startDownload(*remote, cacheFile);

    std::error_code error;
    if (std::filesystem::is_regular_file(cacheFile, error)) {
        if (auto local = fileAddress(cacheFile)) {
            touchAccessTime(cacheFile);
            return local;
        }
    }
    return remote;
}

void PDFCacheManager::startDownload(const foundation::URL& remote, const std::filesystem::path& destination)
{
    const std::string address = remote.absoluteString();
    // Inserted before the transfer starts, so that the callback's erase can only come after it.
    downloads_->running.insert(address);
    // The callback holds the set weakly and does not capture the manager, so it can still run
    // after the cache has been destroyed.
    std::weak_ptr<Downloads> downloads = downloads_;
    const std::string fileName = destination.filename().string();
    // Only a whole 2xx body replaces the file: an error page or a broken transfer stores nothing.
    net::downloadToFile(address, destination, [downloads, address, fileName](net::Response response) {
        if (auto running = downloads.lock())
            running->running.erase(address);
        // The address has already left the running set, whatever the outcome, so a failed download
        // is tried again at the next look-up.
        if (response.error) {
            const char* prefix = response.error->code == net::URLError::cannotWriteToFile ? "Failure on storing file: "
                                                                                           : nullptr;
            if (prefix)
                std::clog << prefix << address << " with message: " << response.error->message << "." << std::endl;
            else
                std::clog << "Failure on downloading file " << fileName << " from url: " << address
                          << " with error: " << response.error->message << "." << std::endl;
        } else if (response.statusCode < 200 || response.statusCode >= 300) {
            std::clog << "Failure on downloading file " << fileName << " from url: " << address
                      << " with error: status " << response.statusCode << "." << std::endl;
        }
    });
}

void PDFCacheManager::trimCache() const
{
    const auto folder = localURL();
    if (!folder)
        return;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walker(
        *folder, std::filesystem::directory_options::skip_permission_denied, error);
    if (error)
        return;

    std::uint64_t total = 0;
    std::optional<std::filesystem::path> oldest;
    struct timespec oldestTime { };
    for (const auto end = std::filesystem::recursive_directory_iterator(); walker != end; walker.increment(error)) {
        if (error)
            break;
        const auto& entry = *walker;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError))
            continue;
        // Hidden partial downloads are counted here, before they are skipped as candidates. With a
        // 1 MB limit, a 600 KB partial file and a 600 KB finished one exceed it, and the finished
        // one is removed.
        const auto size = entry.file_size(entryError);
        // On failure file_size returns the largest possible value, which would wreck the total.
        if (!entryError)
            total += size;
        // A name starting with "." is a download still being written.
        if (entry.path().filename().string().starts_with("."))
            continue;
        const auto accessed = accessTime(entry.path());
        if (accessed && (!oldest || isOlder(*accessed, oldestTime))) {
            oldest = entry.path();
            oldestTime = *accessed;
        }
    }
    // A total exactly at the limit removes nothing. Above it one file goes, even if the rest is
    // still too large; later look-ups continue the trimming.
    if (total <= limitInBytes() || !oldest)
        return;
    std::filesystem::remove(*oldest, error);
}
