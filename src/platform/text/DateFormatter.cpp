/*
 * Keeps one ICU date formatter, set up once for locale, zone and strictness and then given new
 * patterns in place. The pattern lives twice, as the caller's text in format_ and inside the ICU
 * object, and both change together under the mutex that reading and writing also take. If ICU
 * cannot build its formatter the pointer stays null: a pattern is still remembered, but dates
 * write as the empty text and nothing reads as a date.
 */
#include "platform/text/DateFormatter.h"

#include "platform/text/IcuSupport.h"

#include <cmath>
#include <mutex>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace text {

// ICU formatters are not synchronised; the lock makes a shared formatter safe on any thread.
struct DateFormatter::Implementation {
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::mutex lock;
};

DateFormatter::DateFormatter()
    : implementation_(std::make_unique<Implementation>())
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), icu::Locale::getDefault(), status);
    if (U_FAILURE(status))
        return;
    // The device's zone as it is now (TZ is read again), not the one ICU cached at start.
    format->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    // Strict, like the platform's formatters: no rolling of 32 March into April.
    format->setLenient(false);
    implementation_->format = std::move(format);
}

DateFormatter::DateFormatter(std::string_view format)
    : DateFormatter()
{
    // The delegated constructor has finished by now, so the mutex that setDateFormat locks exists.
    setDateFormat(format);
}

// Defaulted here, where Implementation is a complete type. A moved-from formatter has no
// implementation, so it may only be destroyed or assigned to.
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::dateFormat() const
{
    std::lock_guard guard(implementation_->lock);
    return format_;
}

void DateFormatter::setDateFormat(std::string_view format)
{
    std::lock_guard guard(implementation_->lock);
    format_ = std::string(format);
    if (implementation_->format)
        implementation_->format->applyPattern(unicode(format));
}

std::string DateFormatter::string(Date date) const
{
    std::lock_guard guard(implementation_->lock);
    if (!implementation_->format || format_.empty())
        return {};
    // ICU counts in milliseconds, so anything finer is cut off: 1.2345 s becomes 1234.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString written;
    implementation_->format->format(static_cast<UDate>(milliseconds), written);
    return utf8String(written);
}

std::optional<Date> DateFormatter::date(std::string_view text) const
{
    std::lock_guard guard(implementation_->lock);
    if (!implementation_->format || format_.empty() || text.empty())
        return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    icu::ParsePosition position(0);
    const UDate parsed = implementation_->format->parse(input, position);
    // ICU stops quietly at the first character it cannot use, so the end position must be checked
    // too: "12:30x" read with "HH:mm" stops at 5 of 6 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || !std::isfinite(parsed))
        return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::milliseconds(static_cast<std::int64_t>(parsed))));
}

}
