#pragma once
// The all-orders screen: the drafts stored on the device merged with the user's orders on the
// server, in two tables (drafts with their synchronisation state, and the sent drink menus), three
// counters, the server filters and the search, and the actions on each row: edit, delete and send
// a draft; copy, preview, claim and re-print the QR material of a sent order. It reloads both
// lists each time it is about to be shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/BrochureOrderEditor.h"
#include "network/NetworkError.h"
#include "ordermanagement/DraftOrderRow.h"
#include "ordermanagement/OrderList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class BrochureIntermediateData;
class NetworkManager;
class PlacingSend;
class SavedOrdersCell;
class SyncHelpView;
struct RetrieveBrochureOrderListResponse;
struct RetrieveTextileOrderResponse;

namespace ui {
class AlertController;
}

class AllOrdersManagementViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ui::TextFieldDelegate {
public:
    static constexpr const char* storyboardName = "Main";
    static constexpr const char* storyboardIdentifier = "AllOrdersControllerIdentifier";
    static constexpr const char* editSegueIdentifier = brochureEditSegueIdentifier;
    static constexpr const char* editTextileOrderSegueIdentifier = "editTextileOrderSegueIdentifier";
    static constexpr const char* claimSegueIdentifier = "claimSegueIdentifier";
    static constexpr const char* demandBrandQrSegueIdentifier = "demandBrandQrSegueIdentifier";
    // What the claim and QR screens unwind to when they are done.
    static constexpr const char* unwindToAllOrdersAction = "unwindToAllOrders";

    static constexpr const char* draftNormalCellIdentifier = "DraftNormalCellIdentifier";
    static constexpr const char* draftEmptyCellIdentifier = "DraftEmptyCellIdentifier";
    static constexpr const char* sentOrderCellIdentifier = "SentOrderCellIdentifier";
    static constexpr const char* sentEmptyCellIdentifier = "SentEmptyCellIdentifier";

    // The shared server client and drafts' cloud links (with the order store); the background
    // upload re-armed through the brochures sync task.
    AllOrdersManagementViewController();
    AllOrdersManagementViewController(NetworkManager& networkManager, DraftCloudLinks& links,
        std::function<void()> scheduleBrochuresSync);
    ~AllOrdersManagementViewController() override;

    ui::Outlet<ui::Label> withoutConfirmNumberLabel;
    ui::Outlet<ui::Label> realizedNumberLabel;
    ui::Outlet<ui::Label> withoutNorvatoCodeLabel;
    ui::Outlet<ui::TableView> savedOrdersTable;
    ui::Outlet<ui::TableView> sentOrdersTable;
    ui::Outlet<ui::TextField> norvatoSearchTextField;
    ui::Outlet<ui::TextField> localNameSearchTextField;
    ui::Outlet<ui::View> veloView;
    std::optional<std::vector<OrderList::Order>> sentBrochureOrders;
    std::optional<std::vector<OrderList::OrderTextile>> sentTextileOrders;
    std::vector<DraftOrderRow> draftsOrderList;
    // The stored orders last found unreadable, which the user has been told of.
    std::vector<std::string> reportedUnreadableOrders_;
    std::string norvatoToFilter;
    std::string localNameToFilter;
    // Created with the screen; the copy waits on it.
    dispatch::Group dispatchGroup;
    std::int64_t clainRowTag = 0;
    std::int64_t demandBrandQrWowTag = 0;

    // ---- Operations ----
    // Target of "ReloadOrders" until the screen first disappears; the appearance does the same.
    void reloadAllOrders();
    void loadLocalOrders();
    void retrieveServerOrders();
    // Deletes the server's cloud draft; exactly one of the two runs, after its alerts.
    void deleteCloudDraft(std::int64_t id, const SectionIdentifier& section, std::function<void()> success,
        std::function<void()> failure);
    // Asks whether to open the draft at the index for editing.
    void editAction(int rowIndex);
    void withoutCompleteAction();
    void withoutFilterAction();
    void withoutConfirmAction();
    void deleteOrder(const ui::Button& sender);
    void sendAction(const ui::Button& sender);
    // Sends the row's stored order, `sent`, to print, once the user has had the say.
    template <class Document>
    void sendStoredOrder(const DraftOrderRow& row, const PlacingSend& placing, const Document& sent);
    void copyOrder(const ui::Button& sender);
    void previewURLAction(const ui::Button& sender);
    void searchToFilterAction();
    void claimOrder(const ui::Button& sender);
    void demandQrOrder(const ui::Button& sender);
    void closeSceneAction();

    // The two ends of the full list request.
    void mergeServerOrders(const OrderList& answer);
    void showServerListError(const NetworkError& error, const ServerMessages& messages);
    // Paints a draft row's point of sale, kind and synchronisation state.
    void configureSavedCellState(SavedOrdersCell& cell, OrderSyncState state, const std::string& typeText,
        const std::optional<std::string>& pointOfSale);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    // Rows change through their own buttons only.
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return false; }

private:
    enum class ListFilter { withoutConfirm, withoutComplete, currentYear };

    std::shared_ptr<AllOrdersManagementViewController> strongSelf();
    std::weak_ptr<AllOrdersManagementViewController> weakSelf();
    void setVeilHidden(bool hidden);
    void reloadDrafts();
    void reloadSent();
    // A one-button alert on top of whatever is shown; `then` runs once it is answered.
    void showPlainAlert(std::optional<std::string> title, const std::string& message, std::function<void()> then = {});
    std::shared_ptr<ui::TableViewCell> draftCell(ui::TableView& table, ui::IndexPath indexPath);
    std::shared_ptr<ui::TableViewCell> sentCell(ui::TableView& table, ui::IndexPath indexPath);
    void rescheduleBrochuresSync();
    // Without network: nothing the server listed stays shown, neither sent orders, counters nor
    // cloud drafts, and the stored drafts read as the files were kept.
    void showStoredOrdersOnly();
    // The full list found no network, when asked or when answered: the stored orders alone, said so.
    void showWithoutNetwork();
    // The answer to a full list request; the sent drink menus stay when a filter was asked since.
    void applyMergedList(const OrderList& answer, bool withSentBrochureOrders);

    // Filters and search.
    void requestFilteredList(ListFilter filter);
    void showFilteredSentOrders(std::uint64_t request, const OrderList& answer);
    void showFilterError(ListFilter filter, std::uint64_t request, const NetworkError& error, const ServerMessages& messages);

    // Editing.
    void askToEdit(DraftOrderRow row);
    void confirmEdit(ui::AlertController& alert, int buttonIndex, const DraftOrderRow& row);
    void pruneHandAddedBrands(const std::vector<std::int64_t>& brandsToKeep);
    // `readBack`: the fresh draft the menu is read into, made when the user said "Sí"; it travels with
    // the request and becomes the editor's draft when the editor opens.
    using ReadBackDraft = std::shared_ptr<BrochureIntermediateData>;
    void openStoredBrochure(const DraftOrderRow& row, const ReadBackDraft& readBack);
    void downloadBrochure(const DraftOrderRow& row, ReadBackDraft readBack);
    void editDownloadedBrochure(const RetrieveBrochureOrderListResponse& answer, const DraftOrderRow& row,
        const ReadBackDraft& readBack);
    void brochureDownloadFailed(const NetworkError& error, const ServerMessages& messages);
    // `heldDraftName`: the named draft the editor holds, opened from it.
    void openStoredTextile(const SaveTextileOrder& document, const std::optional<std::string>& heldDraftName);
    void downloadTextile(const DraftOrderRow& row);
    void editDownloadedTextile(const RetrieveTextileOrderResponse& answer, const DraftOrderRow& row);
    void textileDownloadFailed(const NetworkError& error, const ServerMessages& messages, const DraftOrderRow& row);
    void openTextileOffline(const DraftOrderRow& row);
    void showNeedsConnection();
    // The cloud draft of a row of the list, opened from the cloud, is the list's user's.
    void noteOpenedFromTheCloud(const DraftOrderRow& row);

    // Deleting.
    void confirmDraftDeletion(ui::AlertController& alert, int buttonIndex, std::size_t position, const DraftOrderRow& row);
    // The row's draft as it is now: a stored draft the server has come to hold is a synchronised
    // one, and a cloud draft an update replaced is the one that took its place.
    DraftOrderRow draftAsItIsNow(const DraftOrderRow& row) const;
    // `draft` as it is now, `listed` the row the user chose: a stored draft deleted as the local
    // draft it was listed as (the server is behind on it, or holds it and cannot be asked): its file
    // goes, and whatever it stands for in the cloud goes with it, by the runs.
    void deleteLocalDraft(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed);
    // The same once the cloud links owe the delete themselves (it got no answer, or it is another
    // user's): only the file goes. `notKept`: why the delete owed lives only while the process does.
    void removeFileOfOwedDelete(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed,
        const std::optional<NoteFailure>& notKept);
    // How a cloud draft's delete ended once its alerts were answered; none without network.
    using CloudDeleteEnded = std::function<void(const std::optional<DraftCloudLinks::UserDeleteOutcome>&)>;
    // deleteCloudDraft: the cloud links send and judge it, and this screen shows how it ended.
    void requestCloudDraftDelete(const DraftCloudLinks::UserDelete& request, CloudDeleteEnded ended);
    void showCloudDraftDeleteEnd(const DraftCloudLinks::UserDelete& request, const DraftCloudLinks::UserDeleteOutcome& outcome,
        const CloudDeleteEnded& ended);
    // `draft` as it is now, `listed` the row the user chose.
    void deleteServerDraft(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed);
    // What the delete of the row's cloud draft leaves of the row and its file.
    void serverDraftDeleteEnded(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed,
        const std::optional<DraftCloudLinks::UserDeleteOutcome>& outcome);
    void showCloudDraftDeleted(const std::function<void()>& success);
    // The dialog of a delete the server did not do, or did not answer: "Trabajar en local" ends it as it
    // ended, "Intentar de nuevo" sends it again.
    void showCloudDraftDeleteError(const DraftCloudLinks::UserDeleteOutcome& outcome, const DraftCloudLinks::UserDelete& request,
        CloudDeleteEnded ended);
    // `cloudDeleted`: its cloud draft was deleted at the user's request, so a file the disk keeps is
    // still to go.
    void finishServerDraftDeletion(const DraftOrderRow& draft, std::size_t position, const DraftOrderRow& listed, bool cloudDeleted = false);
    // Removes the row (found again when the list changed since the question), or says that the
    // draft, deleted as `deletedAs`, stays.
    void removeDraftRow(bool deleted, std::size_t position, const DraftOrderRow& row, OrderSyncState deletedAs);
    // Only a file of the device's own listing (a row with a folder) is ever deleted.
    bool deleteStoredFile(const DraftOrderRow& row) const;

    // The stored rows read again and merged with the last list, when a number went into a stored
    // draft or left one since they were read.
    void relistChangedDrafts();
    // The whole list of the orders of `account`, whose session asked for it, came for a request that
    // left when the cloud links had counted `changesAtRequest`: a stored draft that names a cloud
    // draft of that user's the server holds no more has none any more (DraftCloudLinks::serverListed).
    void noteCloudDraftsListed(const OrderList& answer, const ServerAccount& account, std::uint64_t changesAtRequest);

    // Sending.
    void sendSucceeded(const DraftOrderRow& row, const PlacingSend& placing);
    void sendFailed(const NetworkError& error, const ServerMessages& messages, const DraftOrderRow& row);

    // Copying.
    struct CopyInProgress;
    void askCopyName(const RetrieveBrochureOrderListResponse& answer, std::int64_t sourceIdentifier);
    void saveCopy(const std::shared_ptr<CopyInProgress>& copy, const std::string& name);
    void overwriteCopy(const std::shared_ptr<CopyInProgress>& copy);
    void appendCopiedRow(const std::shared_ptr<CopyInProgress>& copy);

    NetworkManager& networkManager_;
    DraftCloudLinks& links_;
    const OrderDiskManager& store_;
    // What the cloud links had told when the stored rows were read.
    std::uint64_t storedRowsReadAt_ = 0;
    // The latest whole list the server answered, which the stored rows read again merge with, and
    // the user whose session it was asked with: its cloud drafts are that user's.
    std::optional<OrderList> lastList_;
    std::optional<ServerAccount> listAccount_;
    std::function<void()> scheduleBrochuresSync_;
    bool observingReloadOrders_ = false;
    std::shared_ptr<SyncHelpView> syncHelpView_;
    // Every list request gets the next number; an answer to a request older than the latest of
    // its kind is dropped, so a late answer never replaces a newer one.
    std::uint64_t lastListRequest_ = 0;
    std::uint64_t lastFullListRequest_ = 0;
};
