#pragma once
// The shared coders of every stored document and every server reply: compact output, dates as
// "dd-MM-yyyy HH:mm:ss" in the device's time zone. The work is the JSON layer's; a coder only
// fixes the form. Each call of a factory gives a new coder, so any thread may use one.
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

class JSONEncoder {
public:
    // Nothing when a number is not finite.
    template <class T>
    std::optional<std::string> encode(const T& value) const
    {
        return json::encode(value, json::Output::compact);
    }
};

class JSONDecoder {
public:
    template <class T>
    json::Result<T> decode(std::string_view data) const
    {
        return json::decode<T>(data);
    }
};

inline JSONEncoder makeJSONEncoder() { return {}; }
inline JSONDecoder makeJSONDecoder() { return {}; }
