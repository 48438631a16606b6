#pragma once
// The drink-menu editor's price section: one row per selected format of the menu's brands, with
// the retail price and, when the menu has a second price type, the price of that type, each typed
// straight into the shared draft. Around the table: the option to print the menu without beer
// prices, the catalogue's recommended-price document, the row actions (volume, new mark, price
// guidance, removal), the column orderings, the featured-product strip and the profit view.
// The container makes a new one each time the section is opened.
//
// The rows in `productsPerBrandsSelected` are always in the order the table shows, so a cell's tag
// designates the row the user sees; a price entry keeps that order when it rebuilds the rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/document/PriceType.h"
#include "brochure/BrochureSection.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/VolumeEditing.h"
#include "brochure/prices/PriceRecommendationResponse.h"
#include "brochure/prices/PriceSetterTableViewCell.h"
#include "common/AppFormatter.h"
#include "models/Brochures.h"
#include "models/SearchMapsResponse.h"
#include "models/Validations.h"
#include "network/NetworkError.h"
#include "platform/foundation/URL.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/TableView.h"
#include "ui/FormKeyboardViewController.h"

class BrochureIntermediateData;
class NetworkManager;
class ReverseLocationManager;

class BrochurePriceSetterViewController : public FormKeyboardViewController,
                                          public BrochureSection,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public ui::ScrollViewDelegate,
                                          public ui::CarouselDataSource,
                                          public ui::CarouselDelegate,
                                          public SelectedCell,
                                          public SerializeAutoSave {
public:
    static constexpr const char* storyboardIdentifier = "BrochurePriceSetterViewController";
    static constexpr const char* previewSegueIdentifier = "previewSegueIdentifier";
    static constexpr const char* changeVolumeIdentifier = "changeVolumeIdentifier";
    static constexpr const char* showPriceAssistantSegueIdentifier = "ShowPriceAssistantSegueIdentifier";
    static constexpr const char* showProfitAccountSegueIdentifier = "showProfitAccountSegueIdentifier";
    static constexpr const char* placeholderCellIdentifier = "withOutSelectedProducts";
    static constexpr double maximumPrice = AppFormatter::maximumPrice;

    // The shared server client, taken when the first request is made.
    BrochurePriceSetterViewController();
    explicit BrochurePriceSetterViewController(NetworkManager& networkManager);
    ~BrochurePriceSetterViewController() override;

    // ---- Price table ----
    ui::Outlet<ui::TableView> priceTable;
    ui::Outlet<ui::Button> orderByBrandButton;
    ui::Outlet<ui::Button> orderByFormatButton;
    ui::Outlet<ui::Button> orderByPrimaryPVPButton;
    ui::Outlet<ui::Button> orderBySecondaryPVPButton;
    ui::Outlet<ui::StackView> groupPriceRecomended;
    ui::Outlet<ui::StackView> withoutPriceStackView;
    ui::Outlet<ui::Label> withoutPriceLabel;
    ui::Outlet<ui::Label> withoutPriceInfoLabel;
    ui::Outlet<ui::Switch> withoutPriceSwitch;
    ui::Outlet<ui::LayoutConstraint> tablePriceTopConstraint;

    // ---- Featured-product strip ----
    ui::Outlet<ui::Carousel> productsHighlightableCarousel;
    ui::Outlet<ui::View> selectorFrameView;
    ui::Outlet<ui::View> firstArrowView;
    ui::Outlet<ui::View> secondArrowView;
    ui::Outlet<ui::View> firstLineView;
    ui::Outlet<ui::View> secondLineView;
    ui::Outlet<ui::Label> informationCarouselLabel;
    ui::Outlet<ui::Label> brandAndProductHighlightedLabel;
    ui::Outlet<ui::Label> withoutHighlightedProductsLabel;
    ui::Outlet<ui::Label> firstLabelInformation;
    ui::Outlet<ui::View> roundedRelView;
    ui::Outlet<ui::StackView> profitStackView;
    std::shared_ptr<ui::LayoutConstraint> tableAndBottomCarouselElementsSpacingConstraint;
    std::shared_ptr<ui::LayoutConstraint> trailingProfitAccountButtonConstraint;

    std::optional<std::vector<PriceRow>> productsPerBrandsSelected;
    std::optional<PriceType> secondPriceType;
    std::optional<bool> isSecondaryPriceAllowed;
    std::optional<Brochures::Type> orderType;
    std::optional<Validations> validations;
    std::optional<HashedResource> archivePrice;
    std::shared_ptr<BrochureIntermediateData> actualOrder;
    std::optional<PriceRow> productToEdit;
    std::optional<foundation::URL> previewURL;
    int tagOffset = 100;
    int sortedByProductButtonStatus = 0;
    int sortByFormatButtonStatus = 0;
    int sortedByFirstPvp = 0;
    int sortedBySecondaryPvp = 0;
    std::optional<std::vector<PriceRow>> highlightableProducts;
    std::optional<std::int64_t> selectedProductIdentifier;
    std::unique_ptr<ReverseLocationManager> locationManager;
    std::optional<PriceRecommendationResponse> priceRecommendations;

    // ---- Featured product ----
    virtual void loadHighlightableProducts(bool showReminder);
    virtual void layoutHighlightSelector();
    virtual void updateHighlightAvailability();
    void highlightedProductChanged();
    // ---- Price guidance ----
    virtual void askForAddress();
    virtual void chooseAddress(const std::vector<SearchMapsResponse::Address>& addresses);
    void handleReverseLocation(std::optional<services::Placemark> place, std::optional<services::LocationError> error);
    void handleLocationConfirmation(int buttonIndex, const services::Placemark& place);
    void searchAddress(const std::string& typedAddress);
    void useChosenAddress(const SearchMapsResponse::Address& address);
    void requestPriceRecommendation(const std::string& postalCode, const std::string& locality);
    // ---- Rows and their actions ----
    virtual void rebuildPriceRows();
    virtual bool changeVolume(std::optional<std::int64_t> volume, const PriceRow& row);
    virtual void saveWithoutPrice();
    // ---- Orderings ----
    virtual void orderTableRowsByProduct();
    virtual void orderTableRowsByFormatAction();
    virtual void orderTableRowsByPVP();
    virtual void orderTableRowsBySecondaryPVP();
    // ---- Without prices and the recommended-price document ----
    virtual void showPriceRecomendedBtn();
    virtual void withoutPriceFunction();
    virtual void updateWithoutPriceVisibility();
    virtual std::optional<foundation::URL> openCachedPreview(const std::string& address);
    void showProfitAccountAction();

    // SelectedCell
    void editVolume(int row) override;
    void deleteRow(int row) override;
    void startPriceAssistant(int row) override;
    void toggleNewProduct(ui::Button& button) override;

    // SerializeAutoSave: a price still being typed is stored first, then the switch.
    void saveToDraft() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    int numberOfItems(ui::Carousel& carousel) override;
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    double carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;

private:
    // Columns of price fields per row: 2 when the open kind has a second price type of its own.
    int priceColumnCount() const;
    const PriceRow* rowAt(int index) const;
    std::optional<std::size_t> indexOfRow(std::int64_t productIdentifier, std::int64_t brandIdentifier) const;
    std::vector<PriceRow> buildPriceRows() const;
    void keepShownOrder(const std::vector<PriceRow>& shown);
    void fillCell(PriceSetterTableViewCell& cell, const PriceRow& row, int index);
    void applyPriceVisibility(PriceSetterTableViewCell& cell) const;
    void storeTypedPrice(ui::TextField& field);
    // Ends the editing of a price field, which stores the price, before the rows move or leave.
    void storePendingPrice();
    void confirmDeletion(const PriceRow& row);
    void finishOrdering(ui::Button& tapped, const char* image, const std::vector<ui::Button*>& reset);
    // The carousel reloaded by this screen: its reload is no choice of the user.
    void reloadCarousel();
    void refreshHighlightedLabel();
    void showOfflineDialog();
    std::weak_ptr<BrochurePriceSetterViewController> weakSelf();

    NetworkManager& network();

    NetworkManager* networkManager_ = nullptr;
    std::shared_ptr<ui::LayoutConstraint> profitCenterConstraint_;
    bool reloadingCarousel_ = false;
    // Whether the open kind offers «sin precios».
    bool withoutPricesOffered_ = false;
};
