#pragma once
// The selling-sheet module's entry: the drafts stored on the device and the sheets the server has
// made, with new, edit, copy, preview, send and delete for drafts, and copy, preview and cancel for
// sent sheets. Both lists are read again each time the screen is shown.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"
#include "sellingsheet/SellingSheetModel.h"
#include "ui/UIButtonIndexPath.h"

class PlacingSend;
class NetworkManager;
class OrderDiskManager;

// One row of the list: a draft ("protCells") has all five buttons, a sent sheet ("sentTypeCell")
// only copy, view and remove.
class MyTypeCell : public ui::TableViewCell {
public:
    explicit MyTypeCell(bool isDraft);

    ui::Outlet<UIButtonIndexPath> removeButton;
    ui::Outlet<UIButtonIndexPath> copyButton;
    ui::Outlet<UIButtonIndexPath> viewButton;
    ui::Outlet<UIButtonIndexPath> editButton;
    ui::Outlet<UIButtonIndexPath> sendButton;
    ui::Outlet<ui::Label> orderDate;
    ui::Outlet<ui::Label> orderDescription;
};

class SellingSheetOrderListManagerViewController : public PortraitScreen<ui::ViewController>,
                                                   public ui::TableViewDataSource,
                                                   public ui::TableViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "SellingSheetOrderListManagerViewController";
    static constexpr const char* editDataSegue = "editData";
    static constexpr const char* previewSegue = "previewSegueIdentifier";

    struct StoredSheet {
        std::string filename;   // with its extension; never empty
        SellingSheetOrder order;
    };

    // The shared server client and order store.
    SellingSheetOrderListManagerViewController();
    SellingSheetOrderListManagerViewController(NetworkManager& networkManager, const OrderDiskManager& store);

    ui::Outlet<ui::View> veloOrderSheet;
    ui::Outlet<ui::TableView> invoiceTableView;
    std::vector<SellingSheetOrder> ordersFromServer;
    std::vector<StoredSheet> ordersFromDisk;
    // The stored sheets last found unreadable, which the user has been told of.
    std::vector<std::string> reportedUnreadableSheets_;
    std::optional<ui::IndexPath> orderIndex;
    std::optional<foundation::URL> previewUrl;

    void loadOrdersFromDisk();
    void cancelOrderOnServer(const SellingSheetOrder& sheet, std::size_t rowIndex);
    void loadOrdersFromServer();
    void newOrder();
    void previewOrder(const UIButtonIndexPath& sender);
    void sendOrder(const UIButtonIndexPath& sender);
    void editOrder(const UIButtonIndexPath& sender);
    void copyOrder(const UIButtonIndexPath& sender);
    void confirmRemoveDraft(const UIButtonIndexPath& sender);
    void confirmDeleteSent(const UIButtonIndexPath& sender);
    std::shared_ptr<ui::TableViewCell> cell(ui::TableView& table, ui::IndexPath indexPath);

    void dismissAction();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }

    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    // Rows are removed through their own buttons only.
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return false; }
    std::shared_ptr<ui::View> viewForHeader(ui::TableView& table, int section) override;
    double heightForHeader(ui::TableView&, int) override { return 60; }

private:
    std::weak_ptr<SellingSheetOrderListManagerViewController> weakSelf();
    // An alert presented once the current transition is over (the screen may still be presenting
    // what is being dismissed when it appears) and once the sent message has been read.
    void presentWhenSettled(std::function<void(SellingSheetOrderListManagerViewController&)> show);
    // The upload of a draft for a preview (save false) or for printing (save true).
    void uploadDraft(const UIButtonIndexPath& sender, bool toPrint);
    // Sends (`toPrint`, with the send that may place it) or previews the stored sheet of that
    // file, while the list holds it.
    void uploadStoredSheet(const std::string& filename, bool toPrint, const PlacingSend& placing);
    // Opens the server's PDF; an address that is not http or https is refused.
    void showPreview(const std::optional<foundation::URL>& address);
    // What a send shows; its file was deleted (`deleted`) or not before, with or without the screen.
    void draftSent(const std::string& filename, bool deleted, const PlacingSend& placing);
    void insertCopy(OrderDiskManager::NamedStoreResult stored, SellingSheetOrder copy);
    void setVeilHidden(bool hidden);
    // Tells the user there is no network; true when there is none.
    bool refusedOffline();

    NetworkManager& networkManager_;
    const OrderDiskManager& store_;
    // While "Pedido enviado correctamente" is open, what the reloads under it have to say waits.
    bool sentMessageOpen_ = false;
    std::vector<std::function<void(SellingSheetOrderListManagerViewController&)>> afterSentMessage_;
};
