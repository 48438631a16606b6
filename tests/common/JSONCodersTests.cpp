/*
 * Checks that the shared JSON encoder and decoder write dates as day-month-year wall-clock text
 * and enumerations as raw values, and refuse other forms. StoredThing is a small record that its
 * Codable specialisation maps to three keys. TimeZoneScope switches the zone of the process, so a
 * date can be written in one zone and read in another.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/Enumerations.h"
#include "common/JSONCoders.h"
#include "platform/json/JsonCoding.h"

namespace {

struct StoredThing {
    json::Date created;
    BrochureType type = BrochureType::beer;
    // When empty, the key is left out of the output and not written as null.
    std::optional<OrderState> state;

    friend bool operator==(const StoredThing&, const StoredThing&) = default;
};

// Sets the device's time zone for one test and puts the old one back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        // Copied before set runs, since setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        set(zone);
    }
    ~TimeZoneScope()
    {
        if (old_)
            set(old_->c_str());
        else {
            // An unset TZ is not the same as an empty one, so the variable is removed and not set
            // to "".
            unsetenv("TZ");
            tzset();
        }
    }
    static void set(const char* zone)
    {
        // The 1 overwrites an existing value, and tzset makes the C library take it up. This
        // affects the whole process, not just the calling thread.
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> old_;
};

}

template <>
struct json::Codable<StoredThing> {
    static void describe(json::Table<StoredThing>& table)
    {
        table.required("created", &StoredThing::created);
        table.required("type", &StoredThing::type);
        // Optional covers absence only: a state that is present must still be valid.
        table.optional("state", &StoredThing::state);
    }
};

TEST(JSONCoders, WritesLocalWallClockDatesCompactly)
{
    TimeZoneScope zone("Europe/Madrid");
    const StoredThing thing{json::Date{2020, 3, 5, 14, 7, 9}, BrochureType::digital, std::nullopt};
    EXPECT_EQ(makeJSONEncoder().encode(thing), R"({"created":"05-03-2020 14:07:09","type":100})");

    const auto decoded = makeJSONDecoder().decode<StoredThing>(R"({"created":"05-03-2020 14:07:09","type":100,"state":12})");
    ASSERT_TRUE(decoded) << decoded.error().describe();
    EXPECT_EQ(decoded->created, thing.created);
    EXPECT_EQ(decoded->state, OrderState::cloud);
}

TEST(JSONCoders, RefusesOtherDateFormsAndUnknownRawValues)
{
    // Each document has one defect: year-first date, unknown type 13, state 1 below the first
    // valid 2, and a number sent as text.
    const char* broken[] = {
        R"({"created":"2020-03-05 14:07:09","type":1})",
        R"({"created":"05-03-2020 14:07:09","type":13})",
        R"({"created":"05-03-2020 14:07:09","type":1,"state":1})",
        R"({"created":"05-03-2020 14:07:09","type":"1"})",
    };
    for (const char* document : broken)
        EXPECT_FALSE(makeJSONDecoder().decode<StoredThing>(document)) << document;
}

TEST(JSONCoders, DatesKeepTheirWallClockAcrossTimeZones)
{
    std::string stored;
    std::optional<std::chrono::system_clock::time_point> instantInNewYork;
    {
        TimeZoneScope zone("America/New_York");
        const StoredThing thing{json::Date{2020, 3, 5, 14, 7, 9}, BrochureType::beer, OrderState::sent};
        stored = makeJSONEncoder().encode(thing).value_or("");
        const auto back = makeJSONDecoder().decode<StoredThing>(stored);
        ASSERT_TRUE(back);
        EXPECT_EQ(back.value(), thing);
        // Taken inside the block, while New York is still the zone in force.
        instantInNewYork = back->created.toTimePoint();
    }
    TimeZoneScope zone("Asia/Tokyo");
    const auto read = makeJSONDecoder().decode<StoredThing>(stored);
    ASSERT_TRUE(read) << read.error().describe();
    // Same wall-clock time in the new zone, hence a different instant.
    EXPECT_EQ(read->created, (json::Date{2020, 3, 5, 14, 7, 9}));
    // On that day New York is at UTC-5 and Tokyo at UTC+9, so 14:07:09 is 19:07:09 UTC in the
    // first and 05:07:09 UTC in the second.
    EXPECT_EQ(*instantInNewYork - *read->created.toTimePoint(), std::chrono::hours(14));
    EXPECT_EQ(makeJSONEncoder().encode(read.value()), stored);
}
