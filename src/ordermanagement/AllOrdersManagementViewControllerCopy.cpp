// Copying a sent drink menu into a new stored draft under a name the user types.
#include "ordermanagement/AllOrdersManagementViewController.h"

#include "brochure/RetrieveBrochureOrderListResponse.h"
#include "network/NetworkManager.h"
#include "ordermanagement/OrdersPresentation.h"
#include "orders/store/KeepNamedDraft.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

constexpr const char* copyTitle = "Copiar pedido.";

}

// What one copy keeps from the download to its row.
struct AllOrdersManagementViewController::CopyInProgress {
    SaveBrochuresOrder document;
    std::chrono::system_clock::time_point orderDate;
    std::string name;
    // The copy is kept as "Guardar como" keeps an editor's draft: here an editor of an order of its
    // own that holds no named draft and no cloud draft yet. Kept over a stored draft, it is that
    // draft's order and updates the cloud draft that draft names, as the editor's would.
    struct Keeper {
        OrderIdentity orderIdentity;
        std::optional<std::string> heldDraftName;
        std::optional<std::int64_t> orderIdentifier;
    } keeper;

    // Written: the document is what the file holds.
    void kept()
    {
        setOrderIdentity(document, keeper.orderIdentity);
        document.orderIdentifier = keeper.orderIdentifier;
    }
};

void AllOrdersManagementViewController::copyOrder(const ui::Button& sender)
{
    if (!NetworkManager::isConnectedToNetwork()) {
        showPlainAlert("Error", "No hay conexión a internet.");
        return;
    }
    const int index = sender.tag();
    if (!sentBrochureOrders || index < 0 || static_cast<std::size_t>(index) >= sentBrochureOrders->size())
        return;
    const std::int64_t id = (*sentBrochureOrders)[static_cast<std::size_t>(index)].id;
    setVeilHidden(false);
    auto self = strongSelf();
    networkManager_.getBrochureOrder<RetrieveBrochureOrderListResponse>(id,
        [self, id](const RetrieveBrochureOrderListResponse& answer) { self->askCopyName(answer, id); },
        [self](const NetworkError& error, const ServerMessages& messages) {
            handleServerError(alertHost(*self), self->veloView.lock(), error, messages, true, "El pedido no se puede replicar");
        });
}

void AllOrdersManagementViewController::askCopyName(const RetrieveBrochureOrderListResponse& answer, std::int64_t sourceIdentifier)
{
    setVeilHidden(true);
    std::optional<SaveBrochuresOrder> document = answer.makeSaveBrochuresOrder(sourceIdentifier);
    if (!document) {
        showPlainAlert("El pedido no se puede replicar", "El pedido no se puede abrir con el catálogo de la aplicación.");
        return;
    }
    auto copy = std::make_shared<CopyInProgress>();
    copy->document = std::move(*document);
    copy->document.syncState = OrderSyncState::savedLocally;
    copy->orderDate = orderTime(answer.orderInformation.date);
    showTextInputAlert(alertHost(*this), "Guardar como", "Nombre:", "Guardar",
        [weak = weakSelf(), copy](const std::string& name) {
            if (auto self = weak.lock())
                self->saveCopy(copy, name);
        },
        "Cancelar", {}, this);
}

void AllOrdersManagementViewController::saveCopy(const std::shared_ptr<CopyInProgress>& copy, const std::string& name)
{
    // The name becomes the file's name: nothing that would leave the drafts folder or name none. One
    // too long for a file's name is refused by the write, which says so.
    if (OrderDiskManager::checkName(name).error == std::errc::invalid_argument) {
        showPlainAlert(copyTitle, "El nombre no es válido: no puede estar vacío, ser «.» ni «..», ni contener «/».");
        return;
    }
    copy->name = name;
    SaveBrochuresOrder& document = copy->document;
    document.filename = name;
    // A copy is an order of its own on the device, unless it is kept over a stored draft.
    copy->keeper = CopyInProgress::Keeper{};
    setOrderIdentity(document, copy->keeper.orderIdentity);
    document.sourceIdentifier = document.orderIdentifier;
    document.orderIdentifier.reset();
    document.save = NetworkManager::OrderRequestType::saveCloud;
    dispatchGroup.enter();
    if (store_.fileExists<SaveBrochuresOrder>(name, Folder::draft)) {
        auto weak = weakSelf();
        ui::AlertPresenter::show(alertHost(*this), "Atención", "Ya existe un archivo con ese nombre. ¿desea sobrescribirlo?", "No", "Sí", {},
            [weak, copy](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (buttonIndex == alert.destructiveButtonIndex())
                    self->overwriteCopy(copy);
                else
                    self->dispatchGroup.leave();
            });
        return;
    }
    setVeilHidden(false);
    if (const StoreResult saved = keepNamedDraft(OrderSendStates::shared(), links_, copy->keeper, document, name, false); !saved) {
        showPlainAlert(copyTitle, notStoredMessage("No se ha podido copiar el pedido en local.", saved));
        setVeilHidden(true);
        dispatchGroup.leave();
        return;
    }
    copy->kept();
    showPlainAlert(copyTitle, "Su pedido ha sido copiado en local.");
    // The row follows the message, once no other copy holds the group.
    dispatchGroup.notify(dispatch::main(), [weak = weakSelf(), copy] {
        if (auto self = weak.lock())
            self->appendCopiedRow(copy);
    });
    dispatchGroup.leave();
}

void AllOrdersManagementViewController::overwriteCopy(const std::shared_ptr<CopyInProgress>& copy)
{
    setVeilHidden(false);
    if (const StoreResult written = keepNamedDraft(OrderSendStates::shared(), links_, copy->keeper, copy->document, copy->name, true)) {
        copy->kept();
        appendCopiedRow(copy);
    } else {
        showPlainAlert(copyTitle, notStoredMessage("No se ha podido sobrescribir el pedido en local.", written));
        setVeilHidden(true);
    }
    dispatchGroup.leave();
}

void AllOrdersManagementViewController::appendCopiedRow(const std::shared_ptr<CopyInProgress>& copy)
{
    DraftOrderRow row;
    row.brochureOrder = copy->document;
    row.filename = copy->name + "." + std::string(OrderDiskManager::fileExtension);
    // An overwritten file is listed once, as the copy.
    std::erase_if(draftsOrderList, [&](const DraftOrderRow& listed) {
        return listed.state == Folder::draft && listed.brochureOrder && listed.filename == row.filename;
    });
    row.state = Folder::draft;
    row.date = copy->orderDate;
    row.syncState = OrderSyncState::savedLocally;
    row.sectionIdentifier = SectionIdentifier::Brochure{copy->document.menu.orderType};
    draftsOrderList.push_back(std::move(row));
    reloadDrafts();
    setVeilHidden(true);
}
