/*
 * Answers location, authorization and address requests from a replaceable provider, by default one
 * built from a settings file in the device's home folder. Each request looks the provider up
 * afresh through currentProvider and delivers its answer later on the main loop, to the manager's
 * delegate or the geocoder's completion. The provider and the authorization status are shared by
 * the whole process under one mutex, while each manager keeps its delegate in a State of its own.
 * Queued work holds that State weakly, so nothing is delivered once the manager is gone.
 */
#include "platform/services/LocationManager.h"

#include <charconv>
#include <sstream>
#include <iostream>
#include <mutex>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

namespace services {

namespace {

const char* const settingsFileName = "location.conf";

// Process-wide state. The mutex isn't recursive, so currentProvider, isSettingsProvider and
// authorizationStatus must not be called while it is held.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<LocationProvider> provider;
    LocationAuthorizationStatus status = LocationAuthorizationStatus::notDetermined;
    // The device folder's file as last read, kept until the file changes.
    std::optional<std::string> settingsText;
    std::shared_ptr<LocationProvider> settingsProvider;
};

Shared& shared()
{
    // Never destroyed, so work still running at process exit can use it.
    static Shared* instance = new Shared();
    return *instance;
}

// The provider a test set, else the device folder's file as it is now (an edit counts from the
// next request on; an unchanged file is not parsed again), else none.
std::shared_ptr<LocationProvider> currentProvider()
{
    std::lock_guard lock(shared().mutex);
    if (shared().provider)
        return shared().provider;
    auto text = foundation::readFile(foundation::deviceHome() / settingsFileName);
    if (!text)
        return nullptr;
    // Compares the whole text rather than a file time. An unchanged file gives back the same
    // provider object, which isSettingsProvider relies on when it compares pointers.
    if (text != shared().settingsText) {
        shared().settingsText = text;
        shared().settingsProvider = std::make_shared<SimulatedLocationProvider>(SimulatedLocation::parse(*text));
    }
    return shared().settingsProvider;
}

// Whether the provider is the device folder's file, which the user writes by hand.
bool isSettingsProvider(const std::shared_ptr<LocationProvider>& provider)
{
    std::lock_guard lock(shared().mutex);
    // False as well if the file was edited since the provider was obtained, as a new object has
    // then taken its place.
    return provider && provider == shared().settingsProvider && !shared().provider;
}

// No device answers here: the console's user learns what to write, and where, to give it a place.
void explainSettings(std::string_view missing)
{
    std::cerr << "ubicación: " << missing << ". Escribe en " << (foundation::deviceHome() / settingsFileName).string()
              << " una línea por dato, por ejemplo: latitude = 40.4168, longitude = -3.7038, postalCode = 28013, "
                 "locality = Madrid, province = Madrid"
              << std::endl;
}

// Carriage returns are stripped too, so files with Windows line endings read the same. Text of
// nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view text)
{
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<double> parseDegrees(std::string_view text, double limit)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number, so "40.4N" fails. The range test is written in the
    // negative to turn away NaN, which from_chars accepts and which fails every comparison. With a
    // limit of 90, both 90 and -90 pass and 90.1 doesn't.
    if (error != std::errc() || end != text.data() + text.size() || !(value >= -limit && value <= limit))
        return std::nullopt;
    return value;
}

std::optional<bool> parseChoice(std::string_view text, std::string_view yes, std::string_view no)
{
    if (text == yes)
        return true;
    if (text == no)
        return false;
    return std::nullopt;
}

LocationError noFixError()
{
    return {LocationError::locationUnknown, "The location could not be determined"};
}

}

std::map<std::string, std::string> Placemark::addressDictionary() const
{
    std::map<std::string, std::string> address;
    // Leaves out absent fields, so a key in the result means the placemark had a value, possibly
    // an empty one.
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            address[key] = *value;
    };
    put("Name", name);
    put("Thoroughfare", thoroughfare);
    put("SubThoroughfare", subThoroughfare);
    // Street "Gran Vía" with number "28" gives "Gran Vía, 28". A street alone stands as it is, and
    // a number alone gives no Street entry.
    if (thoroughfare && subThoroughfare)
        address["Street"] = *thoroughfare + ", " + *subThoroughfare;
    else
        put("Street", thoroughfare);
    put("ZIP", postalCode);
    put("City", locality);
    put("SubLocality", subLocality);
    put("State", administrativeArea);
    put("SubAdministrativeArea", subAdministrativeArea);
    put("Country", country);
    put("CountryCode", isoCountryCode);
    return address;
}

std::optional<SimulatedLocation> SimulatedLocation::load(const std::filesystem::path& file)
{
    auto text = foundation::readFile(file);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

// Reads one "key = value" per line, skipping blank lines and those starting with #. It never fails
// as a whole: a line it can't use is reported on stderr with its number and the rest still counts.
// When a key appears twice, the later line replaces the earlier.
SimulatedLocation SimulatedLocation::parse(const std::string& text)
{
    std::istringstream in(text);
    SimulatedLocation simulated;
    Placemark placemark;
    bool hasAddress = false;
    std::optional<double> latitude;
    std::optional<double> longitude;
    // Member pointers let a single branch below fill any address field. Keys are matched exactly,
    // capitals included.
    const std::map<std::string_view, std::optional<std::string> Placemark::*> addressKeys = {
        {"name", &Placemark::name},
        {"street", &Placemark::thoroughfare},
        {"number", &Placemark::subThoroughfare},
        {"postalCode", &Placemark::postalCode},
        {"locality", &Placemark::locality},
        {"subLocality", &Placemark::subLocality},
        {"province", &Placemark::administrativeArea},
        {"subAdministrativeArea", &Placemark::subAdministrativeArea},
        {"country", &Placemark::country},
        {"countryCode", &Placemark::isoCountryCode},
    };

    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        auto equals = content.find('=');
        std::string_view key = trimmed(content.substr(0, equals));
        // Only the first equals sign splits the line, so "name = A=B" gives the value "A=B". The
        // views point into line, which the next getline overwrites, so a value that is kept must
        // be copied.
        std::string_view value = equals == std::string_view::npos ? std::string_view() : trimmed(content.substr(equals + 1));
        bool understood = equals != std::string_view::npos;
        // A line without an equals sign skips all the branches and is reported at the end of the
        // loop.
        if (!understood) {
        } else if (key == "enabled") {
            auto choice = parseChoice(value, "yes", "no");
            understood = choice.has_value();
            // An unknown word leaves the setting as it was.
            simulated.servicesEnabled = choice.value_or(simulated.servicesEnabled);
        } else if (key == "authorization") {
            auto choice = parseChoice(value, "granted", "denied");
            understood = choice.has_value();
            simulated.grantsAuthorization = choice.value_or(simulated.grantsAuthorization);
        } else if (key == "latitude") {
            latitude = parseDegrees(value, 90);
            understood = latitude.has_value();
        } else if (key == "longitude") {
            longitude = parseDegrees(value, 180);
            understood = longitude.has_value();
        } else if (auto field = addressKeys.find(key); field != addressKeys.end()) {
            // An empty value is accepted: "name =" stores an empty string and still counts as an
            // address.
            placemark.*(field->second) = std::string(value);
            hasAddress = true;
        } else {
            understood = false;
        }
        if (!understood)
            std::cerr << settingsFileName << ": la línea " << lineNumber << " no se entiende y se omite" << std::endl;
    }
    // One coordinate without the other gives no location, but the address lines are still used.
    if (latitude && longitude) {
        simulated.location = Location{{*latitude, *longitude}, 5};
        placemark.location = simulated.location;
    }
    // Coordinates alone leave the placemark unset, so reverse geocoding then answers with an empty
    // list instead of an address without fields.
    if (hasAddress)
        simulated.placemark = std::move(placemark);
    return simulated;
}

std::variant<std::vector<Location>, LocationError> SimulatedLocationProvider::currentLocations()
{
    if (!simulated_.location)
        return noFixError();
    return std::vector<Location>{*simulated_.location};
}

// The location asked about plays no part: the same placemark answers for any coordinates. Having
// none is an empty list, not an error.
std::variant<std::vector<Placemark>, LocationError> SimulatedLocationProvider::reverseGeocode(const Location&)
{
    if (!simulated_.placemark)
        return std::vector<Placemark>{};
    return std::vector<Placemark>{*simulated_.placemark};
}

// Kept apart from the manager so that queued work can hold it weakly. The mutex guards the
// delegate; the owner is set once, in the constructor.
struct LocationManager::State {
    std::mutex mutex;
    LocationManagerDelegate* delegate = nullptr;
    LocationManager* owner = nullptr;
};

LocationManager::LocationManager() : state_(std::make_shared<State>())
{
    state_->owner = this;
}

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled()
{
    auto provider = currentProvider();
    // Without a provider the services count as enabled, and it is the later request for a location
    // that fails.
    return !provider || provider->locationServicesEnabled();
}

LocationAuthorizationStatus LocationManager::authorizationStatus()
{
    std::lock_guard lock(shared().mutex);
    return shared().status;
}

void LocationManager::setDelegate(LocationManagerDelegate* delegate)
{
    std::lock_guard lock(state_->mutex);
    state_->delegate = delegate;
}

LocationManagerDelegate* LocationManager::delegate() const
{
    std::lock_guard lock(state_->mutex);
    return state_->delegate;
}

void LocationManager::requestWhenInUseAuthorization()
{
    // Fetched before the lock below, because currentProvider takes the same mutex.
    auto provider = currentProvider();
    LocationAuthorizationStatus status;
    {
        std::lock_guard lock(shared().mutex);
        // The first answer stands for the whole process. Later calls, from any manager, neither
        // ask again nor notify their delegate.
        if (shared().status != LocationAuthorizationStatus::notDetermined)
            return;
        // Without a provider the user says yes; the fix itself then fails.
        bool granted = !provider || provider->grantsWhenInUseAuthorization();
        shared().status = granted ? LocationAuthorizationStatus::authorizedWhenInUse : LocationAuthorizationStatus::denied;
        status = shared().status;
    }
    std::weak_ptr<State> weak = state_;
    dispatch::main().async([weak, status] {
        auto state = weak.lock();
        if (!state)
            return;
        // The delegate is read at delivery, so one set after the request still hears the answer.
        // It is called with no lock held and may make further requests.
        if (auto* delegate = state->owner->delegate())
            delegate->didChangeAuthorization(*state->owner, status);
    });
}

void LocationManager::requestLocation()
{
    std::weak_ptr<State> weak = state_;
    dispatch::main().async([weak] {
        auto state = weak.lock();
        if (!state)
            return;
        // Stands as the answer when there is no provider; every other path replaces it.
        std::variant<std::vector<Location>, LocationError> result = noFixError();
        auto status = authorizationStatus();
        // A status not yet determined is refused as well, so authorization has to be requested
        // first.
        if (status != LocationAuthorizationStatus::authorizedWhenInUse && status != LocationAuthorizationStatus::authorizedAlways) {
            result = LocationError{LocationError::denied, "The use of the location is not allowed"};
        } else if (auto provider = currentProvider()) {
            if (!provider->locationServicesEnabled())
                result = LocationError{LocationError::denied, "Location services are disabled"};
            else
                result = provider->currentLocations();
            const auto* failure = std::get_if<LocationError>(&result);
            // The hint goes only to someone using the settings file. A provider set through
            // setProvider can fail this way without printing anything.
            if (failure && failure->code == LocationError::locationUnknown && isSettingsProvider(provider))
                explainSettings("el dispositivo no sabe dónde está: faltan latitude y longitude");
        } else {
            explainSettings("el dispositivo no tiene ubicación");
        }
        auto* delegate = state->owner->delegate();
        if (!delegate)
            return;
        if (auto* locations = std::get_if<std::vector<Location>>(&result))
            delegate->didUpdateLocations(*state->owner, *locations);
        else
            delegate->didFailWithError(*state->owner, std::get<LocationError>(result));
    });
}

void LocationManager::setProvider(std::shared_ptr<LocationProvider> provider)
{
    std::lock_guard lock(shared().mutex);
    shared().provider = std::move(provider);
}

void LocationManager::resetForTesting()
{
    std::lock_guard lock(shared().mutex);
    shared().provider = nullptr;
    shared().status = LocationAuthorizationStatus::notDetermined;
    // Forgetting the text makes the next request parse the file again, even if it hasn't changed.
    shared().settingsText.reset();
    shared().settingsProvider = nullptr;
}

// Needs no authorization and calls the completion exactly once, on the main loop, with either
// placemarks or an error. An empty list still counts as success.
void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion)
{
    dispatch::main().async([location, completion = std::move(completion)] {
        // Looked up when the work runs, not when it was asked for, so a provider set in between is
        // the one that answers.
        auto provider = currentProvider();
        if (!provider) {
            completion(std::nullopt, LocationError{LocationError::network, "No geocoding service is available"});
            return;
        }
        auto result = provider->reverseGeocode(location);
        auto* placemarks = std::get_if<std::vector<Placemark>>(&result);
        if (placemarks && placemarks->empty() && isSettingsProvider(provider))
            explainSettings("el dispositivo no da ninguna dirección de su sitio");
        if (placemarks)
            completion(std::move(*placemarks), std::nullopt);
        else
            completion(std::nullopt, std::get<LocationError>(result));
    });
}

}
