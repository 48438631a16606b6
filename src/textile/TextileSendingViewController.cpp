/*
 * Shows the shared draft's cart for a last look and turns it into an order, a preview or a named
 * draft. Each appearance copies the cart into `items`, which feeds the table and the summary; a
 * deletion goes to the shared draft first and then to `items`. The three buttons lead to
 * performOrder, which validates, handles a missing connection and builds the request, and then to
 * sendToServer, which uploads it. "Guardar como" reaches performOrder only after the order has
 * been written to the device, since its messages and the upload rely on that stored file. Answers
 * are recorded on the device first and shown only if the screen still exists.
 */
#include "textile/TextileSendingViewController.h"

#include <algorithm>
#include <limits>

#include "app/AppDelegate.h"
#include "app/AppSingleton.h"
#include "common/TextInputFilters.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/services/FontRegistry.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Alert.h"
#include "textile/TextileCartItemTableViewCell.h"
#include "textile/document/TextileOrderResponses.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/DraftCloudLinks.h"
#include "orders/store/KeepNamedDraft.h"
#include "orders/store/LocalOrderNotifications.h"
#include "orders/store/UnsentOrders.h"
#include "ui/OrderPlacement.h"
#include "ui/Presenters.h"
#include "ui/WebPreviewViewController.h"

namespace {

using OrderRequestType = NetworkManager::OrderRequestType;
using Folder = OrderDiskManager::DirectoryName;

// What a failed upload of each mode cannot do.
std::string failureTitle(OrderRequestType mode)
{
    switch (mode) {
    case OrderRequestType::sendToPrint:
        return "El pedido no se puede realizar";
    case OrderRequestType::sendPreview:
        return "El pedido no se puede previsualizar";
    case OrderRequestType::saveCloud:
        return "El pedido no se puede sincronizar";
    }
    // Reached only by a value outside the three enumerators, since each case returns; the wording
    // for a printed order then serves as the default.
    return "El pedido no se puede realizar";
}

// Only web addresses are shown or opened: the server's text never picks another handler.
std::optional<foundation::URL> webAddress(const std::optional<foundation::URL>& address)
{
    // An address with another scheme comes back empty, just like a missing one, so callers have a
    // single failure case. For example, an "ftp" address gives nullopt and ends in the "No hay
    // url" message.
    if (!address || (address->scheme() != "http" && address->scheme() != "https"))
        return std::nullopt;
    return address;
}

// The draft could not be made into a document: its cart names articles the catalogue no longer has.
constexpr const char* orderUnavailable = "El carrito contiene artículos que ya no están disponibles. Revise el carrito.";

// What an answer writes to the device. It does not wait for the screen, which may have gone by
// then; `upload` is the stored draft's upload of a save-and-sync, whose owner gives the number to
// the stored draft and the editor's. Says where the server's number of a save-and-sync left the
// stored file.
ReplyRecorded storeAnswer(OrderRequestType mode, const SaveTextileOrder& request, const SaveTextileOrderResponse& answer,
    DraftCloudLinks::Upload* upload)
{
    switch (mode) {
    case OrderRequestType::sendToPrint:
        // The files go as soon as the server has answered, before the screen looks at the answer's
        // address, so this step does not depend on what the user gets to see.
        removeSentOrderFiles(OrderDiskManager::shared(), request);
        return {};
    case OrderRequestType::sendPreview:
        return {};
    case OrderRequestType::saveCloud:
        // Without a number there is nothing to link, but an upload that was begun still has to be
        // told that it ended. `upload` is null when sendToServer found no stored file to link, and
        // then the empty record is returned.
        if (!answer.orderId) {
            if (upload)
                upload->endedWithoutNumber();
            return {};
        }
        // The stored copy learns the server's number; a newer version saved there keeps its content.
        return upload ? upload->replied(*answer.orderId) : ReplyRecorded {};
    }
    return {};
}

}

TextileSendingViewController::TextileSendingViewController()
    : TextileSendingViewController(NetworkManager::shared())
{
}

// Takes the client from outside, so that scene registration can supply one other than the shared
// client. The preview segue is declared here, before handleOrderAnswer can perform it by its
// identifier.
TextileSendingViewController::TextileSendingViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
    declareSegue(ui::SegueDeclaration::present(previewSegue, [] { return std::make_shared<WebPreviewViewController>(); },
        ui::ModalPresentationStyle::fullScreen));
}

// ---- Views ----

void TextileSendingViewController::loadView()
{
    // The base class has to run first, because everything below is added to view() and measured
    // from its bounds. The frames are computed once from those bounds.
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    const double width = bounds.size.width;

    auto brand = view().add<ui::ImageView>("brandImage");
    brand->setFrame({20, 20, 120, 120});
    brand->setContentMode(ui::ContentMode::scaleAspectFit);
    brandImage = brand;
    auto text = view().add<ui::Label>("showingTextLabel");
    text->setFrame({160, 30, width - 180, 50});
    text->setFont(ui::Font{"", 28});
    showingTextLabel = text;
    auto count = view().add<ui::Label>("addedElementsLabel");
    count->setFrame({160, 90, width - 180, 30});
    addedElementsLabel = count;

    auto table = view().add<ui::TableView>("tableView");
    // The table ends at the height minus 100, which leaves 20 points above the buttons that start
    // at the height minus 80.
    table->setFrame({20, 160, width - 40, bounds.size.height - 260});
    tableView = table;

    auto send = view().add<ui::Button>("makeOrderButton");
    send->setTitle("Realizar pedido");
    // The three buttons share the width left after four gaps of 20. With a width of 320 each is
    // (320 - 80) / 3 = 80 wide, they start at 20, 120 and 220, and the last ends at 300.
    send->setFrame({20, bounds.size.height - 80, (width - 80) / 3, 50});
    // The handler holds a plain pointer to the screen, as do the other two, so a button does not
    // keep its own screen alive.
    send->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { makeOrderOnServerAction(); });
    makeOrderButton = send;
    auto preview = view().add<ui::Button>("previewOrderButton");
    preview->setTitle("Previsualizar");
    preview->setFrame({40 + (width - 80) / 3, bounds.size.height - 80, (width - 80) / 3, 50});
    preview->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { previewOrderAction(); });
    auto store = view().add<ui::Button>("storeOrderButton");
    store->setTitle("Guardar como");
    store->setFrame({60 + 2 * (width - 80) / 3, bounds.size.height - 80, (width - 80) / 3, 50});
    store->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { storeOrderOnDiskAction(); });

    // Added last, so that it lies above the other views added here and covers them while work is
    // under way. It starts hidden.
    auto veil = view().add<ui::View>("veilView");
    veil->setFrame(bounds);
    veil->setHidden(true);
    veilView = veil;
}

void TextileSendingViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    // Both kinds of cell are registered before the table gets its data source, because cellForRow
    // asks for them by these identifiers.
    tableView->registerCell<TextileCartItemTableViewCell>(std::string(TextileCartItemTableViewCell::cellReuseIdentifier));
    tableView->registerCell(emptyCellReuseIdentifier, [] {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel().setText("El carrito está vacío");
        return cell;
    });
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

void TextileSendingViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    lockOrientation(ui::orientationMask::portrait, ui::InterfaceOrientation::portrait);
    // The cart is read afresh at each appearance, since it may have changed on another screen.
    // `items` must be set before the reload and the summary, because both read it.
    items = TextileIntermediateData::shared()->cartItems();
    tableView->reloadData();
    showOrderSummary();
}

void TextileSendingViewController::viewWillDisappear(bool animated)
{
    FormKeyboardViewController::viewWillDisappear(animated);
    // The screens above the review (the preview) may turn; no rotation is forced.
    if (AppDelegate* delegate = AppDelegate::current())
        delegate->orientationLock = ui::orientationMask::all;
}

void TextileSendingViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != previewSegue)
        return;
    // The address is handed over here, so handleOrderAnswer has to store it in `previewURL` before
    // it performs the segue.
    if (auto* preview = segue.destinationAs<WebPreviewViewController>())
        preview->previewUrl = previewURL;
}

void TextileSendingViewController::showOrderSummary()
{
    const auto draft = TextileIntermediateData::shared();
    // The order's brand: the cart holds one, whatever brand the products screen shows now.
    std::optional<services::ImageResource> brand;
    const auto& information = AppSingleton::shared().applicationInformation;
    // hasItems() guards the front() below, which needs at least one entry. The catalogue
    // information can also be missing, and then no brand is looked up.
    if (hasItems() && information) {
        const std::int64_t brandIdentifier = items->front().item.brandIdentifier;
        const auto& products = information->products;
        // A brand missing from the catalogue, or one without a picture, leaves `brand` empty. The
        // image view is still updated with that empty value, so the call below is made in every
        // case.
        const auto product = std::find_if(products.begin(), products.end(), [&](const Product& p) { return p.id == brandIdentifier; });
        if (product != products.end() && product->image)
            brand = services::ImageResource{product->image->cacheKey, product->image->downloadURL.absoluteString()};
    }
    services::ImageCache::shared().setImage(*brandImage, brand);

    const std::string text = draft->customizedText.value_or("");
    showingTextLabel->setText(text);
    // The label takes the chosen typeface only when there is text to show, the draft's typography
    // is valid and the font is available on the device. Otherwise its font is left alone. The size
    // is taken from the label's present font, so only the typeface changes.
    if (const auto typography = draft->validSelectedTypography(); typography && !text.empty()) {
        const auto& typographies = AppSingleton::shared().applicationInformation->textile->typographies;
        const auto font = std::find_if(typographies.begin(), typographies.end(),
            [&](const Textile::Typography& entry) { return entry.identifier == *typography; });
        if (font != typographies.end() && services::FontRegistry::shared().isFontAvailable(font->postScriptName))
            showingTextLabel->setFont(ui::Font{font->postScriptName, showingTextLabel->font().size});
    }

    std::size_t lines = 0;
    std::uint64_t units = 0;
    for (const auto& entry : items.value_or(std::vector<TextileIntermediateData::CartItem>{})) {
        for (const auto& size : entry.units) {
            ++lines;
            // The sum stops at the largest 64-bit value instead of wrapping round to a small one.
            // The test subtracts rather than adds, so it cannot overflow itself: with 5 left below
            // the limit, a quantity of 3 is added, while 10 sets the sum to the limit.
            units = size.quantity > std::numeric_limits<std::uint64_t>::max() - units ? std::numeric_limits<std::uint64_t>::max()
                                                                                    : units + size.quantity;
        }
    }
    // `lines` counts size rows and only decides whether there is anything to report; the
    // references are the cart entries. Two articles, one with 3 and 4 units and the other with 5,
    // give "Referencias: 2 unidades: 12". A nonzero `lines` also proves that `items` holds a
    // value.
    addedElementsLabel->setText(lines == 0 ? std::string()
                                           : "Referencias: " + std::to_string(items->size()) + " unidades: " + std::to_string(units));
}

// ---- The cart rows ----

int TextileSendingViewController::numberOfRows(ui::TableView&, int)
{
    // An empty cart still has one row, which holds the placeholder. removeCartRow depends on this
    // count when it deletes the last entry.
    return hasItems() ? static_cast<int>(items->size()) : 1;
}

std::shared_ptr<ui::TableViewCell> TextileSendingViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    // The same test as in heightForRow, so that a row gets the placeholder cell and the
    // placeholder height together. It also keeps the index below within `items`.
    if (!hasItems() || indexPath.row >= static_cast<int>(items->size()))
        return table.dequeueReusableCell(emptyCellReuseIdentifier, indexPath);
    auto cell = table.dequeue<TextileCartItemTableViewCell>(std::string(TextileCartItemTableViewCell::cellReuseIdentifier), indexPath);
    if (cell)
        cell->setShoppingCartItem((*items)[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

bool TextileSendingViewController::canEditRow(ui::TableView&, ui::IndexPath)
{
    // The placeholder row cannot be deleted, because it stands for no cart entry.
    return hasItems();
}

double TextileSendingViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath)
{
    if (!hasItems() || indexPath.row >= static_cast<int>(items->size()))
        return 60;
    // A fixed 40 points plus 30 for each size of the article: an entry with three sizes is 40 + 90
    // = 130 points high.
    return 40.0 + 30.0 * static_cast<double>((*items)[static_cast<std::size_t>(indexPath.row)].units.size());
}

void TextileSendingViewController::commitEditingStyle(ui::TableView&, ui::CellEditingStyle style, ui::IndexPath indexPath)
{
    if (style == ui::CellEditingStyle::remove)
        removeCartRow(indexPath.row);
}

void TextileSendingViewController::removeCartRow(int row)
{
    // Rejects a row that no longer matches an entry, before it is used as an index.
    if (!hasItems() || row < 0 || row >= static_cast<int>(items->size()))
        return;
    // The shared draft is changed first. If it does not remove the article, the screen's list and
    // the table stay as they are, so the two keep showing the same cart.
    if (!TextileIntermediateData::shared()->removeFromCart((*items)[static_cast<std::size_t>(row)].item))
        return;
    // The list and the rows change within one batch, because the table compares its edits with
    // numberOfRows afterwards. Of three entries, one deletion leaves two rows. Of a single entry,
    // the deletion and the placeholder's insertion leave one row, which is what numberOfRows gives
    // for an empty cart.
    tableView->performBatchUpdates([&] {
        items->erase(items->begin() + row);
        tableView->deleteRows({ui::IndexPath{0, row}}, ui::RowAnimation::left);
        // The placeholder takes the place of the last row.
        if (items->empty())
            tableView->insertRows({ui::IndexPath{0, row}}, ui::RowAnimation::right);
    });
    // The count and the brand follow every deletion.
    showOrderSummary();
}

// ---- Sending ----

void TextileSendingViewController::makeOrderOnServerAction()
{
    sendOrOpenOrder();
}

void TextileSendingViewController::previewOrderAction()
{
    performOrder(OrderRequestType::sendPreview);
}

void TextileSendingViewController::storeOrderOnDiskAction()
{
    saveOrderAs();
}

void TextileSendingViewController::sendOrOpenOrder()
{
    // Once an order has been answered with a usable address, the same button opens that order
    // instead of sending the cart again. handleOrderAnswer sets the address and changes the
    // button's title together.
    if (orderURL) {
        openExternalURL(*this, veilView.lock(), *orderURL);
        return;
    }
    performOrder(OrderRequestType::sendToPrint);
}

void TextileSendingViewController::performOrder(OrderRequestType mode)
{
    const auto draft = TextileIntermediateData::shared();
    // Printing and previewing need a complete order. A save-and-sync skips the check, so an
    // unfinished order can be kept as a draft.
    if (mode != OrderRequestType::saveCloud) {
        const std::vector<std::string> problems = draft->validate();
        if (!problems.empty()) {
            std::string message;
            // Puts each problem on its own line, with no line break before the first: "A" and "B"
            // become "A", a break, then "B".
            for (const std::string& problem : problems)
                message += (message.empty() ? "" : "\n") + problem;
            showMessage("Pedido incompleto", message);
            return;
        }
    }

    // Without a connection each mode ends here in its own way: a printed order is put in the
    // outbox folder, a preview only reports the problem, and a save-and-sync says that the order
    // is stored locally. That last message is true because this mode is started only after
    // keepNamedDraft has succeeded.
    if (!NetworkManager::isConnectedToNetwork()) {
        switch (mode) {
        case OrderRequestType::sendToPrint: {
            std::weak_ptr<TextileSendingViewController> weak = weakSelf();
            storeUnsentOrder(
                mode, Folder::outbox,
                [weak](const std::string& fileName) {
                    if (auto self = weak.lock())
                        self->unsentOrderKept({fileName, {}});
                },
                [weak](const StoreResult& why) {
                    if (auto self = weak.lock())
                        self->unsentOrderKept({{}, why});
                });
            break;
        }
        case OrderRequestType::sendPreview:
            showMessage("Error", "No hay conexión a internet.");
            break;
        case OrderRequestType::saveCloud:
            showMessage("Guardado sólo localmente", "Su pedido se encuentra guardado en local, pero no se ha podido sincronizar.");
            break;
        }
        return;
    }

    std::optional<SaveTextileOrder> request = draft->makeSaveRequest(mode, mode != OrderRequestType::saveCloud);
    // No request means that the draft could not be made into a document, so nothing is uploaded
    // and the user is sent back to the cart.
    if (!request) {
        showMessage("Error", orderUnavailable);
        return;
    }
    // A preview names no cloud draft: the editor keeps holding its own.
    if (mode == OrderRequestType::sendPreview)
        request->orderIdentifier.reset();
    // The upload starts from the callback, which receives the request back as `sent`. The screen
    // is held weakly, so if it has gone by then the callback sends nothing.
    placeOrder<SaveTextileOrder>(*this, PlacedOrderKind::textile, draft->orderIdentity, std::move(*request), mode,
        [weak = weakSelf(), mode](const PlacingSend& placing, SaveTextileOrder sent) {
            if (auto self = weak.lock())
                self->sendToServer(mode, placing, std::move(sent));
        });
}

void TextileSendingViewController::sendToServer(OrderRequestType mode, const PlacingSend& placing, SaveTextileOrder request)
{
    const auto draft = TextileIntermediateData::shared();
    DraftCloudLinks& links = DraftCloudLinks::shared();
    // The server's number of a save-and-sync goes only into the file just saved, not one saved
    // afresh under its name meanwhile, and holds this version of it. It goes with the number of the
    // cloud draft that file names, which the editor's draft then carries.
    DraftCloudLinks::UploadHandle upload;
    if (mode == OrderRequestType::saveCloud && request.filename) {
        const std::string fileName = *request.filename + "." + std::string(OrderDiskManager::fileExtension);
        // If no stored file can be loaded under this name, `upload` stays null and the request
        // leaves with the number it already has. The later steps therefore test `upload` before
        // using it.
        if (const auto linked = links.load<SaveTextileOrder>(fileName)) {
            // The version and the request are registered before anything is sent. The three checks
            // that follow can each stop the upload, and in each case the order stays stored on the
            // device and the user is told so.
            DraftCloudLinks::BegunUpload begun
                = links.beginUpload(DraftCloudLinks::uploadOf(fileName, linked->stored.version(), request));
            // Another user's cloud draft is updated with that user's session only.
            if (begun.leaving.waitsForItsUser()) {
                // The editor takes over the stored file's cloud number even though nothing is
                // sent, so its draft goes on naming the same cloud draft as the file.
                draft->orderIdentifier = begun.leaving.number;
                showMessage("Guardado sólo localmente", cloudDraftWaitsText(DraftKind::textile, begun.leaving.waits));
                return;
            }
            // An earlier upload of it got no answer: the user's list shows what that one made first.
            if (begun.answerUnknown) {
                showMessage("Guardado sólo localmente", uploadAnswerUnknownText(DraftKind::textile, false));
                // Starts the search for what became of the earlier upload. Its result is ignored
                // here, because this attempt ends either way.
                links.lookForUnansweredUploads([](DraftCloudLinks::Looked) { });
                return;
            }
            // Another upload of the file is still on its way: this version stays on the device.
            if (!begun.upload) {
                showMessage("Guardado sólo localmente", "Su pedido se encuentra guardado en local, pero no se ha podido sincronizar.");
                return;
            }
            upload = std::move(begun.upload);
            // The request and the editor's draft must name the same cloud draft as the file. The
            // number found when the upload began therefore replaces whatever the request was built
            // with.
            request.orderIdentifier = begun.leaving.number;
            draft->orderIdentifier = request.orderIdentifier;
        }
    }
    std::weak_ptr<TextileSendingViewController> weak = weakSelf();
    // The veil is shown through the main queue and not at once, because storeOrderNamed and
    // confirmOverwrite hide it as soon as performOrder returns. The queued step runs after that,
    // so the veil stays up during the upload.
    dispatch::main().async([weak] {
        if (auto self = weak.lock())
            self->veilView->setHidden(false);
    });
    // The answer reaches the device whether or not the screen is still there; only what it shows
    // needs the screen.
    networkManager_.saveTextileOrder<SaveTextileOrderResponse>(
        request,
        placing.settling<SaveTextileOrderResponse>([weak, mode, sent = request, upload, placing](const SaveTextileOrderResponse& answer) {
            // Recorded before the screen is looked up, so the device learns the outcome even when
            // the user has left. The callback holds its own copy of the request and shares
            // `upload`, which keeps both alive until the answer comes.
            const ReplyRecorded recorded = storeAnswer(mode, sent, answer, upload.get());
            if (auto self = weak.lock()) {
                self->veilView->setHidden(true);
                self->handleOrderAnswer(mode, answer, recorded, placing);
            }
        }),
        placing.settling([weak, mode, sent = request, upload](const NetworkError& error, const ServerMessages& messages) {
            // The upload's owner hears of the failure first, whether or not the screen still
            // exists; otherwise the upload would still count as under way.
            if (upload)
                upload->failed(error);
            std::optional<OrderDiskManager::NamedStoreResult> kept;
            // Only a printed order may be kept for later. `kept` stays empty when the failure is
            // not one that the helper keeps orders for, and the failure is then reported as a
            // server error.
            if (mode == OrderRequestType::sendToPrint)
                kept = keepWhenNoWayToTheServer(OrderDiskManager::shared(), error, sent);
            auto self = weak.lock();
            if (self && kept) {
                self->veilView->setHidden(true);
                self->unsentOrderKept(*kept);
            } else if (self) {
                // The veil is not lifted here as it is in the branch above; handleOrderFailure
                // passes it on to the helpers that show the error.
                self->handleOrderFailure(mode, error, messages);
            }
        }),
        DraftCloudLinks::requestMayLeave(upload));
}

void TextileSendingViewController::handleOrderAnswer(OrderRequestType mode, const SaveTextileOrderResponse& answer,
    const ReplyRecorded& recorded, const PlacingSend& placing)
{
    switch (mode) {
    case OrderRequestType::sendToPrint:
        // The draft stays as it is.
        if (const auto address = webAddress(answer.urlOrder)) {
            // Storing the address is what turns the next tap into opening the order, as
            // sendOrOpenOrder checks it first.
            orderURL = address;
            makeOrderButton->setTitle("Ver pedido", ui::ControlState::normal);
            placing.showSuccess(*this, "Éxito", "Pedido realizado correctamente.", "Aceptar");
        } else {
            showMessage("Error", "No hay url para ver el pedido realizado. Contacte con soporte.");
        }
        return;
    case OrderRequestType::sendPreview:
        if (const auto address = webAddress(answer.urlPDF)) {
            // Must come before performSegue, which leads to prepareForSegue copying this value
            // into the preview screen.
            previewURL = address;
            performSegue(previewSegue, this);
        } else {
            showMessage("Error", "No hay url que previsualizar. Contacte con soporte.");
        }
        return;
    case OrderRequestType::saveCloud:
        // The text depends on `recorded`, that is, on where the server's number left the stored
        // file, and not just on the upload having succeeded.
        showMessage("Pedido guardado", orderSavedMessage(recorded));
        return;
    }
}

void TextileSendingViewController::handleOrderFailure(OrderRequestType mode, const NetworkError& error, const ServerMessages& messages)
{
    // When the helper has already told the user that the order is only stored locally, the general
    // error must not follow as a second alert. Other modes go straight to the general handling.
    if (mode == OrderRequestType::saveCloud && showSavedOnlyLocallyIfNotSynchronised(*this, veilView.lock(), error, DraftKind::textile))
        return;
    handleServerError(*this, veilView.lock(), error, messages, true, failureTitle(mode));
}

void TextileSendingViewController::unsentOrderKept(const OrderDiskManager::NamedStoreResult& kept)
{
    // Serves both ways of keeping an order: when there was no connection from the start, and when
    // the upload found no way to the server. The name shown is the one the store gave the file.
    if (kept.result)
        showMessage("Sin conexión a internet.", "Su pedido ha sido guardado en borradores con el nombre \"" + kept.name + "\".");
    else
        showMessage("Sin conexión a internet.", notStoredMessage("Su pedido no se ha podido guardar", kept.result));
}

void TextileSendingViewController::storeUnsentOrder(OrderRequestType mode, Folder folder,
    std::function<void(const std::string& fileName)> success, std::function<void(const StoreResult& why)> failure)
{
    // The storing happens within this call, so the veil goes up and down here and one of the two
    // callbacks has run before the method returns.
    veilView->setHidden(false);
    TextileIntermediateData& draft = *TextileIntermediateData::shared();
    // The request is passed on even when it is empty, without the check that performOrder makes;
    // the store's result alone decides which callback runs.
    const OrderDiskManager::NamedStoreResult stored
        = keepUnsentDraft(OrderDiskManager::shared(), draft.orderIdentity, draft.makeSaveRequest(mode, true), folder);
    veilView->setHidden(true);
    if (stored.result)
        success(stored.name);
    else
        failure(stored.result);
}

// ---- "Guardar como" ----

void TextileSendingViewController::saveOrderAs()
{
    const auto draft = TextileIntermediateData::shared();
    // What the editor holds changes only once the order is kept: a cancel, or no name, leaves it.
    const std::optional<SaveTextileOrder> request = draft->makeSaveRequest(OrderRequestType::saveCloud, false);
    // Checked before the name is asked for, so the user does not type a name for an order that
    // cannot be stored. The prompt then keeps a copy of the request made at this moment.
    if (!request) {
        showMessage("Error", orderUnavailable);
        return;
    }
    std::weak_ptr<TextileSendingViewController> weak = weakSelf();
    showTextInputAlert(
        *this, "Guardar como", "Nombre:", "Guardar",
        [weak, request = *request](const std::string& name) {
            if (auto self = weak.lock())
                self->storeOrderNamed(request, name);
        },
        "Cancelar", {}, this);
}

text::KeyAnswer TextileSendingViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement)
{
    // Filters each edit of the name field, because the text becomes the name of the stored file.
    return shouldChangeAlphanumericText(field.text(), range, replacement);
}

void TextileSendingViewController::storeOrderNamed(SaveTextileOrder request, const std::string& name)
{
    // Confirming the prompt without a name counts as a cancel: nothing is stored and no message
    // appears.
    if (name.empty())
        return;
    request.filename = name;
    TextileIntermediateData::shared()->filename = name;
    const OrderDiskManager& store = OrderDiskManager::shared();
    // A name already used in the drafts folder needs the user's consent. Nothing is written on
    // this path until "Sí" is chosen, which continues in confirmOverwrite.
    if (store.fileExists<SaveTextileOrder>(name, Folder::draft)) {
        std::weak_ptr<TextileSendingViewController> weak = weakSelf();
        showAlert(*this, "Atención", "Ya existe un archivo con ese nombre. ¿desea sobrescribirlo?", "No", "Sí", [weak, request, name] {
            if (auto self = weak.lock())
                self->confirmOverwrite(request, name);
        });
        return;
    }
    veilView->setHidden(false);
    // The upload follows only a successful local save, because sendToServer loads the file by its
    // name to link it with the cloud draft. The last argument is false for a new name and true in
    // confirmOverwrite.
    if (const StoreResult saved = keepNamedDraft(OrderSendStates::shared(), DraftCloudLinks::shared(), *TextileIntermediateData::shared(), request, name, false))
        performOrder(OrderRequestType::saveCloud);
    else
        showMessage("Guardar pedido.", notStoredMessage("No se ha podido guardar su pedido.", saved));
    veilView->setHidden(true);
}

void TextileSendingViewController::confirmOverwrite(SaveTextileOrder request, const std::string& name)
{
    veilView->setHidden(false);
    // The same order of steps as for a new name, but with permission to replace the existing file.
    // If writing fails, nothing is uploaded and the message gives the reason held in `written`.
    if (const StoreResult written = keepNamedDraft(OrderSendStates::shared(), DraftCloudLinks::shared(), *TextileIntermediateData::shared(), request, name, true))
        performOrder(OrderRequestType::saveCloud);
    else
        showMessage("Sobrescribir pedido.", notStoredMessage("No se ha podido actualizar el pedido guardado.", written));
    veilView->setHidden(true);
}
