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

// The request that places a stored order of its kind. A send to print is asked about before it
// leaves (its question) and no delete stops it once sent.
void requestPlacing(NetworkManager& network, const SaveBrochuresOrder& order, const PlacingSend& placing, std::function<void()> succeeded,
    FailureCompletion failed)
{
    network.saveBrochureOrder<SaveBrochuresOrderResponse>(order,
        placing.settling<SaveBrochuresOrderResponse>([succeeded](const SaveBrochuresOrderResponse&) { succeeded(); }), std::move(failed),
        MayLeave::always());
}

void requestPlacing(NetworkManager& network, const SaveTextileOrder& order, const PlacingSend& placing, std::function<void()> succeeded,
    FailureCompletion failed)
{
    network.saveTextileOrder<SaveTextileOrderResponse>(order,
        placing.settling<SaveTextileOrderResponse>([succeeded](const SaveTextileOrderResponse&) { succeeded(); }), std::move(failed),
        MayLeave::always());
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
        if (!stored || !orderKeyOf(*stored))
            return;
        placeStoredOrder<Document>(
            alertHost(*this), placedKindOf(*kind), documentToPrint(*stored), NetworkManager::OrderRequestType::sendToPrint,
            [weak = weakSelf(), row](const PlacingSend& placing, Document sent) {
                if (auto self = weak.lock())
                    self->sendStoredOrder(row, placing, sent);
            },
            &links_);
    });
}

template <class Document>
void AllOrdersManagementViewController::sendStoredOrder(const DraftOrderRow& row, const PlacingSend& placing, const Document& sent)
{
    auto self = strongSelf();
    const auto failed = placing.settling([self, row](const NetworkError& error, const ServerMessages& messages) {
        self->sendFailed(error, messages, row);
    });
    setVeilHidden(false);
    requestPlacing(networkManager_, sent, placing, [self, row, placing] { self->sendSucceeded(row, placing); }, failed);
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
    // Every stored file was read again just now: the order's copies among them are taken from there.
    const auto storedCopies = [this](const OrderKey& key) {
        std::vector<OrderDigest> copies;
        for (const DraftOrderRow& row : draftsOrderList) {
            if (!row.state)
                continue;
            if (row.brochureOrder)
                addStoredCopy(*row.brochureOrder, key, copies);
            if (row.textileOrder)
                addStoredCopy(*row.textileOrder, key, copies);
        }
        return copies;
    };
    placing.showSuccess(storedCopies, alertHost(*this), "Éxito", "Pedido realizado correctamente.", "Aceptar");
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
