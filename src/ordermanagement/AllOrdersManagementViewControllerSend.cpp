// Sending a stored order to print: once the server has it, its file goes and both lists reload.
#include "ordermanagement/AllOrdersManagementViewController.h"

#include "brochure/document/BrochureOrderResponses.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrdersPresentation.h"
#include "textile/document/TextileOrderResponses.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"

namespace {

// Categories and drinks the user made on the device carry negative numbers the server must not see.
void clearLocalIdentifiers(SaveBrochuresOrder& order)
{
    if (!order.menu.otherDrinks)
        return;
    const auto clear = [](std::optional<std::int64_t>& id) {
        if (id && *id < 0)
            id.reset();
    };
    for (auto& category : *order.menu.otherDrinks) {
        clear(category.id);
        for (auto& drink : category.elements)
            clear(drink.id);
    }
}

// The documents a row's send carries: its stored order, to print, without the identifiers of the
// drinks the user made on the device.
SaveTextileOrder sentTextileOrder(const DraftOrderRow& row)
{
    SaveTextileOrder order = *row.textileOrder;
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    return order;
}

SaveBrochuresOrder sentBrochureOrder(const DraftOrderRow& row)
{
    SaveBrochuresOrder order = *row.brochureOrder;
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    clearLocalIdentifiers(order);
    return order;
}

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
    const std::optional<OrderKey> key = orderKeyOfRow(row);
    if (!row.state || !key)
        return;
    const bool textile = row.sectionIdentifier.is<SectionIdentifier::Textile>();
    const OrderDigest holding = textile ? orderDigestOf(sentTextileOrder(row)) : orderDigestOf(sentBrochureOrder(row));
    placeOrder(alertHost(*this), textile ? PlacedOrderKind::textile : PlacedOrderKind::drinkMenu, *key, holding,
        NetworkManager::OrderRequestType::sendToPrint, [weak = weakSelf(), row](const PlacingSend& placing) {
            if (auto self = weak.lock())
                self->sendStoredOrder(row, placing);
        });
}

void AllOrdersManagementViewController::sendStoredOrder(const DraftOrderRow& row, const PlacingSend& placing)
{
    // The row has the stored order of its section (orderKeyOfRow).
    std::optional<SaveTextileOrder> textileOrder;
    std::optional<SaveBrochuresOrder> brochureOrder;
    if (row.sectionIdentifier.is<SectionIdentifier::Textile>())
        textileOrder = sentTextileOrder(row);
    else
        brochureOrder = sentBrochureOrder(row);
    // An outbox copy of a cloud copy names its cloud draft, which the send may use up: the device
    // notes it first.
    DraftCloudLinks::PrintSendNoted noted = textileOrder ? links_.printSendLeaves(*textileOrder) : links_.printSendLeaves(*brochureOrder);
    if (!placing.endsCloudDraftSend(alertHost(*this), std::move(noted)))
        return;
    auto self = strongSelf();
    const auto failed = placing.settling([self, row](const NetworkError& error, const ServerMessages& messages) {
        self->sendFailed(error, messages, row);
    });
    // The success alert follows every placed send here.
    const auto succeeded = [self, row, placing] {
        placing.successShown();
        self->sendSucceeded(row);
    };
    setVeilHidden(false);
    if (textileOrder) {
        networkManager_.saveTextileOrder<SaveTextileOrderResponse>(*textileOrder,
            placing.settling<SaveTextileOrderResponse>([succeeded](const SaveTextileOrderResponse&) { succeeded(); }),
            failed);
    } else {
        networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(*brochureOrder,
            placing.settling<SaveBrochuresOrderResponse>([succeeded](const SaveBrochuresOrderResponse&) { succeeded(); }),
            failed);
    }
}

void AllOrdersManagementViewController::sendSucceeded(const DraftOrderRow& row)
{
    setVeilHidden(true);
    if (!deleteStoredFile(row)) {
        showPlainAlert("Enviado", "El pedido se ha enviado correctamente pero no se ha podido borrar del dispositivo.");
        return;
    }
    loadLocalOrders();
    retrieveServerOrders();
    reloadDrafts();
    showPlainAlert("Éxito", "Pedido realizado correctamente.");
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
