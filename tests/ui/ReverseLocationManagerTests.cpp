/*
 * Runs ReverseLocationManager against a scripted provider, from the request for a position to the
 * address handed to its handler. Starting only reports whether a fix was begun; the answers arrive
 * while the main loop runs. The provider first yields locations or an error, and a location then
 * goes to reverseGeocode for its placemarks. The provider is installed for the whole process, so
 * the fixture puts it in place before each test and resets it afterwards.
 */
#include "ui/ReverseLocationManager.h"

#include "app/AppTestSupport.h"

namespace {

// A provider whose answers the test sets.
class ScriptedProvider : public services::LocationProvider {
public:
    bool enabled = true;
    bool grants = true;
    // Each answer is either a list or an error. The defaults describe a run that is allowed and
    // finds a position, but no address for it.
    std::variant<std::vector<services::Location>, services::LocationError> fix = std::vector<services::Location>{{{40.4, -3.7}, 5}};
    std::variant<std::vector<services::Placemark>, services::LocationError> places = std::vector<services::Placemark>{};
    // Keeps each location that was looked up, so a test can tell how many lookups were made and
    // for which position.
    std::vector<services::Location> geocoded;

    bool locationServicesEnabled() const override { return enabled; }
    bool grantsWhenInUseAuthorization() const override { return grants; }
    std::variant<std::vector<services::Location>, services::LocationError> currentLocations() override { return fix; }
    std::variant<std::vector<services::Placemark>, services::LocationError> reverseGeocode(const services::Location& location) override
    {
        geocoded.push_back(location);
        return places;
    }
};

services::Placemark place(const char* postalCode)
{
    services::Placemark placemark;
    // The postal code is what tells one scripted address from another; the locality is the same
    // for all.
    placemark.postalCode = postalCode;
    placemark.locality = "Madrid";
    return placemark;
}

class ReverseLocationManagerTest : public apptest::ShellTest {
protected:
    void SetUp() override
    {
        apptest::ShellTest::SetUp();
        services::LocationManager::setProvider(provider);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so that neither the scripted provider nor a remembered
        // permission reaches the next test.
        services::LocationManager::resetForTesting();
        apptest::ShellTest::TearDown();
    }

    // Both fields are empty when the lookup worked but found no address, so an empty error alone
    // doesn't mean that there is a placemark.
    struct Call {
        std::optional<services::Placemark> placemark;
        std::optional<services::LocationError> error;
    };
    // Starts a fix and collects every handler call until the main loop is idle.
    std::vector<Call> locate(ReverseLocationManager& manager, bool expectStarted = true)
    {
        std::vector<Call> calls;
        // Replaces the handler of an earlier locate, so one manager can be used for several fixes,
        // each with its own list.
        manager.onReverseHandler = [&calls](std::optional<services::Placemark> placemark, std::optional<services::LocationError> error) {
            calls.push_back({std::move(placemark), std::move(error)});
        };
        EXPECT_EQ(manager.startReverseLocation(), expectStarted);
        // The handler refers to the local list, so the loop is emptied while that list still
        // exists. It also lets a second, unwanted call show up in the count.
        dispatch::runUntilIdle();
        return calls;
    }

    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
};

TEST_F(ReverseLocationManagerTest, AFixGivesTheFirstAddressOfTheFirstLocationOnce)
{
    // Two locations and two addresses, of which only the first of each may be used: one lookup,
    // for latitude 40.4, and one call, with "28013".
    provider->fix = std::vector<services::Location>{{{40.4, -3.7}, 5}, {{41.3, 2.1}, 5}};
    provider->places = std::vector<services::Placemark>{place("28013"), place("28014")};
    ReverseLocationManager manager;
    const auto calls = locate(manager);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].placemark);
    EXPECT_EQ(calls[0].placemark->postalCode, "28013");
    EXPECT_FALSE(calls[0].error);
    ASSERT_EQ(provider->geocoded.size(), 1u);
    EXPECT_EQ(provider->geocoded[0].coordinate.latitude, 40.4);

    // The same object serves a second fix.
    EXPECT_EQ(locate(manager).size(), 1u);
}

TEST_F(ReverseLocationManagerTest, DenialAndFailuresReachTheHandlerOnceWithTheError)
{
    struct Case {
        const char* name;
        bool grants;
        std::variant<std::vector<services::Location>, services::LocationError> fix;
        std::variant<std::vector<services::Placemark>, services::LocationError> places;
        std::optional<int> errorCode;
    };
    // The denied case has a good position and an address ready, so its error can only come from
    // the refusal. The last case is no failure: the handler is still called once, with neither a
    // placemark nor an error.
    const Case cases[] = {
        {"denied", false, std::vector<services::Location>{{{40.4, -3.7}, 5}}, std::vector<services::Placemark>{place("1")},
            services::LocationError::denied},
        {"no fix", true, services::LocationError{services::LocationError::locationUnknown, "sin posición"},
            std::vector<services::Placemark>{}, services::LocationError::locationUnknown},
        {"geocoder fails", true, std::vector<services::Location>{{{40.4, -3.7}, 5}},
            services::LocationError{services::LocationError::network, "sin red"}, services::LocationError::network},
        {"nothing found", true, std::vector<services::Location>{{{40.4, -3.7}, 5}}, std::vector<services::Placemark>{},
            std::nullopt},
    };
    for (const auto& c : cases) {
        // The user's answer is remembered for the process; each case asks afresh.
        services::LocationManager::resetForTesting();
        services::LocationManager::setProvider(provider);
        provider->grants = c.grants;
        provider->fix = c.fix;
        provider->places = c.places;
        // A new manager for each case, so nothing carries over from the one before.
        ReverseLocationManager manager;
        const auto calls = locate(manager);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_FALSE(calls[0].placemark) << c.name;
        EXPECT_EQ(calls[0].error.has_value(), c.errorCode.has_value()) << c.name;
        // A failed EXPECT doesn't stop the test, so both values are checked again before they are
        // read.
        if (calls[0].error && c.errorCode) {
            EXPECT_EQ(calls[0].error->code, *c.errorCode) << c.name;
        }
    }
}

TEST_F(ReverseLocationManagerTest, ServicesOffOrAnEmptyUpdateCallNothing)
{
    provider->enabled = false;
    ReverseLocationManager off;
    // With the services off, the start itself returns false and the handler is never called, so
    // callers must look at the return value to notice.
    EXPECT_TRUE(locate(off, false).empty());

    provider->enabled = true;
    // An empty list is not an error. The start succeeds, but there is no position to look up and
    // the handler stays silent.
    provider->fix = std::vector<services::Location>{};
    ReverseLocationManager empty;
    EXPECT_TRUE(locate(empty).empty());
}

TEST_F(ReverseLocationManagerTest, AnAnswerAfterTheOwnerIsGoneGoesNowhere)
{
    provider->places = std::vector<services::Placemark>{place("28013")};
    // Lives outside the inner scope, so the count can still be read once the manager is gone.
    int calls = 0;
    {
        ReverseLocationManager manager;
        manager.onReverseHandler = [&calls](auto, auto) { ++calls; };
        // The fix is under way when the scope ends and destroys the manager. The loop runs only
        // after that, and the late answer must find no handler to call.
        ASSERT_TRUE(manager.startReverseLocation());
    }
    dispatch::runUntilIdle();
    EXPECT_EQ(calls, 0);
}

}
