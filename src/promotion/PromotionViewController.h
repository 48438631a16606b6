#pragma once
// The order form of one poster: its picture and language, one switch per format, one row per
// attribute (text, price, list of values or picture), the bar's code with its lookup and the
// establishment, the display period (show-menu switch, two dates and the seven display days), the
// e-mails that get the result, the bar's logo and a comment. Its two buttons check the form and
// send it for a preview or to print; the form stays as it is after every answer.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "models/Attribute.h"
#include "models/Posters.h"
#include "models/Validations.h"
#include "network/NetworkManager.h"
#include "models/OrderKey.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "promotion/PosterForm.h"
#include "ui/FormKeyboardViewController.h"

class ImageAttributeTableViewCell;
class PlacingSend;
class RoundedUIButton;
class RoundedUITextField;
struct Customer;

class PromotionViewController : public FormKeyboardViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::PickerViewDataSource,
                                public ui::PickerViewDelegate,
                                public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* storyboardIdentifier = "PromotionViewController";
    static constexpr const char* promotionImageSegue = "promotionImageSegue";
    static constexpr const char* previewPromotionSegue = "previewPromotionSegue";
    // The heights the layout gives a format row and the logo block.
    static constexpr double formatRowHeight = 44;
    static constexpr double logoBlockHeight = 150;

    // The shared server client.
    PromotionViewController();
    explicit PromotionViewController(NetworkManager& networkManager);

    std::shared_ptr<ui::ImagePickerController> imagePicker;
    std::optional<std::int64_t> promotionIdentifier;
    std::optional<HashedResource> promotionImageResource;
    std::optional<std::vector<Posters::Promotion::Language>> languagesList;
    std::optional<bool> showMenuOnline;
    std::optional<std::vector<Posters::Promotion::Support>> formats;
    std::optional<std::vector<Attribute>> attributesPromo;
    std::map<std::int64_t, bool> switchValues;
    std::map<std::int64_t, std::string> attributesToSend;
    std::optional<foundation::URL> previewUrl;
    std::optional<NetworkManager::OrderRequestType> requestType;
    // The poster the form stands for, as it was last sent: new with the form; another when the form
    // is sent for another bar, and when the record of sends settles that a changed poster is the next
    // one (see models/OrderKey.h).
    OrderIdentity orderIdentity;
    std::optional<std::int64_t> customerId;
    std::optional<Validations> validations;
    std::weak_ptr<ui::ImageView> imageViewCurrent;

    ui::Outlet<ui::View> veloView;
    ui::Outlet<ui::ActivityIndicatorView> veloActivityIndicator;
    ui::Outlet<ui::View> visualizationDaysView;
    ui::Outlet<ui::ImageView> promotionImageView;
    ui::Outlet<ui::PickerView> languagePickerView;
    ui::OutletCollection<ui::TextField> emailTextFieldList;
    ui::Outlet<ui::TableView> formatTable;
    ui::Outlet<ui::TableView> attributeTable;
    ui::Outlet<ui::LayoutConstraint> constraintHeightTableFormat;
    ui::Outlet<ui::LayoutConstraint> attributesConstrains;
    ui::Outlet<ui::StackView> imageLogoStackView;
    ui::Outlet<ui::View> imageLogoView;
    ui::Outlet<ui::Button> attachLogoImageButton;
    ui::Outlet<ui::Label> attachLogoLabel;
    ui::Outlet<ui::ImageView> imageLogo;
    ui::Outlet<ui::Button> removeImageLogoButton;
    ui::Outlet<ui::Label> poldLabel;
    ui::Outlet<ui::Label> poldAviseLabel;
    ui::Outlet<ui::TextField> poldTextField;
    ui::Outlet<ui::TextField> establishmentNameTextField;
    ui::Outlet<ui::StackView> vigenciaStackView;
    ui::Outlet<ui::Switch> showMenuSwitch;
    ui::Outlet<ui::TextView> freeTextForSupport;
    ui::Outlet<RoundedUIButton> configureDaysButton;
    ui::Outlet<ui::Label> messageConfigurationDaysLabel;
    ui::Outlet<ui::Switch> showPromotionDay1Switch;
    ui::Outlet<ui::Switch> showPromotionDay2Switch;
    ui::Outlet<ui::Switch> showPromotionDay3Switch;
    ui::Outlet<ui::Switch> showPromotionDay4Switch;
    ui::Outlet<ui::Switch> showPromotionDay5Switch;
    ui::Outlet<ui::Switch> showPromotionDay6Switch;
    ui::Outlet<ui::Switch> showPromotionDay7Switch;
    ui::Outlet<RoundedUITextField> dateFromTextView;
    ui::Outlet<RoundedUITextField> dateToTextView;

    // ---- Actions ----
    void exitButtonAction();
    void switchValueChanged(ui::Switch& sender);
    void clickShowMenuSwitch();
    void configureDays();
    void closeConfigureDays();
    void cancelActionFrom();
    void cancelActionTo();
    void doneActionFrom();
    void doneActionTo();
    void searchLogoInGallery(ui::Button& sender);
    void removeImageButtonAction(ui::Button& sender);
    void comprobateAndSendAction(ui::Control& sender);
    void searchPOLDCodeAction();
    void changeValueCustomer();

    // ---- Set-up and inputs ----
    void setupForm();
    void loadPromotionImage();
    void removeLogoAttributes();
    void updateDateFieldsEnabled();
    void showDaysPanel(bool show);
    void openLogoPicker(ui::Button& sender);
    void updateImageControls(ui::ImageView& imageView, bool imageHidden, bool attachHidden, bool removeHidden);
    void removeLogo(ui::Button& sender);

    // ---- Lookup, checks and sending ----
    void searchCustomerByCode();
    void validateAndSend(ui::Control& sender);
    std::vector<std::string> validationErrors();
    PromotionOrder makeOrder(bool save);
    void sendOrder(const PromotionOrder& order);
    // The request itself, once the checks and the user's say are done.
    void sendToServer(const PromotionOrder& order, const PlacingSend& placing);
    // The form's inputs as they stand.
    PosterForm formState();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // The format and attribute tables.
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;

    // The language picker and every list row's picker.
    int numberOfComponents(ui::PickerView& picker) override;
    int numberOfRows(ui::PickerView& picker, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component, std::shared_ptr<ui::View> reusingView) override;
    void pickerDidSelectRow(ui::PickerView& picker, int row, int component) override;

    void imagePickerDidFinishPicking(ui::ImagePickerController& picker, const ui::ImagePickerResult& result) override;
    void imagePickerDidCancel(ui::ImagePickerController& picker) override;

private:
    std::weak_ptr<PromotionViewController> weakSelf();
    const std::vector<Attribute>& attributeRows() const;
    // The attribute of a row, when the row exists.
    const Attribute* attributeAt(std::int64_t row) const;
    // The image row whose controls carry the tag `row`, if shown.
    ImageAttributeTableViewCell* imageCellAt(std::int64_t row) const;
    // The attribute whose row holds the view.
    const Attribute* attributeOfRowView(ui::View& view);
    bool isEmailField(const ui::TextField& field) const;
    bool isDateField(const ui::TextField& field) const;
    void installDatePicker(RoundedUITextField& field, const std::string& name, std::function<void()> cancel, std::function<void()> done);
    void finishDateEditing(RoundedUITextField& field, bool keepPickedDate);
    std::vector<ui::Switch*> daySwitches() const;
    void showMessage(std::optional<std::string> title, const std::string& message, const std::string& button);
    void setVeilHidden(bool hidden);

    NetworkManager& networkManager_;
    bool hasLogo_ = false;
    // The row's choice of each list attribute's values, by position.
    std::map<std::int64_t, std::vector<Attribute::SortableElement>> sortedValues_;
};
