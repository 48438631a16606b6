// The location row: the address the user types is looked up on the server; the first hit goes into
// the request at once, and the user may then pick the closest of all hits.
#include "activation/ActivationsSendViewController.h"

#include "activation/ActivationScreens.h"
#include "network/NetworkManager.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

constexpr const char* searchFailureTitle = "No se puede obtener una lista de ubicaciones a partir de la dirección.";

}

// Asks for the address in an alert with one text field. "Usar" passes the typed text to
// searchAddress, while "Cancelar" leaves the request and the location row untouched.
void ActivationsSendViewController::retrieveUserForLocation()
{
    auto prompt = std::make_shared<ui::AlertController>(std::nullopt, "Indique la dirección completa (incluyendo número)",
        ui::AlertStyle::alert);
    // The field is held weakly because the action that reads it is itself stored in the prompt; a
    // strong pointer there would tie the two together.
    std::weak_ptr<ui::TextField> field = prompt->addTextField();
    std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
    prompt->addAction({"Usar", ui::AlertActionStyle::defaultStyle, [weak, field](const ui::AlertAction&) {
                           auto self = weak.lock();
                           auto typed = field.lock();
                           if (self)
                               self->searchAddress(typed ? typed->text() : std::string());
                       }});
    prompt->addAction({"Cancelar", ui::AlertActionStyle::cancel});
    present(prompt, true);
}

// Looks the typed text up on the server behind the veil. The veil is lowered here when there is no
// connection and by applyAddressResults on a reply; on an error it is handed to handleServerError.
void ActivationsSendViewController::searchAddress(const std::string& direction)
{
    setVeilHidden(false);
    if (!NetworkManager::isConnectedToNetwork()) {
        setVeilHidden(true);
        showAcceptAlert(*this, "Error", "No hay conexión a internet.");
        return;
    }
    std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
    networkManager_.searchMaps(direction,
        [weak](const SearchMapsResponse& response) {
            // The reply can arrive after the user has left the screen, in which case it is
            // dropped.
            if (auto self = weak.lock())
                self->applyAddressResults(response.addresses);
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            if (auto self = weak.lock())
                handleServerError(*self, self->veilView.lock(), error, messages, true, searchFailureTitle);
        });
}

void ActivationsSendViewController::applyAddressResults(const std::vector<Address>& addresses)
{
    setVeilHidden(true);
    // The order is read without a check, so orderToSend must hold a value before any search result
    // is applied.
    ActivationOrder::CustomerActivation& customer = orderToSend->customer;
    // A search without hits wipes the earlier address as well, so the request can't keep a
    // location the user has just tried to replace.
    if (addresses.empty()) {
        locationString.clear();
        customer.city = "";
        customer.postalCode = "";
        customer.fullAddress.clear();
    } else {
        const Address& first = addresses.front();
        locationString = first.fullAddress;
        // City and postal code may be missing from a hit; the request then gets an empty string.
        customer.city = first.city.value_or("");
        customer.postalCode = first.zip.value_or("");
        customer.fullAddress = first.fullAddress;
    }
    // The row shows what the request now holds, also when the choice is cancelled.
    attributesTableView->reloadRows({{0, locationRow}}, ui::RowAnimation::none);
    chooseAddress(addresses);
}

void ActivationsSendViewController::chooseAddress(const std::vector<Address>& addresses)
{
    // The entries keep the order of the hits, so the index the sheet returns also picks the right
    // address.
    std::vector<std::string> entries;
    for (const Address& address : addresses)
        entries.push_back(address.fullAddress);
    std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
    // The sheet outlives this call, so its callback keeps its own copy of the hits. Cancelling
    // gives no index, and the first hit stored by applyAddressResults stays in the request.
    ui::ActionSheet::show(*this, "Seleccione la opción más aproximada", entries, "Cancelar",
        [weak, addresses](std::optional<int> chosen) {
            auto self = weak.lock();
            if (self && chosen && *chosen >= 0 && static_cast<std::size_t>(*chosen) < addresses.size())
                self->applyChosenAddress(addresses[static_cast<std::size_t>(*chosen)]);
        });
}

// Replaces the first hit with the one the user picked. A missing city or postal code is passed on
// as unset here, not as an empty string.
void ActivationsSendViewController::applyChosenAddress(const Address& address)
{
    locationString = address.fullAddress;
    ActivationOrder::CustomerActivation& customer = orderToSend->customer;
    customer.city = address.city;
    customer.postalCode = address.zip;
    customer.fullAddress = address.fullAddress;
    attributesTableView->reloadData();
}
