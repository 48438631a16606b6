// The poster form's action side: the bar's lookup by code, the checks, the order and its sending.

#include "app/AppSingleton.h"
#include "brochure/document/Customer.h"
#include "platform/ui/Alert.h"
#include "promotion/PromotionViewController.h"
#include "ui/CustomerLookup.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"
#include "ui/RoundedUITextField.h"

namespace {

using OrderRequestType = NetworkManager::OrderRequestType;

// Used both by the check before sending and by the failure handler of sendToServer, so the user
// reads the same text whichever of the two notices that the server is out of reach.
constexpr const char* offlineMessage = "No hay conexión a internet.";

// Puts a line break before a line once the result holds text: {"a", "b"} gives "a\nb", one line
// comes back unchanged and an empty list gives an empty string.
std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

}

void PromotionViewController::showMessage(std::optional<std::string> title, const std::string& message, const std::string& button)
{
    ui::AlertPresenter::show(*this, std::move(title), message, button, std::nullopt, {});
}

// Does nothing while the outlet holds no view, so callers need not check it before raising or
// lowering the veil.
void PromotionViewController::setVeilHidden(bool hidden)
{
    if (veloView)
        veloView->setHidden(hidden);
}

// ---- Customer lookup ----

void PromotionViewController::searchPOLDCodeAction()
{
    searchCustomerByCode();
}

void PromotionViewController::changeValueCustomer()
{
    // Another code is another bar: the one found before is no longer the order's.
    customerId.reset();
}

// Asks for the bar whose code is typed and handles three outcomes: found, not found and failed. A
// found bar fills both the name field and customerId; the other two clear both, so an order cannot
// carry the bar of an earlier search.
void PromotionViewController::searchCustomerByCode()
{
    // Whatever the answer, the bar found is forgotten unless it names one.
    const auto forgetCustomer = [](PromotionViewController& self) {
        self.establishmentNameTextField->setText("");
        self.customerId.reset();
    };
    // The handlers hold the form weakly and lock it on entry, so an answer that arrives after the
    // form is gone touches nothing.
    auto weak = weakSelf();
    const bool sent = lookUpCustomerByCode(shared_from_this(), networkManager_, *poldTextField,
        {
            [weak](const Customer& customer) {
                if (auto self = weak.lock()) {
                    self->establishmentNameTextField->setText(customer.name);
                    self->customerId = customer.id;
                    self->setVeilHidden(true);
                }
            },
            [weak, forgetCustomer] {
                if (auto self = weak.lock()) {
                    forgetCustomer(*self);
                    self->setVeilHidden(true);
                }
            },
            [weak, forgetCustomer](const NetworkError& error, const ServerMessages& messages) {
                auto self = weak.lock();
                if (!self)
                    return;
                handleServerError(*self, self->veloView.lock(), error, messages, true, "Incidencia");
                // The update question leaves the veil up; the form must stay usable behind it.
                self->setVeilHidden(true);
                forgetCustomer(*self);
            },
        });
    // The veil goes up only if the lookup reports a request as sent, because it is the handlers
    // above that take it down again.
    if (sent)
        setVeilHidden(false);
}

// ---- Checks and the order ----

PosterForm PromotionViewController::formState()
{
    // Takes one snapshot of the screen's controls and the held promotion data. Both the checks and
    // the order are built from this function, so a field added here reaches the two of them alike.
    PosterForm form;
    form.promotionIdentifier = promotionIdentifier.value_or(0);
    const auto& loginResult = AppSingleton::shared().loginResult;
    // Without a login result, or with one that leaves the flag unset, the customer code counts as
    // not required.
    form.customerCodeRequired = loginResult && loginResult->customerCodeRequired.value_or(false);
    form.customerCode = poldTextField->text();
    form.establishmentName = establishmentNameTextField->text();
    form.customerId = customerId;
    form.switchValues = switchValues;
    form.attributesToSend = attributesToSend;
    form.attributes = attributesPromo.value_or(std::vector<Attribute>{});
    // The picker's row is used as an index into languagesList, so it is checked at both ends: with
    // three languages rows 0 to 2 are accepted, while -1 or 3 leaves languageId as PosterForm sets
    // it.
    const int languageRow = languagePickerView->selectedRow(0);
    if (languagesList && languageRow >= 0 && languageRow < static_cast<int>(languagesList->size()))
        form.languageId = (*languagesList)[static_cast<std::size_t>(languageRow)].id;
    for (const auto& field : emailTextFieldList)
        form.emails.push_back(field->text());
    form.dateFrom = dateFromTextView->text();
    form.dateTo = dateToTextView->text();
    form.showMenu = showMenuSwitch->isOn();
    // A switch's position in this list is the index of its day in showPromotionDays, so reordering
    // daySwitches would move the values to other days.
    const std::vector<ui::Switch*> days = daySwitches();
    for (std::size_t day = 0; day < days.size(); ++day)
        form.showPromotionDays[day] = days[day]->isOn();
    form.comment = freeTextForSupport->text();
    form.logo = imageLogo->image();
    return form;
}

// Reads the screen afresh on each call; an empty result means that the order may be sent.
std::vector<std::string> PromotionViewController::validationErrors()
{
    return posterValidationErrors(formState());
}

// The save flag travels inside the order, and sendOrder and sendToServer derive the kind of
// request from it: true is a print, false a preview.
PromotionOrder PromotionViewController::makeOrder(bool save)
{
    return makePromotionOrder(formState(), save);
}

void PromotionViewController::comprobateAndSendAction(ui::Control& sender)
{
    validateAndSend(sender);
}

// The sender's tag picks the action: 0 asks for a preview and 1 for the print. Another tag is
// ignored before anything is read or shown.
void PromotionViewController::validateAndSend(ui::Control& sender)
{
    const int tag = sender.tag();
    if (tag != 0 && tag != 1)
        return;
    // The field being edited stores its value first.
    view().endEditing(true);
    // The errors are gathered first and shown in one alert, a line each, and nothing is sent while
    // there is one.
    if (const std::vector<std::string> errors = validationErrors(); !errors.empty()) {
        showMessage("¡Atención!", joinedLines(errors), "Ok");
        return;
    }
    sendOrder(makeOrder(tag == 1));
}

// ---- Sending ----

void PromotionViewController::sendOrder(const PromotionOrder& order)
{
    // Checked before orderIdentity is touched and before placeOrder runs, so an attempt made
    // offline leaves no trace in either.
    if (!NetworkManager::isConnectedToNetwork()) {
        showMessage("Error", offlineMessage, "Aceptar");
        return;
    }
    const OrderRequestType request = order.save ? OrderRequestType::sendToPrint : OrderRequestType::sendPreview;
    // The form may have been filled for another bar since the poster last went.
    if (request == OrderRequestType::sendToPrint)
        orderIdentity.setBar({order.customer.codPold, order.customer.name.value_or(std::string())});
    // placeOrder calls back with the order to send. The callback passes on that order, not the one
    // given to sendOrder, and does nothing if the form has gone meanwhile.
    placeOrder<PromotionOrder>(*this, PlacedOrderKind::poster, orderIdentity, order, request,
        [weak = weakSelf()](const PlacingSend& placing, const PromotionOrder& sent) {
            if (auto self = weak.lock())
                self->sendToServer(sent, placing);
        });
}

void PromotionViewController::sendToServer(const PromotionOrder& order, const PlacingSend& placing)
{
    setVeilHidden(false);
    // Derived again from the order in hand and captured by value in both handlers. They must not
    // read requestType instead, as a later send may have changed it by the time the answer comes.
    const OrderRequestType mode = order.save ? OrderRequestType::sendToPrint : OrderRequestType::sendPreview;
    requestType = mode;
    auto weak = weakSelf();
    networkManager_.savePromotionOrder(
        order,
        placing.settling<GenericOrderResponse>([weak, mode, placing](const GenericOrderResponse& answer) {
            auto self = weak.lock();
            if (!self)
                return;
            self->setVeilHidden(true);
            if (mode == OrderRequestType::sendPreview) {
                if (!answer.PDFURL)
                    return;
                // Only web addresses are shown: the server's text never picks another handler.
                if (!acceptWebAddress(*self, *answer.PDFURL))
                    return;
                // Stored before the segue starts, so the address is already in place while the
                // preview screen is being prepared.
                self->previewUrl = answer.PDFURL;
                self->performSegue(previewPromotionSegue, self.get());
                return;
            }
            // The form stays open: changed, it is the next poster, another order.
            placing.showSuccess(*self, std::nullopt, "Pedido realizado correctamente", "Ok");
        }),
        placing.settling([weak, mode](const NetworkError& error, const ServerMessages& messages) {
            // The failures are told apart from the narrowest to the widest: no way to the server,
            // then a refusal, then whatever is left for handleServerError. The first two return
            // early, so one failure gives one message.
            auto self = weak.lock();
            if (!self)
                return;
            // No way to the server is told as no network is.
            if (foundNoWayToTheServer(error)) {
                self->setVeilHidden(true);
                self->showMessage("Error", offlineMessage, "Aceptar");
                return;
            }
            // The server took the order and refused it, field by field.
            if (isRefusal(error)) {
                self->setVeilHidden(true);
                // The general sentence comes first and the server's own messages, if it gave some,
                // follow it one per line.
                std::vector<std::string> lines{"No se ha podido completar la operación."};
                if (messages)
                    lines.insert(lines.end(), messages->begin(), messages->end());
                self->showMessage("¡Atención!", joinedLines(lines), "Ok");
                return;
            }
            // The verb follows the captured mode, so a failed preview reads "previsualizar" and a
            // failed print "generar".
            handleServerError(*self, self->veloView.lock(), error, messages, true,
                std::string("El pedido no se puede ") + (mode == OrderRequestType::sendPreview ? "previsualizar" : "generar"));
            // The update question leaves the veil up; the form must stay usable behind it.
            self->setVeilHidden(true);
        }));
}
