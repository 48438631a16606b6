#pragma once
// Absolute URLs and the percent-encoding of query and form components.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

class URL {
public:
    // Accepts only an absolute URL: a scheme, then ':' and a non-empty rest, with no white space
    // or control characters. Returns nothing for anything else.
    static std::optional<URL> parse(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    std::string scheme() const;               // lower-cased
    std::string host() const;                 // empty when there is no authority
    std::optional<int> port() const;
    std::string path() const;                 // still percent-encoded
    std::string lastPathComponent() const;
    std::optional<std::string> query() const; // after the first '?', without the fragment
    // `base` + `path` with exactly one '/' between them (the endpoint paths of the configuration).
    URL appendingPath(std::string_view path) const;

    friend bool operator==(const URL&, const URL&) = default;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// Percent-encodes everything but the RFC 3986 unreserved characters.
std::string percentEncodeComponent(std::string_view text);
std::optional<std::string> percentDecode(std::string_view text);
// "a=1&b=2" with every name and value encoded as a component, in the given order.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}
