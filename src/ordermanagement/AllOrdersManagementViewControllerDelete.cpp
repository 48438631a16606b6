// Deleting a draft: a stored one loses its file; one the server keeps in its cloud is deleted
// there first and then, when the device holds it too, loses its file.
#include "ordermanagement/AllOrdersManagementViewController.h"

#include "network/NetworkManager.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/store/LocalOrderNotifications.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

// Whether two rows stand for one draft: the same file of the device, or the same server draft.
bool sameDraft(const DraftOrderRow& a, const DraftOrderRow& b)
{
    if (!(a.sectionIdentifier == b.sectionIdentifier))
        return false;
    if (a.state || b.state)
        return a.state == b.state && a.filename == b.filename;
    if (a.brochureServerOrder && b.brochureServerOrder)
        return a.brochureServerOrder->id == b.brochureServerOrder->id;
    return a.textileServerOrder && b.textileServerOrder && a.textileServerOrder->id == b.textileServerOrder->id;
}

std::optional<std::int64_t> serverIdentifier(const DraftOrderRow& row)
{
    if (row.brochureServerOrder)
        return row.brochureServerOrder->id;
    if (row.textileServerOrder)
        return row.textileServerOrder->id;
    return std::nullopt;
}

// The section a delete of the row's cloud draft names: its server record's kind.
SectionIdentifier cloudSection(const DraftOrderRow& row)
{
    if (row.brochureServerOrder)
        return SectionIdentifier::Brochure{row.brochureServerOrder->typeId};
    if (row.textileServerOrder)
        return SectionIdentifier::Textile{row.textileServerOrder->applicationType};
    return row.sectionIdentifier;
}

// The stored draft of the drafts folder that a delete of the row's cloud draft takes with it.
std::optional<DraftCloudLinks::DraftFile> draftFileOf(const DraftOrderRow& row)
{
    const std::optional<DraftKind> kind = draftKindOf(row);
    if (!kind || row.state != OrderDiskManager::DirectoryName::draft || row.syncState != OrderSyncState::synced)
        return std::nullopt;
    return DraftCloudLinks::DraftFile { *kind, row.filename };
}

// The row of a draft of the kind standing for the cloud draft `id` too, as a synchronised one does.
void pairWithCloudDraft(DraftOrderRow& row, DraftKind kind, std::int64_t id)
{
    switch (kind) {
    case DraftKind::brochure:
        if (!row.brochureServerOrder) {
            row.brochureServerOrder = OrderList::Order {};
            if (const auto* brochure = row.sectionIdentifier.as<SectionIdentifier::Brochure>())
                row.brochureServerOrder->typeId = brochure->type;
        }
        row.brochureServerOrder->id = id;
        break;
    case DraftKind::textile:
        if (!row.textileServerOrder) {
            row.textileServerOrder = OrderList::OrderTextile {};
            if (const auto* textile = row.sectionIdentifier.as<SectionIdentifier::Textile>())
                row.textileServerOrder->applicationType = textile->type;
        }
        row.textileServerOrder->id = id;
        break;
    }
    row.syncState = OrderSyncState::synced;
}

}

DraftOrderRow AllOrdersManagementViewController::draftAsItIsNow(const DraftOrderRow& row) const
{
    DraftOrderRow now = row;
    const std::optional<DraftKind> kind = draftKindOf(row);
    const std::optional<std::int64_t> listedId = serverIdentifier(row);
    if (!kind)
        return now;
    if (row.state == OrderDiskManager::DirectoryName::draft) {
        // A reply may have landed since the row was listed: a draft the server now holds goes from
        // there first, as a synchronised one does, whatever the row said.
        if (const std::optional<std::int64_t> held = links_.heldCloudDraft({ *kind, row.filename }))
            pairWithCloudDraft(now, *kind, *held);
        else if (row.syncState == OrderSyncState::synced && listedId)
            pairWithCloudDraft(now, *kind, links_.currentCloudDraft(*listedId));
    } else if (!row.state && listedId) {
        // An update since has replaced the cloud draft the row showed with another.
        pairWithCloudDraft(now, *kind, links_.currentCloudDraft(*listedId));
        now.syncState = row.syncState;
    }
    return now;
}

void AllOrdersManagementViewController::deleteOrder(const ui::Button& sender)
{
    const int position = sender.tag();
    if (position < 0 || static_cast<std::size_t>(position) >= draftsOrderList.size())
        return;
    DraftOrderRow row = draftsOrderList[static_cast<std::size_t>(position)];
    ui::AlertPresenter::show(alertHost(*this), "Atención", "¿Desea eliminar el pedido en borrador?", "Cancelar", "Borrar", {},
        [weak = weakSelf(), row = std::move(row), position](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
            if (auto self = weak.lock())
                self->confirmDraftDeletion(alert, buttonIndex, static_cast<std::size_t>(position), row);
        });
}

void AllOrdersManagementViewController::confirmDraftDeletion(ui::AlertController& alert, int buttonIndex, std::size_t position,
    const DraftOrderRow& row)
{
    if (buttonIndex != alert.destructiveButtonIndex())
        return;
    // The row copied at the question says which draft and which of its copies the user meant; what
    // the server holds of it is read now.
    const DraftOrderRow draft = draftAsItIsNow(row);
    // Textile drafts go the same way as drink menus, each from its own folder and kind. An order
    // waiting in the outbox is no cloud draft's: only its file goes.
    if (draft.syncState == OrderSyncState::pendingToSend)
        removeDraftRow(deleteStoredFile(draft), position, row, draft.syncState);
    else if (draft.syncState == OrderSyncState::savedLocally
        || (row.syncState == OrderSyncState::savedLocally && !NetworkManager::isConnectedToNetwork()))
        deleteLocalDraft(draft, position, row);
    else
        deleteServerDraft(draft, position, row);
}

void AllOrdersManagementViewController::deleteLocalDraft(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed)
{
    // The cloud draft it names, and any an upload of it on its way makes, are deleted by the
    // background task once the server can be asked: noted before the file goes.
    const std::optional<DraftKind> kind = draftKindOf(draft);
    const std::optional<DraftCloudLinks::OwedDelete> owed
        = kind ? links_.userDeletesDraft({ *kind, draft.filename }) : std::nullopt;
    const bool deleted = deleteStoredFile(draft);
    if (owed && !deleted) {
        // Kept by the disk, it would stand for a cloud draft that goes: nothing uploads it, and the
        // next start removes it.
        links_.draftNotRemoved({ *kind, draft.filename });
    } else if (owed && !owed->kept) {
        showPlainAlert("Borrador no borrado en la nube", "El pedido se ha borrado del dispositivo, pero " + cloudDeleteNotKeptText(owed->cause));
    }
    if (owed)
        rescheduleBrochuresSync();
    removeDraftRow(deleted, position, listed, listed.syncState);
}

void AllOrdersManagementViewController::removeFileOfOwedDelete(const DraftOrderRow& draft, std::size_t position,
    const DraftOrderRow& listed, const std::optional<NoteFailure>& notKept)
{
    const bool deleted = deleteStoredFile(draft);
    // Kept by the disk, the file goes at the next start; nothing uploads it meanwhile.
    if (!deleted) {
        if (const std::optional<DraftCloudLinks::DraftFile> file = draftFileOf(draft))
            links_.draftNotRemoved(*file);
    } else if (notKept) {
        showPlainAlert("Borrador no borrado en la nube", "El pedido se ha borrado del dispositivo, pero " + cloudDeleteNotKeptText(*notKept));
    }
    removeDraftRow(deleted, position, listed, listed.syncState);
}

void AllOrdersManagementViewController::deleteServerDraft(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed)
{
    const std::optional<std::int64_t> id = serverIdentifier(draft);
    if (!id)
        return;
    auto self = strongSelf();
    requestCloudDraftDelete({ .number = *id, .section = cloudSection(draft), .draft = draftFileOf(draft) },
        [self, draft, position, listed](const std::optional<DraftCloudLinks::UserDeleteOutcome>& outcome) {
            self->serverDraftDeleteEnded(draft, position, listed, outcome);
        });
}

void AllOrdersManagementViewController::serverDraftDeleteEnded(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed,
    const std::optional<DraftCloudLinks::UserDeleteOutcome>& outcome)
{
    using End = DraftCloudLinks::UserDeleteEnd;
    // Without network nothing left: the failure alert follows the one that said so.
    if (!outcome) {
        removeDraftRow(false, position, listed, draft.syncState);
        return;
    }
    switch (outcome->end) {
    case End::deleted:
        finishServerDraftDeletion(draft, position, listed, true);
        return;
    case End::mayBeUsedUp:
        // A send to print may have made that cloud draft the order it placed, or may be doing it now:
        // no delete ever goes for it. A draft kept on the device is a local one, and only its file goes.
        if (draft.state) {
            finishServerDraftDeletion(draft, position, listed);
            return;
        }
        showPlainAlert("Borrador no borrado en la nube",
            "Este borrador se ha enviado a imprimir y puede que ya sea el pedido realizado, así que no se borra en la nube.");
        return;
    case End::anotherUsers:
        // Its delete is owed for the session of the user whose cloud draft it is, as one without
        // network: the draft the device holds goes now.
        if (draft.state) {
            removeFileOfOwedDelete(draft, position, listed, outcome->noteFailure);
            return;
        }
        showPlainAlert("Borrador no borrado en la nube",
            "Este borrador en la nube es de otro usuario: se borrará cuando ese usuario inicie sesión en este dispositivo.");
        return;
    case End::unanswered:
        // No answer came, and the server may have deleted it: the user works on without it, so the
        // draft the device holds is deleted too, and the delete of its cloud draft stays owed. Kept,
        // it would stand for a cloud draft that may be no more. A cloud draft alone stays listed,
        // until a list shows whether it is still there.
        if (draft.state)
            removeFileOfOwedDelete(draft, position, listed, std::nullopt);
        else
            removeDraftRow(false, position, listed, draft.syncState);
        // The user has chosen to work on: the background task sends the delete owed again.
        rescheduleBrochuresSync();
        return;
    case End::notNoted:
    case End::notDeleted:
        removeDraftRow(false, position, listed, draft.syncState);
        return;
    }
}

void AllOrdersManagementViewController::deleteCloudDraft(std::int64_t id, const SectionIdentifier& section, std::function<void()> success,
    std::function<void()> failure)
{
    requestCloudDraftDelete({ .number = id, .section = section, .draft = std::nullopt },
        [success, failure](const std::optional<DraftCloudLinks::UserDeleteOutcome>& outcome) {
            if (outcome && outcome->end == DraftCloudLinks::UserDeleteEnd::deleted)
                success();
            else
                failure();
        });
}

void AllOrdersManagementViewController::requestCloudDraftDelete(const DraftCloudLinks::UserDelete& request, CloudDeleteEnded ended)
{
    if (!NetworkManager::isConnectedToNetwork()) {
        // A retry without network ends here: the veil of the failed attempt goes.
        setVeilHidden(true);
        showPlainAlert("Error", "No hay conexión a internet.", [ended] { ended(std::nullopt); });
        return;
    }
    setVeilHidden(false);
    // The links send it, with the session it may go with only, and say how it ended; this screen
    // only shows it.
    auto self = strongSelf();
    links_.deleteCloudDraft(request, [self, request, ended](const DraftCloudLinks::UserDeleteOutcome& outcome) {
        self->showCloudDraftDeleteEnd(request, outcome, ended);
    });
}

void AllOrdersManagementViewController::showCloudDraftDeleteEnd(const DraftCloudLinks::UserDelete& request,
    const DraftCloudLinks::UserDeleteOutcome& outcome, const CloudDeleteEnded& ended)
{
    using End = DraftCloudLinks::UserDeleteEnd;
    switch (outcome.end) {
    case End::deleted:
        showCloudDraftDeleted([ended, outcome] { ended(outcome); });
        return;
    case End::mayBeUsedUp:
    case End::anotherUsers:
        setVeilHidden(true);
        ended(outcome);
        return;
    case End::notNoted:
        setVeilHidden(true);
        showPlainAlert("Borrador no borrado en la nube",
            "No se ha podido anotar en el dispositivo que este borrador se borra en la nube ("
                + noteFailureCause(outcome.noteFailure.value_or(NoteFailure {})) + "), así que no se ha borrado.",
            [ended, outcome] { ended(outcome); });
        return;
    case End::notDeleted:
    case End::unanswered:
        showCloudDraftDeleteError(outcome, request, ended);
        return;
    }
}

void AllOrdersManagementViewController::showCloudDraftDeleted(const std::function<void()>& success)
{
    setVeilHidden(true);
    showPlainAlert("Éxito", "El borrador se ha eliminado en cloud.");
    success();
}

void AllOrdersManagementViewController::showCloudDraftDeleteError(const DraftCloudLinks::UserDeleteOutcome& outcome,
    const DraftCloudLinks::UserDelete& request, CloudDeleteEnded ended)
{
    const NetworkError error = outcome.error.value_or(NetworkError { RequestError {} });
    if (isOutdatedVersionError(error)) {
        handleServerError(alertHost(*this), veloView.lock(), error, outcome.messages, false, "Incidencia");
        return;
    }
    auto alert = std::make_shared<ui::AlertController>("Error", joinedMessages(outcome.messages), ui::AlertStyle::alert);
    auto weak = weakSelf();
    alert->addAction({"Trabajar en local", ui::AlertActionStyle::defaultStyle, [weak, outcome, ended](const ui::AlertAction&) {
        if (auto self = weak.lock()) {
            self->setVeilHidden(true);
            ended(outcome);
        }
    }});
    alert->addAction({"Intentar de nuevo", ui::AlertActionStyle::defaultStyle, [weak, request, ended](const ui::AlertAction&) {
        if (auto self = weak.lock())
            self->requestCloudDraftDelete(request, ended);
    }});
    alertHost(*this).present(alert, true);
}

void AllOrdersManagementViewController::finishServerDraftDeletion(const DraftOrderRow& draft, std::size_t position,
    const DraftOrderRow& listed, bool cloudDeleted)
{
    // A cloud draft has no file on the device; a synchronised one loses its own.
    const bool deleted = draft.syncState != OrderSyncState::synced || !draft.state || deleteStoredFile(draft);
    // Kept by the disk, it would stand for a cloud draft that is no more: the next start removes it.
    if (!deleted && cloudDeleted) {
        if (const std::optional<DraftCloudLinks::DraftFile> file = draftFileOf(draft))
            links_.draftNotRemoved(*file);
    }
    removeDraftRow(deleted, position, listed, draft.syncState);
}

bool AllOrdersManagementViewController::deleteStoredFile(const DraftOrderRow& row) const
{
    // A name the server gave never reaches the store: only a row made from the device's own
    // listing (or its own copy) has a folder.
    const std::optional<DraftKind> kind = draftKindOf(row);
    if (!row.state || !kind)
        return false;
    return withDraftDocument(*kind, [&]<class Document>(std::type_identity<Document>) {
        return store_.deleteStoredOrderFile<Document>(row.filename, *row.state);
    });
}

void AllOrdersManagementViewController::removeDraftRow(bool deleted, std::size_t position, const DraftOrderRow& row,
    OrderSyncState deletedAs)
{
    if (!deleted) {
        showPlainAlert("Error", "No se ha podido borrar el pedido " + std::string(statusText(deletedAs)) + ".");
        return;
    }
    // The list may have been loaded or merged again since the question: the row is looked for.
    auto found = draftsOrderList.end();
    if (position < draftsOrderList.size() && sameDraft(draftsOrderList[position], row))
        found = draftsOrderList.begin() + static_cast<std::ptrdiff_t>(position);
    else
        found = std::find_if(draftsOrderList.begin(), draftsOrderList.end(), [&](const DraftOrderRow& listed) { return sameDraft(listed, row); });
    if (found != draftsOrderList.end())
        draftsOrderList.erase(found);
    reloadDrafts();
}
