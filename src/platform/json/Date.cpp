/*
 * Converts between a calendar date in the local zone, the system clock's time and the text form of
 * a date. isRealDate is the shared check: toTimePoint, formatDate and parseDate refuse whatever it
 * refuses, so a text that formatDate writes can be read back by parseDate.
 */
#include "platform/json/Date.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace json {

namespace {

// 1900 is no leap year; 2000 and 2024 are.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; isRealDate checks that before it calls here.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool isRealDate(const Date& date)
{
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1
        && date.day <= daysInMonth(date.year, date.month) && date.hour >= 0 && date.hour <= 23 && date.minute >= 0
        && date.minute <= 59 && date.second >= 0 && date.second <= 59;
}

// start + count must lie within the text, which parseDate ensures with its fixed length of 19. A
// sign or a blank is refused.
std::optional<int> digits(std::string_view text, std::size_t start, std::size_t count)
{
    int value = 0;
    for (std::size_t index = start; index < start + count; ++index) {
        const char character = text[index];
        if (character < '0' || character > '9')
            return std::nullopt;
        value = value * 10 + (character - '0');
    }
    return value;
}

}

Date Date::fromTimePoint(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // floor rounds down before 1970 too, where a cast would round toward zero: half a second
    // before the epoch belongs to second -1.
    const std::time_t seconds = system_clock::to_time_t(floor<std::chrono::seconds>(time));
    std::tm local {};
    if (localtime_r(&seconds, &local))
        return Date { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec };
    // Only a broken zone setting gets here: the universal time is the best answer left.
    const auto day = floor<days>(time);
    const year_month_day civil { day };
    const hh_mm_ss clock { floor<std::chrono::seconds>(time - day) };
    return Date { static_cast<int>(civil.year()), static_cast<int>(static_cast<unsigned>(civil.month())),
        static_cast<int>(static_cast<unsigned>(civil.day())), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()) };
}

std::optional<std::chrono::system_clock::time_point> Date::toTimePoint() const
{
    using namespace std::chrono;
    // mktime would turn 31 February into a day in March, so such a date is refused first.
    if (!isRealDate(*this))
        return std::nullopt;
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1; // the zone's rules decide
    errno = 0;
    const std::time_t time = std::mktime(&local);
    // -1 is also the valid time one second before the epoch, so only errno, cleared above, tells a
    // failure.
    if (time == static_cast<std::time_t>(-1) && errno != 0)
        return std::nullopt;
    // The clock counts nanoseconds in 64 bits: a time it cannot hold is refused, not wrapped.
    constexpr auto earliest = duration_cast<std::chrono::seconds>(system_clock::duration::min()).count() + 1;
    constexpr auto latest = duration_cast<std::chrono::seconds>(system_clock::duration::max()).count() - 1;
    // A real date can still fail here: the year 2300 lies beyond the clock's last second, in 2262.
    if (time < earliest || time > latest)
        return std::nullopt;
    return system_clock::time_point { std::chrono::seconds { time } };
}

std::optional<std::string> formatDate(const Date& date)
{
    // This also holds the year to four digits, so the text has 19 characters; year 5 is written
    // 0005.
    if (!isRealDate(date))
        return std::nullopt;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d %02d:%02d:%02d", date.day, date.month, date.year, date.hour,
        date.minute, date.second);
    return std::string(buffer);
}

std::optional<Date> parseDate(std::string_view text)
{
    // dd-MM-yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '-' || text[5] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return std::nullopt;
    const auto day = digits(text, 0, 2), month = digits(text, 3, 2), year = digits(text, 6, 4);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!day || !month || !year || !hour || !minute || !second)
        return std::nullopt;
    // Digits in the right places are not enough: "31-02-2024 10:00:00" gets this far and is then
    // refused.
    const Date date { *year, *month, *day, *hour, *minute, *second };
    if (!isRealDate(date))
        return std::nullopt;
    return date;
}

}
