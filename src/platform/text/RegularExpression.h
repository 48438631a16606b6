#pragma once
// ICU regular expressions; ranges are in UTF-16 code units, as text fields count.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/TextRange.h"

namespace text {

class RegularExpression {
public:
    struct Options {
        bool caseInsensitive = false;
        bool anchorsMatchLines = false;  // ^ and $ also match at every line's start and end
    };

    // Nothing when the pattern does not compile.
    static std::optional<RegularExpression> make(std::string_view pattern, Options options);
    static std::optional<RegularExpression> make(std::string_view pattern) { return make(pattern, Options{}); }

    ~RegularExpression();
    RegularExpression(RegularExpression&&) noexcept;
    RegularExpression& operator=(RegularExpression&&) noexcept;

    const std::string& pattern() const { return pattern_; }
    // The whole text matches.
    bool matches(std::string_view text) const;
    // The first match anywhere in the text.
    std::optional<Range> firstMatch(std::string_view text) const;

private:
    struct Implementation;
    RegularExpression(std::string pattern, std::unique_ptr<Implementation> implementation);
    std::string pattern_;
    std::unique_ptr<Implementation> implementation_;
};

}
