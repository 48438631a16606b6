#pragma once
// The list a fixture document holds under one key, as the server's ledgers read it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonCoding.h"

// Calls `entry` for each element of the list under `key`; false when the fixture is missing, is
// no object or has no such member.
inline bool forEachListed(const std::optional<std::string>& fixture, std::string_view key,
    const std::function<void(const json::Value&)>& entry)
{
    auto document = fixture ? json::parseObject(*fixture) : json::Result<json::Document>(json::Error{"", "missing"});
    if (!document)
        return false;
    auto list = document->root().member(key);
    if (!list)
        return false;
    for (const json::Value element : list->elements())
        entry(element);
    return true;
}
