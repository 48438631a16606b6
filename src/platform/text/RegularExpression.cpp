/*
 * Compiles a pattern once and runs a new ICU matcher over it for each query. Objects are first
 * created by make, which hands one out only if compilation succeeded, so the queries use the
 * pattern without testing it; a moved-from object must not be queried. An ICU error while
 * matching, running out of time included, is reported as no match, so a caller cannot tell the two
 * apart.
 */
#include "platform/text/RegularExpression.h"

#include "platform/text/IcuSupport.h"

#include <unicode/regex.h>

namespace text {

// Patterns can come from the server; a runaway one gives up after about two seconds instead of
// freezing the screen that asked.
constexpr int32_t matchTimeLimit = 2000;

// The compiled pattern is immutable and shared; each use makes its own matcher.
struct RegularExpression::Implementation {
    std::unique_ptr<icu::RegexPattern> pattern;
};

std::optional<RegularExpression> RegularExpression::make(std::string_view pattern, Options options)
{
    uint32_t flags = 0;
    if (options.caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::nullopt;
    return RegularExpression(std::string(pattern), std::make_unique<Implementation>(Implementation{std::move(compiled)}));
}

RegularExpression::RegularExpression(std::string pattern, std::unique_ptr<Implementation> implementation)
    : pattern_(std::move(pattern))
    , implementation_(std::move(implementation))
{
}

RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;

bool RegularExpression::matches(std::string_view text) const
{
    // The matcher refers to this string instead of copying it, so it has to be a named local that
    // outlives the matcher.
    const icu::UnicodeString input = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(implementation_->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return false;
    matcher->setTimeLimit(matchTimeLimit, status);
    // ICU calls do nothing once status holds an error, so one check at the end also covers setting
    // the time limit.
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

std::optional<Range> RegularExpression::firstMatch(std::string_view text) const
{
    const icu::UnicodeString input = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(implementation_->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    matcher->setTimeLimit(matchTimeLimit, status);
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU's end is exclusive, hence the subtraction. Searching "ñandú 12" for digits gives
    // location 6 and length 2, although the digits start at byte 8. An empty match is a range of
    // length 0, not nothing.
    return Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

}
