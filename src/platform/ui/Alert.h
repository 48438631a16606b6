#pragma once
// Alerts: AlertController (the platform's alert and action sheet, with actions and text
// fields), the AlertPresenter component (title, message, cancel, destructive and other buttons,
// one tap callback), ActionSheet (choose one of several) and the TimePicker dialog.
// Alerts are answered by button title: AlertController::userTap, or `alert TITLE` in the console.
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {

enum class AlertStyle { alert, actionSheet };
enum class AlertActionStyle { defaultStyle, cancel, destructive };

struct AlertAction {
    AlertAction() = default;
    AlertAction(std::string title, AlertActionStyle style = AlertActionStyle::defaultStyle,
        std::function<void(const AlertAction&)> handler = {})
        : title(std::move(title)), style(style), handler(std::move(handler)) {}

    std::string title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    std::function<void(const AlertAction&)> handler;
    bool enabled = true;
};

class AlertController : public ViewController {
public:
    using TapCallback = std::function<void(AlertController&, const AlertAction&, int buttonIndex)>;

    AlertController(std::optional<std::string> title, std::optional<std::string> message,
        AlertStyle style = AlertStyle::alert);

    const std::optional<std::string>& alertTitle() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
    AlertStyle style() const { return style_; }

    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    // Adds a text field (shown in order); `configure` runs on it at once.
    std::shared_ptr<TextField> addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // Button indexes are the actions' places; -1 when the alert has no such button.
    int cancelButtonIndex() const;
    int destructiveButtonIndex() const;
    int firstOtherButtonIndex() const;
    // Runs after the tapped action's handler, with its index.
    void setTapCallback(TapCallback callback) { tap_ = std::move(callback); }

    // The user taps the button with the title: the alert is dismissed, then the action's
    // handler and the tap callback run. Answers why when it cannot be done.
    std::optional<std::string> userTap(const std::string& buttonTitle);
    // The same by the button's place (the number the console shows).
    std::optional<std::string> userTapButton(std::size_t index);
    // The user types into the alert: by default into the first text field, per character
    // through its delegate (`refused` as userType of a text input).
    virtual std::optional<std::string> userType(const std::string& text, std::vector<RefusedKey>* refused = nullptr);

    // A line per alert ever presented, for tests: "title | message | button, button".
    static const std::vector<std::string>& history();
    static void clearHistory();

    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    std::optional<std::string> title_;
    std::optional<std::string> message_;
    AlertStyle style_;
    std::vector<AlertAction> actions_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    TapCallback tap_;
    bool answered_ = false;
};

// The alert component the screens use.
class AlertPresenter {
public:
    // Presents on `screen` an alert whose buttons are, in this order, the cancel button, the
    // destructive button, then the others. The tap callback receives the alert, the tapped
    // action and its index. Returns the alert, or nullptr when it could not be presented.
    static std::shared_ptr<AlertController> show(ViewController& screen, std::optional<std::string> title,
        std::optional<std::string> message, std::optional<std::string> cancelButtonTitle,
        std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles,
        AlertController::TapCallback tap = {});
    // The same as an action sheet.
    static std::shared_ptr<AlertController> showActionSheet(ViewController& screen, std::optional<std::string> title,
        std::optional<std::string> message, std::optional<std::string> cancelButtonTitle,
        std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles,
        AlertController::TapCallback tap = {});
};

// An action sheet to choose one of several entries: `chosen` gets the entry's index, or
// nothing when the user cancels.
class ActionSheet {
public:
    static std::shared_ptr<AlertController> show(ViewController& screen, std::optional<std::string> title,
        const std::vector<std::string>& entries, const std::string& cancelTitle,
        std::function<void(std::optional<int> chosen)> chosen);
};

struct TimePickerOptions {
    std::string title;
    std::string confirmTitle = "Aceptar";
    std::string cancelTitle = "Cancelar";
    DatePickerMode mode = DatePickerMode::time;
    std::optional<Date> start;
    std::optional<Date> minimum;
    std::optional<Date> maximum;
    std::optional<Color> textColor;
    std::optional<Color> buttonColor;
    Font font;
    std::string locale = "es_ES";
};

// A date and time picker dialog: confirm hands back the picker's date, cancel nothing.
// Typing sets the picker: "HH:mm" (time), "dd-MM-yyyy" (date), "dd-MM-yyyy HH:mm" (both).
class TimePicker : public AlertController {
public:
    TimePicker(TimePickerOptions options, std::function<void(std::optional<Date>)> done);
    static std::shared_ptr<TimePicker> show(ViewController& screen, TimePickerOptions options,
        std::function<void(std::optional<Date>)> done);

    DatePicker& picker() { return *picker_; }
    const TimePickerOptions& options() const { return options_; }
    std::optional<std::string> userType(const std::string& text, std::vector<RefusedKey>* refused = nullptr) override;

private:
    TimePickerOptions options_;
    std::shared_ptr<DatePicker> picker_;
};

}
