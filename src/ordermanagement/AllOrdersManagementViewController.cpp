/*
 * Lists the user's orders in two tables, drafts on the left and sent brochure orders on the right.
 * A reload reads the stored drafts, asks the server for its list and merges the two into the rows
 * shown; a filter replaces the sent table alone. Both kinds of request take their number from one
 * counter, by which an overtaken answer is dropped or applied in part. DraftCloudLinks hears what
 * full lists hold, and its change count tells when the stored files must be read again before a
 * merge. Row buttons carry their row index as tag, looked up in the current list when tapped.
 */
#include "ordermanagement/AllOrdersManagementViewController.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "app/AppDelegate.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureOrderEditor.h"
#include "common/AppFormatter.h"
#include "common/NotificationNames.h"
#include "network/NetworkManager.h"
#include "ordermanagement/ClaimOrderViewController.h"
#include "ordermanagement/DemandBrandQrController.h"
#include "ordermanagement/OrderListMerge.h"
#include "ordermanagement/OrdersPresentation.h"
#include "ordermanagement/OrderTableCells.h"
#include "ordermanagement/SyncHelpView.h"
#include "orders/store/BrochuresSyncTask.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

// Set as the tables' tags in loadView. numberOfRows tells the tables apart by them, while
// cellForRow compares the table objects themselves.
constexpr int draftsTableTag = 0;
constexpr int sentTableTag = 1;

// The numbers of each kind of order the answer lists, its cloud drafts and sent orders: only the
// kinds whose lists it holds, since an answer without one (absent or null) says nothing of that
// kind's cloud drafts.
std::map<DraftKind, std::set<std::int64_t>> listedByKind(const OrderList& answer)
{
    std::map<DraftKind, std::set<std::int64_t>> listed;
    if (answer.orders) {
        // operator[] makes the entry even when the list is empty, so a kind listed with no orders
        // differs from a kind left out. Orders 7 and 9 with no textile list give { brochure: {7,
        // 9} } and no textile key at all.
        std::set<std::int64_t>& numbers = listed[DraftKind::brochure];
        for (const OrderList::Order& order : *answer.orders)
            numbers.insert(order.id);
    }
    if (answer.textileOrders) {
        std::set<std::int64_t>& numbers = listed[DraftKind::textile];
        for (const OrderList::OrderTextile& order : *answer.textileOrders)
            numbers.insert(order.id);
    }
    return listed;
}

// The answer without the cloud drafts the device deleted or owes the delete of (a list that left
// before the delete, or while it is on its way or refused, still holds them), and without those an
// upload on its way made, which its draft's row stands for.
OrderList listedAsTheDraftsStand(OrderList answer, const DraftCloudLinks& links)
{
    // Makes one test per kind, generic over the order type so that both lists can use it. The
    // inner closure copies `kind`, since the parameter is gone by the time erase_if runs the test.
    // An order in any state but cloud stays, whatever the links say of its number.
    const auto deleted = [&](DraftKind kind) {
        return [&links, kind](const auto& order) {
            return order.stateId == OrderState::cloud && (links.deletedByTheDevice(kind, order.id) || links.awaitedByItsDraft(kind, order.id));
        };
    };
    if (answer.orders)
        std::erase_if(*answer.orders, deleted(DraftKind::brochure));
    if (answer.textileOrders)
        std::erase_if(*answer.textileOrders, deleted(DraftKind::textile));
    return answer;
}

std::string counterText(const std::optional<std::string>& counter)
{
    // A counter missing from the answer shows as a dash, and so do all three once
    // showStoredOrdersOnly has run.
    return counter ? *counter : "-";
}

std::shared_ptr<ui::Label> caption(ui::View& root, const char* identifier, const char* text, ui::Rect frame)
{
    // The label is returned so that loadView can keep the ones whose text changes later; for fixed
    // captions the result is dropped.
    auto label = root.add<ui::Label>(identifier);
    label->setText(text);
    label->setFrame(frame);
    return label;
}

std::shared_ptr<ui::Button> addButton(ui::View& root, const char* identifier, const char* title, ui::Rect frame,
    std::function<void()> action)
{
    auto button = root.add<ui::Button>(identifier);
    button->setTitle(std::string(title));
    button->setFrame(frame);
    // The sender is dropped here because these buttons stand for one action each. Row buttons go
    // through wire() instead, as their action needs the tag of the tapped button.
    button->addTarget(ui::ControlEvent::touchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

// Wires a row button to its action, handing over the tapped button.
void wire(const ui::Outlet<ui::Button>& button, std::function<void(const ui::Button&)> action)
{
    // The cast holds because the target is added to a ui::Button only, so the control that reports
    // the tap is that button.
    button->addTarget(ui::ControlEvent::touchUpInside,
        [action = std::move(action)](ui::Control& sender) { action(static_cast<const ui::Button&>(sender)); });
}

// What a drafts row shows of its order: its kind, and its point of sale (the server's record's for a
// row from the server). A row of no kind of draft is never built: it would show its state alone.
std::pair<std::string, std::optional<std::string>> draftCaption(const DraftOrderRow& row)
{
    // For a synced or cloud row the server's record comes first; other rows, and server rows that
    // came without that record, fall back on the stored document. A synced brochure that has both
    // shows the server's `pdv`, not the customer name in its own menu.
    const bool fromServer = row.syncState == OrderSyncState::synced || row.syncState == OrderSyncState::cloud;
    const std::optional<DraftKind> kind = draftKindOf(row);
    if (!kind)
        return {};
    switch (*kind) {
    case DraftKind::brochure:
        if (fromServer && row.brochureServerOrder)
            return { brochureKindName(row.brochureServerOrder->typeId), row.brochureServerOrder->pdv };
        if (row.brochureOrder)
            return { brochureKindName(row.brochureOrder->menu.orderType), row.brochureOrder->menu.customer.name };
        // With neither record, the section the row belongs to still tells the brochure type. The
        // point of sale stays unknown, which configureSavedCellState shows as "(Sin especificar)".
        if (const auto* brochure = row.sectionIdentifier.as<SectionIdentifier::Brochure>())
            return { brochureKindName(brochure->type), std::nullopt };
        return {};
    case DraftKind::textile:
        if (fromServer && row.textileServerOrder)
            return { "Textil", row.textileServerOrder->pdv };
        if (row.textileOrder && row.textileOrder->customer)
            return { "Textil", row.textileOrder->customer->name };
        // A textile row has its caption even with no record at hand; just the point of sale can be
        // missing.
        return { "Textil", std::nullopt };
    }
    return {};
}

template <class Element>
const Element* at(const std::vector<Element>& list, std::int64_t index)
{
    // Takes row indexes and button tags as they come: in a list of three, 0 to 2 give an element,
    // while -1 and 3 give null, which callers treat as "no such row". The pointer leads into the
    // list itself, so it must not be kept past a change or replacement of that list.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}

// The application's own wiring, handed to the constructor below, which lets a caller pass its own
// manager, links and scheduler instead.
AllOrdersManagementViewController::AllOrdersManagementViewController()
    : AllOrdersManagementViewController(NetworkManager::shared(), DraftCloudLinks::shared(),
        [] { BrochuresSyncTask::shared().scheduleBrochuresSync(); })
{
}

// The store is the one of the links passed in, so that both work on the same stored orders. An
// empty scheduler is accepted: rescheduleBrochuresSync then only cancels the waiting task.
AllOrdersManagementViewController::AllOrdersManagementViewController(NetworkManager& networkManager, DraftCloudLinks& links,
    std::function<void()> scheduleBrochuresSync)
    : networkManager_(networkManager)
    , links_(links)
    , store_(links.store())
    , scheduleBrochuresSync_(std::move(scheduleBrochuresSync))
{
    // The identifiers declared here are the ones prepareForSegue compares to decide what the next
    // screen is given, so a new segue that needs data has to be added in both places.
    declareSegue(ui::SegueDeclaration::show(editSegueIdentifier, ui::scene("Brochures", "BrochureMenuViewController")));
    declareSegue(ui::SegueDeclaration::show(editTextileOrderSegueIdentifier, ui::scene("Textile", "TextileMenuViewController")));
    declareSegue(ui::SegueDeclaration::show(claimSegueIdentifier,
        ui::scene(storyboardName, ClaimOrderViewController::storyboardIdentifier)));
    declareSegue(ui::SegueDeclaration::show(demandBrandQrSegueIdentifier,
        ui::scene(storyboardName, DemandBrandQrController::storyboardIdentifier)));
    // The claim and QR screens come back here; the appearance reloads everything.
    declareUnwindAction(unwindToAllOrdersAction, [](ui::StoryboardSegue&) {});
}

AllOrdersManagementViewController::~AllOrdersManagementViewController()
{
    // True here only if the screen was loaded and never disappeared. The centre knows the observer
    // by its bare address, so the registration must end before the object does.
    if (observingReloadOrders_)
        foundation::NotificationCenter::defaultCenter().removeObserver(this, NotificationName::ReloadOrders);
}

std::shared_ptr<AllOrdersManagementViewController> AllOrdersManagementViewController::strongSelf()
{
    // Needs a controller already owned by a shared_ptr: shared_from_this throws std::bad_weak_ptr
    // in a constructor or destructor, and weakSelf goes the same way. The list requests hold this
    // strong pointer, which keeps the screen alive until their answer is handled; alert actions
    // and the notification hold the weak one.
    return std::static_pointer_cast<AllOrdersManagementViewController>(shared_from_this());
}

std::weak_ptr<AllOrdersManagementViewController> AllOrdersManagementViewController::weakSelf()
{
    return strongSelf();
}

// ---- Layout and lifecycle ----

void AllOrdersManagementViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    // Frames are worked out once, from the bounds at load. With a width of 1024 the tables start
    // at 0 and 512, each 512 wide, and the help button starts at 904.
    const double width = bounds.size.width;
    const double half = width / 2;

    addCloseButton(root, [this] { closeSceneAction(); });
    // The help panel's own action opens it, once the panel is laid out below.
    auto help = root.add<ui::Button>("helpButton");
    help->setTitle("Ayuda");
    help->setFrame({width - 120, 20, 100, 40});

    caption(root, "realizedCaptionLabel", "Realizados", {20, 70, 150, 20});
    realizedNumberLabel = caption(root, "realizedNumberLabel", "-", {20, 90, 150, 30});
    caption(root, "withoutConfirmCaptionLabel", "Sin confirmar", {190, 70, 150, 20});
    withoutConfirmNumberLabel = caption(root, "withoutConfirmNumberLabel", "-", {190, 90, 150, 30});
    caption(root, "withoutNorvatoCodeCaptionLabel", "Sin completar", {360, 70, 150, 20});
    withoutNorvatoCodeLabel = caption(root, "withoutNorvatoCodeLabel", "-", {360, 90, 150, 30});

    // These closures hold a bare `this`: the buttons sit in the controller's own view, and a
    // strong pointer in them would let the controller keep itself alive through that view.
    addButton(root, "withoutConfirmButton", "Sin confirmar", {20, 130, 150, 40}, [this] { withoutConfirmAction(); });
    addButton(root, "withoutCompleteButton", "Sin completar", {190, 130, 150, 40}, [this] { withoutCompleteAction(); });
    addButton(root, "withoutFilterButton", "Año en curso", {360, 130, 150, 40}, [this] { withoutFilterAction(); });

    auto norvato = root.add<ui::TextField>("norvatoSearchTextField");
    norvato->setPlaceholder("Código Norvato");
    norvato->setFrame({20, 180, 200, 40});
    norvato->setDelegate(this);
    norvatoSearchTextField = norvato;
    auto localName = root.add<ui::TextField>("localNameSearchTextField");
    localName->setPlaceholder("Nombre del local");
    localName->setFrame({230, 180, 200, 40});
    localName->setDelegate(this);
    localNameSearchTextField = localName;
    addButton(root, "searchButton", "Buscar", {440, 180, 100, 40}, [this] { searchToFilterAction(); });

    // With a height of 768 the tables are 768 - 260 - 20 = 488 high, which leaves a margin of 20
    // below them. Their titles take the 30 above, from 230, clear of the search row that ends at
    // 220.
    const double tablesTop = 260;
    const double tablesHeight = bounds.size.height - tablesTop - 20;
    caption(root, "draftsTitleLabel", "Borradores", {0, tablesTop - 30, half, 30});
    caption(root, "sentTitleLabel", "Pedidos realizados", {half, tablesTop - 30, half, 30});
    auto drafts = root.add<ui::TableView>("savedOrdersTable");
    drafts->setTag(draftsTableTag);
    drafts->setFrame({0, tablesTop, half, tablesHeight});
    drafts->setRowHeight(80);
    // Cells are reused for other rows, so the buttons are wired once, as a cell is made, and learn
    // their row from the tag draftCell sets each time. Wiring them in draftCell would add another
    // target at every reuse.
    drafts->registerCell(draftNormalCellIdentifier, [this] {
        auto cell = std::make_shared<SavedOrdersCell>();
        wire(cell->sendButton, [this](const ui::Button& sender) { sendAction(sender); });
        wire(cell->editButton, [this](const ui::Button& sender) { editAction(sender.tag()); });
        wire(cell->deleteButton, [this](const ui::Button& sender) { deleteOrder(sender); });
        return cell;
    });
    // Stands for an empty list: numberOfRows never gives less than one row for the drafts, and
    // draftCell picks this cell when no order has that index.
    drafts->registerCell(draftEmptyCellIdentifier, [] {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel().setText("No hay pedidos guardados");
        return cell;
    });
    auto sent = root.add<ui::TableView>("sentOrdersTable");
    sent->setTag(sentTableTag);
    sent->setFrame({half, tablesTop, half, tablesHeight});
    sent->setRowHeight(80);
    sent->registerCell(sentOrderCellIdentifier, [this] {
        auto cell = std::make_shared<SentOrdersCell>();
        wire(cell->orderNumber, [this](const ui::Button& sender) { previewURLAction(sender); });
        wire(cell->copyOrderButton, [this](const ui::Button& sender) { copyOrder(sender); });
        // The index is kept first; the segue's preparation reads it.
        wire(cell->claimOrderButton, [this](const ui::Button& sender) {
            claimOrder(sender);
            triggerSegue(claimSegueIdentifier, this);
        });
        // As with the claim, the index must be stored before the segue is triggered, or
        // prepareForSegue would read the one of an earlier tap.
        wire(cell->demandQrOrderButton, [this](const ui::Button& sender) {
            demandQrOrder(sender);
            triggerSegue(demandBrandQrSegueIdentifier, this);
        });
        return cell;
    });
    sent->registerCell(sentEmptyCellIdentifier, [] {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel().setText("No hay pedidos realizados");
        return cell;
    });
    for (const auto& table : {drafts, sent}) {
        table->setDataSource(this);
        table->setDelegate(this);
    }
    savedOrdersTable = drafts;
    sentOrdersTable = sent;

    // Laid out below the screen; its own buttons open and close it.
    syncHelpView_ = SyncHelpView::make(bounds);
    root.addSubview(syncHelpView_);
    // The button holds the panel weakly, so a tap does nothing once the panel is gone and the
    // button does not prolong its life.
    help->addTarget(ui::ControlEvent::touchUpInside, [panel = std::weak_ptr<SyncHelpView>(syncHelpView_)](ui::Control& sender) {
        if (auto shown = panel.lock())
            shown->openHelpModalButton(sender);
    });

    // Added after the tables and the help panel so that it lies over them while a request is out.
    veloView = addVeil(root, "veloView");
}

void AllOrdersManagementViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto weak = weakSelf();
    foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::ReloadOrders,
        [weak](const foundation::Notification&) {
            // The reload changes views, so it is queued on the main queue wherever the
            // notification was posted from. Both closures hold the screen weakly: if it is gone
            // before its turn comes, nothing happens.
            dispatch::main().async([weak] {
                if (auto self = weak.lock())
                    self->reloadAllOrders();
            });
        });
    observingReloadOrders_ = true;
}

void AllOrdersManagementViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The first load comes from here as well, as viewDidLoad only subscribes to the notification.
    reloadAllOrders();
}

void AllOrdersManagementViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // From its first disappearance on, the screen reloads only when it is shown again.
    if (observingReloadOrders_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(this, NotificationName::ReloadOrders);
        observingReloadOrders_ = false;
    }
}

void AllOrdersManagementViewController::setVeilHidden(bool hidden)
{
    // Answers and alert actions may call this when no view is there, in which case there is no
    // veil to change. The two reloads below test their table for the same reason.
    if (veloView)
        veloView->setHidden(hidden);
}

void AllOrdersManagementViewController::reloadDrafts()
{
    if (savedOrdersTable)
        savedOrdersTable->reloadData();
}

void AllOrdersManagementViewController::reloadSent()
{
    if (sentOrdersTable)
        sentOrdersTable->reloadData();
}

void AllOrdersManagementViewController::showPlainAlert(std::optional<std::string> title, const std::string& message,
    std::function<void()> then)
{
    ui::AlertController::TapCallback tap;
    // `then` runs when the alert's button is tapped. Without it `tap` stays empty, so that no
    // wrapper around an empty function is ever called, which would throw std::bad_function_call.
    if (then)
        tap = [then = std::move(then)](ui::AlertController&, const ui::AlertAction&, int) { then(); };
    ui::AlertPresenter::show(alertHost(*this), std::move(title), message, "Aceptar", std::nullopt, {}, std::move(tap));
}

// ---- Loading ----

void AllOrdersManagementViewController::reloadAllOrders()
{
    // The order of these steps matters. The stored rows must be read before the server is asked,
    // because without network retrieveServerOrders reworks `draftsOrderList` at once, and an
    // answer is merged into it later. The last step shows the stored drafts while the answer is
    // still on its way.
    sentBrochureOrders.emplace();
    sentTextileOrders.emplace();
    loadLocalOrders();
    retrieveServerOrders();
    reloadDrafts();
}

void AllOrdersManagementViewController::loadLocalOrders()
{
    std::vector<std::string> unreadable;
    // Taken before the files are read. A change made during the read then leaves this number
    // behind links_.changes(), and the next merge reads the files again; taken afterwards, it
    // would pass that change off as already read.
    storedRowsReadAt_ = links_.changes();
    draftsOrderList = loadStoredDraftRows(links_, &unreadable);
    // Told once for each set of such files, not at every reload.
    if (!unreadable.empty() && unreadable != reportedUnreadableOrders_)
        showPlainAlert("Pedidos guardados ilegibles", unreadableStoredOrdersMessage(unreadable));
    // Stored even when empty: once a load finds every file readable, the same files failing later
    // are told anew.
    reportedUnreadableOrders_ = std::move(unreadable);
    // What the device owes the cloud could not be read: the user looks at the drafts here.
    if (const auto problem = links_.recordProblemToTell())
        showPlainAlert("Registro de sincronización", recordProblemMessage(*problem));
}

void AllOrdersManagementViewController::retrieveServerOrders()
{
    // An attempt without network is a request too: an answer to an earlier one, come late, is
    // not shown after it.
    const std::uint64_t request = ++lastListRequest_;
    // The shared counter also numbers the filters, while this one keeps the last full list. Say
    // full list 4 is out and filter 5 is asked: answer 4 still brings drafts, textile orders and
    // counters, but leaves the sent brochure table and the veil to 5. Once full list 6 is asked,
    // answer 4 is not shown at all.
    lastFullListRequest_ = request;
    if (NetworkManager::isConnectedToNetwork()) {
        setVeilHidden(false);
        auto self = strongSelf();
        // Unsearched, the answer holds every order and cloud draft of the user.
        const bool whole = norvatoToFilter.empty() && localNameToFilter.empty();
        // The change count, the account and the time are captured as the request is made, not as
        // the answer comes. The links can then set the list against what the device did while it
        // was on its way.
        networkManager_.getOrderList<OrderList>(norvatoToFilter, localNameToFilter, 0, 0, 0, true,
            [self, request, whole, changes = links_.changes(), account = networkManager_.accessTokenAccount(), askedAt = links_.now()](
                const OrderList& answer) {
                // What an upload that got no answer made is the draft's, whichever list shows it: it
                // is listed once, as that draft's.
                self->links_.unansweredUploadsListed(DraftCloudLinks::CloudDraftsListed::of(answer, account, whole, askedAt));
                // An overtaken answer stops here. The links have already heard which unanswered
                // uploads it lists, as that holds whichever list is shown, but none of its rows
                // reach the tables.
                if (request != self->lastFullListRequest_)
                    return;
                // Answered after the network went: not shown, as for a list asked without it.
                if (!NetworkManager::isConnectedToNetwork()) {
                    self->showWithoutNetwork();
                    return;
                }
                self->listAccount_ = account;
                self->applyMergedList(answer, request == self->lastListRequest_);
                // A search lists cloud drafts too: what the device saw listed last decides which
                // of two cloud drafts of one name a keep updates.
                self->links_.cloudDraftsListed(listedByKind(answer));
                // Only an unsearched list of a known account can show that a cloud draft is gone;
                // in a search, a missing number may simply not match the texts.
                if (whole && account)
                    self->noteCloudDraftsListed(answer, *account, changes);
            },
            [self, request](const NetworkError& error, const ServerMessages& messages) {
                // Unlike an answer, an error is told only if no request at all came after it,
                // filters included. The later request owns the veil and reports its own end.
                if (request == self->lastFullListRequest_ && request == self->lastListRequest_)
                    self->showServerListError(error, messages);
            });
    } else {
        showWithoutNetwork();
    }
    // Done at each retrieval, with or without network, and without waiting for the answer.
    rescheduleBrochuresSync();
}

void AllOrdersManagementViewController::showWithoutNetwork()
{
    // A retry without network ends here: the veil of the failed request goes.
    setVeilHidden(true);
    showStoredOrdersOnly();
    ui::AlertPresenter::show(alertHost(*this), "Atención", "Sólo se muestran pedidos guardados localmente.", "Aceptar", std::nullopt, {});
}

void AllOrdersManagementViewController::showStoredOrdersOnly()
{
    // Whatever the screen listed before (it was open when the network went, or is shown again
    // over an older list) is no longer known: only the server's list says which drafts are
    // synchronised, and it is asked again once there is network.
    lastList_.reset();
    sentBrochureOrders.emplace();
    sentTextileOrders.emplace();
    // The loop goes over pointers so that the labels' outlets are used in place and not copied
    // into the list.
    for (const auto* counter : {&withoutConfirmNumberLabel, &realizedNumberLabel, &withoutNorvatoCodeLabel})
        (*counter)->setText(counterText(std::nullopt));
    // Takes the rows back to what the files gave, without reading the files again.
    draftsOrderList = storedDraftRows(std::move(draftsOrderList));
    reloadSent();
    reloadDrafts();
}

void AllOrdersManagementViewController::rescheduleBrochuresSync()
{
    // The waiting request is cancelled first, so that the new one takes its place. This happens
    // even when there is no scheduler to call.
    services::BackgroundTaskScheduler::shared().cancelTaskRequest(BrochuresSyncTask::taskIdentifier);
    if (scheduleBrochuresSync_)
        scheduleBrochuresSync_();
}

void AllOrdersManagementViewController::mergeServerOrders(const OrderList& answer)
{
    // Shows the answer as if it were that of the latest request: the sent brochure orders are
    // replaced and the veil goes. No request number is checked and the links are told nothing.
    applyMergedList(answer, true);
}

void AllOrdersManagementViewController::applyMergedList(const OrderList& answer, bool withSentBrochureOrders)
{
    // The stored rows as the files gave them: cloud rows of an earlier answer never stay. Rows read
    // before a reply's number went into a draft would pair it with nothing: the files are read again.
    if (links_.changes() != storedRowsReadAt_)
        loadLocalOrders();
    // Kept as it came, with the cloud drafts that the next line leaves out. relistChangedDrafts
    // passes it through the links again, so a draft hidden now can show later if they no longer
    // count it as deleted or awaited.
    lastList_ = answer;
    MergedOrderList merged = mergeOrderList(storedDraftRows(std::move(draftsOrderList)), listedAsTheDraftsStand(answer, links_));
    if (withSentBrochureOrders)
        sentBrochureOrders = std::move(merged.sentBrochureOrders);
    // Taken even while a filter's answer is awaited, because a filter brings brochure orders only
    // and would not replace these. The counters below follow the full list for the same reason.
    sentTextileOrders = std::move(merged.sentTextileOrders);
    withoutConfirmNumberLabel->setText(counterText(answer.summary.noConfirm));
    realizedNumberLabel->setText(counterText(answer.summary.total));
    withoutNorvatoCodeLabel->setText(counterText(answer.summary.noComplete));
    reloadSent();
    draftsOrderList = std::move(merged.draftsOrderList);
    reloadDrafts();
    // A filter's answer still to come keeps the veil.
    if (withSentBrochureOrders)
        setVeilHidden(true);
}

// Tells the links which numbers the account's whole list holds and which stored drafts name one,
// so that they can find the drafts whose cloud copy is missing. It reads `draftsOrderList`, so the
// answer must have been merged first.
void AllOrdersManagementViewController::noteCloudDraftsListed(const OrderList& answer, const ServerAccount& account,
    std::uint64_t changesAtRequest)
{
    const std::map<DraftKind, std::set<std::int64_t>> listed = listedByKind(answer);
    // The stored drafts that name a cloud draft, paired by the list or not.
    std::vector<DraftCloudLinks::DraftFile> named;
    for (const DraftOrderRow& row : draftsOrderList) {
        const std::optional<DraftKind> kind = draftKindOf(row);
        // The number has to come from the stored document. A row that is in the cloud alone has no
        // such document and is left out, as is one whose file lies outside the draft directory.
        const bool numbered = (row.brochureOrder && row.brochureOrder->orderIdentifier) || (row.textileOrder && row.textileOrder->orderIdentifier);
        if (kind && numbered && row.state == OrderDiskManager::DirectoryName::draft)
            named.push_back({ *kind, row.filename });
    }
    // Their cloud drafts that are no more: each is uploaded as a new one, which a run soon does; so
    // are the updates and deletes of those whose owner is known now.
    const DraftCloudLinks::ListHeard heard = links_.serverListed(account, listed, named, changesAtRequest);
    if (heard.cloudDraftsGone)
        relistChangedDrafts();
    if (heard.cloudDraftsGone || heard.ownersLearned)
        rescheduleBrochuresSync();
}

void AllOrdersManagementViewController::relistChangedDrafts()
{
    // An equal count means the rows already reflect the links' last change. Otherwise the files
    // are read and the last answer is merged again with no new request. Only the drafts are taken
    // from that merge, so a filtered sent table stays as it is.
    if (links_.changes() == storedRowsReadAt_)
        return;
    loadLocalOrders();
    // After showStoredOrdersOnly there is no list to merge, and the rows stay as the files gave
    // them.
    if (lastList_) {
        draftsOrderList
            = mergeOrderList(storedDraftRows(std::move(draftsOrderList)), listedAsTheDraftsStand(*lastList_, links_)).draftsOrderList;
    }
    reloadDrafts();
}

void AllOrdersManagementViewController::showServerListError(const NetworkError& error, const ServerMessages& messages)
{
    // An outdated version gets no retry here, as asking again would meet the same refusal. The
    // veil is handed over with the error.
    if (isOutdatedVersionError(error)) {
        handleServerError(alertHost(*this), veloView.lock(), error, messages, false, "Incidencia");
        return;
    }
    // The veil stays up until the user chooses. Working locally lifts it and leaves the stored
    // drafts; trying again makes a new request, which lifts it when the list arrives or when there
    // is no network.
    auto alert = std::make_shared<ui::AlertController>("Error", joinedMessages(messages), ui::AlertStyle::alert);
    auto weak = weakSelf();
    alert->addAction({"Trabajar en local", ui::AlertActionStyle::defaultStyle, [weak](const ui::AlertAction&) {
        if (auto self = weak.lock())
            self->setVeilHidden(true);
    }});
    alert->addAction({"Intentar de nuevo", ui::AlertActionStyle::defaultStyle, [weak](const ui::AlertAction&) {
        if (auto self = weak.lock())
            self->retrieveServerOrders();
    }});
    alertHost(*this).present(alert, true);
}

// ---- Filters and search ----

void AllOrdersManagementViewController::withoutConfirmAction()
{
    // The three filter actions differ in this value alone, which sets the request's flags and, on
    // failure, the alert that showFilterError builds.
    requestFilteredList(ListFilter::withoutConfirm);
}

void AllOrdersManagementViewController::withoutCompleteAction()
{
    requestFilteredList(ListFilter::withoutComplete);
}

void AllOrdersManagementViewController::withoutFilterAction()
{
    requestFilteredList(ListFilter::currentYear);
}

void AllOrdersManagementViewController::requestFilteredList(ListFilter filter)
{
    // Tested before a number is taken, so a filter refused here does not overtake a list on its
    // way. retrieveServerOrders does the opposite and takes its number first.
    if (!NetworkManager::isConnectedToNetwork()) {
        showPlainAlert("Error", "No hay conexión a internet.");
        return;
    }
    setVeilHidden(false);
    const std::uint64_t request = ++lastListRequest_;
    // Exactly one of the three numeric arguments below is 1: withoutConfirm sends 1, 0, 0,
    // withoutComplete 0, 1, 0 and currentYear 0, 0, 1. The full list sends 0, 0, 0, and true where
    // a filter sends false.
    auto self = strongSelf();
    // The filters never send the search texts.
    networkManager_.getOrderList<OrderList>(std::string(), std::string(), filter == ListFilter::withoutConfirm ? 1 : 0,
        filter == ListFilter::withoutComplete ? 1 : 0, filter == ListFilter::currentYear ? 1 : 0, false,
        [self, request](const OrderList& answer) { self->showFilteredSentOrders(request, answer); },
        [self, filter, request](const NetworkError& error, const ServerMessages& messages) {
            self->showFilterError(filter, request, error, messages);
        });
}

void AllOrdersManagementViewController::showFilteredSentOrders(std::uint64_t request, const OrderList& answer)
{
    // Overtaken by a later filter or full list, which brings its own sent orders and sees to the
    // veil; touching either here would undo its work.
    if (request != lastListRequest_)
        return;
    // Answered after the network went: the tables stay as they were, as for a filter asked without it.
    if (!NetworkManager::isConnectedToNetwork()) {
        setVeilHidden(true);
        showPlainAlert("Error", "No hay conexión a internet.");
        return;
    }
    // An answer without the list empties the table instead of leaving the old rows. `lastList_` is
    // not replaced, so a later relistChangedDrafts still merges the full list and not this
    // filtered one.
    sentBrochureOrders = answer.orders.value_or(std::vector<OrderList::Order>{});
    reloadSent();
    setVeilHidden(true);
}

void AllOrdersManagementViewController::showFilterError(ListFilter filter, std::uint64_t request, const NetworkError& error,
    const ServerMessages& messages)
{
    if (request != lastListRequest_)
        return;
    ui::ViewController& host = alertHost(*this);
    if (isOutdatedVersionError(error)) {
        handleServerError(host, veloView.lock(), error, messages, false, "Incidencia");
        return;
    }
    auto weak = weakSelf();
    // Both closures are copied into the alert's actions and run after this method has returned, so
    // they hold the screen weakly.
    const auto hideVeil = [weak] {
        if (auto self = weak.lock())
            self->setVeilHidden(true);
    };
    // The retry asks for the whole list, with the search texts.
    const auto retry = [weak] {
        if (auto self = weak.lock())
            self->retrieveServerOrders();
    };
    const std::string message = joinedMessages(messages);
    switch (filter) {
    case ListFilter::withoutComplete:
        showTwoActionAlert(host, "Error", message, "Intentar de nuevo", "Borrar sólo en local", retry, hideVeil);
        break;
    case ListFilter::currentYear:
        showTwoActionAlert(host, "Error", message, "Intentar de nuevo", "Trabajar en local", retry, hideVeil);
        break;
    // Puts the local choice before the retry, the reverse of the order passed in the cases above,
    // and so builds its alert itself.
    case ListFilter::withoutConfirm: {
        auto alert = std::make_shared<ui::AlertController>("Error", message, ui::AlertStyle::alert);
        alert->addAction({"Trabajar en local", ui::AlertActionStyle::defaultStyle, [hideVeil](const ui::AlertAction&) { hideVeil(); }});
        alert->addAction({"Intentar de nuevo", ui::AlertActionStyle::defaultStyle, [retry](const ui::AlertAction&) { retry(); }});
        host.present(alert, true);
        break;
    }
    }
}

void AllOrdersManagementViewController::searchToFilterAction()
{
    // Copied from the fields on this tap only, so later reloads and retries search for the same
    // texts whatever is typed meanwhile. Searching with both fields empty makes the list whole
    // again.
    norvatoToFilter = norvatoSearchTextField->text();
    localNameToFilter = localNameSearchTextField->text();
    retrieveServerOrders();
}

// ---- Tables ----

int AllOrdersManagementViewController::numberOfRows(ui::TableView& table, int)
{
    // Never less than one row, so that the empty cell has a place: no drafts give 1 row, three
    // drafts give 3.
    if (table.tag() == draftsTableTag)
        return std::max(1, static_cast<int>(draftsOrderList.size()));
    if (table.tag() == sentTableTag) {
        if (!NetworkManager::isConnectedToNetwork())
            return 1;
        return std::max(1, sentBrochureOrders ? static_cast<int>(sentBrochureOrders->size()) : 0);
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> AllOrdersManagementViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    if (&table == savedOrdersTable.get())
        return draftCell(table, indexPath);
    if (&table == sentOrdersTable.get())
        return sentCell(table, indexPath);
    // A table that is neither of the two gets a bare cell instead of a null pointer.
    return std::make_shared<ui::TableViewCell>();
}

std::shared_ptr<ui::TableViewCell> AllOrdersManagementViewController::draftCell(ui::TableView& table, ui::IndexPath indexPath)
{
    // Null for the one row of an empty list, and also for an index the list no longer reaches.
    const DraftOrderRow* row = at(draftsOrderList, indexPath.row);
    if (!row)
        return table.dequeueReusableCell(draftEmptyCellIdentifier, indexPath);
    auto cell = table.dequeue<SavedOrdersCell>(draftNormalCellIdentifier, indexPath);
    const auto [typeText, pointOfSale] = draftCaption(*row);
    configureSavedCellState(*cell, row->syncState, typeText, pointOfSale);
    cell->dateLabel->setText(shortDate(row->date));
    // Send and edit take turns: a draft waiting to be sent offers send and delete, any other edit
    // and delete. Both are set each time because a reused cell still has the buttons of its former
    // row.
    const bool waiting = row->syncState == OrderSyncState::pendingToSend;
    cell->sendButton->setHidden(!waiting);
    cell->editButton->setHidden(waiting);
    cell->fileNameLabel->setText(row->filename.empty() ? "(Sin nombre)" : nameBeforeFirstDot(row->filename));
    // Cleared as well as hidden for a row without the note, as the cell may have shown it for
    // another draft.
    cell->cloudNoteLabel->setText(row->replacedInCloud ? "Sustituido en la nube por otra versión" : "");
    cell->cloudNoteLabel->setHidden(!row->replacedInCloud);
    // The tag is all an action learns of its row, so it must be set each time the cell is filled;
    // left over from a former row, it would point send, edit or delete at another draft.
    for (const auto* button : {&cell->deleteButton, &cell->sendButton, &cell->editButton})
        (*button)->setTag(indexPath.row);
    return cell;
}

void AllOrdersManagementViewController::configureSavedCellState(SavedOrdersCell& cell, OrderSyncState state, const std::string& typeText,
    const std::optional<std::string>& pointOfSale)
{
    // The placeholder is for an absent point of sale only; an empty name is shown as it is.
    cell.pointOfSaleLabel->setText(pointOfSale.value_or("(Sin especificar)"));
    cell.typeLabel->setText(typeText);
    cell.statusLabel->setText(std::string(statusText(state)));
    cell.statusLabel->setTextColor(statusColor(state));
    cell.stateIcon->setImage(ui::Image::named(std::string(statusIcon(state))));
}

std::shared_ptr<ui::TableViewCell> AllOrdersManagementViewController::sentCell(ui::TableView& table, ui::IndexPath indexPath)
{
    // A list not there yet and an index past its end both come out as null, and so as the empty
    // cell.
    const OrderList::Order* order = sentBrochureOrders ? at(*sentBrochureOrders, indexPath.row) : nullptr;
    if (!order)
        return table.dequeueReusableCell(sentEmptyCellIdentifier, indexPath);
    auto cell = table.dequeue<SentOrdersCell>(sentOrderCellIdentifier, indexPath);
    cell->orderNumber->setTitle(AppFormatter::shared().integerFormatter.string(order->id), ui::ControlState::normal);
    cell->imageIncidence->setHidden(order->pending.value_or(false));
    cell->orderDateLabel->setText(shortDate(orderTime(order->date)));
    cell->orderTypeLabel->setText(order->type);
    cell->orderPVDLabel->setText(order->pdv.value_or(""));
    cell->orderStatusLabel->setText(order->state);
    cell->orderStatusLabel->setTextColor(sentStateColor(order->stateId));
    // All four actions find their order by this index in `sentBrochureOrders`, the list the cell
    // was filled from.
    for (const auto* button : {&cell->orderNumber, &cell->copyOrderButton, &cell->claimOrderButton, &cell->demandQrOrderButton})
        (*button)->setTag(indexPath.row);
    // Set for each row, as a reused cell may come from an order with the other answer.
    cell->demandQrOrderButton->setHidden(!order->canDemandQr);
    return cell;
}

// ---- Segues and closing ----

void AllOrdersManagementViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    ui::ViewController* destination = segue.destination();
    // Without a destination there is nothing to fill or present. Further down, a destination of an
    // unexpected class makes its dynamic_cast null and is shown without data.
    if (!destination)
        return;
    // Shown over this screen, it reappears, and reloads, when the next one closes.
    destination->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    if (segue.identifier() == editSegueIdentifier) {
        // The editor works on the shared order, so that must already hold the one to edit when the
        // segue is triggered.
        if (auto* editor = dynamic_cast<BrochureOrderEditor*>(destination))
            editor->actualOrder = BrochureIntermediateData::shared();
    } else if (segue.identifier() == claimSegueIdentifier) {
        auto* claim = dynamic_cast<ClaimOrderViewController*>(destination);
        // Finds the order by the index claimOrder kept. If the list no longer reaches that index,
        // the claim screen opens with its fields untouched.
        const OrderList::Order* order = sentBrochureOrders ? at(*sentBrochureOrders, clainRowTag) : nullptr;
        if (claim && order) {
            claim->orderId = order->id;
            claim->customerName = order->pdv.value_or("");
        }
    } else if (segue.identifier() == demandBrandQrSegueIdentifier) {
        auto* demand = dynamic_cast<DemandBrandQrController*>(destination);
        const OrderList::Order* order = sentBrochureOrders ? at(*sentBrochureOrders, demandBrandQrWowTag) : nullptr;
        if (demand && order) {
            demand->demandBrandQrWowTag = demandBrandQrWowTag;
            demand->orderId = order->id;
            // An absent type is passed as 0, whereas the next field is handed over just as the
            // order has it.
            demand->brandQrType = order->brandQrType.value_or(0);
            demand->brandQrId = order->brandQrId;
            demand->customerName = order->pdv.value_or("");
            demand->brochureType = order->typeId;
        }
    }
}

void AllOrdersManagementViewController::claimOrder(const ui::Button& sender)
{
    // Keeps the index and not the order: prepareForSegue looks it up in the list as it stands
    // then, so the list must not change between the two.
    clainRowTag = sender.tag();
}

void AllOrdersManagementViewController::demandQrOrder(const ui::Button& sender)
{
    // Kept apart from the claim's index, since prepareForSegue reads one or the other by segue
    // identifier.
    demandBrandQrWowTag = sender.tag();
}

void AllOrdersManagementViewController::previewURLAction(const ui::Button& sender)
{
    // A tap on a row the list no longer holds does nothing.
    const OrderList::Order* order = sentBrochureOrders ? at(*sentBrochureOrders, sender.tag()) : nullptr;
    if (!order)
        return;
    if (!order->url) {
        showPlainAlert("No existe enlace para este pedido.", "Póngase en contacto con soporte.");
        return;
    }
    auto weak = weakSelf();
    // The result may come after the screen has closed, so the closure holds it weakly, and only a
    // failed opening is told.
    openWebAddress(*order->url, [weak](bool opened) {
        if (auto self = weak.lock(); self && !opened)
            self->showPlainAlert("No se puede abrir el enlace.", "Póngase en contacto con soporte.");
    });
}

void AllOrdersManagementViewController::closeSceneAction()
{
    // Closes by switching the application to its main navigation screen, not by dismissing this
    // one; with no current delegate nothing happens.
    if (AppDelegate* delegate = AppDelegate::current())
        delegate->showScreen(AppDelegate::mainNavigation);
}
