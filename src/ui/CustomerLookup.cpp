/*
 * Looks up a bar by its code. The early checks return false without calling a handler; after them
 * the request ends in one of two callbacks, which lowers the veil and then calls the matching
 * handler. The callbacks hold the screen weakly, so a pending request does not keep it alive.
 */
#include "ui/CustomerLookup.h"

#include "brochure/document/Customer.h"
#include "common/NotificationNames.h"
#include "network/NetworkManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"

namespace {

void postVisibilityVeil(bool show)
{
    foundation::NotificationCenter::defaultCenter().post(
        foundation::Notification{NotificationName::VisibilityVeilView, {}, {{"show", show}}});
}

}

bool lookUpCustomerByCode(const std::shared_ptr<ui::ViewController>& screen, NetworkManager& networkManager, ui::TextField& codeField,
    CustomerLookupHandlers handlers)
{
    // Sent exactly as typed.
    const std::string code = codeField.text();
    if (code.empty())
        return false;
    codeField.resignFirstResponder();
    if (!NetworkManager::isConnectedToNetwork()) {
        ui::AlertPresenter::show(*screen, "Error", "No hay conexión a internet.", "Aceptar", std::nullopt, {});
        return false;
    }
    postVisibilityVeil(true);
    // Both callbacks need the same handlers, so they share one copy.
    auto shared = std::make_shared<CustomerLookupHandlers>(std::move(handlers));
    std::weak_ptr<ui::ViewController> weak = screen;
    networkManager.getCustomerDataFromPoldCode<Customer>(
        code,
        [weak, shared](const std::vector<Customer>& customers) {
            // Comes before the screen is checked: with the screen gone, the early return would
            // otherwise leave the veil up.
            postVisibilityVeil(false);
            auto self = weak.lock();
            if (!self)
                return;
            if (!customers.empty()) {
                // The first customer is taken even if several came. An empty handler is skipped,
                // since calling it would throw.
                if (shared->found)
                    shared->found(customers.front());
                return;
            }
            ui::AlertPresenter::show(*self, "Información",
                "No se ha encontrado ningún cliente asociado al código POLD introducido.\n"
                "Deberás completar la información para este Punto de Venta en esta pantalla.",
                "Ok", std::nullopt, {});
            if (shared->notFound)
                shared->notFound();
        },
        [weak, shared](const NetworkError& error, const ServerMessages& messages) {
            postVisibilityVeil(false);
            if (weak.lock() && shared->failed)
                shared->failed(error, messages);
        });
    // Says only that the request went out; it can still fail.
    return true;
}
