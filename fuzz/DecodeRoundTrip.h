#pragma once
// A document that decodes must be written, and what is written must read back as the same document.
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/json/Json.h"

namespace fuzz {

template <class T>
void decodeAndWriteBack(std::string_view input)
{
    auto decoded = json::decode<T>(input);
    if (!decoded)
        return;
    const std::optional<std::string> stored = json::encode(*decoded);
    require(stored.has_value(), "a decoded document could not be written");
    auto restored = json::decode<T>(*stored);
    require(restored.ok(), "a written document did not read back");
    require(json::encode(*restored) == stored, "a document read back differently");
    require(json::encode(*restored, json::Output::prettySorted).has_value(), "a document could not be written sorted");
}

}
