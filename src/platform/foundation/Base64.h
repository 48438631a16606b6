#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

std::string base64Encode(std::string_view bytes);
// Strict: the standard alphabet, padding required, nothing else; returns nothing otherwise.
std::optional<std::string> base64Decode(std::string_view text);

}
