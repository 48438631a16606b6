/*
 * Tests that a date formatter writes and reads dates by a pattern in the time zone named by TZ.
 * Most checks use one fixed moment, written out and read back, so a wrong offset or field shows as
 * a different text or date. TZ belongs to the whole process, so each test sets it through a scope
 * object before it uses a formatter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/text/DateFormatter.h"

namespace {

using namespace std::chrono;

// Sets TZ for one test and puts the old value back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
    }
    ~TimeZoneScope()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
    }

private:
    // Empty when TZ was not set before; the destructor then removes the variable instead of
    // leaving an empty one.
    std::optional<std::string> old_;
};

// 5 March 2020 14:07:09 UTC.
const text::Date march5 = sys_days{year{2020} / March / 5} + hours{14} + minutes{7} + seconds{9};

}

TEST(DateFormatter, WritesInTheDeviceTimeZone)
{
    {
        TimeZoneScope zone("UTC");
        EXPECT_EQ(text::DateFormatter("dd-MM-yyyy HH:mm:ss").string(march5), "05-03-2020 14:07:09");
    }
    {
        // Madrid is one hour ahead of UTC in early March, so 14:07:09 is written as 15:07:09, and
        // reading must take that hour off again.
        TimeZoneScope zone("Europe/Madrid");
        const text::DateFormatter formatter("dd-MM-yyyy HH:mm:ss");
        EXPECT_EQ(formatter.string(march5), "05-03-2020 15:07:09");
        EXPECT_EQ(formatter.date("05-03-2020 15:07:09"), march5);
    }
}

TEST(DateFormatter, FormatCanChangeBetweenUses)
{
    TimeZoneScope zone("UTC");
    text::DateFormatter formatter;
    // Without a pattern, writing gives an empty text and reading gives no date.
    EXPECT_EQ(formatter.string(march5), "");
    EXPECT_EQ(formatter.date("05-03-2020"), std::nullopt);
    // The order matters: the check after the loop reads a date with the last pattern set here.
    const std::pair<const char*, const char*> cases[] = {
        {"HH:mm", "14:07"},
        {"yyyy-MM-dd-HH-mm-ss", "2020-03-05-14-07-09"},
        {"dd-MM-yy", "05-03-20"},
        {"dd-MM-yyyy", "05-03-2020"},
    };
    for (auto [format, expected] : cases) {
        formatter.setDateFormat(format);
        EXPECT_EQ(formatter.dateFormat(), format);
        EXPECT_EQ(formatter.string(march5), expected) << format;
    }
    // The pattern has no time fields, so the result is midnight of that day.
    EXPECT_EQ(formatter.date("05-03-2020"), sys_days{year{2020} / March / 5});
}

TEST(DateFormatter, ReadsStrictly)
{
    TimeZoneScope zone("UTC");
    const text::DateFormatter formatter("dd-MM-yyyy HH:mm:ss");
    EXPECT_EQ(formatter.date("05-03-2020 14:07:09"), march5);
    // One kind of failure per entry: field order, day 32, month 13, hour 25, missing time,
    // trailing text and empty input.
    const char* refused[] = {
        "2020-03-05 14:07:09",
        "32-03-2020 14:07:09",
        "05-13-2020 14:07:09",
        "05-03-2020 25:07:09",
        "05-03-2020",
        "05-03-2020 14:07:09 extra",
        "",
    };
    for (const char* text : refused)
        EXPECT_EQ(formatter.date(text), std::nullopt) << text;
}

TEST(DateFormatter, OneFormatterServesSeveralThreads)
{
    TimeZoneScope zone("UTC");
    const text::DateFormatter formatter("dd-MM-yyyy HH:mm:ss");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&formatter, &wrong, thread] {
            for (int step = 0; step < 200; ++step) {
                // Each thread works on its own day, and whole seconds survive the pattern, so a
                // mismatch means that the calls disturbed each other.
                const text::Date date = march5 + hours{thread * 24} + seconds{step};
                if (formatter.date(formatter.string(date)) != date)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
