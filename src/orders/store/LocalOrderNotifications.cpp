/*
 * Builds the Spanish texts and notification requests that tell the user how an order or a cloud
 * draft stands, and hands requests to the notification centre. The make functions only build: each
 * goes through makeLocalNotificationRequest, and nothing is shown until the caller passes the
 * result to one of the two functions that check authorisation. The text functions return phrases,
 * some of them starting in mid-sentence so that the caller puts the subject in front. No state is
 * kept here between calls.
 */
#include "orders/store/LocalOrderNotifications.h"

#include <chrono>
#include <utility>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/UUID.h"

namespace {

// Only an absent name becomes "sin nombre"; a name that is present but empty goes into the
// sentence as it is.
std::string displayName(const std::optional<std::string>& orderName)
{
    return orderName ? *orderName : std::string("sin nombre");
}

}

services::NotificationRequest makeLocalNotificationRequest(std::string title, std::string body, services::UserInfo userInfo,
    std::optional<std::string> categoryIdentifier)
{
    services::NotificationRequest request;
    // A new identifier each time, so that no request replaces an earlier one.
    request.identifier = foundation::makeUUIDString();
    request.content.title = std::move(title);
    request.content.body = std::move(body);
    request.content.userInfo = std::move(userInfo);
    request.content.defaultSound = true;
    request.content.categoryIdentifier = std::move(categoryIdentifier);
    request.trigger = services::TimeIntervalTrigger { std::chrono::seconds(1), false };
    return request;
}

void addNotificationRequestIfAuthorized(const services::NotificationSettings& settings, services::UserNotificationCenter& center,
    services::NotificationRequest request, std::function<void(std::optional<std::string> error)> completion)
{
    // Any other status drops the request silently: `completion` is not called then, so a caller
    // cannot count on it to learn that nothing was posted.
    if (settings.authorizationStatus != services::AuthorizationStatus::authorized)
        return;
    center.addNotificationRequest(std::move(request), std::move(completion));
}

void postLocalNotificationIfAuthorized(services::UserNotificationCenter& center, services::NotificationRequest request)
{
    // The centre is captured by reference, so it must still exist when the settings arrive. The
    // request is owned by the handler and moved out of it, which is why the lambda is mutable and
    // good for one answer only.
    center.getNotificationSettings([&center, request = std::move(request)](services::NotificationSettings settings) mutable {
        addNotificationRequestIfAuthorized(settings, center, std::move(request));
    });
}

services::NotificationRequest makeBrochureQueuedNotification(const std::optional<std::string>& orderName, QueuedUntil until)
{
    // Each case supplies the end of the sentence built below. With no default in the switch, a
    // compiler can warn when a new QueuedUntil value has no wording; without one the sentence
    // would end in a blank and a full stop.
    std::string when;
    switch (until) {
    case QueuedUntil::connection:
        when = "cuando tenga conexión a internet";
        break;
    case QueuedUntil::login:
        when = "cuando vuelva a iniciar sesión (el servidor ha rechazado la sesión)";
        break;
    case QueuedUntil::earlierUploadKnown:
        when = "cuando sus pedidos en el servidor muestren si guardó el envío anterior, que quedó sin respuesta";
        break;
    }
    // For the name "A" and a missing connection the body reads "Su pedido A se sincronizará con la
    // nube cuando tenga conexión a internet." The user info is empty, so this notification carries
    // no order number.
    return makeLocalNotificationRequest("Borrador Encolado",
        "Su pedido " + displayName(orderName) + " se sincronizará con la nube " + when + ".", {}, std::nullopt);
}

std::string uploadAnswerUnknownText(DraftKind kind, bool thisUpload)
{
    // Both openings end in a colon and a space, so the text added for the kind must go on in lower
    // case and close the sentence.
    std::string text = thisUpload ? "Su pedido se encuentra guardado en local. El servidor no ha respondido a tiempo y puede que ya lo "
                                    "haya guardado en la nube: "
                                  : "Su pedido se encuentra guardado en local. El envío anterior de este pedido quedó sin respuesta del "
                                    "servidor: ";
    switch (kind) {
    case DraftKind::brochure:
        text += "se sincronizará en cuanto sus pedidos en el servidor muestren si lo guardó, sin guardarlo dos veces.";
        break;
    case DraftKind::textile:
        text += "cuando sus pedidos en el servidor muestren si lo guardó, este borrador quedará unido a él, sin guardarlo dos "
                "veces; lo que falte se sincronizará al volver a guardarlo.";
        break;
    }
    return text;
}

namespace {

// Shared by the synchronised and the number-not-recorded notifications, so both carry the same
// title and user info and differ in the body alone.
services::NotificationRequest makeOrderSavedNotification(std::int64_t orderId, const std::optional<std::string>& orderName,
    std::optional<std::string> categoryIdentifier, const std::string& body)
{
    services::UserInfo userInfo { { orderIdUserInfoKey, orderId } };
    // The placeholder for a missing name belongs to the body only; whoever reads the user info can
    // still tell that the order has no name.
    if (orderName)
        userInfo[orderNameUserInfoKey] = *orderName;
    return makeLocalNotificationRequest("Pedido guardado", body, std::move(userInfo), std::move(categoryIdentifier));
}

}

services::NotificationRequest makeBrochureSyncedNotification(std::int64_t orderId, const std::optional<std::string>& orderName,
    std::optional<std::string> categoryIdentifier)
{
    return makeOrderSavedNotification(orderId, orderName, std::move(categoryIdentifier),
        "Su pedido " + displayName(orderName) + " se ha sincronizado.");
}

std::optional<services::NotificationRequest> makeBrochureReplyNotification(std::int64_t orderId,
    const std::optional<std::string>& orderName, std::optional<std::string> categoryIdentifier, const ReplyRecorded& recorded)
{
    switch (recorded.state) {
    case DraftSyncState::synchronised:
        return makeBrochureSyncedNotification(orderId, orderName, std::move(categoryIdentifier));
    // Both states build the same request. What the user reads differs by `recorded.keptAside`,
    // which numberNotRecordedText checks, not by which of the two states it is.
    case DraftSyncState::unrecorded:
    case DraftSyncState::unrecordedUntilStop:
        return makeOrderSavedNotification(orderId, orderName, std::move(categoryIdentifier),
            "Su pedido " + displayName(orderName) + " " + numberNotRecordedText(recorded));
    // Every other state gives no notification, and so would a state added to DraftSyncState later,
    // without a compiler warning.
    default:
        return std::nullopt;
    }
}

std::string numberNotRecordedText(const ReplyRecorded& recorded)
{
    const std::string told = "ha llegado al servidor, pero el dispositivo no ha podido anotar su número (" + recorded.written.cause() + ")";
    // A number kept aside needs no warning. Otherwise the text must say that closing the
    // application first leads to a second cloud draft.
    if (recorded.keptAside)
        return told + "; lo anotará en cuanto pueda.";
    return told + "; lo anotará en cuanto pueda mientras la aplicación siga abierta: si se cierra antes, el pedido se subirá de "
                  "nuevo como otro borrador en la nube.";
}

std::string noteFailureCause(const NoteFailure& failure)
{
    // Tested first because `failure.error` is consulted only when the record could be read. Either
    // result is a phrase without a capital or a full stop, since it is placed inside brackets.
    if (failure.unreadable)
        return "no se puede leer el registro de lo que queda por sincronizar";
    return foundation::writeFailureCause(failure.error);
}

std::string cloudDeleteNotKeptText(const NoteFailure& cause)
{
    return "no se ha podido borrar todavía en la nube, y el dispositivo no ha podido anotar que falta hacerlo (" + noteFailureCause(cause)
        + "): lo intentará de nuevo mientras la aplicación siga abierta; si se cierra antes, seguirá en la nube y habrá que "
          "borrarlo en Pedidos.";
}

services::NotificationRequest makeCloudDeleteNotKeptNotification(const std::string& fileName, const NoteFailure& cause)
{
    // The user sees the draft's name without its extension: "mesa.ext" gives "mesa". With no dot,
    // `find` returns npos and the whole string is kept.
    const std::string name = fileName.substr(0, fileName.find('.'));
    return makeLocalNotificationRequest("Borrador no borrado en la nube",
        "El borrador " + displayName(name) + " se ha borrado del dispositivo, pero " + cloudDeleteNotKeptText(cause), {}, std::nullopt);
}

std::string cloudDraftWaitsText(DraftKind kind, DraftCloudLinks::WaitsFor waits)
{
    // Chooses the ending in both cases below: a drink menu is updated without the user doing more,
    // while any other kind is told to keep the draft again.
    const bool sentByTheTask = kind == DraftKind::brochure;
    std::string text = "Su pedido se encuentra guardado en local. ";
    switch (waits) {
    // `nobody` has no wording of its own and shares the next case, so call this only for a draft
    // whose update does wait.
    case DraftCloudLinks::WaitsFor::nobody:
    case DraftCloudLinks::WaitsFor::itsUser:
        text += "Su borrador en la nube es de otro usuario: se actualizará cuando ese usuario ";
        text += sentByTheTask ? "inicie sesión en este dispositivo." : "vuelva a guardarlo en este dispositivo.";
        break;
    case DraftCloudLinks::WaitsFor::itsUserToBeKnown:
        // The next whole list decides: it holds the cloud draft, which is that user's then, or the
        // device takes the cloud draft to be no more, and the draft goes as a new one.
        text += "Aún no se sabe de qué usuario es su borrador en la nube: cuando «Pedidos» muestre sus pedidos, ";
        text += sentByTheTask ? "se actualizará si está entre ellos; si no está, el pedido se guardará en la nube como un "
                                "borrador nuevo."
                              : "si está entre ellos, se actualizará al volver a guardarlo; si no está, el pedido se guardará en "
                                "la nube como un borrador nuevo al volver a guardarlo.";
        break;
    }
    return text;
}
