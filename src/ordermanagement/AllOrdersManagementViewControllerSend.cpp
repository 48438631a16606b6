// Sending a stored order to print: once the server has it, its file goes and both lists reload.
#include "ordermanagement/AllOrdersManagementViewController.h"

#include "brochure/document/BrochureOrderResponses.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/store/OrderCopies.h"
#include "textile/document/TextileOrderResponses.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"

namespace {

// The key of the stored order a row can send (the store gives every order it reads one); none for
// a row without a stored order of its section.
std::optional<OrderKey> orderKeyOfRow(const DraftOrderRow& row)
{
    if (row.sectionIdentifier.is<SectionIdentifier::Textile>() && row.textileOrder)
        return orderKeyOf(*row.textileOrder);
    if (row.sectionIdentifier.is<SectionIdentifier::Brochure>() && row.brochureOrder)
        return orderKeyOf(*row.brochureOrder);
    return std::nullopt;
}

}

void AllOrdersManagementViewController::sendAction(const ui::Button& sender)
{
    if (!NetworkManager::isConnectedToNetwork()) {
        showPlainAlert("No se ha podido enviar el pedido", "Sin conexión a internet");
        return;
    }
    const int index = sender.tag();
    if (index < 0 || static_cast<std::size_t>(index) >= draftsOrderList.size())
        return;
    // The answer deletes the file of this row, whatever the list holds by then.
    const DraftOrderRow row = draftsOrderList[static_cast<std::size_t>(index)];
    if (!row.state || !orderKeyOfRow(row))
        return;
    const auto start = [weak = weakSelf(), row](const PlacingSend& placing, const auto& sent) {
        if (auto self = weak.lock())
            self->sendStoredOrder(row, placing, sent);
    };
    // The documents a row's send carries: its stored order, to print (documentToPrint).
    if (row.sectionIdentifier.is<SectionIdentifier::Textile>())
        placeStoredOrder<SaveTextileOrder>(alertHost(*this), PlacedOrderKind::textile, documentToPrint(*row.textileOrder),
            NetworkManager::OrderRequestType::sendToPrint, start, &links_);
    else
        placeStoredOrder<SaveBrochuresOrder>(alertHost(*this), PlacedOrderKind::drinkMenu, documentToPrint(*row.brochureOrder),
            NetworkManager::OrderRequestType::sendToPrint, start, &links_);
}

template <class Document>
void AllOrdersManagementViewController::sendStoredOrder(const DraftOrderRow& row, const PlacingSend& placing, const Document& sent)
{
    auto self = strongSelf();
    const auto failed = placing.settling([self, row](const NetworkError& error, const ServerMessages& messages) {
        self->sendFailed(error, messages, row);
    });
    setVeilHidden(false);
    if constexpr (std::is_same_v<Document, SaveTextileOrder>) {
        networkManager_.saveTextileOrder<SaveTextileOrderResponse>(sent,
            placing.settling<SaveTextileOrderResponse>([self, row, placing](const SaveTextileOrderResponse&) { self->sendSucceeded(row, placing); }),
            failed);
    } else {
        networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(sent,
            placing.settling<SaveBrochuresOrderResponse>([self, row, placing](const SaveBrochuresOrderResponse&) { self->sendSucceeded(row, placing); }),
            failed);
    }
}

void AllOrdersManagementViewController::sendSucceeded(const DraftOrderRow& row, const PlacingSend& placing)
{
    setVeilHidden(true);
    // The success alert follows every placed send here.
    if (!deleteStoredFile(row)) {
        placing.showSuccess(alertHost(*this), "Enviado", "El pedido se ha enviado correctamente pero no se ha podido borrar del dispositivo.",
            "Aceptar");
        return;
    }
    loadLocalOrders();
    retrieveServerOrders();
    reloadDrafts();
    placing.showSuccess(alertHost(*this), "Éxito", "Pedido realizado correctamente.", "Aceptar");
}

void AllOrdersManagementViewController::sendFailed(const NetworkError& error, const ServerMessages& messages, const DraftOrderRow& row)
{
    if (isOutdatedVersionError(error)) {
        handleServerError(alertHost(*this), veloView.lock(), error, messages, false, "Incidencia");
        return;
    }
    setVeilHidden(true);
    // No way to the server is told as no network is: the order stays in the outbox.
    if (foundNoWayToTheServer(error)) {
        showPlainAlert("No se ha podido enviar el pedido", "Sin conexión a internet");
        return;
    }
    // "Editar pedido" opens the row that was sent, not whatever stands at its index now.
    showTwoActionAlert(alertHost(*this), "El pedido no se puede realizar", joinedMessages(messages), "Editar pedido", "Cancelar",
        [weak = weakSelf(), row] {
            if (auto self = weak.lock())
                self->askToEdit(row);
        },
        {});
}
