#pragma once
// How every screen reports a failed request and asks its questions: the shared error presenter,
// the alert routines, the Return-key routine and the way out of the application to an address.
// Each takes the screen that presents; everything runs on the main loop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/NetworkError.h"

enum class AmountRefusal;
enum class DraftKind;
struct ReplyRecorded;

namespace foundation {
class URL;
}

namespace ui {
class TextField;
class TextFieldDelegate;
class View;
class ViewController;
}

// An outdated application gets the update question, whatever `show` says. Any other error, when
// `show` is true, gets an alert with `title`, the first message (else the error's description)
// and "Aceptar", and then the veil is hidden; with `show` false nothing happens.
void handleServerError(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const NetworkError& error,
    const ServerMessages& messages, bool show, const std::string& title);

// The server's messages one per line, in their order; empty when there are none.
std::string joinedMessages(const ServerMessages& messages);

// True when the server said the application is outdated.
bool isOutdatedVersionError(const NetworkError& error);

// A save-and-sync ("Guardar como") of a draft of `kind` whose request never left the device (no
// route to the server, the connection refused) is handled as one made without network: the alert
// says the order is kept only on the device. One that left and got no answer says the order is kept
// on the device, and that the server may hold it already, which the device finds out before it sends
// it again. Either hides the veil. False, and nothing shown, for any other failure.
bool showSavedOnlyLocallyIfNotSynchronised(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const NetworkError& error,
    DraftKind kind);

// What a send screen says once a save-and-sync reached the server: synchronised; or, when the disk
// refused the number, that the device could not record it.
std::string orderSavedMessage(const ReplyRecorded& recorded);

// "Importe no válido": why the typed amount was refused and that the earlier one stays.
// `maximumText` is the field's maximum as the user reads it.
void showAmountRefusal(ui::ViewController& screen, AmountRefusal refusal, std::string_view typed, std::string_view maximumText);

// A cancel and a destructive button; `handler` runs only for the destructive one.
void showAlert(ui::ViewController& screen, const std::string& title, const std::string& message,
    const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle, std::function<void()> handler);

// One cancel button; `handler` runs when it is tapped.
void showAlertWithOptions(ui::ViewController& screen, const std::string& title, const std::string& message,
    const std::string& cancelButtonTitle, std::function<void()> handler);

// The cancel-style action first, then the default one; each handler runs for its own action.
void showTwoActionAlert(ui::ViewController& screen, const std::string& title, const std::string& message,
    const std::string& defaultActionTitle, const std::string& cancelActionTitle, std::function<void()> defaultHandler,
    std::function<void()> cancelHandler);

// What the user is told of stored orders that cannot be read (their names): they are kept as they
// are, and listed nowhere else.
std::string unreadableStoredOrdersMessage(const std::vector<std::string>& names);

// One text field (with `delegate`), the accept action that hands over the field's text, and the
// cancel action that runs `cancelHandler` when there is one.
void showTextInputAlert(ui::ViewController& screen, const std::optional<std::string>& title,
    const std::optional<std::string>& message, const std::string& acceptActionTitle,
    std::function<void(const std::string&)> acceptHandler, const std::string& cancelActionTitle,
    std::function<void()> cancelHandler = {}, ui::TextFieldDelegate* delegate = nullptr);

// An alert with one "Aceptar" button on whatever screen the user sees once the current change of
// screen is over: for what went wrong while a screen was leaving (a write that failed).
void showAlertOnceSettled(const std::string& title, const std::string& message);

// Leaves a screen: popped when it is on top of a navigation that holds more, else dismissed.
void closeScreen(ui::ViewController& screen);

// A dimming view named `identifier` over the whole of `root`, hidden until a request runs.
std::shared_ptr<ui::View> addVeil(ui::View& root, const std::string& identifier);

// Return on `field`: the view tagged one higher takes the focus when it takes text and can;
// otherwise the field gives up the focus and the answer is false.
bool focusNextField(ui::ViewController& screen, ui::TextField& field);

// Whether the application may show or hand on the address: http and https only, so that a
// server's text never picks another handler.
bool isWebAddress(const foundation::URL& address);
// The same, and any other address is refused where the user sees it: logged, and "No se puede
// abrir el enlace." / "Póngase en contacto con soporte." on `screen`.
bool acceptWebAddress(ui::ViewController& screen, const foundation::URL& address);

// The one way an address leaves the application: an http or https address goes to the desktop
// and `completion` hears on the main loop whether it was opened; any other address is refused
// (logged) and `completion` hears false at once.
void openWebAddress(const foundation::URL& address, std::function<void(bool opened)> completion = {});

// Shows the veil, opens the address as openWebAddress does and hides the veil when the desktop has
// answered. Any other address is refused as `acceptWebAddress` does; the veil stays as it was.
void openExternalURL(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const foundation::URL& address);
