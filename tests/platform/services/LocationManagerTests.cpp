/*
 * Checks the way from a location request to a fix and from the fix to an address, with simulated
 * providers in place of a device. A provider is either set by the test or described by
 * location.conf in the device folder. The manager answers through its delegate and the geocoder
 * through a callback, so the helpers run the dispatch loop before they return what was heard. The
 * provider is static to LocationManager, so it is reset around a test and between the cases of a
 * loop.
 */
#include "platform/services/LocationManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "support/TestSupport.h"

using services::Location;
using services::LocationAuthorizationStatus;
using services::LocationError;
using services::LocationManager;
using services::Placemark;
using services::SimulatedLocation;

namespace {

class RecordingDelegate final : public services::LocationManagerDelegate {
public:
    std::vector<std::vector<Location>> updates;
    std::vector<LocationError> failures;
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override { updates.push_back(locations); }
    void didFailWithError(LocationManager&, const LocationError& error) override { failures.push_back(error); }
};

struct GeocodeAnswer {
    std::optional<std::vector<Placemark>> placemarks;
    std::optional<LocationError> error;
};

// Turns the callback into a return value by running the loop until the answer is in. If none
// comes, the expectation fails and the caller gets neither placemarks nor an error.
GeocodeAnswer reverseGeocode(const Location& location)
{
    std::optional<GeocodeAnswer> answer;
    services::Geocoder().reverseGeocodeLocation(location, [&](auto placemarks, auto error) {
        answer = GeocodeAnswer{std::move(placemarks), std::move(error)};
    });
    EXPECT_TRUE(dispatch::runUntil([&] { return answer.has_value(); }));
    return answer.value_or(GeocodeAnswer{});
}

// The complete case: permission granted, a fix and an address. The failure tests copy it and take
// one thing away, so the cause of the failure is known.
SimulatedLocation madrid()
{
    Placemark placemark;
    placemark.thoroughfare = "Calle Mayor";
    placemark.subThoroughfare = "1";
    placemark.postalCode = "28013";
    placemark.locality = "Madrid";
    placemark.administrativeArea = "Comunidad de Madrid";
    placemark.country = "España";
    return {true, true, Location{{40.4168, -3.7038}, 5}, placemark};
}

class LocationManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        dispatch::resetForTesting();
        LocationManager::resetForTesting();
        // The folder is new for each test, so a location.conf written by one is not seen by the
        // next.
        foundation::setDeviceHome(home.path());
    }
    void TearDown() override
    {
        LocationManager::resetForTesting();
        dispatch::resetForTesting();
    }

    // Asks for permission and one fix, as a screen does, and returns what the delegate heard.
    RecordingDelegate fix()
    {
        // Declared before the manager so that it outlives it, as the manager is given a plain
        // pointer. The loop is drained before the return, so the caller gets a delegate that
        // already holds the answers.
        RecordingDelegate delegate;
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.requestWhenInUseAuthorization();
        manager.requestLocation();
        EXPECT_TRUE(dispatch::runUntilIdle());
        return delegate;
    }

    testsupport::TemporaryFolder home;
};

TEST_F(LocationManagerTest, TestProviderGivesAFixAndItsAddress)
{
    LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(madrid()));
    auto delegate = fix();
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorizationStatus::authorizedWhenInUse);
    ASSERT_EQ(delegate.updates.size(), 1u);
    ASSERT_EQ(delegate.updates[0].size(), 1u);
    EXPECT_DOUBLE_EQ(delegate.updates[0][0].coordinate.latitude, 40.4168);

    auto answer = reverseGeocode(delegate.updates[0][0]);
    EXPECT_FALSE(answer.error);
    ASSERT_TRUE(answer.placemarks);
    ASSERT_EQ(answer.placemarks->size(), 1u);
    auto address = answer.placemarks->front().addressDictionary();
    EXPECT_EQ(address["ZIP"], "28013");
    EXPECT_EQ(address["State"], "Comunidad de Madrid");
    EXPECT_EQ(address["City"], "Madrid");
    // Street joins thoroughfare "Calle Mayor" and subThoroughfare "1" with a comma. madrid() sets
    // no sublocality, and a part that is not set gets no key rather than an empty value.
    EXPECT_EQ(address["Street"], "Calle Mayor, 1");
    EXPECT_FALSE(address.contains("SubLocality"));
}

TEST_F(LocationManagerTest, FailuresComeBackAsErrors)
{
    struct Case {
        const char* name;
        std::optional<SimulatedLocation> provider;   // none: no provider at all
        int code;
    };
    auto refused = madrid();
    refused.grantsAuthorization = false;
    auto noFix = madrid();
    noFix.location.reset();
    for (const auto& testCase : {Case{"no provider", std::nullopt, LocationError::locationUnknown},
                                 Case{"permission refused", refused, LocationError::denied},
                                 Case{"no fix", noFix, LocationError::locationUnknown}}) {
        SCOPED_TRACE(testCase.name);
        LocationManager::resetForTesting();
        if (testCase.provider)
            LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(*testCase.provider));
        // Enabled does not promise a fix: it stays true without a provider and with one that
        // refuses permission.
        EXPECT_TRUE(LocationManager::locationServicesEnabled());
        auto delegate = fix();
        EXPECT_TRUE(delegate.updates.empty());
        ASSERT_EQ(delegate.failures.size(), 1u);
        EXPECT_EQ(delegate.failures[0].code, testCase.code);
    }
    // With no provider the geocoder fails too.
    LocationManager::resetForTesting();
    auto answer = reverseGeocode(Location{});
    EXPECT_FALSE(answer.placemarks);
    EXPECT_TRUE(answer.error);
}

TEST_F(LocationManagerTest, DeviceFolderFileDescribesTheProvider)
{
    {
        // The inner block closes the file, so its text is written out before the manager reads it.
        std::ofstream file(home.path() / "location.conf");
        // Covers the format: a comment line, the equals sign with and without spaces, and an
        // unknown key. The lines after the unknown key still count, as ZIP and City below show.
        file << "# a bar in Sevilla\n"
                "latitude = 37.3891\n"
                "longitude=-5.9845\n"
                "altitude = 7\n"              // unknown: skipped
                "postalCode = 41004\n"
                "locality = Sevilla\n"
                "province = Sevilla\n";
    }
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    auto delegate = fix();
    ASSERT_EQ(delegate.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate.updates[0][0].coordinate.longitude, -5.9845);
    auto answer = reverseGeocode(delegate.updates[0][0]);
    ASSERT_TRUE(answer.placemarks && answer.placemarks->size() == 1);
    auto address = answer.placemarks->front().addressDictionary();
    EXPECT_EQ(address["ZIP"], "41004");
    EXPECT_EQ(address["City"], "Sevilla");

    // Without address keys the geocoder finds nothing and reports no error; switched off, no fix.
    {
        std::ofstream file(home.path() / "location.conf");
        file << "enabled = no\nlatitude = 37.3891\nlongitude = -5.9845\n";
    }
    // No reset stands between the two files, so the new content must be picked up without one.
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    // An empty list without an error means there is a provider but it has no address, unlike the
    // case without any provider, which gives an error and no list.
    auto nothing = reverseGeocode(Location{});
    ASSERT_TRUE(nothing.placemarks);
    EXPECT_TRUE(nothing.placemarks->empty());
    EXPECT_FALSE(nothing.error);

    auto bad = SimulatedLocation::load(home.path() / "missing.conf");
    EXPECT_FALSE(bad);
}

// The console's user has no device that knows its place: a fix or an address the device folder's
// file cannot give says what to write there; a provider a test set says nothing.
TEST_F(LocationManagerTest, WithoutASetUpTheUserIsToldWhatToWriteAndWhere)
{
    const std::string file = (home.path() / "location.conf").string();
    struct Case {
        const char* name;
        std::optional<std::string> settings;   // none: no file
        const char* told;                      // nullptr: nothing
    };
    const Case cases[] = {
        {"no file", std::nullopt, "ubicación: el dispositivo no tiene ubicación. Escribe en "},
        {"no coordinates", "postalCode = 41004\n", "ubicación: el dispositivo no sabe dónde está: faltan latitude y longitude. Escribe en "},
        {"no address", "latitude = 37.3891\nlongitude = -5.9845\n", "ubicación: el dispositivo no da ninguna dirección de su sitio. Escribe en "},
        {"an address", "latitude = 37.3891\nlongitude = -5.9845\nlocality = Sevilla\n", nullptr},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts with no provider set and no file left over, so the settings written
        // here alone decide what is said.
        LocationManager::resetForTesting();
        std::filesystem::remove(file);
        if (testCase.settings)
            std::ofstream(file) << *testCase.settings;
        // The capture spans both the fix and the geocoding, since a missing address comes to light
        // only in the second step.
        testing::internal::CaptureStderr();
        auto delegate = fix();
        if (!delegate.updates.empty())
            reverseGeocode(delegate.updates[0][0]);
        const std::string log = testing::internal::GetCapturedStderr();
        if (testCase.told) {
            EXPECT_NE(log.find(std::string(testCase.told) + file + " una línea por dato, por ejemplo: latitude = 40.4168"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("ubicación:"), std::string::npos) << log;
        }
    }

    LocationManager::resetForTesting();
    auto noFix = madrid();
    noFix.location.reset();
    LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(noFix));
    testing::internal::CaptureStderr();
    // The fix fails, yet nothing is written: the advice is about the file, which has no say once a
    // test has set the provider.
    EXPECT_EQ(fix().failures.size(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LocationManagerTest, ResultForAManagerThatIsGoneIsDropped)
{
    LocationManager::setProvider(std::make_shared<services::SimulatedLocationProvider>(madrid()));
    // Lives outside the block so that it can be examined after the manager is gone. The loop has
    // not run when the manager is destroyed, so the answer to its request would come afterwards
    // and must reach nobody.
    RecordingDelegate delegate;
    {
        LocationManager manager;
        manager.setDelegate(&delegate);
        manager.requestWhenInUseAuthorization();
        manager.requestLocation();
    }
    ASSERT_TRUE(dispatch::runUntilIdle());
    EXPECT_TRUE(delegate.updates.empty());
    EXPECT_TRUE(delegate.failures.empty());
}

}
