#include "app/URLParser.h"

namespace {

// A scanner that skips "&" and "?" before each scan, as the platform's scanner does with its
// characters to be skipped.
class Scanner {
public:
    explicit Scanner(const std::string& text) : text_(text) {}

    // Reads up to `stop` (or the end); nothing when there is nothing left to read.
    std::optional<std::string> scanUpTo(char stop)
    {
        position_ = text_.find_first_not_of("&?", position_);
        if (position_ == std::string::npos) {
            position_ = text_.size();
            return std::nullopt;
        }
        std::size_t end = text_.find(stop, position_);
        if (end == std::string::npos)
            end = text_.size();
        std::string scanned = text_.substr(position_, end - position_);
        position_ = end;
        return scanned;
    }

private:
    const std::string& text_;
    std::size_t position_ = 0;
};

}

URLParser::URLParser(const std::string& address)
{
    Scanner scanner(address);
    // Scheme, host and path: dropped.
    scanner.scanUpTo('?');
    while (auto part = scanner.scanUpTo('&'))
        variables.push_back(std::move(*part));
}

std::optional<std::string> URLParser::value(const std::string& key) const
{
    const std::string prefix = key + "=";
    for (const std::string& part : variables) {
        if (part.size() > prefix.size() && part.compare(0, prefix.size(), prefix) == 0)
            return part.substr(prefix.size());
    }
    return std::nullopt;
}
