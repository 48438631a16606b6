#pragma once
// The cover-style section of the drink-menu editor, shown once for the printed menu and once for
// the digital one (AppSingleton::isSectionDigital, copied at load). The user turns a carousel of
// the menu kind's styles (preferred styles first) or taps a miniature, flips a style between its
// cover and its back and zooms it. The same screen carries the cover brands and the number of
// menus (printed section), the brand QR material (digital section) and the table of the style's
// attributes. Every control shows what the kind sends (the draft's validChoicesOf), the style in
// front settled with its cover brands and attributes from the first opening; the container's copy
// (saveToDraft) writes into the kind's choices only the controls the user changed, and a value
// typed or picked in the attribute table goes at once.
//
// The three parts live in three source files: the screen and its carousel here, the brands,
// counts and QR in BrochureStyleSelectorBrands.cpp, the attributes in
// BrochureStyleSelectorAttributes.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureSection.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "common/Enumerations.h"
#include "models/Brochures.h"
#include "models/Validations.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "ui/FormKeyboardViewController.h"


namespace foundation {
struct Notification;
}

class BrochureStyleSelectorViewController : public FormKeyboardViewController,
                                            public BrochureSection,
                                            public SerializeAutoSave,
                                            public ui::CarouselDataSource,
                                            public ui::CarouselDelegate,
                                            public ui::CollectionViewDataSource,
                                            public ui::CollectionViewDelegate,
                                            public ui::PickerViewDataSource,
                                            public ui::PickerViewDelegate,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "BrochureStyleSelectorViewController";
    static constexpr const char* zoomSegueIdentifier = "zoomSegueIdentifier";

    // What the next zoom shows: the current style, or the current brand QR.
    enum class TypeZooms { zoomStyle, zoomStyleQr };
    static std::string zoomRawValue(TypeZooms zoom) { return zoom == TypeZooms::zoomStyle ? "style" : "style_qr"; }

    // Whether the style at the same place of brochureStyles shows its cover (true) or its back.
    struct CoverSide {
        std::int64_t styleIdentifier = 0;
        bool isCover = true;
    };

    BrochureStyleSelectorViewController();
    ~BrochureStyleSelectorViewController() override;

    // ---- Outlets: the style ----
    ui::Outlet<ui::Carousel> detailedCarousel;
    ui::Outlet<ui::CollectionView> miniatureCollection;
    ui::Outlet<ui::Label> selectedAndTotalNumberOfStylesLabel;
    ui::Outlet<ui::View> preferredBrandWarningBannerView;
    ui::Outlet<ui::View> veilView;
    // What the veil says: which option of the configuration the section needs.
    ui::Outlet<ui::Label> veilMessageLabel;

    // ---- Outlets: cover brands, numbers of menus, brand QR ----
    ui::Outlet<ui::PickerView> firstBrandPicker;
    ui::Outlet<ui::PickerView> secondBrandPicker;
    ui::Outlet<ui::PickerView> thirdBrandPicker;
    ui::OutletCollection<ui::View> logoSelectorHideableViews;
    ui::Outlet<ui::StackView> numberOfBrochuresStackView;
    ui::Outlet<ui::Label> numberOfBrochuresLabel;
    ui::Outlet<ui::Label> numberOfBrochuresSecondLabel;
    ui::Outlet<ui::TextField> numberBrochuresTextField;
    ui::Outlet<ui::TextField> secondPriceNumberBrochuresTextField;
    ui::Outlet<ui::PickerView> selectorQuantity1Picker;
    ui::Outlet<ui::PickerView> selectorQuantity2Picker;
    ui::OutletCollection<ui::Label> minimumAndMaximumNumberOfBrochureLabel;
    ui::OutletCollection<ui::View> secondPriceValuesHideableViews;
    // Over the numbers of menus while the kind counts none (its languages refused), saying why.
    ui::Outlet<ui::View> countsVeilView;
    ui::Outlet<ui::Label> countsVeilMessageLabel;
    ui::Outlet<ui::StackView> selectorBrandQrStackView;
    ui::Outlet<ui::StackView> qrsFormStackView;
    ui::Outlet<ui::Label> brandQrTypeLabel;
    ui::Outlet<ui::PickerView> brandQrTypePicker;
    ui::Outlet<ui::Label> brandQrQuantityTableLabel;
    ui::Outlet<ui::PickerView> brandQrQuantityTablePicker;
    ui::Outlet<ui::Label> brandQrQuantityDoorLabel;
    ui::Outlet<ui::PickerView> brandQrQuantityDoorPicker;
    ui::Outlet<ui::Label> brandQrQuantityTacoLabel;
    ui::Outlet<ui::PickerView> brandQrQuantityTacoPicker;
    ui::Outlet<ui::Carousel> brandQrCarousel;
    ui::Outlet<ui::Carousel> brandQrTacoCarousel;
    ui::Outlet<ui::Label> brandQrCarouselLabel;

    // ---- Outlets: the style's attributes ----
    ui::Outlet<ui::StackView> attributeTableStackView;
    ui::Outlet<ui::Label> attributeTableTitleLabel;
    ui::Outlet<ui::TableView> attributeTable;
    ui::Outlet<ui::LayoutConstraint> attributesConstrains;

    // ---- State ----
    TypeZooms zoomSelected = TypeZooms::zoomStyle;
    std::optional<std::vector<Brochures::Style>> brochureStyles;
    bool isSectionStyleDigital = false;
    std::optional<Brochures> brochure;
    std::optional<Brochures::Type> infoBrochureType;
    std::optional<Brochures::Type::Parameters> brochureTypeParameters;
    std::vector<Brochures::BrandQr> filteredBrandQrs;
    std::optional<Validations> validations;
    std::optional<ui::Size> initialSize;
    std::optional<std::vector<CoverSide>> isCoverStileList;
    std::shared_ptr<BrochureIntermediateData> actualOrder;
    std::optional<std::vector<std::int64_t>> selectedBrandIdentifiers;

    // ---- Actions ----
    void flipStyleButtonAction();
    void zoomStyleButtonAction();
    void zoomStyleQrButtonAction();
    void bannerCloseAction();
    void showPreferredBrandsBannerNotification(const foundation::Notification& notification);
    void deviceOrientationDidChange(const foundation::Notification& notification);

    // ---- Operations ----
    virtual void toggleCoverFlip();
    virtual void fillFromDraft();
    virtual void saveStyleToDraft();
    virtual void updateStyleCounter();
    virtual ui::Size initialStyleSize();
    virtual void carouselIndexChanged(ui::Carousel& carousel);
    virtual void carouselScrolled(ui::Carousel& carousel);
    virtual void carouselSettled(ui::Carousel& carousel);
    virtual bool shouldChangeNumberField(ui::TextField& textField, text::Range range, const std::string& replacement);
    virtual void showCountPickers(bool usesRange);
    virtual void layoutForQrType(int kind);
    virtual void updateBrochureCountLabels(BrochureType kind);
    virtual void showSecondPriceViews(bool hasSecond, bool printSecondPrice);
    virtual std::shared_ptr<ui::TableViewCell> attributeCell(ui::TableView& tableView, ui::IndexPath indexPath);

    std::vector<Brochures::Logo> logosOfCurrentStyle() const;
    std::vector<Attribute> attributesOfCurrentStyle() const;
    void showLogoSelectors();
    // The size of a miniature, worked out on first use and then kept.
    ui::Size thumbnailSize();
    // Whether a style suits the brands chosen in the draft.
    bool isPreferred(const Brochures::Style& style) const;

    void saveToDraft() override { saveStyleToDraft(); }

    // ---- Lifecycle ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    // ---- Carousels ----
    int numberOfItems(ui::Carousel& carousel) override;
    std::shared_ptr<ui::View> viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView) override;
    double carouselValueForOption(ui::Carousel& carousel, ui::CarouselOption option, double defaultValue) override;
    void carouselCurrentItemIndexDidChange(ui::Carousel& carousel) override;
    void carouselDidScroll(ui::Carousel& carousel) override;
    void carouselDidEndScrollingAnimation(ui::Carousel& carousel) override;
    void carouselDidSelectItem(ui::Carousel& carousel, int index) override;

    // ---- Miniature strip ----
    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;

    // ---- Pickers ----
    int numberOfComponents(ui::PickerView& picker) override;
    int numberOfRows(ui::PickerView& picker, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component,
        std::shared_ptr<ui::View> reusingView) override;
    double pickerRowHeight(ui::PickerView& picker, int component) override;
    void pickerDidSelectRow(ui::PickerView& picker, int row, int component) override;

    // ---- Text fields ----
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& textField, text::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    // ---- Attribute table ----
    int numberOfRows(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    // The style in front of the carousel, if any.
    const Brochures::Style* currentStyle() const;
    std::shared_ptr<BrochureIntermediateData> draft() const;
    // The kind of menu the screen shows: every choice it shows is that kind's own.
    std::optional<BrochureType> menuKind() const { return editedKind(); }
    // The style the kind shows in this section, printed or online: the one it sends.
    std::optional<std::int64_t> shownStyle() const;
    // Whether the section is veiled: none of it applies to the menu, and it writes nothing.
    bool isVeiled() const;
    // The style in front as settled: its cover brands and attribute table as the kind shows them.
    void showFrontStyle();

    // What the user changed since the section showed the draft: only these are written.
    struct Changed {
        bool style = false;    // the carousel turned, or a miniature tapped
        bool logos = false;    // a cover-brand picker, since the style in front came
        bool count = false;
        bool secondCount = false;
        bool qrBrand = false;
        bool qrType = false;
        bool qrTable = false;
        bool qrDoor = false;
        bool qrStand = false;
    };
    Changed changed_;
    // The typed numbers as the section showed them.
    std::string shownCount_;
    std::string shownSecondCount_;
    // The QR carousels follow each other without the user.
    bool followingQrCarousel_ = false;

    // The printed QR material as the controls show it.
    BrochureIntermediateData::QrMaterial shownQrMaterial() const;

    // Brands, counts and QR (BrochureStyleSelectorBrands.cpp).
    void showLogosOfFrontStyle();
    void fillCountsAndQrFromDraft();
    void saveDigitalExtrasToDraft();
    void savePrintedExtrasToDraft();
    std::optional<HashedResource> zoomedBrandQrPicture() const;
    const std::vector<std::int64_t>* quantitiesOf(const ui::PickerView& picker) const;
    bool isBrandPicker(const ui::PickerView& picker) const;
    bool isCountField(const ui::TextField& textField) const;
    std::string pickerRowTitle(ui::PickerView& picker, int row);
    void carouselQrIndexChanged(ui::Carousel& carousel);
    std::shared_ptr<ui::View> brandQrItemView(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView);

    // Attributes (BrochureStyleSelectorAttributes.cpp).
    // The values of the front style's attributes as the kind shows them.
    std::vector<SaveBrochuresOrder::Menu::MenuStyleAttribute> frontStyleValues() const;
    // Shows the front style's attribute table, or hides it for a style without attributes.
    void showAttributesOfFrontStyle();
    // Sizes the attribute table for the attributes and shows it.
    void showAttributeTable(const std::vector<Attribute>& attributes);
    void attributeValueChosen(int attributeRow, int valueRow);
    void attributeTextEdited(ui::TextField& textField);
    void attributeEditingBegan(ui::TextField& textField);
    bool isAttributeField(const ui::View& view) const;

    std::optional<ui::Size> thumbnailSize_;
};
