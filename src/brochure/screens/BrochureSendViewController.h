#pragma once
// The drink-menu editor's last section: the summary of the shared draft against the catalogue
// (cover styles with their logos and the bar's logo, the establishment panel and the order panel,
// each with the warnings of what is missing, the support comment) and what the user does with it:
// send to print (printed by the supplier or by the bar), preview, "Guardar como" with its upload,
// and, without network, the order kept in the outbox or handed to the background sync. After a
// successful send both send buttons open the sent order instead of sending again.
#include <functional>
#include <optional>
#include <vector>

#include "brochure/BrochureSection.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "models/Brochures.h"
#include "models/Validations.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Controls.h"
#include "ui/FormKeyboardViewController.h"

class PlacingSend;
class DraftCloudLinks;
struct ReplyRecorded;
class RoundedUIButton;
struct SaveBrochuresOrderResponse;

class BrochureSendViewController : public FormKeyboardViewController, public BrochureSection {
public:
    static constexpr const char* storyboardIdentifier = "BrochureSendViewController";
    static constexpr const char* previewSegueIdentifier = "previewSegueIdentifier";

    using RequestType = NetworkManager::OrderRequestType;

    // The shared server client; a save-and-sync that cannot upload goes to the shared sync manager.
    BrochureSendViewController();
    // `links`: the owner of the stored drafts' uploads and numbers; the shared one when none.
    BrochureSendViewController(NetworkManager& networkManager, std::function<void()> startBrochureSync,
        DraftCloudLinks* links = nullptr);
    ~BrochureSendViewController() override;

    ui::Outlet<ui::Label> localNameLabel;
    ui::Outlet<ui::ImageView> styleImage;
    ui::Outlet<ui::ImageView> styleDigitalImage;
    ui::Outlet<ui::ImageView> firstBrandImage;
    ui::Outlet<ui::ImageView> secondBrandImage;
    ui::Outlet<ui::ImageView> thirdBrandImage;
    ui::Outlet<ui::ImageView> localLogoImage;
    ui::Outlet<ui::Label> logoLabel;
    ui::Outlet<ui::Label> orderDataInfoLeft;
    ui::Outlet<ui::Label> orderDataInfoLeftPopup;
    ui::Outlet<ui::Label> orderDataInfoLeftWarning;
    ui::Outlet<ui::Label> orderDataInfoLeftPopupWarning;
    ui::Outlet<ui::Label> orderDataInfoRight;
    ui::Outlet<ui::Label> orderDataInfoRightPopup;
    ui::Outlet<ui::Label> orderDataInfoRightWarning;
    ui::Outlet<ui::Label> orderDataInfoRightPopupWarning;
    ui::Outlet<ui::TextView> freeTextForSupport;
    ui::Outlet<ui::Button> makeOrderButton;
    ui::Outlet<ui::StackView> orderDataStackView;
    ui::Outlet<ui::StackView> orderInfoDataStackView;
    ui::Outlet<ui::StackView> orderInfoBtnDataStackView;
    ui::Outlet<ui::View> panelInfoOrderView;
    ui::Outlet<RoundedUIButton> buidOrderWithoutPrinted;
    ui::Outlet<ui::Button> printedMyselfButton;
    ui::Outlet<ui::Button> printedVelkoButton;
    ui::Outlet<ui::LayoutConstraint> printedVelkoCenterConstraint;
    std::optional<std::vector<Brochures::Style>> brochureStylesInfo;
    std::optional<std::vector<Brochures::Logo>> styleLogosInfo;
    std::optional<std::vector<Brochures::Language>> languagesList;
    std::optional<std::vector<Brochures::Price>> priceTypesList;
    std::optional<foundation::URL> previewURL;
    std::optional<foundation::URL> orderURL;
    std::optional<Brochures> brochure;
    std::optional<bool> isSecondLanguageAlowed;
    std::optional<Brochures::Type::Parameters> brochureTypeParameters;
    std::optional<Validations> validations;

    // ---- Summary ----
    virtual void showStyleSummary();
    virtual void showLocalSummary();
    virtual void showOrderSummary();
    // ---- Sending ----
    virtual void performOrder(RequestType requestType);
    virtual void showPrintedMyselfHelp();
    virtual void showPrintedVelkoHelp();
    virtual void saveOrderAs();
    virtual void sendOrderAction();
    virtual void sendOrderMyselfAction();
    virtual void layoutOrderInfo();

    // ---- Actions ----
    void previewAction();
    void saveOrderAction();
    void myselfAction();
    void printedVelkoAction();
    void infoOrderAction();
    void closeInfoOrderAction();

    // ---- Operations ----
    void sendOrder(bool printedMyself);
    // What an answer shows. What it writes to the device has happened before, with or without
    // the screen; the success of a send to print shown tells `placing`.
    void orderSent(const SaveBrochuresOrderResponse& response, RequestType requestType, const ReplyRecorded& recorded,
        const PlacingSend& placing);
    void orderFailed(const NetworkError& error, const ServerMessages& messages, const SaveBrochuresOrder& order,
        RequestType requestType);
    void saveOfflineDraft(RequestType requestType, OrderDiskManager::DirectoryName folder,
        const std::function<void(const std::string& name)>& stored, const std::function<void(const StoreResult& why)>& failed);

    // The name field of the save dialog takes letters a to z, digits and blanks only.
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    // What the user is told of an order kept for later in the outbox: where, or why not.
    void offlineOrderKept(const OrderDiskManager::NamedStoreResult& kept);
    void menuLeftTheEditor();
    void offlineOrderStored(const std::string& name);
    void offlineOrderNotStored(const StoreResult& why);
    // The request itself, once the checks and the user's say are done.
    // `placing`: the send that may place the order (a send to print), else a default one.
    void sendToServer(NetworkManager::OrderRequestType requestType, const PlacingSend& placing, SaveBrochuresOrder built);
    // Told as kept only on the device, or, when an upload of the same draft is on its way, as going
    // once that upload has ended.
    void handOverToBackgroundSync(bool behindAnUploadInFlight);
    // Keeps the menu as its `filename`, asking first when a stored draft has that name.
    void storeNamedOrder(const SaveBrochuresOrder& order);
    void showMessage(const std::string& title, const std::string& message);
    std::weak_ptr<BrochureSendViewController> weakSelf();

    NetworkManager& networkManager_;
    std::function<void()> startBrochureSync_;
    DraftCloudLinks& links_;
};
