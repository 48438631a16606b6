#pragma once
// The one encoder of request bodies and of the keychain document: pretty-printed with sorted
// keys, dates as "dd-MM-yyyy HH:mm:ss". Nothing when a number is not finite.
#include <optional>
#include <string>

#include "platform/json/Json.h"

// What a document keeps on the device only (`deviceOnly`, `editorOnly`, `kindNote`) is never part
// of a request.
template <class T>
std::optional<std::string> toJSONData(const T& value)
{
    if constexpr (requires(T copy) { copy.deviceOnly.reset(); }) {
        bool deviceOnly = value.deviceOnly.has_value();
        if constexpr (requires(T copy) { copy.editorOnly.reset(); })
            deviceOnly = deviceOnly || value.editorOnly.has_value();
        if constexpr (requires(T copy) { copy.kindNote.reset(); })
            deviceOnly = deviceOnly || value.kindNote.has_value();
        if (deviceOnly) {
            T sent = value;
            sent.deviceOnly.reset();
            if constexpr (requires(T copy) { copy.editorOnly.reset(); })
                sent.editorOnly.reset();
            if constexpr (requires(T copy) { copy.kindNote.reset(); })
                sent.kindNote.reset();
            return json::encode(sent, json::Output::prettySorted);
        }
    }
    return json::encode(value, json::Output::prettySorted);
}
