// Sending a stored order to print: once the server has it, its file goes and both lists reload.
#include "orders/management/AllOrdersManagementViewController.h"

#include "brochure/BrochureOrderResponses.h"
#include "network/NetworkManager.h"
#include "network/UnansweredSend.h"
#include "orders/management/OrdersPresentation.h"
#include "textile/data/TextileOrderResponses.h"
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

// The mark of an unanswered send the row's stored order carries.
std::optional<json::Date> unansweredSendOfRow(const DraftOrderRow& row)
{
    if (row.textileOrder)
        return unansweredSendOf(*row.textileOrder);
    if (row.brochureOrder)
        return unansweredSendOf(*row.brochureOrder);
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
    sendUnlessUnanswered(alertHost(*this), unansweredSendOfRow(row), [weak = weakSelf(), row] {
        if (auto self = weak.lock())
            self->sendStoredOrder(row);
    });
}

void AllOrdersManagementViewController::sendStoredOrder(const DraftOrderRow& row)
{
    if (!row.state)
        return;
    // Until an answer the order may have been placed: its file says so, should the process stop.
    const StoredOrderFile file{*row.state, row.filename};
    const UnansweredSendMark mark{unansweredSendOfRow(row)};
    auto self = strongSelf();
    // The file and the listed rows of it carry the same mark.
    const auto keepMark = [self, row, file](const std::optional<json::Date>& kept) {
        if (row.textileOrder)
            markUnansweredSend<SaveTextileOrder>(self->store_, file, kept);
        else
            markUnansweredSend<SaveBrochuresOrder>(self->store_, file, kept);
        self->markListedOrder(row, kept);
    };
    const auto settle = [keepMark, mark](const NetworkError* error) { keepMark(mark.after(error)); };
    const auto failed = [self, row, settle](const NetworkError& error, const ServerMessages& messages) {
        settle(&error);
        self->sendFailed(error, messages, row);
    };
    if (row.sectionIdentifier.is<SectionIdentifier::Textile>() && row.textileOrder) {
        SaveTextileOrder order = *row.textileOrder;
        order.save = NetworkManager::OrderRequestType::sendToPrint;
        keepMark(mark.sent);
        setVeilHidden(false);
        networkManager_.saveTextileOrder<SaveTextileOrderResponse>(order,
            [self, row, settle](const SaveTextileOrderResponse&) {
                settle(nullptr);
                self->sendSucceeded(row);
            },
            failed);
    } else if (row.sectionIdentifier.is<SectionIdentifier::Brochure>() && row.brochureOrder) {
        SaveBrochuresOrder order = *row.brochureOrder;
        order.save = NetworkManager::OrderRequestType::sendToPrint;
        clearLocalIdentifiers(order);
        keepMark(mark.sent);
        setVeilHidden(false);
        networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(order,
            [self, row, settle](const SaveBrochuresOrderResponse&) {
                settle(nullptr);
                self->sendSucceeded(row);
            },
            failed);
    }
}

void AllOrdersManagementViewController::markListedOrder(const DraftOrderRow& sent, const std::optional<json::Date>& mark)
{
    for (DraftOrderRow& row : draftsOrderList) {
        if (row.state != sent.state || row.filename != sent.filename)
            continue;
        if (row.textileOrder && sent.textileOrder)
            setUnansweredSend(*row.textileOrder, mark);
        if (row.brochureOrder && sent.brochureOrder)
            setUnansweredSend(*row.brochureOrder, mark);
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
    // "Editar pedido" opens the row that was sent, not whatever stands at its index now.
    showTwoActionAlert(alertHost(*this), "El pedido no se puede realizar", joinedMessages(messages), "Editar pedido", "Cancelar",
        [weak = weakSelf(), row] {
            if (auto self = weak.lock())
                self->askToEdit(row);
        },
        {});
}
