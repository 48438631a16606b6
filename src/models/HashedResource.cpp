/*
 * Binds the JSON keys of a picture reference; "hash" fills the cache key, on which equality and
 * std::hash rest.
 */
#include "models/HashedResource.h"

#include "platform/json/JsonCoding.h"

void json::Codable<HashedResource>::describe(json::Table<HashedResource>& table)
{
    table.required("hash", &HashedResource::cacheKey);
    table.required("path", &HashedResource::downloadURL);
    table.required("download_type", &HashedResource::downloadType);
}

JSON_INSTANTIATE(HashedResource)
JSON_INSTANTIATE(std::vector<HashedResource>)
