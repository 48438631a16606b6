#pragma once
// The review section of the textile section: what the shared draft will order (the brand, the text
// in its typography, a count of references and units, one row per cart entry that can be swiped
// away), and the ways out: send to print, preview as a server PDF, or keep on the device under a
// name ("Guardar como"), which also stores the order on the server as a cloud draft. Without a
// network a send goes to the outbox for a later upload. The application stays in portrait while
// the review is shown.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/URL.h"
#include "platform/ui/TableView.h"
#include "textile/data/TextileIntermediateData.h"
#include "textile/TextileScreen.h"
#include "ui/FormKeyboardViewController.h"


class PlacingSend;
struct ReplyRecorded;
struct SaveTextileOrderResponse;

class TextileSendingViewController : public TextileScreen<TextileSendingViewController, FormKeyboardViewController>,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "TextileSendViewController";
    static constexpr const char* previewSegue = "PreviewIdentifier";
    static constexpr const char* emptyCellReuseIdentifier = "EmptyCellItemIdentifier";

    // The shared server client and order store.
    TextileSendingViewController();
    explicit TextileSendingViewController(NetworkManager& networkManager);

    ui::Outlet<ui::ImageView> brandImage;
    ui::Outlet<ui::Label> showingTextLabel;
    ui::Outlet<ui::Label> addedElementsLabel;
    ui::Outlet<ui::TableView> tableView;
    ui::Outlet<ui::Button> makeOrderButton;
    ui::Outlet<ui::View> veilView;
    std::optional<std::vector<TextileIntermediateData::CartItem>> items;
    std::optional<foundation::URL> previewURL;
    std::optional<foundation::URL> orderURL;

    // ---- Actions ----
    void makeOrderOnServerAction();
    void storeOrderOnDiskAction();
    void previewOrderAction();

    // ---- Operations ----
    void sendOrOpenOrder();
    void saveOrderAs();
    void performOrder(NetworkManager::OrderRequestType mode);
    // The request itself, once the checks and the user's say are done.
    // `placing`: the send that may place the order (a send to print), else a default one.
    void sendToServer(NetworkManager::OrderRequestType mode, const PlacingSend& placing, SaveTextileOrder request);
    // What the user is told of an order kept for later in the outbox: where, or why not.
    void unsentOrderKept(const OrderDiskManager::NamedStoreResult& kept);
    void storeUnsentOrder(NetworkManager::OrderRequestType mode, OrderDiskManager::DirectoryName folder,
        std::function<void(const std::string& fileName)> success, std::function<void(const StoreResult& why)> failure);
    void showOrderSummary();
    // What an answer shows. What it writes to the device has happened before, with or without
    // the screen; the success of a send to print shown tells `placing`.
    void handleOrderAnswer(NetworkManager::OrderRequestType mode, const SaveTextileOrderResponse& answer, const ReplyRecorded& recorded,
        const PlacingSend& placing);
    void handleOrderFailure(NetworkManager::OrderRequestType mode, const NetworkError& error, const ServerMessages& messages);
    void storeOrderNamed(SaveTextileOrder request, const std::string& name);
    void confirmOverwrite(SaveTextileOrder request, const std::string& name);
    void removeCartRow(int row);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool canEditRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void commitEditingStyle(ui::TableView& table, ui::CellEditingStyle style, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;

    // The name typed for "Guardar como": letters, digits and blanks only.
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;

private:
    bool hasItems() const { return items && !items->empty(); }

    NetworkManager& networkManager_;
};
