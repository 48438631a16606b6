#pragma once
// The last step of an activation request, on one screen: the party date on a month calendar, the
// start and end time, a favourite steward, information about the premises and a comment, and a
// table with the establishment, its location (found through the address search) and the
// activation's own attributes. The screen holds the request while the user edits, hands it back to
// the elements screen when the user goes back, and sends it; while quota remains the user may
// relate a second request to the one just made.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activation/ActivationOrder.h"
#include "activation/ActivationRequestRules.h"
#include "models/SearchMapsResponse.h"
#include "platform/foundation/URL.h"
#include "platform/json/Date.h"
#include "platform/text/DateFormatter.h"
#include "platform/ui/CalendarView.h"
#include "platform/ui/TableView.h"
#include "ui/FormKeyboardViewController.h"
#include "ui/PortraitScreen.h"

class PlacingSend;
class NetworkManager;
struct SaveBrochuresOrderActivationResponse;

// A typed row of the request table: a caption and a one-line field.
class FormTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* cellReuseIdentifier = "FormTableViewCellIdentifier";
    FormTableViewCell();

    ui::Outlet<ui::Label> fieldLabel;
    ui::Outlet<ui::TextField> fieldContentTextField;
};

// The location row: a caption and the button that looks the address up.
class AddressTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* cellReuseIdentifier = "LocationViewCellIdentifier";
    AddressTableViewCell();

    ui::Outlet<ui::Button> addressButton;
    ui::Outlet<ui::Label> fieldLabel;
};

class ActivationsSendViewController : public PortraitScreen<FormKeyboardViewController>,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::CalendarViewDelegate {
public:
    using Date = std::chrono::system_clock::time_point;
    using Address = SearchMapsResponse::Address;

    static constexpr const char* storyboardIdentifier = "ActivationsSendViewController";
    static constexpr const char* unwindSegue = "UnwindSegueIdentifier";
    // The rows before the attributes: five customer fields and the location.
    static constexpr int fixedRows = 6;
    static constexpr int locationRow = 5;
    // Attribute row 6 + i carries the tag 5 + i.
    static constexpr int firstAttributeTag = 5;

    // The shared server client.
    ActivationsSendViewController();
    explicit ActivationsSendViewController(NetworkManager& networkManager);

    ui::Outlet<ui::ImageView> selectedBackgroundImageView;
    ui::Outlet<ui::CalendarView> calendarView;
    ui::Outlet<ui::Label> yearLabel;
    ui::Outlet<ui::TextView> commentaryTextView;
    ui::Outlet<ui::Button> startTimeTitleButton;
    ui::Outlet<ui::Button> endTimeTitleButton;
    ui::Outlet<ui::Button> startTimeButton;
    ui::Outlet<ui::Button> endTimeButton;
    ui::Outlet<ui::TableView> attributesTableView;
    ui::Outlet<ui::TextField> stewardTextField;
    ui::Outlet<ui::TextView> localInformationTextField;
    ui::Outlet<ui::View> veilView;
    ui::Outlet<ui::Label> dateLabel;
    ui::Outlet<ui::Label> stewardLabel;
    ui::Outlet<ui::Label> commentaryLabel;
    ui::Outlet<ui::Label> localInformationLabel;
    ui::Outlet<ui::Button> sendButton;

    std::optional<std::string> partyDate;
    std::optional<ActivationsInformation::Definition> selectedBrandActivation;
    std::optional<ActivationInformation> selectedActivation;
    std::vector<ActivationAttribute> attributesList;
    std::optional<ActivationOrder> orderToSend;
    std::vector<ActivationInformation::Item> selectedItems;
    AttributeValues attributesToSend;
    std::optional<std::int64_t> previousDays;
    std::string locationString;
    std::optional<foundation::URL> previsualitationURL;
    bool isDateblocked = false;
    // "yyyy", for the year label; made on first use.
    std::optional<text::DateFormatter> formatter;
    // The clock the date rules read.
    std::function<Date()> currentDate = [] { return std::chrono::system_clock::now(); };

    // ---- Set-up, table and typing ----
    void fillFormFromOrder();
    void backButton();
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    void calendarCurrentPageDidChange(ui::CalendarView& calendar) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    int numberOfRows(ui::TableView& table, int section) override;

    // ---- Date, time and input rules ----
    void calendarDidSelectDate(ui::CalendarView& calendar, Date date, ui::MonthPosition position) override;
    void checkPartyRequestDate(ui::CalendarView& calendar, Date date);
    void showTimeBtn(ui::Control& sender);
    void showTimePicker(ui::Button& sender);
    void applyChosenTime(Date chosen, bool forStart, const std::string& previousStart, const std::string& previousEnd);
    void checkAttributeFormat(const ActivationAttribute& attribute, const std::string& value);
    std::string validationErrors() const;

    // ---- Sending and related requests ----
    void sendActivationOrder();
    void collectFormData();
    void handleActivationResponse(const SaveBrochuresOrderActivationResponse& reply, const PlacingSend& placing);
    void handleRelatedActivationAnswer(bool relate, const SaveBrochuresOrderActivationResponse& reply);
    void prepareRelatedActivation(std::int64_t relatedOrderNumber);

    // ---- Address lookup ----
    void retrieveUserForLocation();
    void searchAddress(const std::string& direction);
    void applyAddressResults(const std::vector<Address>& addresses);
    void chooseAddress(const std::vector<Address>& addresses);
    void applyChosenAddress(const Address& address);

    void loadView() override;
    void viewDidLoad() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    // The set-up of the form, run when it loads and again for a related request.
    void setUp();
    // The table is as high as its rows, with the send button below it.
    void layOutTable();
    void showYear(Date date);
    void setVeilHidden(bool hidden);
    // After a successful send: the order's PDF is what the send button opens from now on.
    void previewStep(const SaveBrochuresOrderActivationResponse& reply);
    // `placing`, the send whose success it is; a default one for a success the user has seen already.
    void showSuccess(const std::string& message, const SaveBrochuresOrderActivationResponse& reply, const PlacingSend& placing);
    // The attribute a field tag stands for, when there is one.
    const ActivationAttribute* attributeForTag(std::int64_t tag) const;
    // The checks and the request, once the form is collected.
    void validateAndSend();
    // The request itself, once the checks and the user's say are done.
    void sendToServer(const PlacingSend& placing);
    // A format message has been read (or could not be shown): what waited for it goes on.
    void formatMessageRead();
    std::weak_ptr<ActivationsSendViewController> weakSelf();

    NetworkManager& networkManager_;
    // Format messages raised by leaving a field and not read yet, and the send that waits for them:
    // the answer's alerts must not meet one (the screen shows one alert at a time).
    int formatMessagesOpen_ = 0;
    std::function<void()> afterFormatMessages_;
};
