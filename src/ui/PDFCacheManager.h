#pragma once
// A size-limited cache of documents the server publishes as addresses (price guidance, activation
// details), in a folder under Caches. A look-up answers at once: the local copy when there is
// one, else the remote address; meanwhile it refreshes the copy in the background.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/URL.h"

class PDFCacheManager {
public:
    // The users' settings: the folder "PDFCache" and 1024 MB.
    static constexpr const char* defaultCacheFolder = "PDFCache";
    static constexpr std::int64_t defaultLimitSizeInMegaBytes = 1024;

    PDFCacheManager(std::string cacheFolder, std::int64_t limitSizeInMegaBytes);

    // The process-wide cache: absent until a user stores one.
    static std::shared_ptr<PDFCacheManager>& current();
    // `current`, made with the users' settings and its folder created when it is absent.
    static PDFCacheManager& currentOrCreate();

    const std::string cacheFolder;
    const std::int64_t limitSizeInMegaBytes;

    // The cache folder, when it exists as a folder.
    std::optional<std::filesystem::path> localURL() const;
    // Creates the folder when it is missing; errors are dropped.
    void createCacheFolder() const;
    // The look-up: the local file's address when the document is cached, else the remote address,
    // and a background refresh unless one of that address is running. Absent when there is no
    // cache folder or the text is not an address.
    std::optional<foundation::URL> file(const std::string& remoteAddress);
    // While the folder holds more than the limit, removes the least recently accessed file: one
    // file per call.
    void trimCache() const;

    // Where the document of an address is kept: a name made from a hash of the whole address,
    // never from the server's text.
    static std::string cacheFileName(const std::string& absoluteAddress);
    std::uint64_t limitInBytes() const;

private:
    struct Downloads {
        std::set<std::string> running;
    };
    void startDownload(const foundation::URL& remote, const std::filesystem::path& destination);

    std::shared_ptr<Downloads> downloads_ = std::make_shared<Downloads>();
};
