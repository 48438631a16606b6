#pragma once
// The drink-menu editor's first section: the customer and options form. The point-of-sale code
// with its look-up, the establishment, contact and address (with a fill from the device's
// location), phone, web and social media, the languages, free texts, second price type and logo,
// and the print options: printed menu, digital menu with its printed QR material, QR for table
// linen, menu formats and chalkboard formats. Its groups follow the menu kind being edited; the
// shared draft is its only store between visits (filled on every appearance, saved when the
// container asks). The online-menu preview opens the server's page for the typed code.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/BrochureSection.h"
#include "brochure/SelectableFormat.h"
#include "brochure/SerializeAutoSave.h"
#include "models/Brochures.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PickerView.h"
#include "ui/FormKeyboardViewController.h"

class NetworkManager;
class ReverseLocationManager;
struct Customer;

class BrochureConfigurationViewController : public FormKeyboardViewController,
                                            public BrochureSection,
                                            public ui::PickerViewDataSource,
                                            public ui::PickerViewDelegate,
                                            public ui::ImagePickerControllerDelegate,
                                            public SerializeAutoSave,
                                            public SelectFormatDelegate {
public:
    static constexpr const char* storyboardIdentifier = "BrochureConfigurationViewController";
    static constexpr const char* previewSegueIdentifier = "previewSegueIdentifier";
    static constexpr const char* messageToShowDemandText =
        "Has solicitado carta impresa en papel y carta digital con impresión de QRs.\n"
        "Al pulsar 'Aceptar' confirmas que quieres recibir los materiales imprimibles de ambos formatos "
        "(carta en papel y Qrs impresos).\n"
        "Si únicamente quieres la carta impresa, desmarca la opción 'Solicitar impresión de Carta y QRs' (marcada por defecto).";

    // The shared server client.
    BrochureConfigurationViewController();
    explicit BrochureConfigurationViewController(NetworkManager& networkManager);
    ~BrochureConfigurationViewController() override;

    ui::Outlet<ui::Label> poldLabel;
    ui::Outlet<ui::Label> poldAviseLabel;
    ui::Outlet<ui::TextField> poldTextField;
    ui::Outlet<ui::TextField> establishmentNameTextField;
    ui::Outlet<ui::TextField> contactNameTextField;
    ui::Outlet<ui::TextField> contactEmailTextField;
    ui::Outlet<ui::TextField> contactTelephoneTextField;
    ui::Outlet<ui::TextField> provinceTextField;
    ui::Outlet<ui::TextField> municipalityTextField;
    ui::Outlet<ui::TextField> postalCodeTextField;
    ui::Outlet<ui::TextField> localPhoneTextField;
    ui::Outlet<ui::TextField> webSiteTextField;
    ui::Outlet<ui::TextField> facebookTextField;
    ui::Outlet<ui::TextField> twitterTextField;
    ui::Outlet<ui::TextField> instagramTextField;
    ui::Outlet<ui::PickerView> firstLanguagePicker;
    ui::Outlet<ui::PickerView> secondLanguagePicker;
    ui::Outlet<ui::Label> freeTextLabel;
    ui::Outlet<ui::TextField> firstFreeTextField;
    ui::Outlet<ui::TextField> secondFreeTextField;
    ui::Outlet<ui::TextField> thirdFreeTextField;
    ui::Outlet<ui::Switch> secondPriceTextIsSelectedSwitch;
    ui::Outlet<ui::PickerView> priceTypePicker;
    ui::Outlet<ui::Button> attachLogoImageButton;
    ui::Outlet<ui::Label> attachLogoLabel;
    ui::Outlet<ui::ImageView> imageLogo;
    ui::Outlet<ui::Button> removeImageLogoButton;
    ui::OutletCollection<ui::View> secondPriceHideableViews;
    ui::OutletCollection<ui::View> socialMediaHideableViews;
    ui::OutletCollection<ui::View> secondLanguageHideableView;
    ui::OutletCollection<ui::View> freeTextHideableView;
    ui::Outlet<ui::StackView> orientationPaneStackView;
    ui::Outlet<ui::StackView> orientationElementsRow1Stack;
    ui::Outlet<ui::StackView> orientationElementsRow2Stack;
    ui::Outlet<ui::StackView> orientationElementsRow3Stack;
    ui::Outlet<ui::StackView> orientationElementsRow4Stack;
    ui::Outlet<ui::StackView> digitalBrochureStackView;
    ui::Outlet<ui::StackView> digitalBrouchureDemandStackView;
    ui::Outlet<ui::Switch> digitalBrochureSwitch;
    ui::Outlet<ui::Switch> digitalBrochureDemandSwitch;
    ui::Outlet<ui::Label> digitalBrochureLabel;
    ui::Outlet<ui::Label> digitalBrochureDemandLabel;
    ui::Outlet<ui::StackView> paperBrochureStackView;
    ui::Outlet<ui::Switch> paperBrochureSwitch;
    ui::Outlet<ui::Label> papeBrochureLabel;
    ui::Outlet<ui::StackView> inclideQRStackView;
    ui::Outlet<ui::Switch> includeQRSwitch;
    ui::Outlet<ui::StackView> menuFormatVisualizeStackView;
    ui::Outlet<ui::StackView> menuWineFormatVisualizeStackView;
    ui::Outlet<ui::PickerView> menuFormatVisualizePicker;
    ui::Outlet<ui::PickerView> menuWineFormatVisualizePicker;
    std::optional<Brochures> brochure;
    std::optional<std::vector<Brochures::Language>> languagesBrochuresList;
    std::optional<bool> isSecondPriceTypeInputAllowed;
    bool withDigitalMenu = false;
    bool allowSelectingPaperBrochure = false;
    std::optional<std::vector<std::int64_t>> priorityBrandIdentifiers;
    std::optional<Brochures::Type::Parameters> brochureTypeParameters;
    std::string messageToShowDemand = messageToShowDemandText;

    // Created on first use and kept for the screen's life.
    ui::ImagePickerController& imagePicker();
    ReverseLocationManager& locationManager();

    // ---- Layout by menu kind ----
    void previewAction();
    void showFreeTextFields(std::int64_t count);
    bool allowsSecondPriceType(BrochureType kind);

    // ---- Draft exchange ----
    void fillFormFromDraft();
    void saveFormToDraft();
    void saveToDraft() override;

    // ---- Look-ups and options ----
    void searchPOLDCodeAction();
    void locateDeviceAndFillFields();
    void searchLogoInGallery();
    void removeImageButonAction();
    void updateLogoControls(bool hideImage, bool hideAttach, bool hideRemove);
    void isSecondPriceAllowed();
    void switchPaperBrochure(ui::Switch& sender);
    void switchDigitalBrochure(ui::Switch& sender);
    void switchDigitalBrochureDemand(ui::Switch& sender);
    void updatePaperOptions(bool isOn, bool showDemandAlert);
    void updateDigitalDemand(bool showDemandAlert);
    void formatSelected(SelectableFormat& tile) override;

    int numberOfComponents(ui::PickerView& picker) override;
    int numberOfRows(ui::PickerView& picker, int component) override;
    std::optional<std::string> pickerTitleForRow(ui::PickerView& picker, int row, int component) override;
    void pickerDidSelectRow(ui::PickerView& picker, int row, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component,
        std::shared_ptr<ui::View> reusingView) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void imagePickerDidFinishPicking(ui::ImagePickerController& picker, const ui::ImagePickerResult& result) override;
    void imagePickerDidCancel(ui::ImagePickerController& picker) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

private:
    void setupForm();
    void placeChalkboardFormats();
    void fillFormFromCustomer(const Customer& customer);
    // The record's texts in their fields (all but the code); no record empties them.
    void showCustomerTexts(const Customer* customer);
    // The logo of a stored text in the image view, and the logo controls for it.
    void showLogo(const std::optional<std::string>& logoText);
    std::vector<SelectableFormat*> chalkboardTiles() const;
    // The titles of a picker's rows, from the catalogue lists.
    std::vector<std::string> rowTitles(ui::PickerView& picker) const;
    // The languages the second picker offers after its «Sin selección»: all but the first chosen
    // (the one at `firstRow`, by default the first picker's).
    std::vector<Brochures::Language> secondLanguages(std::optional<int> firstRow = std::nullopt) const;
    // Its rows again, for the first language chosen now; the second one stays where still offered.
    void reloadSecondLanguages();
    std::weak_ptr<BrochureConfigurationViewController> weakSelf();

    // The controls as the draft filled them: one still showing that was not changed by the user,
    // and what it shows is written back into the draft by no save. A picker the user picked is
    // written, the row it showed too.
    struct ShownControls {
        int firstLanguageRow = -1;
        int secondLanguageRow = -1;
        bool secondPriceOn = false;
        int priceRow = -1;
        int formatRow = -1;
        int wineFormatRow = -1;
        bool includeQr = false;
    };
    ShownControls shownControls() const;
    ShownControls filledControls_;
    struct Picked {
        bool languages = false;
        bool priceType = false;
        bool format = false;
        bool wineFormat = false;
    };
    Picked picked_;
    // The switches of the printed and the online menu as the user set them, into the draft.
    void writeMenuSwitches();
    // Which groups the form shows for `kind` (its switches among them).
    KindShows groupsShown(BrochureType kind) const;
    bool logoChanged_ = false;   // picked or removed since the form was filled
    bool printedWithoutSwitch_ = true;   // what the hidden printed-menu switch shows

    NetworkManager& networkManager_;
    int secondLanguagesWithout_ = 0;   // the first picker's row the second's rows leave out
    std::shared_ptr<ui::ImagePickerController> imagePicker_;
    std::unique_ptr<ReverseLocationManager> locationManager_;
};
