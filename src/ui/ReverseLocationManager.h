#pragma once
// One location fix turned into a postal address. Creating it asks, the first time, for permission
// to use the location while the application is in use; each start that returns true ends in
// exactly one call of `onReverseHandler`, on the main loop.
#include <functional>
#include <memory>
#include <optional>

#include "platform/services/LocationManager.h"

class ReverseLocationManager : public services::LocationManagerDelegate {
public:
    using Handler = std::function<void(std::optional<services::Placemark>, std::optional<services::LocationError>)>;

    ReverseLocationManager();
    ~ReverseLocationManager() override;
    ReverseLocationManager(const ReverseLocationManager&) = delete;
    ReverseLocationManager& operator=(const ReverseLocationManager&) = delete;

    std::unique_ptr<services::LocationManager> locationManager;
    // Installed by the owner before each start.
    Handler onReverseHandler;

    // False, and nothing else, when location services are off.
    bool startReverseLocation();

    void didUpdateLocations(services::LocationManager& manager, const std::vector<services::Location>& locations) override;
    void didFailWithError(services::LocationManager& manager, const services::LocationError& error) override;

private:
    void deliver(std::optional<services::Placemark> placemark, std::optional<services::LocationError> error);

    // The geocoder answers even after its owner is gone; the answer then goes nowhere.
    std::shared_ptr<ReverseLocationManager*> self_ = std::make_shared<ReverseLocationManager*>(this);
};
