#pragma once
// The reference to one picture or document of the catalogue: the image cache stores and finds it
// under `cacheKey` and fetches it from `downloadURL`.
#include "platform/foundation/URL.h"
#include "platform/json/Json.h"

#include <cstdint>
#include <functional>
#include <string>

struct HashedResource {
    std::string cacheKey;
    foundation::URL downloadURL = json::placeholderURL();
    // 1: fetched during the catalogue refresh; 2: fetched afterwards in the background; else on use.
    std::int64_t downloadType = 0;

    // Only the cache key identifies the picture; address and kind are not compared.
    friend bool operator==(const HashedResource& a, const HashedResource& b) { return a.cacheKey == b.cacheKey; }
};

template <>
struct std::hash<HashedResource> {
    std::size_t operator()(const HashedResource& resource) const noexcept
    {
        return std::hash<std::string> {}(resource.cacheKey);
    }
};

template <>
struct json::Codable<HashedResource> {
    static void describe(json::Table<HashedResource>& table);
};
