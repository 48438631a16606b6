/*
 * Shows the alerts through which screens report failures and ask questions, and guards the way out
 * to web addresses. Request errors are sorted by the variant they hold: an outdated application
 * leads to an update question whose acceptance opens a link, and other errors become plain alerts.
 * Opening an address ends in one function that lets only http and https through. Alert callbacks
 * may run after the calling function has returned, so they own copies of what they need or hold it
 * weakly.
 */
#include "ui/Presenters.h"

#include <iostream>

#include "common/AppFormatter.h"
#include "orders/store/LocalOrderNotifications.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace {

// A RequestError carries its own description; otherwise the text comes from the update notice
// inside the ServerResponseError.
std::string errorDescription(const NetworkError& error)
{
    if (const auto* request = std::get_if<RequestError>(&error))
        return request->description;
    return std::get<ServerResponseError>(error).updateNeededWithLink.errorMessage;
}

}

void handleServerError(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const NetworkError& error,
    const ServerMessages& messages, bool show, const std::string& title)
{
    if (const auto* outdated = std::get_if<ServerResponseError>(&error)) {
        const auto link = outdated->updateNeededWithLink.updateLink;
        // The answer may come after the screen has gone, so the screen is held weakly and
        // "Actualizar" then does nothing. The link is a copy, because the error belongs to the
        // caller.
        std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
        showAlert(screen, "Atención", outdated->updateNeededWithLink.errorMessage, "No", "Actualizar", [weak, veil, link] {
            if (auto shown = weak.lock())
                openExternalURL(*shown, veil, link);
        });
        return;
    }
    if (!show)
        return;
    // Only the first server message is shown: {"A", "B"} gives "A". The optional is tested before
    // the list, and an absent or empty list falls back to the error's description.
    const std::string message = messages && !messages->empty() ? messages->front() : errorDescription(error);
    ui::AlertPresenter::show(screen, title, message, "Aceptar", std::nullopt, {});
    if (veil)
        veil->setHidden(true);
}

std::string joinedMessages(const ServerMessages& messages)
{
    std::string joined;
    if (!messages)
        return joined;
    for (const auto& message : *messages) {
        // The break is added only once there is text, so {"a", "b"} gives "a\nb" with no trailing
        // break, and an empty first message leaves no blank line.
        if (!joined.empty())
            joined += '\n';
        joined += message;
    }
    return joined;
}

bool isOutdatedVersionError(const NetworkError& error)
{
    // The held alternative alone decides; the contents of the error are not examined.
    return std::holds_alternative<ServerResponseError>(error);
}

bool showSavedOnlyLocallyIfNotSynchronised(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const NetworkError& error,
    DraftKind kind)
{
    // An answered request returns before the veil is touched, leaving both the report and the veil
    // to the caller. The draft kind affects only the unanswered text.
    switch (sendOutcome(error)) {
    case SendOutcome::answered:
        return false;
    case SendOutcome::notSent:
        ui::AlertPresenter::show(screen, "Guardado sólo localmente",
            "Su pedido se encuentra guardado en local, pero no se ha podido sincronizar.", "Aceptar", std::nullopt, {});
        break;
    case SendOutcome::unanswered:
        ui::AlertPresenter::show(screen, "Guardado sólo localmente", uploadAnswerUnknownText(kind, true), "Aceptar", std::nullopt, {});
        break;
    }
    if (veil)
        veil->setHidden(true);
    return true;
}

void showAlert(ui::ViewController& screen, const std::string& title, const std::string& message,
    const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle, std::function<void()> handler)
{
    ui::AlertPresenter::show(screen, title, message, cancelButtonTitle, destructiveButtonTitle, {},
        [handler = std::move(handler)](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
            // The button position is asked of the alert rather than assumed. The handler is tested
            // first because calling an empty std::function throws.
            if (handler && buttonIndex == alert.destructiveButtonIndex())
                handler();
        });
}

void showAlertWithOptions(ui::ViewController& screen, const std::string& title, const std::string& message,
    const std::string& cancelButtonTitle, std::function<void()> handler)
{
    // Passing no destructive title leaves the cancel button alone, and its index is the one
    // compared below.
    ui::AlertPresenter::show(screen, title, message, cancelButtonTitle, std::nullopt, {},
        [handler = std::move(handler)](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
            if (handler && buttonIndex == alert.cancelButtonIndex())
                handler();
        });
}

void showAmountRefusal(ui::ViewController& screen, AmountRefusal refusal, std::string_view typed, std::string_view maximumText)
{
    // The empty handler makes this purely a notice: dismissing it runs nothing.
    showAlertWithOptions(screen, invalidAmountTitle, AppFormatter::amountRefusalMessage(refusal, typed, maximumText), "Aceptar", {});
}

void showTwoActionAlert(ui::ViewController& screen, const std::string& title, const std::string& message,
    const std::string& defaultActionTitle, const std::string& cancelActionTitle, std::function<void()> defaultHandler,
    std::function<void()> cancelHandler)
{
    // Each action carries its own handler here, so no button index has to be compared, and either
    // handler may be empty.
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertStyle::alert);
    alert->addAction({cancelActionTitle, ui::AlertActionStyle::cancel, [cancelHandler = std::move(cancelHandler)](const ui::AlertAction&) {
        if (cancelHandler)
            cancelHandler();
    }});
    alert->addAction({defaultActionTitle, ui::AlertActionStyle::defaultStyle,
        [defaultHandler = std::move(defaultHandler)](const ui::AlertAction&) {
            if (defaultHandler)
                defaultHandler();
        }});
    screen.present(alert, true);
}

std::string orderSavedMessage(const ReplyRecorded& recorded)
{
    // A draft deleted meanwhile is not brought back; the server has the order all the same.
    if (recorded.written || recorded.written.error == std::errc::no_such_file_or_directory)
        return "El pedido se encuentra guardado en local y sincronizado";
    // Any other write failure, such as a full disk, ends up here with the text built from the
    // record.
    return "El pedido " + numberNotRecordedText(recorded);
}

std::string unreadableStoredOrdersMessage(const std::vector<std::string>& names)
{
    std::string listed;
    // Whether anything is listed yet picks the opening, so {"A", "B"} becomes "«A», «B»".
    for (const std::string& name : names)
        listed += (listed.empty() ? "«" : ", «") + name + "»";
    return "No se pueden leer estos pedidos guardados en el dispositivo, que se conservan sin cambios: " + listed + ".";
}

void showTextInputAlert(ui::ViewController& screen, const std::optional<std::string>& title,
    const std::optional<std::string>& message, const std::string& acceptActionTitle,
    std::function<void(const std::string&)> acceptHandler, const std::string& cancelActionTitle,
    std::function<void()> cancelHandler, ui::TextFieldDelegate* delegate)
{
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertStyle::alert);
    // The delegate is a plain pointer and may be null; nothing here extends its lifetime.
    alert->addTextField([delegate](ui::TextField& field) { field.setDelegate(delegate); });
    // The alert owns its actions, so they reach back to it weakly.
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    alert->addAction({acceptActionTitle, ui::AlertActionStyle::defaultStyle,
        [weakAlert, acceptHandler = std::move(acceptHandler)](const ui::AlertAction&) {
            auto shown = weakAlert.lock();
            if (!acceptHandler || !shown)
                return;
            // The text is read when the action runs, so the handler gets what the user finally
            // typed, or an empty string if the alert has no field.
            const auto& fields = shown->textFields();
            acceptHandler(fields.empty() ? std::string() : fields.front()->text());
        }});
    alert->addAction({cancelActionTitle, ui::AlertActionStyle::cancel, [cancelHandler = std::move(cancelHandler)](const ui::AlertAction&) {
        if (cancelHandler)
            cancelHandler();
    }});
    screen.present(alert, true);
}

bool focusNextField(ui::ViewController& screen, ui::TextField& field)
{
    // The search covers the screen's whole view, and tags must be consecutive: from tag 3 only tag
    // 4 is tried, and a gap ends the chain. A view that is found can still decline the focus, in
    // which case the result is false.
    ui::View* next = screen.view().viewWithTag(field.tag() + 1);
    if (next && next->acceptsTextInput() && next->canBecomeFirstResponder())
        return next->becomeFirstResponder();
    field.resignFirstResponder();
    return false;
}

bool isWebAddress(const foundation::URL& address)
{
    const std::string scheme = address.scheme();
    return scheme == "http" || scheme == "https";
}

// Callers that display an address themselves can use this as a gate, going on only when it returns
// true.
bool acceptWebAddress(ui::ViewController& screen, const foundation::URL& address)
{
    if (isWebAddress(address))
        return true;
    std::clog << "Refused to open an address that is not http or https" << std::endl;
    ui::AlertPresenter::show(screen, "No se puede abrir el enlace.", "Póngase en contacto con soporte.", "Aceptar", std::nullopt, {});
    return false;
}

void openWebAddress(const foundation::URL& address, std::function<void(bool opened)> completion)
{
    if (!isWebAddress(address)) {
        std::clog << "Refused to open an address that is not http or https" << std::endl;
        // On refusal the completion runs before this function returns, so callers must be ready
        // for it during the call.
        if (completion)
            completion(false);
        return;
    }
    ui::Application::shared().openURL(address.absoluteString(), std::move(completion));
}

void openExternalURL(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const foundation::URL& address)
{
    // Checked before the veil is shown, so a refused address never leaves the screen dimmed.
    // openWebAddress repeats the test without consequence here.
    if (!acceptWebAddress(screen, address))
        return;
    if (veil)
        veil->setHidden(false);
    // The captured pointer keeps the veil alive until the answer arrives. The result is ignored,
    // so the veil is hidden whether or not the address was opened.
    openWebAddress(address, [veil](bool) {
        if (veil)
            veil->setHidden(true);
    });
}

void showAlertOnceSettled(const std::string& title, const std::string& message)
{
    // The top screen is looked up when the queued block runs, not at the call, so a screen that
    // has left by then is not chosen. The texts are copied for the same reason of timing, and
    // without a top screen nothing is shown.
    dispatch::main().async([title, message] {
        if (ui::ViewController* screen = ui::Application::shared().topViewController())
            ui::AlertPresenter::show(*screen, title, message, "Aceptar", std::nullopt, {});
    });
}

void closeScreen(ui::ViewController& screen)
{
    // Either may release the last reference to the screen before it returns.
    auto keep = screen.shared_from_this();
    // A pop removes whatever is on top, so it is used only when that is this screen. The last
    // screen of a navigation has nothing beneath it to return to, so it is dismissed instead.
    ui::NavigationController* navigation = screen.navigationController();
    if (navigation && navigation->topViewController() == &screen && navigation->viewControllers().size() > 1)
        navigation->popViewController(true);
    else
        screen.dismiss(true);
}

std::shared_ptr<ui::View> addVeil(ui::View& root, const std::string& identifier)
{
    auto veil = root.add<ui::View>(identifier);
    // The frame is the size of the root at the time of the call, expressed in its own coordinates,
    // so the root should already have its size.
    veil->setFrame(root.bounds());
    veil->setBackgroundColor(ui::Color{0, 0, 0, 0.4});
    veil->setHidden(true);
    return veil;
}
