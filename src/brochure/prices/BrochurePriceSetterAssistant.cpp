// The price guidance of a row: the bar's place from the device's location, a searched address or
// none, then the server's recommended prices for the row's format, shown on the guidance screen.
// Nothing here changes the table or the draft.
#include "brochure/prices/BrochurePriceSetterViewController.h"

#include "brochure/BrochureVeil.h"
#include "network/NetworkManager.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"
#include "ui/ReverseLocationManager.h"

// Shared by the three steps that check the connection before they go on: the answered
// confirmation, the typed address and the chosen address.
void BrochurePriceSetterViewController::showOfflineDialog()
{
    ui::AlertPresenter::show(*this, "Error", "No hay conexión a internet.", "Aceptar", std::nullopt, {});
}

// Opens the chain for one row: locate the device, confirm the place or type an address, then ask
// the server. Each step hands over to the next through a callback, and between them the row
// survives only as selectedProductIdentifier, which requestPriceRecommendation reads at the end.
void BrochurePriceSetterViewController::startPriceAssistant(int row)
{
    const PriceRow* tapped = rowAt(row);
    if (!tapped)
        return;
    // Copied from the row before storePendingPrice, which can end a price edit and so replace the
    // list that tapped points into.
    selectedProductIdentifier = tapped->productIdentifier;
    storePendingPrice();
    postVisibilityVeil(true);
    if (!locationManager)
        locationManager = std::make_unique<ReverseLocationManager>();
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    // Set before the start, so that an answer finds its handler. The weak pointer lets the screen
    // go away while the search is still running.
    locationManager->onReverseHandler = [weak](std::optional<services::Placemark> place, std::optional<services::LocationError> error) {
        if (auto self = weak.lock())
            self->handleReverseLocation(std::move(place), std::move(error));
    };
    // When the start is refused, the veil is lifted here instead of in handleReverseLocation.
    if (!locationManager->startReverseLocation()) {
        postVisibilityVeil(false);
        ui::AlertPresenter::show(*this, std::nullopt, "No se puede utilizar la ubicación, está deshabilitada.", "Aceptar", std::nullopt, {});
    }
}

void BrochurePriceSetterViewController::handleReverseLocation(std::optional<services::Placemark> place,
    std::optional<services::LocationError> error)
{
    postVisibilityVeil(false);
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    if (error) {
        // "Reintentar" is passed in the cancel button's place, which is why the handler retries on
        // cancelButtonIndex; "Cancelar" ends the chain.
        ui::AlertPresenter::show(*this, "Error",
            "No se ha podido obtener la localización. Habilite los permisos de ubicación para la app.", "Reintentar", std::nullopt,
            {"Cancelar"}, [weak](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
                auto self = weak.lock();
                if (self && buttonIndex == alert.cancelButtonIndex() && self->locationManager)
                    self->locationManager->startReverseLocation();
            });
        return;
    }
    if (!place)
        return;
    // Joins the parts that exist: 28001 and Madrid give "28001, Madrid", a place without a postal
    // code gives "Madrid", and one with neither gives an empty text.
    std::string placeText = place->postalCode.value_or("");
    if (place->locality)
        placeText += (placeText.empty() ? "" : ", ") + *place->locality;
    ui::AlertPresenter::show(*this, "¿Desea utilizar la siguiente ubicación?", placeText, "Sí", std::nullopt, {"Especificar", "No"},
        [weak, confirmed = *place](ui::AlertController&, const ui::AlertAction&, int buttonIndex) {
            if (auto self = weak.lock())
                self->handleLocationConfirmation(buttonIndex, confirmed);
        });
}

// The confirmation's buttons: the cancel button "Sí" (0), then "Especificar" (1) and "No".
void BrochurePriceSetterViewController::handleLocationConfirmation(int buttonIndex, const services::Placemark& place)
{
    // Comes before the connection check because searchAddress makes its own once the address is
    // typed.
    if (buttonIndex == 1) {
        askForAddress();
        return;
    }
    if (!NetworkManager::isConnectedToNetwork()) {
        showOfflineDialog();
        return;
    }
    // "No" still asks for guidance, with postal code and town both empty.
    if (buttonIndex == 0)
        requestPriceRecommendation(place.postalCode.value_or(""), place.locality.value_or(""));
    else
        requestPriceRecommendation("", "");
}

void BrochurePriceSetterViewController::askForAddress()
{
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    showTextInputAlert(*this, std::nullopt, "Indique la dirección completa (incluyendo número)", "Usar",
        [weak](const std::string& typed) {
            if (auto self = weak.lock())
                self->searchAddress(typed);
        },
        "Cancelar");
}

void BrochurePriceSetterViewController::searchAddress(const std::string& typedAddress)
{
    if (!NetworkManager::isConnectedToNetwork()) {
        showOfflineDialog();
        return;
    }
    postVisibilityVeil(true);
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    network().searchMaps(typedAddress,
        [weak](const SearchMapsResponse& response) {
            // The veil is lifted before the screen is looked up, so it comes down even if the
            // screen has gone meanwhile.
            postVisibilityVeil(false);
            if (auto self = weak.lock())
                self->chooseAddress(response.addresses);
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            postVisibilityVeil(false);
            if (auto self = weak.lock())
                handleServerError(*self, nullptr, error, messages, true,
                    "No se puede obtener una lista de  ubicaciones a partir de la dirección.");
        });
}

void BrochurePriceSetterViewController::chooseAddress(const std::vector<SearchMapsResponse::Address>& addresses)
{
    std::vector<std::string> entries;
    for (const auto& address : addresses)
        entries.push_back(address.fullAddress);
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    // The entries keep the order of the addresses, so the chosen index serves for both lists. The
    // handler owns a copy of the addresses, and a sheet closed without a choice gives no index and
    // ends the chain.
    ui::ActionSheet::show(*this, "Seleccione la opción más aproximada", entries, "Cancelar",
        [weak, addresses](std::optional<int> chosen) {
            auto self = weak.lock();
            if (self && chosen && static_cast<std::size_t>(*chosen) < addresses.size())
                self->useChosenAddress(addresses[static_cast<std::size_t>(*chosen)]);
        });
}

// An address without a postal code or a town asks for the guidance with that part empty, as a
// place without a postal code does.
void BrochurePriceSetterViewController::useChosenAddress(const SearchMapsResponse::Address& address)
{
    // Checked again, since the connection may have been lost while the sheet was open.
    if (!NetworkManager::isConnectedToNetwork()) {
        showOfflineDialog();
        return;
    }
    requestPriceRecommendation(address.zip.value_or(""), address.city.value_or(""));
}

// The confirmed place and the chosen address both end here. Empty strings are valid arguments; a
// missing selectedProductIdentifier is not, and nothing is sent then.
void BrochurePriceSetterViewController::requestPriceRecommendation(const std::string& postalCode, const std::string& locality)
{
    if (!selectedProductIdentifier)
        return;
    postVisibilityVeil(true);
    std::weak_ptr<BrochurePriceSetterViewController> weak = weakSelf();
    network().getPriceRecommendation<PriceRecommendationResponse>(*selectedProductIdentifier, postalCode, locality,
        [weak](const PriceRecommendationResponse& response) {
            postVisibilityVeil(false);
            if (auto self = weak.lock()) {
                // Stored before the segue starts, because prepareForSegue copies
                // priceRecommendations into the guidance screen.
                self->priceRecommendations = response;
                self->performSegue(showPriceAssistantSegueIdentifier, std::any(self.get()));
            }
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            if (auto self = weak.lock())
                handleServerError(*self, nullptr, error, messages, true, "No se han podido obtener respuesta del servicio tarvello.");
            postVisibilityVeil(false);
        });
}
