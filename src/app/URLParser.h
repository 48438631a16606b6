#pragma once
// The query of an address opened through the application's URL scheme, split into its parts
// exactly as they stand (no percent-decoding, "+" kept). Scheme, host and path are not read.
#include <optional>
#include <string>
#include <vector>

class URLParser {
public:
    explicit URLParser(const std::string& address);

    // Each part normally "key=value", in the address's order; "&&" and a "?" that starts a part
    // leave nothing behind.
    std::vector<std::string> variables;

    // The value of the first part that starts with "key="; an empty value counts as none.
    std::optional<std::string> value(const std::string& key) const;
};
