#pragma once
// The device's location: when-in-use permission, one location fix, and reverse geocoding to a
// placemark. Fixes and addresses come from a provider: one set by a test, else the device
// folder's "location.conf", else none, and then every fix fails with an error.
//
// "location.conf" (in the device folder) holds `key = value` lines; '#' starts a comment:
//   enabled = yes              location services on (yes | no; default yes)
//   authorization = granted    the user's answer to the permission question (granted | denied)
//   latitude = 40.4168         the fix, in degrees; without both, the fix fails
//   longitude = -3.7038
//   name, street, number, postalCode, locality, subLocality, province,
//   subAdministrativeArea, country, countryCode
//                              the address found there; with none of them the geocoder finds nothing
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace services {

enum class LocationAuthorizationStatus { notDetermined, restricted, denied, authorizedAlways, authorizedWhenInUse };

struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
};

struct Location {
    LocationCoordinate coordinate;
    double horizontalAccuracy = 0;     // metres
};

struct LocationError {
    // The platform's numbers for the errors callers meet.
    static constexpr int locationUnknown = 0;
    static constexpr int denied = 1;
    static constexpr int network = 2;
    static constexpr int geocodeFoundNoResult = 8;

    int code = locationUnknown;
    std::string localizedDescription;
};

struct Placemark {
    std::optional<Location> location;
    std::optional<std::string> name;
    std::optional<std::string> thoroughfare;           // street
    std::optional<std::string> subThoroughfare;        // number
    std::optional<std::string> postalCode;
    std::optional<std::string> locality;               // city
    std::optional<std::string> subLocality;
    std::optional<std::string> administrativeArea;     // province or state
    std::optional<std::string> subAdministrativeArea;
    std::optional<std::string> country;
    std::optional<std::string> isoCountryCode;

    // The address under the platform's keys, present values only: "Name", "Street",
    // "Thoroughfare", "SubThoroughfare", "ZIP", "City", "SubLocality", "State",
    // "SubAdministrativeArea", "Country", "CountryCode".
    std::map<std::string, std::string> addressDictionary() const;
};

// Where fixes and addresses come from.
class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual bool locationServicesEnabled() const { return true; }
    // The user's answer when asked for when-in-use permission.
    virtual bool grantsWhenInUseAuthorization() const { return true; }
    // The locations of one update (possibly none), or why there is no fix.
    virtual std::variant<std::vector<Location>, LocationError> currentLocations() = 0;
    // The placemarks found at the location (possibly none), or why the lookup failed.
    virtual std::variant<std::vector<Placemark>, LocationError> reverseGeocode(const Location& location) = 0;
};

// A provider with one fixed answer, as "location.conf" describes.
struct SimulatedLocation {
    bool servicesEnabled = true;
    bool grantsAuthorization = true;
    std::optional<Location> location;       // none: the fix fails
    std::optional<Placemark> placemark;     // none: the geocoder finds nothing

    // Nothing when the file is missing or unreadable; unknown keys and bad values are skipped, and
    // the line of each is named on the terminal.
    static std::optional<SimulatedLocation> load(const std::filesystem::path& file);
    static SimulatedLocation parse(const std::string& text);
};

class SimulatedLocationProvider final : public LocationProvider {
public:
    explicit SimulatedLocationProvider(SimulatedLocation simulated) : simulated_(std::move(simulated)) {}
    bool locationServicesEnabled() const override { return simulated_.servicesEnabled; }
    bool grantsWhenInUseAuthorization() const override { return simulated_.grantsAuthorization; }
    std::variant<std::vector<Location>, LocationError> currentLocations() override;
    std::variant<std::vector<Placemark>, LocationError> reverseGeocode(const Location& location) override;

private:
    SimulatedLocation simulated_;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) = 0;
    virtual void didFailWithError(LocationManager& manager, const LocationError& error) = 0;
    virtual void didChangeAuthorization(LocationManager&, LocationAuthorizationStatus) {}
};

inline constexpr double distanceFilterNone = -1;
inline constexpr double locationAccuracyBest = -1;

class LocationManager {
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool locationServicesEnabled();
    static LocationAuthorizationStatus authorizationStatus();

    // Not owned; the delegate usually owns the manager. Results for a manager that is gone are dropped.
    void setDelegate(LocationManagerDelegate* delegate);
    LocationManagerDelegate* delegate() const;
    double distanceFilter = distanceFilterNone;
    double desiredAccuracy = locationAccuracyBest;

    // Asks once; the answer is the provider's. The delegate hears a change on the main loop.
    void requestWhenInUseAuthorization();
    // One fix: the delegate hears the locations or the error on the main loop.
    void requestLocation();

    // The provider for the whole process (nullptr: the device folder's file, if any).
    static void setProvider(std::shared_ptr<LocationProvider> provider);
    static void resetForTesting();

    struct State;

private:
    std::shared_ptr<State> state_;
};

class Geocoder {
public:
    // Exactly one call of the completion, on the main loop, even when the geocoder is gone by then.
    using Completion = std::function<void(std::optional<std::vector<Placemark>> placemarks, std::optional<LocationError> error)>;
    void reverseGeocodeLocation(const Location& location, Completion completion);
};

}
