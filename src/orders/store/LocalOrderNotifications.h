#pragma once
// The local notifications that tell the user a brochure order was queued for upload or reached
// the server. They are posted only when the user allowed notifications; nothing here asks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "orders/store/DraftCloudLinks.h"
#include "platform/services/UserNotificationCenter.h"

inline constexpr const char* orderBrochureResponseCategory = "orderBrochureResponse";
inline constexpr const char* showOrderActionIdentifier = "show";
inline constexpr const char* showOrderActionTitle = "Ver pedido";
inline constexpr const char* orderIdUserInfoKey = "orderId";
inline constexpr const char* orderNameUserInfoKey = "orderName";

// A request with a new random identifier, the default sound and a one-off 1.0 s trigger; the
// category only when one is given.
services::NotificationRequest makeLocalNotificationRequest(std::string title, std::string body, services::UserInfo userInfo,
    std::optional<std::string> categoryIdentifier);

// Adds the request only when the settings say notifications are fully authorised.
void addNotificationRequestIfAuthorized(const services::NotificationSettings& settings, services::UserNotificationCenter& center,
    services::NotificationRequest request, std::function<void(std::optional<std::string> error)> completion = {});

// Asks the centre for its settings and, in the answer, adds the request if authorised.
void postLocalNotificationIfAuthorized(services::UserNotificationCenter& center, services::NotificationRequest request);

// What a queued upload waits for: a connection; a login, the server having refused the session; or
// to know what an earlier upload of it that got no answer made, which the user's list shows.
enum class QueuedUntil { connection, login, earlierUploadKnown };
// "Borrador Encolado": the order will be uploaded once what it waits for is there.
services::NotificationRequest makeBrochureQueuedNotification(const std::optional<std::string>& orderName, QueuedUntil until);
// «Guardado sólo localmente» of a draft an upload of which got no answer (`thisUpload`: the one just
// made; else an earlier one): what becomes of it, for its kind of draft. The server may hold it
// already; the device finds out from the user's list before it sends it again. A drink menu then
// goes with the background task; a textile order, which the task does not send, when it is kept
// again, unless the list shows the server holds the version kept.
std::string uploadAnswerUnknownText(DraftKind kind, bool thisUpload);
// "Pedido guardado": the server took the order and gave it a number. "orderName" is left out of
// the user info when the order has no name.
services::NotificationRequest makeBrochureSyncedNotification(std::int64_t orderId, const std::optional<std::string>& orderName,
    std::optional<std::string> categoryIdentifier);
// «Guardado sólo localmente» of a draft kept with "Guardar como" whose cloud draft's update waits
// (DraftCloudLinks::Leaving): what becomes of it, for its kind of draft. Another user's waits for
// that user; one whose user the device does not know yet, for a list of that user's in «Pedidos».
// A drink menu then goes with the background task; a textile order, which the task does not send,
// when it is kept again.
std::string cloudDraftWaitsText(DraftKind kind, DraftCloudLinks::WaitsFor waits);
// How an order the server took is told when the disk refused its number, after "El pedido " or
// "Su pedido NAME ": what happened, why, and what the device does with the number.
std::string numberNotRecordedText(const ReplyRecorded& recorded);
// Why the device's note of the drafts' cloud links could not say what it must, as the user is told
// it ("sin espacio en el dispositivo", ...).
std::string noteFailureCause(const NoteFailure& failure);
// How a cloud draft still to delete is told when the device could not note it, after "..., pero ":
// why, and what becomes of it if the application stops first.
std::string cloudDeleteNotKeptText(const NoteFailure& cause);
// "Borrador no borrado en la nube": the draft `fileName` left the device, its cloud draft did not,
// and the device could not note that it owes that delete (`cause`).
services::NotificationRequest makeCloudDeleteNotKeptNotification(const std::string& fileName, const NoteFailure& cause);
// What a reply's number tells the user, given where it left the stored draft: "Pedido guardado",
// synchronised when the server holds the version saved; the same title, saying that the number
// could not be written, why, and what becomes of it, when the disk refused it; nothing while a
// newer version is still to go or when the draft is gone.
std::optional<services::NotificationRequest> makeBrochureReplyNotification(std::int64_t orderId,
    const std::optional<std::string>& orderName, std::optional<std::string> categoryIdentifier, const ReplyRecorded& recorded);
