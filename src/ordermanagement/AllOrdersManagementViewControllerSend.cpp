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

void clearLocalIdentifiers(SaveTextileOrder&) { }

// The document a row's send carries: its stored order, to print, without the identifiers of the
// drinks the user made on the device. The row holds the stored order of its kind.
template <class Document>
Document sentOrder(const DraftOrderRow& row)
{
    Document order = *storedOrderOf<Document>(row);
    order.save = NetworkManager::OrderRequestType::sendToPrint;
    clearLocalIdentifiers(order);
    return order;
}

// The request that places a stored order of its kind.
void requestPlacing(NetworkManager& network, const SaveBrochuresOrder& order, const PlacingSend& placing, std::function<void()> succeeded,
    FailureCompletion failed)
{
    network.saveBrochureOrder<SaveBrochuresOrderResponse>(order,
        placing.settling<SaveBrochuresOrderResponse>([succeeded](const SaveBrochuresOrderResponse&) { succeeded(); }), std::move(failed));
}

void requestPlacing(NetworkManager& network, const SaveTextileOrder& order, const PlacingSend& placing, std::function<void()> succeeded,
    FailureCompletion failed)
{
    network.saveTextileOrder<SaveTextileOrderResponse>(order,
        placing.settling<SaveTextileOrderResponse>([succeeded](const SaveTextileOrderResponse&) { succeeded(); }), std::move(failed));
}

PlacedOrderKind placedKindOf(DraftKind kind)
{
    switch (kind) {
    case DraftKind::brochure:
        return PlacedOrderKind::drinkMenu;
    case DraftKind::textile:
        return PlacedOrderKind::textile;
    }
    unknownDraftKind(kind);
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
    const std::optional<DraftKind> kind = draftKindOf(row);
    if (!row.state || !kind)
        return;
    withDraftDocument(*kind, [&]<class Document>(std::type_identity<Document>) {
        // The store gives every order it reads a key; a row without its stored order sends nothing.
        const HeapOptional<Document>& stored = storedOrderOf<Document>(row);
        const std::optional<OrderKey> key = stored ? orderKeyOf(*stored) : std::nullopt;
        if (!key)
            return;
        placeOrder(alertHost(*this), placedKindOf(*kind), *key, orderDigestOf(sentOrder<Document>(row)),
            NetworkManager::OrderRequestType::sendToPrint, [weak = weakSelf(), row](const PlacingSend& placing) {
                if (auto self = weak.lock())
                    self->sendStoredOrder(row, placing);
            });
    });
}

void AllOrdersManagementViewController::sendStoredOrder(const DraftOrderRow& row, const PlacingSend& placing)
{
    const std::optional<DraftKind> kind = draftKindOf(row);
    if (!kind)
        return;
    withDraftDocument(*kind, [&]<class Document>(std::type_identity<Document>) {
        // The row has the stored order of its kind (sendAction).
        Document order = sentOrder<Document>(row);
        // An outbox copy of a cloud copy names its cloud draft, which the send may use up: the device
        // notes it first. One another order's send may have used up goes no more.
        if (!placing.endsCloudDraftSend(alertHost(*this), links_.printSendLeaves(order)))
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
        requestPlacing(networkManager_, order, placing, succeeded, failed);
    });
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
    // A send that may have used up the cloud draft the order named left the drafts that named it.
    relistChangedDrafts();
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
