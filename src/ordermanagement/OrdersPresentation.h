#pragma once
// How the orders screens show what they hold: the texts, colours and icons of the states, dates
// as "dd-MM-yy", the names of stored files and brochure kinds, and where an alert goes.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Enumerations.h"
#include "network/NetworkError.h"
#include "orders/store/DraftCloudLinks.h"
#include "platform/json/Date.h"
#include "platform/ui/Color.h"

namespace ui {
class Button;
class View;
class ViewController;
}

// The screen on top of what `screen` presents (itself when it presents nothing): an alert shown
// there comes over whatever the screen opened.
ui::ViewController& alertHost(ui::ViewController& screen);

// The screen's "Cerrar" button, at the top left.
std::shared_ptr<ui::Button> addCloseButton(ui::View& root, std::function<void()> action);
// The claim and QR screens' ends of a request: the server's message acknowledged with
// "Continuar" before `then`; a failure, after which the update question when the application is
// outdated, else the veil goes and "Atención." shows the messages one per line.
void showAcknowledgedMessage(ui::ViewController& screen, const std::string& message, std::function<void()> then);
void showRequestFailure(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const NetworkError& error,
    const ServerMessages& messages);

// The state as the drafts table shows it and messages quote it: "Sincronizado", "Guardado local",
// "En la nube", "Pendiente de envío".
std::string_view statusText(OrderSyncState state);
ui::Color statusColor(OrderSyncState state);
std::string_view statusIcon(OrderSyncState state);
// The colour of a sent order's state: amber without confirmation, red when cancelled, else green.
ui::Color sentStateColor(OrderState state);

// Why the device's note of what the drafts owe the cloud could not serve, as the user is told it.
std::string recordProblemMessage(const DraftCloudLinks::RecordProblem& problem);

// The catalogue's name of the brochure kind; empty without a catalogue that knows it.
std::string brochureKindName(BrochureType kind);
std::string shortDate(std::chrono::system_clock::time_point date);
// When the device's clock shows a server order's date; a date beyond what the clock holds counts as
// its first or last instant, so that rows still sort by it.
std::chrono::system_clock::time_point orderTime(const json::Date& date);
// The part of a file name before its first "." (the whole name without one).
std::string nameBeforeFirstDot(const std::string& filename);
