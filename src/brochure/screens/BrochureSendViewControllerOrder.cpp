// The send screen's actions: send to print, preview, "Guardar como" with its upload, and what is
// kept on the device when there is no network.
#include "brochure/screens/BrochureSendViewController.h"

#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/document/BrochureOrderResponses.h"
#include "brochure/BrochureVeil.h"
#include "brochure/SerializeAutoSave.h"
#include "common/TextInputFilters.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/KeepNamedDraft.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/UnsentOrders.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"
#include "ui/RoundedUIButton.h"

namespace {

using RequestType = NetworkManager::OrderRequestType;
using Folder = OrderDiskManager::DirectoryName;

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty())
            joined += '\n';
        joined += line;
    }
    return joined;
}

std::string storedFileName(const std::string& name)
{
    return name + "." + std::string(OrderDiskManager::fileExtension);
}

// What an answer writes to the device. It does not wait for the screen, which may have gone by
// then; `upload` is the stored draft's upload of a save-and-sync, whose owner gives the number to
// the stored draft and the editor's. Says where the server's number of a save-and-sync left the
// stored file.
ReplyRecorded storeAnswer(const SaveBrochuresOrderResponse& response, RequestType requestType, const SaveBrochuresOrder& order,
    DraftCloudLinks::Upload* upload)
{
    switch (requestType) {
    case RequestType::sendToPrint:
        removeSentOrderFiles(OrderDiskManager::shared(), order);
        // The sent menu is not restored the next time the editor opens.
        if (response.urlOrder)
            deleteAutosave();
        return {};
    case RequestType::sendPreview:
        return {};
    case RequestType::saveCloud:
        if (!response.orderId) {
            if (upload)
                upload->endedWithoutNumber();
            return {};
        }
        // The number goes into the file as it is now, never the order as it was sent over a newer one.
        return upload ? upload->replied(*response.orderId) : ReplyRecorded {};
    }
    return {};
}

}

void BrochureSendViewController::showMessage(const std::string& title, const std::string& message)
{
    ui::AlertPresenter::show(*this, title, message, "Aceptar", std::nullopt, {});
}

// ---- Actions ----

void BrochureSendViewController::sendOrderAction()
{
    sendOrder(false);
}

void BrochureSendViewController::sendOrderMyselfAction()
{
    sendOrder(true);
}

void BrochureSendViewController::previewAction()
{
    view().endEditing(true);
    performOrder(RequestType::sendPreview);
}

void BrochureSendViewController::saveOrderAction()
{
    saveOrderAs();
}

void BrochureSendViewController::myselfAction()
{
    showPrintedMyselfHelp();
}

void BrochureSendViewController::printedVelkoAction()
{
    showPrintedVelkoHelp();
}

void BrochureSendViewController::showPrintedMyselfHelp()
{
    showMessage("Información", validations ? validations->printedMyselfHelptext : std::string());
}

void BrochureSendViewController::showPrintedVelkoHelp()
{
    showMessage("Información", validations ? validations->printedVelkoHelptext : std::string());
}

void BrochureSendViewController::sendOrder(bool printedMyself)
{
    view().endEditing(true);
    // Once sent, both send buttons show the order instead of sending it again; who prints the
    // menu sent stays as it was sent.
    if (orderURL) {
        openExternalURL(*this, nullptr, *orderURL);
        return;
    }
    BrochureIntermediateData::shared()->printedMyself = printedMyself;
    performOrder(RequestType::sendToPrint);
}

// ---- Sending ----

void BrochureSendViewController::performOrder(RequestType requestType)
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::optional<BrochureType> kind = editedKind();
    if (!kind) {
        // Only without an open drink-menu section: there is no kind to build the order for.
        showMessage("Pedido incompleto", "No se ha conseguido validar el tipo de carta.");
        return;
    }
    // A save-and-sync is never validated.
    const std::vector<std::string> problems = requestType == RequestType::saveCloud ? std::vector<std::string>{} : draft->problemsAs(*kind);
    if (!problems.empty()) {
        showMessage("Pedido incompleto", joinedLines(problems));
        return;
    }
    // A send to print takes the place of the cloud draft the editor holds; a preview, or the upload
    // of a draft just kept, leaves it held.
    if (requestType == RequestType::sendToPrint)
        draft->orderIdentifier.reset();

    if (!NetworkManager::isConnectedToNetwork()) {
        switch (requestType) {
        case RequestType::sendToPrint: {
            auto weak = weakSelf();
            saveOfflineDraft(
                requestType, Folder::outbox,
                [weak](const std::string& name) {
                    if (auto self = weak.lock())
                        self->offlineOrderStored(name);
                },
                [weak](const StoreResult& why) {
                    if (auto self = weak.lock())
                        self->offlineOrderNotStored(why);
                });
            return;
        }
        case RequestType::sendPreview:
            showMessage("Error", "No hay conexión a internet.");
            return;
        case RequestType::saveCloud:
            handOverToBackgroundSync(false);
            return;
        }
        return;
    }

    std::optional<SaveBrochuresOrder> built = draft->makeOrder(requestType, requestType != RequestType::saveCloud, *kind);
    if (!built) {
        showMessage("Pedido incompleto", "No se ha conseguido validar el tipo de carta.");
        return;
    }
    // No request names the cloud draft held: an upload goes with the number of the file it keeps.
    built->orderIdentifier.reset();
    placeOrder<SaveBrochuresOrder>(
        *this, PlacedOrderKind::drinkMenu, draft->orderIdentity, std::move(*built), requestType,
        [weak = weakSelf(), requestType](const PlacingSend& placing, SaveBrochuresOrder order) {
            if (auto self = weak.lock())
                self->sendToServer(requestType, placing, std::move(order));
        },
        &links_);
}

void BrochureSendViewController::sendToServer(RequestType requestType, const PlacingSend& placing, SaveBrochuresOrder built)
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    auto order = std::make_shared<SaveBrochuresOrder>(std::move(built));
    // One upload of a stored draft at a time: while another is on its way (an earlier sync, the
    // background task) this one waits for it with the sync manager, and then goes with its number.
    // The server's number goes only into this same file, not one saved afresh under its name, and
    // holds this version of it. It goes with the number of the cloud draft that file names, which
    // the editor's draft then carries.
    DraftCloudLinks::UploadHandle upload;
    if (requestType == RequestType::saveCloud && order->filename) {
        const std::string fileName = storedFileName(*order->filename);
        if (const auto linked = links_.load<SaveBrochuresOrder>(fileName)) {
            DraftCloudLinks::BegunUpload begun
                = links_.beginUpload(DraftCloudLinks::uploadOf(fileName, linked->stored.version(), *order));
            // Another user's cloud draft is updated with that user's session only: the draft waits
            // on the device, and the background task sends it once that user logs in.
            if (begun.leaving.waitsForItsUser()) {
                draft->orderIdentifier = begun.leaving.number;
                showMessage("Guardado sólo localmente", cloudDraftWaitsText(DraftKind::brochure, begun.leaving.waits));
                return;
            }
            // An earlier upload of it got no answer: the background task looks for what that one
            // made before anything of it goes again.
            if (begun.answerUnknown) {
                showMessage("Guardado sólo localmente", uploadAnswerUnknownText(DraftKind::brochure, false));
                if (startBrochureSync_)
                    startBrochureSync_();
                return;
            }
            if (!begun.upload) {
                handOverToBackgroundSync(begun.behindAnotherUpload);
                return;
            }
            upload = std::move(begun.upload);
            order->orderIdentifier = begun.leaving.number;
            draft->orderIdentifier = order->orderIdentifier;
        }
    }
    // The menu leaves the editor as its request leaves: should the process stop before the answer,
    // the editor comes back with the order as it went.
    if (placing.places())
        menuLeftTheEditor();
    // Runs after this action and before the answer, which arrives later on the same queue.
    dispatch::main().async([] { postVisibilityVeil(true); });
    if (requestType == RequestType::sendPreview)
        order->menu.customer.imageLogo = std::string();   // a preview is asked for without the logo image

    // The answer reaches the device whether or not the screen is still there; only what it shows
    // needs the screen.
    auto weak = weakSelf();
    networkManager_.saveBrochureOrder<SaveBrochuresOrderResponse>(
        *order,
        placing.settling<SaveBrochuresOrderResponse>(
            [weak, order, requestType, upload, placing](const SaveBrochuresOrderResponse& response) {
                const ReplyRecorded recorded = storeAnswer(response, requestType, *order, upload.get());
                if (auto self = weak.lock())
                    self->orderSent(response, requestType, recorded, placing);
                else
                    postVisibilityVeil(false);
            }),
        placing.settling([weak, order, requestType, upload, startBrochureSync = startBrochureSync_](
                             const NetworkError& error, const ServerMessages& messages) {
            if (upload)
                upload->failed(error);
            std::optional<OrderDiskManager::NamedStoreResult> kept;
            if (requestType == RequestType::sendToPrint)
                kept = keepWhenNoWayToTheServer(OrderDiskManager::shared(), error, *order);
            auto self = weak.lock();
            if (!self)
                postVisibilityVeil(false);
            else if (kept)
                self->offlineOrderKept(*kept);
            else
                self->orderFailed(error, messages, *order, requestType);
            // The background sync takes over a failed save-and-sync.
            if (requestType == RequestType::saveCloud && startBrochureSync)
                startBrochureSync();
        }),
        DraftCloudLinks::requestMayLeave(upload));
}

void BrochureSendViewController::handOverToBackgroundSync(bool behindAnUploadInFlight)
{
    if (behindAnUploadInFlight)
        showMessage("Pedido guardado",
            "Su pedido se encuentra guardado en local y se sincronizará en cuanto termine el envío anterior de este pedido.");
    else
        showMessage("Guardado sólo localmente", "Su pedido se encuentra guardado en local, pero no se ha podido sincronizar.");
    if (startBrochureSync_)
        startBrochureSync_();
}

void BrochureSendViewController::orderSent(const SaveBrochuresOrderResponse& response, RequestType requestType,
    const ReplyRecorded& recorded, const PlacingSend& placing)
{
    postVisibilityVeil(false);
    switch (requestType) {
    case RequestType::sendToPrint:
        if (!response.urlOrder) {
            showMessage("Error", "No hay url para ver el pedido realizado. Contacte con soporte.");
            return;
        }
        buidOrderWithoutPrinted->setHidden(true);
        printedMyselfButton->setHidden(true);
        printedVelkoButton->setHidden(true);
        printedVelkoCenterConstraint->setConstant(0);
        orderURL = response.urlOrder;
        makeOrderButton->setTitle("Ver pedido", ui::ControlState::normal);
        placing.showSuccess(*this, "Éxito", "Pedido realizado correctamente.", "Aceptar");
        return;
    case RequestType::sendPreview:
        if (!response.urlPDF) {
            showMessage("Error", "No hay url que previsualizar. Contacte con soporte.");
            return;
        }
        previewURL = response.urlPDF;
        performSegue(previewSegueIdentifier, this);
        return;
    case RequestType::saveCloud:
        showMessage("Pedido guardado", orderSavedMessage(recorded));
        return;
    }
}

void BrochureSendViewController::orderFailed(const NetworkError& error, const ServerMessages& messages,
    const SaveBrochuresOrder& order, RequestType)
{
    postVisibilityVeil(false);
    if (order.save == RequestType::saveCloud && showSavedOnlyLocallyIfNotSynchronised(*this, nullptr, error, DraftKind::brochure))
        return;
    const char* verb = order.save == RequestType::sendToPrint ? "realizar" : order.save == RequestType::sendPreview ? "previsualizar" : "sincronizar";
    handleServerError(*this, nullptr, error, messages, true, std::string("El pedido no se puede ") + verb);
}

// ---- Offline storage ----

void BrochureSendViewController::saveOfflineDraft(RequestType requestType, Folder folder,
    const std::function<void(const std::string& name)>& stored, const std::function<void(const StoreResult& why)>& failed)
{
    postVisibilityVeil(true);
    BrochureIntermediateData& draft = *BrochureIntermediateData::shared();
    const std::optional<BrochureType> kind = editedKind();
    const OrderDiskManager::NamedStoreResult saved = keepUnsentDraft(OrderDiskManager::shared(), draft.orderIdentity,
        kind ? draft.makeOrder(requestType, true, *kind) : std::nullopt, folder);
    postVisibilityVeil(false);
    if (saved.result)
        stored(saved.name);
    else
        failed(saved.result);
}

void BrochureSendViewController::offlineOrderKept(const OrderDiskManager::NamedStoreResult& kept)
{
    postVisibilityVeil(false);
    if (kept.result)
        offlineOrderStored(kept.name);
    else
        offlineOrderNotStored(kept.result);
}

void BrochureSendViewController::offlineOrderStored(const std::string& name)
{
    // Waiting in the outbox, the menu has left the editor.
    menuLeftTheEditor();
    showMessage("Sin conexión a internet.", "Su pedido ha sido guardado en borradores con el nombre \"" + name + "\".");
}

void BrochureSendViewController::offlineOrderNotStored(const StoreResult& why)
{
    showMessage("Sin conexión a internet.", notStoredMessage("Su pedido no se ha podido guardar", why));
}

// A menu that leaves the editor (placed, kept under a name, waiting in the outbox) keeps what its
// kind showed, and its autosave with it: the editor restored shows what left, not first values a
// catalogue downloaded since may have moved. Done once each road knows the menu left: a send the
// user cancels at its question leaves nothing kept.
void BrochureSendViewController::menuLeftTheEditor()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    if (const std::optional<BrochureType> kind = editedKind())
        draft->keepFirstValuesOf(*kind);
    saveAutosaveDraft();
}

// ---- "Guardar como" ----

void BrochureSendViewController::saveOrderAs()
{
    view().endEditing(true);
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    // Built now, before the dialog: the stored file holds the menu as it was when the user asked.
    // What the editor holds changes only once the menu is kept: a cancel, or no name, leaves it.
    const std::optional<BrochureType> kind = editedKind();
    auto kept = std::make_shared<std::optional<SaveBrochuresOrder>>(
        kind ? draft->makeOrder(RequestType::saveCloud, false, *kind) : std::nullopt);
    auto weak = weakSelf();
    showTextInputAlert(*this, "Guardar como", "Nombre:", "Guardar",
        [weak, kept](const std::string& name) {
            auto self = weak.lock();
            if (!self || name.empty())
                return;
            const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
            draft->fileName = name;
            if (!*kept) {
                self->showMessage("Error al guardar pedido.", "Su pedido no se ha podido guardar");
                return;
            }
            (*kept)->filename = name;
            self->storeNamedOrder(**kept);
        },
        "Cancelar", {}, this);
}

void BrochureSendViewController::storeNamedOrder(const SaveBrochuresOrder& order)
{
    const OrderDiskManager& store = OrderDiskManager::shared();
    const std::string name = *order.filename;
    if (!store.fileExists<SaveBrochuresOrder>(name, Folder::draft)) {
        postVisibilityVeil(true);
        const StoreResult saved = keepNamedDraft(OrderSendStates::shared(), links_, *BrochureIntermediateData::shared(), order, name, false);
        postVisibilityVeil(false);
        if (saved) {
            menuLeftTheEditor();
            performOrder(RequestType::saveCloud);
        }
        else
            showMessage("Error al guardar pedido.", notStoredMessage("Su pedido no se ha podido guardar", saved));
        return;
    }
    auto weak = weakSelf();
    showAlert(*this, "Atención", "Ya existe un archivo con ese nombre. ¿desea sobrescribirlo?", "No", "Sí", [weak, order] {
        auto self = weak.lock();
        if (!self)
            return;
        postVisibilityVeil(true);
        if (const StoreResult written = keepNamedDraft(OrderSendStates::shared(), self->links_, *BrochureIntermediateData::shared(), order, *order.filename, true)) {
            self->menuLeftTheEditor();
            self->performOrder(RequestType::saveCloud);
            postVisibilityVeil(false);
        } else {
            postVisibilityVeil(false);
            self->showMessage("Error al guardar pedido.", notStoredMessage("Su pedido no se ha podido guardar", written));
        }
    });
}

text::KeyAnswer BrochureSendViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement)
{
    return shouldChangeAlphanumericText(field.text(), range, replacement);
}
