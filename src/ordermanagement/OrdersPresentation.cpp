/*
 * Turns order states, dates, names and request outcomes into what the orders screens show. The
 * state functions are plain mappings that share one green, one amber and one red. Of the date
 * functions, one turns a server date into a sortable instant and the other formats an instant as
 * text. The alert helpers settle the wording and the order of steps, and present through
 * AlertPresenter or the common server-error handler.
 */
#include "ordermanagement/OrdersPresentation.h"

#include "app/AppSingleton.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"
#include "ui/Presenters.h"

namespace {

const ui::Color green{0.3, 1.0, 0.53, 1.0};

// The parse result is dereferenced unchecked here and in red(), so both literals must remain valid
// hex colours.
ui::Color amber()
{
    return *colorFromHexString("#FFB600");
}

ui::Color red()
{
    return *colorFromHexString("#FF4A4A");
}

}

ui::ViewController& alertHost(ui::ViewController& screen)
{
    return ui::topPresented(screen);
}

// `action` must not be empty: a tap calls it unchecked, and calling an empty std::function throws.
std::shared_ptr<ui::Button> addCloseButton(ui::View& root, std::function<void()> action)
{
    auto close = root.add<ui::Button>("closeButton");
    close->setTitle("Cerrar");
    close->setFrame({20, 20, 100, 40});
    close->addTarget(ui::ControlEvent::touchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return close;
}

// `then` is moved into the alert's handler, so what it captures must still be valid when the user
// answers.
void showAcknowledgedMessage(ui::ViewController& screen, const std::string& message, std::function<void()> then)
{
    ui::AlertPresenter::show(screen, std::nullopt, message, "Continuar", std::nullopt, {},
        [then = std::move(then)](ui::AlertController&, const ui::AlertAction&, int) { then(); });
}

void showRequestFailure(ui::ViewController& screen, const std::shared_ptr<ui::View>& veil, const NetworkError& error,
    const ServerMessages& messages)
{
    // Tested first because the common handler is given the veil itself; the return keeps a second
    // alert from following.
    if (isOutdatedVersionError(error)) {
        handleServerError(screen, veil, error, messages, false, "Incidencia");
        return;
    }
    if (veil)
        veil->setHidden(true);
    ui::AlertPresenter::show(screen, "Atención.", joinedMessages(messages), "Cancelar", std::nullopt, {});
}

std::string_view statusText(OrderSyncState state)
{
    switch (state) {
    case OrderSyncState::synced: return "Sincronizado";
    case OrderSyncState::savedLocally: return "Guardado local";
    case OrderSyncState::cloud: return "En la nube";
    case OrderSyncState::pendingToSend: return "Pendiente de envío";
    }
    // Reached only by a value outside the four enumerators; without a default case, a compiler can
    // warn when a new state is missing above.
    return "";
}

ui::Color statusColor(OrderSyncState state)
{
    switch (state) {
    case OrderSyncState::savedLocally: return amber();
    case OrderSyncState::pendingToSend: return red();
    case OrderSyncState::synced:
    case OrderSyncState::cloud:
        break;
    }
    return green;
}

std::string_view statusIcon(OrderSyncState state)
{
    switch (state) {
    case OrderSyncState::synced: return "icon_order_sync";
    case OrderSyncState::savedLocally: return "icon_order_save_local";
    case OrderSyncState::cloud: return "icon_order_cloud";
    case OrderSyncState::pendingToSend: return "icon_order_pending_send";
    }
    return "";
}

ui::Color sentStateColor(OrderState state)
{
    if (state == OrderState::withoutConfirm)
        return amber();
    if (state == OrderState::canceled)
        return red();
    return green;
}

std::string brochureKindName(BrochureType kind)
{
    const auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue || !catalogue->brochures)
        return {};
    for (const auto& type : catalogue->brochures->types) {
        if (type.id == kind)
            return type.name;
    }
    return {};
}

std::string shortDate(std::chrono::system_clock::time_point date)
{
    // The formatter is shared, so its format is set on each call and stays set afterwards. 7 March
    // 2024 gives "07-03-24".
    text::DateFormatter& formatter = AppFormatter::shared().genericDateFormatter;
    formatter.setDateFormat("dd-MM-yy");
    return formatter.string(date);
}

std::chrono::system_clock::time_point orderTime(const json::Date& date)
{
    if (const auto time = date.toTimePoint())
        return *time;
    // Reached when the date does not convert: year 1 becomes the earliest instant and sorts last
    // in a newest-first list, year 9999 the latest and sorts first.
    return date.year < 1970 ? std::chrono::system_clock::time_point::min() : std::chrono::system_clock::time_point::max();
}

std::string nameBeforeFirstDot(const std::string& filename)
{
    // "a.b.pdf" gives "a" and ".pdf" gives an empty text; without a dot, find returns npos and
    // substr keeps the whole name.
    return filename.substr(0, filename.find('.'));
}

std::string recordProblemMessage(const DraftCloudLinks::RecordProblem& problem)
{
    // A non-empty `setAside` names the copy put aside, after a read failure or damage; an empty
    // one means the record stays in place, and the read error is quoted.
    if (!problem.setAside.empty())
        return "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) "
            + (problem.unreadable ? "no se podía leer (" + foundation::readFailureCause(problem.error) + ")" : std::string("estaba dañado"))
            + ". Se conserva aparte como «" + foundation::nameInDeviceFolder(problem.setAside)
            + "»; lo que anotaba no se hará por sí solo: revise en Pedidos los borradores que siguen en la nube.";
    return "El registro de lo que queda por sincronizar (números por anotar, borradores por borrar en la nube) no se puede leer ("
        + foundation::readFailureCause(problem.error) + "). Se deja como está, y lo que anota no se hará hasta que se pueda leer.";
}
