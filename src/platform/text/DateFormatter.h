#pragma once
// Dates written and read with an ICU pattern ("dd-MM-yyyy HH:mm:ss", "HH:mm", ...) in the
// device's current locale and the time zone the device had when the formatter was made.
// Safe to share between threads; a format set by one user stays for the next.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace text {

using Date = std::chrono::system_clock::time_point;

class DateFormatter {
public:
    // Without a format every date is written as the empty text and no text reads as a date.
    DateFormatter();
    explicit DateFormatter(std::string_view format);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    std::string dateFormat() const;
    void setDateFormat(std::string_view format);

    std::string string(Date date) const;
    // Strict reading: the whole text must follow the format and name a real date and time.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Implementation;
    std::string format_;
    std::unique_ptr<Implementation> implementation_;
};

}
