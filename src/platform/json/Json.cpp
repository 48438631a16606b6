#include "platform/json/JsonCoding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace json {

std::string Error::describe() const
{
    if (path.empty())
        return message;
    return path + ": " + message;
}

namespace detail {

void prefixKey(Error& error, std::string_view key)
{
    if (error.path.empty())
        error.path = std::string(key);
    else if (error.path.front() == '[')
        error.path = std::string(key) + error.path;
    else
        error.path = std::string(key) + "." + error.path;
}

void prefixIndex(Error& error, std::size_t index)
{
    char prefix[32];
    const int length = std::snprintf(prefix, sizeof prefix, "[%zu]%s", index,
        error.path.empty() || error.path.front() == '[' ? "" : ".");
    error.path.insert(0, prefix, static_cast<std::size_t>(length));
}

bool fail(Error& error, std::string message)
{
    error.path.clear();
    error.message = std::move(message);
    return false;
}

void tableTooLarge(std::size_t fields)
{
    std::fprintf(stderr, "json: a key table of %zu fields exceeds the limit\n", fields);
    std::abort();
}

}

// --- Dates ---

namespace {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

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

std::optional<std::string> formatDate(const Date& date)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time);
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm local {};
    if (!localtime_r(&time, &local))
        return std::nullopt;
    const long long year = 1900LL + local.tm_year;
    if (year < 1 || year > 9999)
        return std::nullopt;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04lld %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, year,
        local.tm_hour, local.tm_min, local.tm_sec);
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
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 59)
        return std::nullopt;
    std::tm local {};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = *hour;
    local.tm_min = *minute;
    local.tm_sec = *second;
    local.tm_isdst = -1; // the zone's rules decide; a time skipped by a clock change moves forward
    errno = 0;
    const std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1) && errno != 0)
        return std::nullopt;
    return Date { std::chrono::system_clock::from_time_t(time) };
}

const foundation::URL& placeholderURL()
{
    static const foundation::URL placeholder = *foundation::URL::parse("about:blank");
    return placeholder;
}

// --- Coders of the platform types ---

bool Coder<foundation::URL>::decode(const Value& value, foundation::URL& out, Error& error)
{
    const auto text = value.asString();
    if (!text)
        return detail::fail(error, "expected a string");
    auto url = foundation::URL::parse(*text);
    if (!url)
        return detail::fail(error, "expected an absolute URL");
    out = std::move(*url);
    return true;
}

bool Coder<Date>::decode(const Value& value, Date& out, Error& error)
{
    const auto text = value.asString();
    if (!text)
        return detail::fail(error, "expected a string");
    const auto date = parseDate(*text);
    if (!date)
        return detail::fail(error, "expected a date as dd-MM-yyyy HH:mm:ss");
    out = *date;
    return true;
}

void Coder<Date>::encode(Writer& writer, const Date& in)
{
    if (const auto text = formatDate(in))
        writer.string(*text);
    else
        writer.markFailed();
}

}
