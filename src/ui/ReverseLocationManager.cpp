/*
 * Asks for one position, hands the first one received to a geocoder and passes the outcome to the
 * owner's handler. An answer comes back through didUpdateLocations or didFailWithError, and both
 * end in deliver.
 */
#include "ui/ReverseLocationManager.h"

ReverseLocationManager::ReverseLocationManager()
    : locationManager(std::make_unique<services::LocationManager>())
{
    locationManager->requestWhenInUseAuthorization();
}

ReverseLocationManager::~ReverseLocationManager()
{
    locationManager->setDelegate(nullptr);
}

bool ReverseLocationManager::startReverseLocation()
{
    if (!services::LocationManager::locationServicesEnabled())
        return false;
    // The delegate is set before the request, so that the answer finds a receiver.
    locationManager->setDelegate(this);
    locationManager->distanceFilter = services::distanceFilterNone;
    locationManager->desiredAccuracy = services::locationAccuracyBest;
    locationManager->requestLocation();
    return true;
}

void ReverseLocationManager::didUpdateLocations(services::LocationManager&, const std::vector<services::Location>& locations)
{
    if (locations.empty())
        return;
    // The callback holds the pointer cell weakly: a strong copy would keep the cell alive but not
    // the manager it points to, and lock() could no longer tell that the manager is gone.
    std::weak_ptr<ReverseLocationManager*> owner = self_;
    services::Geocoder().reverseGeocodeLocation(locations.front(),
        [owner](std::optional<std::vector<services::Placemark>> placemarks, std::optional<services::LocationError> error) {
            auto alive = owner.lock();
            if (!alive)
                return;
            // An empty list without an error also takes the else branch, so the handler can
            // receive two empty optionals.
            if (!error && placemarks && !placemarks->empty())
                (*alive)->deliver(placemarks->front(), std::nullopt);
            else
                (*alive)->deliver(std::nullopt, error);
        });
}

void ReverseLocationManager::didFailWithError(services::LocationManager&, const services::LocationError& error)
{
    deliver(std::nullopt, error);
}

void ReverseLocationManager::deliver(std::optional<services::Placemark> placemark, std::optional<services::LocationError> error)
{
    // An owner that installed no handler simply gets nothing.
    if (onReverseHandler)
        onReverseHandler(std::move(placemark), std::move(error));
}
