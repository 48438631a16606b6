/*
 * Runs the screen that lists selling sheets in two sections: section 0 shows the drafts read from
 * the device, section 1 the sheets fetched from the server. Every appearance reloads both lists,
 * and one vector backs each section. A tap goes from a row's button, which carries its index path,
 * to an action that checks the row and then edits, copies, uploads, previews or removes the sheet.
 * Network and alert callbacks hold the screen weakly and look drafts up again by file name, since
 * the lists may change while they wait. StyleSingleton carries the sheet to the editor.
 */
#include "sellingsheet/SellingSheetOrderListManagerViewController.h"

#include <algorithm>
#include <utility>

#include "network/NetworkManager.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Alert.h"
#include "sellingsheet/OrderSheetFatherController.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"
#include "ui/WebPreviewViewController.h"
#include "ui/ImageDataAddress.h"

namespace {

using Folder = OrderDiskManager::DirectoryName;

// These keys tie the registrations in loadView to the dequeues in cell. Drafts and sent sheets
// need separate ones because a draft's cell is built with two more buttons, and reuse must not mix
// the two kinds.
constexpr const char* draftCellIdentifier = "protCells";
constexpr const char* sentCellIdentifier = "sentTypeCell";
constexpr const char* emptyCellIdentifier = "withoutElementsCell";
constexpr const char* uploadFailureTitle = "El pedido no se puede previsualizar";
constexpr const char* offlineMessage = "No hay conexión a internet.";

// Puts line breaks between the messages only: "a" and "b" give "a\nb", with none at the end, and
// an empty list gives an empty text.
std::string joined(const std::vector<std::string>& messages)
{
    std::string text;
    for (const std::string& message : messages) {
        if (!text.empty())
            text += '\n';
        text += message;
    }
    return text;
}

// The server may send no messages at all; the alert then has an empty text.
std::string joined(const ServerMessages& messages)
{
    return messages ? joined(*messages) : std::string();
}

// Identity is the server's number together with its token. Names, dates and modules are not
// compared, so a sheet read again from the server still matches the copy a callback has kept.
bool sameSheet(const SellingSheetOrder& a, const SellingSheetOrder& b)
{
    return a.identifier == b.identifier && a.orderToken == b.orderToken;
}

// A row holds its texts and, below them, its buttons.
constexpr double rowHeight = 80;

// The buttons start at 40, below the labels that end at 35, and end at 70 within the row's 80.
// Callers step x by 80, which leaves a gap of 10 between buttons 70 wide.
std::shared_ptr<UIButtonIndexPath> addButton(ui::View& cell, const char* identifier, const char* title, double x)
{
    auto button = cell.add<UIButtonIndexPath>(identifier);
    button->setTitle(title);
    button->setFrame({x, 40, 70, 30});
    return button;
}

}

// Builds the row for one of the two kinds. The kind is fixed for the life of the cell, since reuse
// changes only the texts and the index paths.
MyTypeCell::MyTypeCell(bool isDraft)
{
    setFrame({0, 0, 768, rowHeight});
    auto date = contentView().add<ui::Label>("orderDate");
    date->setFrame({20, 5, 200, 30});
    orderDate = date;
    auto description = contentView().add<ui::Label>("orderDescription");
    description->setFrame({230, 5, 500, 30});
    orderDescription = description;
    copyButton = addButton(contentView(), "copyButton", "Copiar", 20);
    viewButton = addButton(contentView(), "viewButton", "Ver", 100);
    // A sent sheet can be neither edited nor sent, so these two outlets stay empty in its cell.
    // Code that walks the buttons must test each one first, as loadView and cell do. The remove
    // button keeps its place at 340 either way.
    if (isDraft) {
        editButton = addButton(contentView(), "editButton", "Editar", 180);
        sendButton = addButton(contentView(), "sendButton", "Enviar", 260);
    }
    removeButton = addButton(contentView(), "removeButton", "Borrar", 340);
}

SellingSheetOrderListManagerViewController::SellingSheetOrderListManagerViewController()
    : SellingSheetOrderListManagerViewController(NetworkManager::shared(), OrderDiskManager::shared())
{
}

// The default constructor comes through here with the shared instances. The segues are declared at
// construction so that newOrder, editOrder and showPreview can perform them by name; each opening
// makes a new destination, which prepareForSegue then fills.
SellingSheetOrderListManagerViewController::SellingSheetOrderListManagerViewController(NetworkManager& networkManager,
    const OrderDiskManager& store)
    : networkManager_(networkManager)
    , store_(store)
{
    // Full screen, so that the list appears again, and reloads, when the editor or preview closes.
    declareSegue(ui::SegueDeclaration::present(editDataSegue, [] { return std::make_shared<OrderSheetFatherController>(); },
        ui::ModalPresentationStyle::fullScreen));
    declareSegue(ui::SegueDeclaration::present(previewSegue, [] { return std::make_shared<WebPreviewViewController>(); },
        ui::ModalPresentationStyle::fullScreen));
}

void SellingSheetOrderListManagerViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();

    auto close = root.add<ui::Button>("closeButton");
    close->setTitle("Cerrar");
    close->setFrame({20, 20, 100, 40});
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismissAction(); });
    auto add = root.add<ui::Button>("newOrderButton");
    add->setTitle("Nueva hoja");
    add->setFrame({bounds.size.width - 160, 20, 140, 40});
    add->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { newOrder(); });

    auto table = root.add<ui::TableView>("invoiceTableView");
    table->setFrame({0, 80, bounds.size.width, bounds.size.height - 80});
    table->setRowHeight(rowHeight);
    // A draft's remove deletes its file; a sent sheet's asks the server to cancel it.
    const auto rowKind = [this](bool isDraft) {
        // The factory outlives this call, because the table keeps it to make cells later, so
        // isDraft is captured by value.
        return [this, isDraft] {
            auto cell = std::make_shared<MyTypeCell>(isDraft);
            // Skips the buttons a sent row lacks. The cast holds because the handler is attached
            // only to a UIButtonIndexPath, and the path is read at the tap, not here: cell sets it
            // later and changes it whenever the cell is reused.
            const auto wire = [](const ui::Outlet<UIButtonIndexPath>& button, std::function<void(const UIButtonIndexPath&)> action) {
                if (button)
                    button->addTarget(ui::ControlEvent::touchUpInside,
                        [action = std::move(action)](ui::Control& sender) { action(static_cast<UIButtonIndexPath&>(sender)); });
            };
            wire(cell->copyButton, [this](const UIButtonIndexPath& sender) { copyOrder(sender); });
            wire(cell->viewButton, [this](const UIButtonIndexPath& sender) { previewOrder(sender); });
            wire(cell->editButton, [this](const UIButtonIndexPath& sender) { editOrder(sender); });
            wire(cell->sendButton, [this](const UIButtonIndexPath& sender) { sendOrder(sender); });
            // Both kinds of row have this button, so the kind captured by the factory decides
            // which list the row number refers to.
            wire(cell->removeButton, [this, isDraft](const UIButtonIndexPath& sender) {
                if (isDraft)
                    confirmRemoveDraft(sender);
                else
                    confirmDeleteSent(sender);
            });
            return cell;
        };
    };
    table->registerCell(draftCellIdentifier, rowKind(true));
    table->registerCell(sentCellIdentifier, rowKind(false));
    table->registerCell(emptyCellIdentifier, [] {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel().setText("No hay hojas");
        return cell;
    });
    // The cell kinds are registered before the table gets its data source, so that a request for
    // rows finds each identifier known.
    table->setDataSource(this);
    table->setDelegate(this);
    invoiceTableView = table;

    // Added last, after the buttons and the table, so that it lies over them.
    veloOrderSheet = addVeil(root, "veloOrderSheet");
}

// The disk is read at once, while the server answers later. The order matters for the veil: the
// disk load ends by hiding it, and the server load then shows it again until its answer or the
// user's choice.
void SellingSheetOrderListManagerViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    loadOrdersFromDisk();
    loadOrdersFromServer();
}

// Callbacks take this instead of the bare pointer, so that a pending request neither keeps a
// closed screen alive nor calls into it. The screen must already be owned by a shared_ptr, so this
// cannot be used in a constructor.
std::weak_ptr<SellingSheetOrderListManagerViewController> SellingSheetOrderListManagerViewController::weakSelf()
{
    return std::static_pointer_cast<SellingSheetOrderListManagerViewController>(shared_from_this());
}

// Defers an alert to a later turn of the main queue and tests there, not at the call, whether the
// message about a sent sheet is open. If it is, the alert joins a queue that draftSent empties
// once the message is closed. Alerts raised by the two loads go through here so that they do not
// collide with that message.
void SellingSheetOrderListManagerViewController::presentWhenSettled(std::function<void(SellingSheetOrderListManagerViewController&)> show)
{
    dispatch::main().async([weak = weakSelf(), show = std::move(show)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->sentMessageOpen_)
            self->afterSentMessage_.push_back(std::move(show));
        else
            show(*self);
    });
}

// True means that the caller must stop: the user has already been told, so the caller adds no
// alert of its own.
bool SellingSheetOrderListManagerViewController::refusedOffline()
{
    if (NetworkManager::isConnectedToNetwork())
        return false;
    ui::AlertPresenter::show(*this, "Error", offlineMessage, "Aceptar", std::nullopt, {});
    return true;
}

void SellingSheetOrderListManagerViewController::setVeilHidden(bool hidden)
{
    if (veloOrderSheet)
        veloOrderSheet->setHidden(hidden);
}

// Rebuilds the draft list from the files. The new list is gathered aside and swapped in whole, and
// the table is reloaded after the swap, so its rows and the vector agree.
void SellingSheetOrderListManagerViewController::loadOrdersFromDisk()
{
    setVeilHidden(false);
    const auto files = store_.listFiles<SellingSheetOrder>(Folder::draft);
    // No result means that the folder could not be listed, which differs from an empty folder. The
    // list on screen is left as it was and only the alert tells of the failure.
    if (!files) {
        presentWhenSettled([](SellingSheetOrderListManagerViewController& self) {
            ui::AlertPresenter::show(self, "Error", "No se han podido obtener los pedidos de disco.", "Aceptar", std::nullopt, {});
        });
        setVeilHidden(true);
        return;
    }
    std::vector<StoredSheet> drafts;
    std::vector<std::string> unreadable;
    for (const StoredOrderFileInfo& file : *files) {
        // A file that cannot be read costs only its own row: the other drafts are still listed,
        // and its name is collected for the message below.
        if (auto sheet = store_.load<SellingSheetOrder>(file.fileName, Folder::draft))
            drafts.push_back({file.fileName, std::move(*sheet)});
        else
            unreadable.push_back(storedOrderName(file.fileName));
    }
    ordersFromDisk = std::move(drafts);
    // Told once for each set of such files, not at every reload.
    if (!unreadable.empty() && unreadable != reportedUnreadableSheets_) {
        presentWhenSettled([unreadable](SellingSheetOrderListManagerViewController& self) {
            ui::AlertPresenter::show(self, "Pedidos guardados ilegibles", unreadableStoredOrdersMessage(unreadable), "Aceptar", std::nullopt, {});
        });
    }
    // Kept even when empty. After {a} has been told, a reload with {a} is silent and one with {a,
    // b} tells again; a reload with none clears the record, so a later {a} is told anew. The move
    // comes last because the alert above needs its own copy of the names.
    reportedUnreadableSheets_ = std::move(unreadable);
    invoiceTableView->reloadData();
    setVeilHidden(true);
}

// Fetches the sent sheets and replaces the whole list on success. On failure the earlier list
// stays, and the veil remains until the user answers the alert, apart from an outdated version,
// which handleServerError deals with.
void SellingSheetOrderListManagerViewController::loadOrdersFromServer()
{
    setVeilHidden(false);
    if (!NetworkManager::isConnectedToNetwork()) {
        presentWhenSettled([](SellingSheetOrderListManagerViewController& self) {
            // The veil is still shown here; it is lifted when the user chooses to go on with the
            // local sheets.
            showAlertWithOptions(self, "Error", offlineMessage, "Ver pedidos guardados localmente",
                [weak = self.weakSelf()] {
                    if (auto screen = weak.lock())
                        screen->setVeilHidden(true);
                });
        });
        return;
    }
    auto weak = weakSelf();
    networkManager_.getSellingSheetOrderList<SellingSheetOrderListResponse>(
        [weak](const SellingSheetOrderListResponse& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            self->ordersFromServer = reply.orders;
            self->invoiceTableView->reloadData();
            self->setVeilHidden(true);
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            auto self = weak.lock();
            if (!self)
                return;
            self->presentWhenSettled([error, messages](SellingSheetOrderListManagerViewController& screen) {
                if (isOutdatedVersionError(error)) {
                    handleServerError(screen, screen.veloOrderSheet.lock(), error, messages, false, "Incidencia");
                    return;
                }
                auto weak = screen.weakSelf();
                showTwoActionAlert(screen, "Error en la carga de datos", joined(messages), "Intentar de nuevo", "Trabajar en local",
                    [weak] {
                        // Trying again starts from the top, so the connection is checked once more
                        // before the request.
                        if (auto again = weak.lock())
                            again->loadOrdersFromServer();
                    },
                    [weak] {
                        if (auto local = weak.lock())
                            local->setVeilHidden(true);
                    });
            });
        });
}

// An empty orderIndex marks the sheet as new. prepareForSegue then leaves the sheet set here alone
// and clears the file name, so the new sheet is not tied to the draft edited before it.
void SellingSheetOrderListManagerViewController::newOrder()
{
    orderIndex.reset();
    StyleSingleton::shared().editingOrder = SellingSheetOrder::emptySheet();
    performSegue(editDataSegue, this);
}

void SellingSheetOrderListManagerViewController::editOrder(const UIButtonIndexPath& sender)
{
    // Only section 0 holds drafts, so a path from any other section is not taken as one to edit.
    orderIndex = sender.indexPath && sender.indexPath->section == 0 ? sender.indexPath : std::nullopt;
    performSegue(editDataSegue, this);
}

// Fills what the destination will read, before it appears. For a draft, the sheet and its file
// name are set together, so that the holder pairs the content with the file it came from.
void SellingSheetOrderListManagerViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() == editDataSegue) {
        StyleSingleton& holder = StyleSingleton::shared();
        if (!orderIndex) {
            holder.orderFilename.reset();
        } else if (orderIndex->section == 0 && static_cast<std::size_t>(orderIndex->row) < ordersFromDisk.size()) {
            const StoredSheet& draft = ordersFromDisk[static_cast<std::size_t>(orderIndex->row)];
            // The editor works on a copy: changes there do not reach ordersFromDisk until the
            // files are read again when this screen reappears.
            holder.editingOrder = draft.order;
            holder.orderFilename = draft.filename;
        }
    } else if (segue.identifier() == previewSegue) {
        if (auto* preview = segue.destinationAs<WebPreviewViewController>()) {
            preview->previewUrl = previewUrl;
            // Handed over once, so that an address does not stay behind for a later preview.
            previewUrl.reset();
        }
    }
}

// A sent sheet brings its PDF address from the server and opens directly. A draft has to be
// uploaded first, with toPrint false, and the address comes in the reply.
void SellingSheetOrderListManagerViewController::previewOrder(const UIButtonIndexPath& sender)
{
    if (!sender.indexPath || refusedOffline())
        return;
    if (sender.indexPath->section == 0) {
        uploadDraft(sender, false);
        return;
    }
    const auto row = static_cast<std::size_t>(sender.indexPath->row);
    if (row >= ordersFromServer.size())
        return;
    showPreview(ordersFromServer[row].PDFURL);
}

// Both preview paths meet here. An address that acceptWebAddress turns down opens nothing, while a
// missing one skips that check and still opens the preview, with no address set.
void SellingSheetOrderListManagerViewController::showPreview(const std::optional<foundation::URL>& address)
{
    if (address && !acceptWebAddress(*this, *address))
        return;
    previewUrl = address;
    performSegue(previewSegue, this);
}

void SellingSheetOrderListManagerViewController::sendOrder(const UIButtonIndexPath& sender)
{
    if (!sender.indexPath || refusedOffline())
        return;
    uploadDraft(sender, true);
}

// Common start of previewing and sending a draft. The caller must have checked that the sender has
// an index path, since it is dereferenced here without a test. A draft that yields no order key is
// not uploaded.
void SellingSheetOrderListManagerViewController::uploadDraft(const UIButtonIndexPath& sender, bool toPrint)
{
    const auto row = static_cast<std::size_t>(sender.indexPath->row);
    if (row >= ordersFromDisk.size())
        return;
    if (!orderKeyOf(ordersFromDisk[row].order))
        return;
    const auto request = toPrint ? NetworkManager::OrderRequestType::sendToPrint : NetworkManager::OrderRequestType::sendPreview;
    // The callback keeps the file name instead of the row: if a copy is inserted at the top before
    // it runs, row 0 has become row 1, but the name still finds the same draft.
    placeStoredOrder<SellingSheetOrder>(*this, PlacedOrderKind::sellingSheet, ordersFromDisk[row].order, request,
        [weak = weakSelf(), filename = ordersFromDisk[row].filename, toPrint](const PlacingSend& placing, const SellingSheetOrder&) {
            if (auto self = weak.lock())
                self->uploadStoredSheet(filename, toPrint, placing);
        });
}

// Sends the draft as it stands in the list now. If its file name is no longer listed, the placing
// is abandoned and nothing goes to the server.
void SellingSheetOrderListManagerViewController::uploadStoredSheet(const std::string& filename, bool toPrint, const PlacingSend& placing)
{
    const auto found
        = std::find_if(ordersFromDisk.begin(), ordersFromDisk.end(), [&](const StoredSheet& sheet) { return sheet.filename == filename; });
    if (found == ordersFromDisk.end()) {
        placing.abandon();
        return;
    }
    SellingSheetOrder sheet = found->order;
    // The flag is set on a copy, so the listed draft does not change: true asks for printing,
    // false for a preview only.
    sheet.save = toPrint;
    // The reply deletes the draft through this pointer without needing the screen, so the store
    // must outlive the request.
    const OrderDiskManager* store = &store_;
    setVeilHidden(false);
    auto weak = weakSelf();
    networkManager_.saveSellingSheetOrder(
        sheet,
        placing.settling<GenericOrderResponse>([weak, store, filename, toPrint, placing](const GenericOrderResponse& reply) {
            // A sent sheet's draft goes whether or not the screen is still there: it must not be sent again.
            const bool deleted = toPrint && store->deleteStoredOrderFile<SellingSheetOrder>(filename, Folder::draft);
            auto self = weak.lock();
            if (!self)
                return;
            self->setVeilHidden(true);
            if (!toPrint) {
                self->showPreview(reply.PDFURL);
                return;
            }
            self->draftSent(filename, deleted, placing);
        }),
        placing.settling([weak](const NetworkError& error, const ServerMessages& messages) {
            auto self = weak.lock();
            if (!self)
                return;
            // No way to the server is told as no network is.
            if (foundNoWayToTheServer(error)) {
                self->setVeilHidden(true);
                ui::AlertPresenter::show(*self, "Error", offlineMessage, "Aceptar", std::nullopt, {});
                return;
            }
            // A sheet refused field by field hears of every field.
            if (isRefusal(error)) {
                self->setVeilHidden(true);
                ui::AlertPresenter::show(*self, uploadFailureTitle, joined(messages), "Aceptar", std::nullopt, {});
                return;
            }
            handleServerError(*self, self->veloOrderSheet.lock(), error, messages, true, uploadFailureTitle);
        }));
}

// Finishes a successful send. The flag must be set before the reloads start, because the alerts
// they raise look at it to decide whether to wait.
void SellingSheetOrderListManagerViewController::draftSent(const std::string& filename, bool deleted, const PlacingSend& placing)
{
    // Removed by name, since the row may have moved during the upload. The table is reloaded in
    // both branches below, so it does not keep a row without a sheet.
    std::erase_if(ordersFromDisk, [&](const StoredSheet& draft) { return draft.filename == filename; });
    // The lists are read again at once, so that the sheet shows among the sent ones behind the
    // message; what the reloads have to say waits until the message has been read, one alert at a time.
    sentMessageOpen_ = true;
    auto weak = weakSelf();
    placing.showSuccess(*this, std::nullopt, "Pedido enviado correctamente", "Aceptar", std::nullopt,
        [weak, deleted](ui::AlertController&, const ui::AlertAction&, int) {
            auto self = weak.lock();
            if (!self)
                return;
            self->sentMessageOpen_ = false;
            if (!deleted) {
                ui::AlertPresenter::show(*self, "Error",
                    "No se ha podido borrar el pedido almacenado en el iPad, pero sí se ha enviado a servidor.", "Aceptar",
                    std::nullopt, {});
            }
            // The queue is emptied as it is taken, so each waiting alert is shown once and a show
            // that queues another does not disturb the loop. The flag is already cleared by then.
            for (auto& show : std::exchange(self->afterSentMessage_, {}))
                show(*self);
        });
    // The file is still on disk, and reading the folder now would put the sent sheet back among
    // the drafts. Only the table is redrawn, from the list without it.
    if (!deleted) {
        invoiceTableView->reloadData();
        return;
    }
    loadOrdersFromDisk();
    loadOrdersFromServer();
}

// Copies from either list into a new draft, so copying a sent sheet also adds a row to section 0.
// The row is checked against the list its section shows.
void SellingSheetOrderListManagerViewController::copyOrder(const UIButtonIndexPath& sender)
{
    if (!sender.indexPath)
        return;
    const bool sent = sender.indexPath->section == 1;
    const auto row = static_cast<std::size_t>(sender.indexPath->row);
    if (row >= (sent ? ordersFromServer.size() : ordersFromDisk.size()))
        return;
    SellingSheetOrder copy = sent ? ordersFromServer[row] : ordersFromDisk[row].order;
    copy.orderName += " (copia)";
    // A copy is a new sheet: no send of the original's concerns it.
    setOrderIdentity(copy, OrderIdentity{});

    // Only a sent sheet with an address that parses has its logo fetched. A draft's copy takes
    // over the logo fields as they are and is stored at once.
    const std::optional<foundation::URL> logo =
        sent && copy.distributionLogoURL ? foundation::URL::parse(*copy.distributionLogoURL) : std::nullopt;
    if (!logo) {
        OrderDiskManager::NamedStoreResult stored = makeOrderFileName(store_, copy, Folder::draft);
        insertCopy(std::move(stored), std::move(copy));
        return;
    }
    // The copy is stored once its logo is settled; it is kept even when the screen has gone.
    const OrderDiskManager* store = &store_;
    // The lambda is mutable because it completes the sheet and then moves it on. Without an image
    // the copy is still stored, with the logo it already had. Storing comes before the move, which
    // would leave nothing to write.
    services::ImageCache::shared().retrieveImage(services::ImageResource{logo->absoluteString(), logo->absoluteString()},
        [weak = weakSelf(), store, copy = std::move(copy)](services::ImageRetrieveResult result) mutable {
            if (result.image)
                copy.distributionLogo = pngDataAddress(*result.image);
            OrderDiskManager::NamedStoreResult stored = makeOrderFileName(*store, copy, Folder::draft);
            if (auto self = weak.lock())
                self->insertCopy(std::move(stored), std::move(copy));
        });
}

// Puts the stored copy at the top of the drafts. The vector is changed before the table is told,
// because the table asks numberOfRows and cell for the new state.
void SellingSheetOrderListManagerViewController::insertCopy(OrderDiskManager::NamedStoreResult stored, SellingSheetOrder copy)
{
    // A row without a file could not be sent or removed: the copy is left out and the user told.
    if (!stored.result) {
        ui::AlertPresenter::show(*this, "Error", notStoredMessage("No se ha podido guardar la copia en el dispositivo.", stored.result),
            "Aceptar", std::nullopt, {});
        return;
    }
    ordersFromDisk.insert(ordersFromDisk.begin(), StoredSheet{std::move(stored.name), std::move(copy)});
    ui::TableView& table = *invoiceTableView;
    // An empty list already shows one row, the placeholder. Going from 0 to 1 draft therefore
    // leaves the row count at 1, and a row insertion would not match it, so the table is reloaded.
    // From 1 to 2 the count does grow by one.
    if (ordersFromDisk.size() >= 2) {
        table.beginUpdates();
        table.insertRows({{0, 0}}, ui::RowAnimation::fade);
        table.endUpdates();
        // The rows below move down: their buttons must carry their new places.
        std::vector<ui::IndexPath> moved;
        // With three drafts and a copy added, rows 1 to 3 are reloaded. Without this the draft
        // pushed from row 0 to row 1 would keep buttons saying row 0, and a tap would act on the
        // copy.
        for (int row = 1; row < table.numberOfRows(0); ++row)
            moved.push_back({0, row});
        table.reloadRows(moved, ui::RowAnimation::none);
    } else {
        table.reloadData();
    }
    table.scrollToRow({0, 0}, ui::ScrollPosition::top, true);
}

void SellingSheetOrderListManagerViewController::confirmRemoveDraft(const UIButtonIndexPath& sender)
{
    if (!sender.indexPath || static_cast<std::size_t>(sender.indexPath->row) >= ordersFromDisk.size())
        return;
    // The name is taken before the question is asked and looked up again on confirming, as the
    // list may have been reloaded while the alert was open.
    const std::string filename = ordersFromDisk[static_cast<std::size_t>(sender.indexPath->row)].filename;
    auto weak = weakSelf();
    showAlert(*this, "Atención", "¿Desea eliminar el borrador?", "Cancelar", "Borrar", [weak, filename] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& drafts = self->ordersFromDisk;
        const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const StoredSheet& draft) { return draft.filename == filename; });
        if (found == drafts.end())
            return;
        const int row = static_cast<int>(found - drafts.begin());
        drafts.erase(found);
        if (!self->store_.deleteStoredOrderFile<SellingSheetOrder>(filename, Folder::draft))
            ui::AlertPresenter::show(*self, "Error", "No se ha podido borrar el pedido de disco.", "Aceptar", std::nullopt, {});
        ui::TableView& table = *self->invoiceTableView;
        // From 1 draft to 0 the count stays at 1, as the placeholder takes the row, so a row
        // deletion would not match. From 2 to 1 a full reload serves as well.
        if (drafts.size() < 2) {
            table.reloadData();
            return;
        }
        table.beginUpdates();
        table.deleteRows({{0, row}}, ui::RowAnimation::fade);
        table.endUpdates();
        std::vector<ui::IndexPath> moved;
        // The row after the removed one now has its number. Removing row 1 of 4 reloads rows 1 and
        // 2, which were 2 and 3, to give their buttons the right path.
        for (int index = row; index < table.numberOfRows(0); ++index)
            moved.push_back({0, index});
        table.reloadRows(moved, ui::RowAnimation::none);
    });
}

void SellingSheetOrderListManagerViewController::confirmDeleteSent(const UIButtonIndexPath& sender)
{
    if (!sender.indexPath || static_cast<std::size_t>(sender.indexPath->row) >= ordersFromServer.size())
        return;
    const auto row = static_cast<std::size_t>(sender.indexPath->row);
    // A copy, so that confirming cancels the sheet the user tapped even if the list has been
    // replaced since. The row goes along only as a hint of where to look.
    const SellingSheetOrder sheet = ordersFromServer[row];
    auto weak = weakSelf();
    showAlert(*this, "Atención", "¿Desea eliminar el pedido enviado?", "Cancelar", "Borrar", [weak, sheet, row] {
        if (auto self = weak.lock())
            self->cancelOrderOnServer(sheet, row);
    });
}

// Asks the server to cancel the sheet and drops the row only after it agrees; on failure the list
// stays as it is. The retry calls this method again with the same sheet, so the connection is
// tested each time.
void SellingSheetOrderListManagerViewController::cancelOrderOnServer(const SellingSheetOrder& sheet, std::size_t rowIndex)
{
    if (refusedOffline())
        return;
    setVeilHidden(false);
    auto weak = weakSelf();
    networkManager_.deleteSellingSheetOrder(
        sheet.identifier, sheet.orderToken,
        [weak, sheet, rowIndex](const NetworkManager::SimpleResponse&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->setVeilHidden(true);
            ui::AlertPresenter::show(*self, std::nullopt, "Pedido cancelado correctamente", "Continuar", std::nullopt, {});
            // The list may have been read again meanwhile: the row goes only if it still holds the sheet.
            auto& sent = self->ordersFromServer;
            // If a reload has put a new sheet on top, the one tapped at row 2 is now at row 3; row
            // 2 fails the comparison and the sheet is found by number and token. If it is no
            // longer listed, nothing is erased.
            if (rowIndex < sent.size() && sameSheet(sent[rowIndex], sheet))
                sent.erase(sent.begin() + static_cast<std::ptrdiff_t>(rowIndex));
            else
                std::erase_if(sent, [&](const SellingSheetOrder& candidate) { return sameSheet(candidate, sheet); });
            self->invoiceTableView->reloadData();
        },
        [weak, sheet, rowIndex](const NetworkError& error, const ServerMessages& messages) {
            auto self = weak.lock();
            if (!self)
                return;
            if (isOutdatedVersionError(error)) {
                handleServerError(*self, self->veloOrderSheet.lock(), error, messages, false, "Incidencia");
                return;
            }
            self->setVeilHidden(true);
            ui::AlertPresenter::show(*self, "No se ha podido cancelar el pedido en servidor.", joined(messages), "Intentar más tarde",
                "Intentar de nuevo", {}, [weak, sheet, rowIndex](ui::AlertController& alert, const ui::AlertAction&, int button) {
                    auto screen = weak.lock();
                    if (!screen)
                        return;
                    // Only the destructive button repeats the request.
                    if (button == alert.destructiveButtonIndex())
                        screen->cancelOrderOnServer(sheet, rowIndex);
                    else
                        screen->setVeilHidden(true);
                });
        });
}

void SellingSheetOrderListManagerViewController::dismissAction()
{
    // The home screen pushes the list; a presented list closes itself.
    closeScreen(*this);
}

// An empty section still has one row, which cell fills with the placeholder. Code that inserts or
// deletes rows has to allow for it, as insertCopy and confirmRemoveDraft do.
int SellingSheetOrderListManagerViewController::numberOfRows(ui::TableView&, int section)
{
    if (section == 0)
        return std::max(1, static_cast<int>(ordersFromDisk.size()));
    if (section == 1)
        return std::max(1, static_cast<int>(ordersFromServer.size()));
    return 0;
}

std::shared_ptr<ui::TableViewCell> SellingSheetOrderListManagerViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    return cell(table, indexPath);
}

std::shared_ptr<ui::TableViewCell> SellingSheetOrderListManagerViewController::cell(ui::TableView& table, ui::IndexPath indexPath)
{
    const auto row = static_cast<std::size_t>(indexPath.row);
    const bool draft = indexPath.section == 0;
    // A row past the end of its list is the placeholder from numberOfRows: with no drafts, row 0
    // is not below size 0. Its cell has no buttons, so no action can start from it.
    if ((draft && row >= ordersFromDisk.size()) || (!draft && row >= ordersFromServer.size()))
        return table.dequeueReusableCell(emptyCellIdentifier, indexPath);
    auto cell = table.dequeue<MyTypeCell>(draft ? draftCellIdentifier : sentCellIdentifier, indexPath);
    const SellingSheetOrder& sheet = draft ? ordersFromDisk[row].order : ordersFromServer[row];
    cell->orderDate->setText(sheet.createdAt);
    cell->orderDescription->setText(sheet.orderName);
    // Written on every use, because a reused cell still carries the path of the row it showed
    // before. The edit and send outlets are empty in a sent row and are skipped.
    for (const auto* button : {&cell->copyButton, &cell->viewButton, &cell->editButton, &cell->sendButton, &cell->removeButton}) {
        if (*button)
            (*button)->indexPath = indexPath;
    }
    return cell;
}

// Makes a new label for each request, as wide as the table; the section numbers match those in
// numberOfRows and cell.
std::shared_ptr<ui::View> SellingSheetOrderListManagerViewController::viewForHeader(ui::TableView& table, int section)
{
    auto label = std::make_shared<ui::Label>();
    label->setIdentifier(section == 0 ? "draftsHeader" : "sentHeader");
    label->setFrame({0, 0, table.bounds().size.width, 60});
    if (section == 0)
        label->setText("Hojas borrador");
    else if (section == 1)
        label->setText("Hojas realizadas");
    label->setTextAlignment(ui::TextAlignment::center);
    label->setFont(ui::Font{"Montserrat-Regular", 25});
    label->setTextColor(ui::Color{0.3, 1.0, 0.53, 1.0});
    return label;
}
