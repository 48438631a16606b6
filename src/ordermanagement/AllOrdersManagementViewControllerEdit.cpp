// Opening a draft for editing: the question, then the order from its file or from the server, in
// the drink-menu or the textile editor.
#include "ordermanagement/AllOrdersManagementViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/HandAddedBrands.h"
#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "brochure/SerializeAutoSave.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/sendstates/OrderSendStates.h"
#include "platform/ui/Alert.h"
#include "textile/data/TextileIntermediateData.h"
#include "textile/document/TextileOrderResponses.h"
#include "ui/Presenters.h"

namespace {

constexpr const char* downloadFailureTitle = "El pedido no se puede cargar de servidor";

// The stored order of the row as its editor opens it. Only the outbox file an editor kept it in is
// the copy the editor stands for; opened from any other file, it is a copy of its own, whose send
// leaves the outbox files of other copies as they are.
template <class Document>
Document openedFromRow(Document document, const DraftOrderRow& row)
{
    if (row.state != OrderDiskManager::DirectoryName::outbox)
        makeNewCopy(document);
    return document;
}

// The server's copy of a stored draft is that draft's order, in a copy of its own: it takes the whole
// identity of the draft (the keys of the other bars it was for too), from the row's own file, else
// from the stored draft whose upload the copy's number answered, standing for the bar the copy is for.
template <class Document>
void handOverStoredIdentity(Document& copy, const DraftOrderRow& row, const std::vector<DraftOrderRow>& rows,
    HeapOptional<Document> DraftOrderRow::*stored, std::string_view serverKind)
{
    if (const HeapOptional<Document>& own = row.*stored; own && orderKeyOf(*own)) {
        copy.deviceOnly = own->deviceOnly;
        makeNewCopy(copy);
        return;
    }
    if (copy.deviceOnly || !copy.orderIdentifier)
        return;
    const OrderKey linked = OrderSendStates::shared().orderKeyOfServerOrder(serverKind, *copy.orderIdentifier);
    for (const DraftOrderRow& each : rows) {
        const HeapOptional<Document>& draft = each.*stored;
        if (!each.state || !draft || !orderKeyOf(*draft))
            continue;
        OrderIdentity identity = loadedOrderIdentity(*draft, serverKind);
        if (identity.standFor(linked)) {
            setOrderIdentity(copy, identity);
            makeNewCopy(copy);
            return;
        }
    }
}

// The named draft an editor opened from the row holds ("Guardar como" under it keeps that draft):
// a stored draft by its file's name, a cloud draft by the name the list gives it, and none for an
// outbox file.
std::optional<std::string> heldDraftNameOf(const DraftOrderRow& row)
{
    if (row.state == OrderDiskManager::DirectoryName::draft)
        return storedOrderName(row.filename);
    if (row.state || row.filename.empty())
        return std::nullopt;
    return row.filename;
}

// The catalogue's brands the stored drink menu holds; none for any other row.
std::vector<std::int64_t> brandsOfStoredMenu(const DraftOrderRow& row)
{
    return row.brochureOrder ? catalogueBrandsOf(row.brochureOrder->menu) : std::vector<std::int64_t> {};
}

}

void AllOrdersManagementViewController::editAction(int rowIndex)
{
    if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= draftsOrderList.size())
        return;
    askToEdit(draftsOrderList[static_cast<std::size_t>(rowIndex)]);
}

void AllOrdersManagementViewController::askToEdit(DraftOrderRow row)
{
    const std::string message = "¿Deseas editar el pedido \"" + nameBeforeFirstDot(row.filename)
        + "\"? (Si en estos momentos estás tramitado otro pedido es importante “Guardar” ya que sus datos se perderían al editar éste.)";
    auto self = strongSelf();
    // The answer concerns the row as it is now, whatever the list holds by then.
    ui::AlertPresenter::show(alertHost(*this), "Atención", message, "No", "Sí", {},
        [weak = weakSelf(), row = std::move(row)](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
            if (auto self = weak.lock())
                self->confirmEdit(alert, buttonIndex, row);
        });
}

void AllOrdersManagementViewController::confirmEdit(ui::AlertController& alert, int buttonIndex, const DraftOrderRow& row)
{
    if (buttonIndex != alert.destructiveButtonIndex())
        return;
    // A drink menu opened is read into a fresh draft that holds the user's switches as the editor
    // holds them now, which a menu of a kind that does not show them leaves as they are. Whatever
    // opens, the drink menu in memory gives way, but for those switches.
    ReadBackDraft readBack = draftToReadBackInto();
    BrochureIntermediateData::setShared(draftToReadBackInto());
    pruneHandAddedBrands(brandsOfStoredMenu(row));

    const std::optional<DraftKind> kind = draftKindOf(row);
    if (!kind)
        return;
    const bool fromServer = row.syncState == OrderSyncState::cloud || row.syncState == OrderSyncState::synced;
    switch (*kind) {
    case DraftKind::brochure:
        if (row.syncState != OrderSyncState::cloud)
            openStoredBrochure(row, readBack);
        else if (NetworkManager::isConnectedToNetwork())
            downloadBrochure(row, std::move(readBack));
        else
            showNeedsConnection();
        break;
    case DraftKind::textile:
        if (!fromServer && row.textileOrder)
            openStoredTextile(openedFromRow(*row.textileOrder, row), heldDraftNameOf(row));
        else if (fromServer && NetworkManager::isConnectedToNetwork())
            downloadTextile(row);
        else if (fromServer)
            openTextileOffline(row);
        break;
    }
}

void AllOrdersManagementViewController::pruneHandAddedBrands(const std::vector<std::int64_t>& brandsToKeep)
{
    auto& catalogue = AppSingleton::shared().applicationInformation;
    if (!catalogue)
        return;
    std::erase_if(catalogue->products, [&](const Product& product) {
        return isHandAddedBrand(product)
            && std::find(brandsToKeep.begin(), brandsToKeep.end(), product.id) == brandsToKeep.end();
    });
}

void AllOrdersManagementViewController::openStoredBrochure(const DraftOrderRow& row, const ReadBackDraft& readBack)
{
    if (!row.brochureOrder)
        return;
    SaveBrochuresOrder document = openedFromRow(*row.brochureOrder, row);
    // Its brands added by hand are kept by the pruning, or made again when the catalogue lost them.
    restoreHandAddedBrands(document.menu);
    // Loading removes the editor's autosave, which would otherwise replace the order; the order it
    // was made from is the caller's to carry over. The draft takes the order's key with it.
    readBack->load(document);
    readBack->sourceIdentifier = row.brochureOrder->sourceIdentifier;
    readBack->heldDraftName = heldDraftNameOf(row);
    BrochureIntermediateData::setShared(readBack);
    AppSingleton::shared().actualSection = SectionIdentifier::Brochure{row.brochureOrder->menu.orderType};
    performSegue(editSegueIdentifier, this);
}

void AllOrdersManagementViewController::downloadBrochure(const DraftOrderRow& row, ReadBackDraft readBack)
{
    if (!row.brochureServerOrder)
        return;
    setVeilHidden(false);
    auto self = strongSelf();
    networkManager_.getBrochureOrder<RetrieveBrochureOrderListResponse>(row.brochureServerOrder->id,
        [self, row, readBack = std::move(readBack)](const RetrieveBrochureOrderListResponse& answer) {
            self->editDownloadedBrochure(answer, row, readBack);
        },
        [self](const NetworkError& error, const ServerMessages& messages) { self->brochureDownloadFailed(error, messages); });
}

void AllOrdersManagementViewController::editDownloadedBrochure(const RetrieveBrochureOrderListResponse& answer, const DraftOrderRow& row,
    const ReadBackDraft& readBack)
{
    setVeilHidden(true);
    std::optional<SaveBrochuresOrder> document = answer.makeSaveBrochuresOrder(row.brochureServerOrder->id);
    if (!document) {
        showPlainAlert(downloadFailureTitle, "El pedido no se puede abrir con el catálogo de la aplicación.");
        return;
    }
    handOverStoredIdentity(*document, row, draftsOrderList, &DraftOrderRow::brochureOrder, brochureServerKind);
    noteOpenedFromTheCloud(row);
    readBack->load(*document);
    readBack->sourceIdentifier = document->sourceIdentifier;
    // The draft stands for the cloud draft under its name: kept again under it ("Guardar como"), it
    // updates that cloud draft. A send carries no name until the user keeps the menu under one.
    readBack->heldDraftName = heldDraftNameOf(row);
    BrochureIntermediateData::setShared(readBack);
    AppSingleton::shared().actualSection = SectionIdentifier::Brochure{answer.orderInformation.typeId};
    performSegue(editSegueIdentifier, this);
}

void AllOrdersManagementViewController::brochureDownloadFailed(const NetworkError& error, const ServerMessages& messages)
{
    handleServerError(alertHost(*this), veloView.lock(), error, messages, true, downloadFailureTitle);
}

void AllOrdersManagementViewController::openStoredTextile(const SaveTextileOrder& document, const std::optional<std::string>& heldDraftName)
{
    // A new shared textile draft, and the order's own textile kind as the open section.
    TextileIntermediateData::openForEditing(document);
    TextileIntermediateData::shared()->heldDraftName = heldDraftName;
    performSegue(editTextileOrderSegueIdentifier, this);
}

void AllOrdersManagementViewController::downloadTextile(const DraftOrderRow& row)
{
    if (!row.textileServerOrder)
        return;
    setVeilHidden(false);
    auto self = strongSelf();
    networkManager_.getTextileOrder<RetrieveTextileOrderResponse>(row.textileServerOrder->id,
        [self, row](const RetrieveTextileOrderResponse& answer) { self->editDownloadedTextile(answer, row); },
        [self, row](const NetworkError& error, const ServerMessages& messages) { self->textileDownloadFailed(error, messages, row); });
}

void AllOrdersManagementViewController::editDownloadedTextile(const RetrieveTextileOrderResponse& answer, const DraftOrderRow& row)
{
    setVeilHidden(true);
    SaveTextileOrder document = answer.makeSaveTextileOrder();
    // The row's own textile kind, never the module opened last.
    if (const auto* textile = row.sectionIdentifier.as<SectionIdentifier::Textile>())
        document.orderInformation.applicationType = textile->type;
    handOverStoredIdentity(document, row, draftsOrderList, &DraftOrderRow::textileOrder, textileServerKind);
    noteOpenedFromTheCloud(row);
    openStoredTextile(document, heldDraftNameOf(row));
}

void AllOrdersManagementViewController::noteOpenedFromTheCloud(const DraftOrderRow& row)
{
    // A draft of the device says whose its cloud draft is itself.
    if (row.syncState != OrderSyncState::cloud || !listAccount_)
        return;
    if (row.brochureServerOrder)
        links_.openedFromTheCloud(row.brochureServerOrder->id, SectionIdentifier::Brochure { row.brochureServerOrder->typeId }, *listAccount_);
    else if (row.textileServerOrder)
        links_.openedFromTheCloud(row.textileServerOrder->id, SectionIdentifier::Textile { row.textileServerOrder->applicationType },
            *listAccount_);
}

void AllOrdersManagementViewController::textileDownloadFailed(const NetworkError& error, const ServerMessages& messages,
    const DraftOrderRow& row)
{
    if (row.syncState == OrderSyncState::synced && row.textileOrder)
        openStoredTextile(openedFromRow(*row.textileOrder, row), heldDraftNameOf(row));
    // The editor may be on screen by now: the alert goes on top of it.
    handleServerError(alertHost(*this), veloView.lock(), error, messages, true, downloadFailureTitle);
}

void AllOrdersManagementViewController::openTextileOffline(const DraftOrderRow& row)
{
    if (row.syncState == OrderSyncState::synced && row.textileOrder)
        openStoredTextile(openedFromRow(*row.textileOrder, row), heldDraftNameOf(row));
    else
        showNeedsConnection();
}

void AllOrdersManagementViewController::showNeedsConnection()
{
    ui::AlertPresenter::show(alertHost(*this), "Sin conexión a internet", "Se necesita conexión para descargar el pedido.", "Aceptar",
        std::nullopt, {});
}
