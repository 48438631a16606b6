// Sending the request, reading the server's reply and preparing a related request.
#include "activation/ActivationsSendViewController.h"

#include "activation/ActivationScreens.h"
#include "brochure/document/BrochureOrderResponses.h"
#include "common/AppFormatter.h"
#include "network/NetworkManager.h"
#include "platform/ui/Alert.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"

namespace {

constexpr const char* sendFailureTitle = "El pedido no se puede realizar";
constexpr const char* noQuotaLeftText = "\n\nYa no dispones de cupo para realizar más activaciones de este tipo";

// Only a web address is kept as the order's preview; anything else counts as none.
std::optional<foundation::URL> webAddress(const std::optional<foundation::URL>& address)
{
    if (!address || (address->scheme() != "http" && address->scheme() != "https"))
        return std::nullopt;
    return address;
}

}

// Copies the state of the screen into orderToSend, which must hold a value. The lists are rebuilt
// from scratch on each call, so sending again after a validation error doesn't add attributes or
// items twice.
void ActivationsSendViewController::collectFormData()
{
    // Editing ends before anything is read. Leaving a field can raise a format message, and
    // sendActivationOrder looks at that count right after this method.
    view().endEditing(true);
    ActivationOrder::ActivationInfo& info = orderToSend->activationInfo;
    // The titles are copied as they are, including noTimeTitle when no time has been chosen;
    // validationErrors gets the same titles to judge.
    info.hourFrom = startTimeButton->currentTitle();
    info.hourTo = endTimeButton->currentTitle();
    info.dateEvent = partyDate.value_or("");
    info.favoriteSteward = stewardTextField->text();
    info.localInformation = localInformationTextField->text();
    info.comment = commentaryTextView->text();
    std::vector<ActivationOrder::ActivationInfo::Attributes> attributes;
    for (const auto& [identifier, value] : attributesToSend)
        attributes.push_back({identifier, value});
    info.attributesList = std::move(attributes);
    // A day selected in the calendar wins over partyDate, which serves as the fallback when
    // nothing is selected. With partyDate "05-03-2024" and 7 March selected, "07-03-2024" is sent.
    if (const auto day = calendarView->selectedDate()) {
        text::DateFormatter& dates = AppFormatter::shared().genericDateFormatter;
        dates.setDateFormat("dd-MM-yyyy");
        info.dateEvent = dates.string(*day);
    }
    // Without a selected activation, the order keeps the activationId it already had.
    if (selectedActivation)
        info.activationId = selectedActivation->id;
    std::vector<ActivationOrder::ActivationInfo::Item> items;
    for (const ActivationInformation::Item& item : selectedItems)
        items.push_back({item.id});
    info.itemList = std::move(items);
}

// Runs on the send button and does one of two things. Before a preview address is known, it
// collects the form, waits for open format messages, validates and places the order. Afterwards it
// only opens the order's preview.
void ActivationsSendViewController::sendActivationOrder()
{
    // While an address is stored, a tap returns here, so the order just made is not sent a second
    // time.
    if (previsualitationURL) {
        openExternalURL(*this, veilView.lock(), *previsualitationURL);
        return;
    }
    collectFormData();
    // Leaving a field on the way may have raised its format message: it is read first.
    if (formatMessagesOpen_ > 0) {
        std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
        // Only one send can wait: another tap replaces the stored function instead of queuing a
        // second order. The form is already collected, so the wait ends in validateAndSend and not
        // in a new start.
        afterFormatMessages_ = [weak] {
            if (auto self = weak.lock())
                self->validateAndSend();
        };
        return;
    }
    validateAndSend();
}

void ActivationsSendViewController::validateAndSend()
{
    // All problems come in one text. If there are any, nothing is sent and the form stays as it is
    // for the user to correct.
    const std::string errors = validationErrors();
    if (!errors.empty()) {
        showAcceptAlert(*this, "Atención", errors);
        return;
    }
    // The request leaves only from the callback, which receives the PlacingSend that sendToServer
    // needs for its answers. sendToServer reads orderToSend itself and not the order handed to the
    // callback.
    placeOrder<ActivationOrder>(*this, PlacedOrderKind::activation, orderToSend->orderIdentity, *orderToSend,
        NetworkManager::OrderRequestType::sendToPrint, [weak = weakSelf()](const PlacingSend& placing, const ActivationOrder&) {
            if (auto self = weak.lock())
                self->sendToServer(placing);
        });
}

void ActivationsSendViewController::sendToServer(const PlacingSend& placing)
{
    // The veil stays up until an answer comes: handleActivationResponse lowers it on success, and
    // on failure it is handed to handleServerError.
    setVeilHidden(false);
    std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
    // Both answers are wrapped by the same placing. The success callback also keeps a copy of it,
    // because the message shown later goes through it.
    networkManager_.saveActivationOrder<SaveBrochuresOrderActivationResponse>(*orderToSend,
        placing.settling<SaveBrochuresOrderActivationResponse>([weak, placing](const SaveBrochuresOrderActivationResponse& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            // The reply tells the success, with or without the question of a related request.
            self->handleActivationResponse(reply, placing);
        }),
        placing.settling([weak](const NetworkError& error, const ServerMessages& messages) {
            if (auto self = weak.lock())
                handleServerError(*self, self->veilView.lock(), error, messages, true, sendFailureTitle);
        }));
}

// Takes the figures from the reply, then either offers a related request or reports the success.
// The offer needs quota left, an activation that can be related and an order number in the reply.
void ActivationsSendViewController::handleActivationResponse(const SaveBrochuresOrderActivationResponse& reply, const PlacingSend& placing)
{
    setVeilHidden(true);
    if (!selectedActivation)
        return;
    // The figures must be updated before hasQuotaLeft is asked, or the answer would not count the
    // order just made.
    applyReplyFigures(*selectedActivation, reply);
    const bool quotaLeft = hasQuotaLeft(*selectedActivation);
    // A related request names the first one by its number: without it there is nothing to relate to.
    if (quotaLeft && selectedActivation->canBeRelatedWithAnotherActivations && reply.orderId) {
        std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
        placing.showSuccess(*this, "Pedido realizado con éxito", "¿Desea asociar una activación a la activación realizada?", "No", "Sí",
            [weak, reply](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
                // The alert reports a button index; the destructive button is the one taken as
                // agreeing to a related request.
                if (auto self = weak.lock())
                    self->handleRelatedActivationAnswer(buttonIndex == alert.destructiveButtonIndex(), reply);
            });
        return;
    }
    // This path is also reached with quota left, when the activation can't be related or the reply
    // has no number. The sentence about the used-up quota is then left out.
    showSuccess(std::string("Pedido realizado correctamente. ") + (quotaLeft ? "" : noQuotaLeftText), reply, placing);
}

void ActivationsSendViewController::handleRelatedActivationAnswer(bool relate, const SaveBrochuresOrderActivationResponse& reply)
{
    if (relate && reply.orderId) {
        prepareRelatedActivation(*reply.orderId);
        return;
    }
    // The success was already announced together with the question, so a default PlacingSend is
    // passed in place of the one that belonged to the send.
    showSuccess("Pedido realizado correctamente.", reply, PlacingSend());
}

void ActivationsSendViewController::showSuccess(const std::string& message, const SaveBrochuresOrderActivationResponse& reply,
    const PlacingSend& placing)
{
    // The preview step may have an alert of its own: it follows this one.
    std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
    // The reply is copied into the callback, since the reference is no longer valid by the time
    // the user closes the alert.
    placing.showSuccess(*this, "Éxito", message, "Aceptar", std::nullopt, [weak, reply](ui::AlertController&, const ui::AlertAction&, int) {
        if (auto self = weak.lock())
            self->previewStep(reply);
    });
}

void ActivationsSendViewController::previewStep(const SaveBrochuresOrderActivationResponse& reply)
{
    const std::optional<foundation::URL> address = webAddress(reply.urlOrder);
    if (!address) {
        showAcceptAlert(*this, "Error", "No hay url para ver el pedido realizado. Contacte con soporte.");
        return;
    }
    // Storing the address is what changes the send button's job, as sendActivationOrder tests it
    // first.
    previsualitationURL = address;
    // The button now shows the preview images only.
    sendButton->setTitle(std::nullopt, ui::ControlState::normal);
    sendButton->setImage(ui::Image::named("previsualizar_off"), ui::ControlState::normal);
    sendButton->setImage(ui::Image::named("previsualizar_on"), ui::ControlState::highlighted);
    sendButton->setImage(ui::Image::named("previsualizar_on"), ui::ControlState::selected);
}

// Turns the order just sent into the start of a second one that refers to it by number. The user's
// entries are cleared on the order and on the screen, then the form is set up again.
void ActivationsSendViewController::prepareRelatedActivation(std::int64_t relatedOrderNumber)
{
    // An id of 0 is passed when no activation is selected.
    prepareRelatedOrder(*orderToSend, attributesToSend, relatedOrderNumber, selectedActivation ? selectedActivation->id : 0);
    // The times, steward and texts must be cleared on the controls too, because collectFormData
    // reads them from there and would bring the first request's values back.
    startTimeButton->setTitle(noTimeTitle, ui::ControlState::normal);
    endTimeButton->setTitle(noTimeTitle, ui::ControlState::normal);
    stewardTextField->setText("");
    localInformationTextField->setText("");
    commentaryTextView->setText("");
    locationString.clear();
    attributesTableView->reloadData();
    // Set before setUp, so the second set-up of the form already finds the date blocked. The lines
    // above leave partyDate alone, and it is still the fallback date in collectFormData.
    isDateblocked = true;
    setUp();
}
