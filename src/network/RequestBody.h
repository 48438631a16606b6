#pragma once
// The one encoder of request bodies and of the keychain document: pretty-printed with sorted
// keys, dates as "dd-MM-yyyy HH:mm:ss". Nothing when a number is not finite.
#include <optional>
#include <string>

#include "platform/json/Json.h"

template <class T>
std::optional<std::string> toJSONData(const T& value)
{
    return json::encode(value, json::Output::prettySorted);
}
