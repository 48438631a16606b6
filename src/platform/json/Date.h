#pragma once
// The date that documents carry: "dd-MM-yyyy HH:mm:ss", a wall-clock time with no zone in the text.
#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// A calendar day and a time of day, years 1 to 9999, held as the text writes them: every date a
// document can hold reads back exactly, whatever the device's zone or its clock changes. Dates
// compare in time order. The device's zone counts only where a date meets the clock.
struct Date {
    int year = 1;   // 1 to 9999
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the length of the month
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 59

    friend auto operator<=>(const Date&, const Date&) = default;

    // What the device's clock shows at `time`, in its zone, to the second.
    static Date fromTimePoint(std::chrono::system_clock::time_point time);
    // When the device's clock, in its zone, shows this date; a time that a clock change skips counts
    // from the change. Nothing for a date outside the clock's range (about the years 1678 to 2262).
    std::optional<std::chrono::system_clock::time_point> toTimePoint() const;
};

// Exactly "dd-MM-yyyy HH:mm:ss"; nothing for fields that name no real date and time.
std::optional<std::string> formatDate(const Date& date);
// Exactly "dd-MM-yyyy HH:mm:ss" (two-digit day, month, hour, minute, second, four-digit year) of a
// real calendar day; anything else gives nothing.
std::optional<Date> parseDate(std::string_view text);

}
