/*
 * Models alerts, action sheets and a time picker dialog as view controllers whose buttons are
 * answered through code. A tap by title is resolved to an index; the alert then accepts one
 * answer, dismisses itself, and calls the button's own handler followed by the callback common to
 * all buttons. The user functions return nothing on success and otherwise a Spanish sentence
 * saying what was wrong. The show functions add the buttons before presenting and return null if
 * the screen does not present the alert.
 */
#include "platform/ui/Alert.h"

namespace ui {

namespace {
// Created on first use, so it does not depend on the order of static initialisation. It is shared
// by all alerts and grows until clearHistory.
std::vector<std::string>& alertHistory()
{
    static std::vector<std::string> history;
    return history;
}
}

// --- AlertController ----------------------------------------------------------------------

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style)
{
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
}

void AlertController::loadView()
{
    ViewController::loadView();
    // Attaches the fields added before the view was loaded; addTextField attaches later ones
    // itself.
    for (auto& field : textFields_)
        view().addSubview(field);
}

void AlertController::addAction(AlertAction action)
{
    actions_.push_back(std::move(action));
}

std::shared_ptr<TextField> AlertController::addTextField(const std::function<void(TextField&)>& configure)
{
    auto field = std::make_shared<TextField>();
    // The number is taken before the field is stored, so the first one is "alertTextField0".
    field->setIdentifier("alertTextField" + std::to_string(textFields_.size()));
    textFields_.push_back(field);
    if (isViewLoaded())
        view().addSubview(field);
    // Runs last, when the field already has its identifier and its place in the list.
    if (configure)
        configure(*field);
    return field;
}

// Position of the first cancel button in the order of adding, or -1 if there is none. Positions
// depend on which buttons exist: showAlert gives cancel, destructive and one other button 0, 1 and
// 2, but without a cancel button the destructive one is 0. Compare a tapped index with these
// functions rather than with fixed numbers.
int AlertController::cancelButtonIndex() const
{
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style == AlertActionStyle::cancel)
            return static_cast<int>(i);
    return -1;
}

int AlertController::destructiveButtonIndex() const
{
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style == AlertActionStyle::destructive)
            return static_cast<int>(i);
    return -1;
}

int AlertController::firstOtherButtonIndex() const
{
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style == AlertActionStyle::defaultStyle)
            return static_cast<int>(i);
    return -1;
}

void AlertController::viewDidAppear(bool)
{
    // Title "Aviso", message "¿Borrar?" and buttons "No" and "Sí" give "Aviso | ¿Borrar? | No,
    // Sí". A missing title or message leaves its place empty, so the separators stay.
    std::string line = title_.value_or("") + " | " + message_.value_or("") + " |";
    for (std::size_t i = 0; i < actions_.size(); ++i)
        line += (i == 0 ? " " : ", ") + actions_[i].title;
    alertHistory().push_back(line);
    // The first text field takes the keyboard, as on the platform.
    if (!textFields_.empty())
        textFields_.front()->becomeFirstResponder();
}

std::optional<std::string> AlertController::userTap(const std::string& buttonTitle)
{
    // The title must match exactly. Among buttons with equal titles the first is taken; the others
    // can be reached only by index.
    auto found = std::find_if(actions_.begin(), actions_.end(), [&](auto& a) { return a.title == buttonTitle; });
    if (found == actions_.end()) {
        std::string offered;
        for (auto& action : actions_)
            offered += (offered.empty() ? "" : ", ") + ("«" + action.title + "»");
        return "la alerta no tiene el botón «" + buttonTitle + "»; tiene " + offered;
    }
    return userTapButton(static_cast<std::size_t>(found - actions_.begin()));
}

// Answers the alert with the button at this position. A refused tap changes nothing, so the alert
// can still be answered after a wrong index or a disabled button.
std::optional<std::string> AlertController::userTapButton(std::size_t index)
{
    if (answered_)
        return "la alerta ya se respondió";
    if (actions_.empty())
        return "la alerta no tiene botones";
    // The empty case has returned above, so size() - 1 cannot wrap around.
    if (index >= actions_.size())
        return "la alerta no tiene el botón " + std::to_string(index) + "; los tiene del 0 al " + std::to_string(actions_.size() - 1);
    if (!actions_[index].enabled)
        return "el botón «" + actions_[index].title + "» está desactivado";
    // Set before any callback runs, so a handler that taps this alert again is refused instead of
    // running twice.
    answered_ = true;
    // Dismissing may release the last other owner, and tap_ is still needed afterwards. This
    // requires the alert to be owned by a shared_ptr.
    auto keepSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    // A copy, because a handler may add actions and so move the vector's elements.
    auto action = actions_[index];
    // Comes before the handlers, so one that presents another screen runs after this alert was
    // told to go.
    dismiss(true);
    if (action.handler)
        action.handler(action);
    // Gets the same numbering as cancelButtonIndex and its siblings, after the button's own
    // handler has finished.
    if (tap_)
        tap_(*this, action, static_cast<int>(index));
    return std::nullopt;
}

std::optional<std::string> AlertController::userType(const std::string& text, std::vector<RefusedKey>* refused)
{
    if (textFields_.empty())
        return "la alerta no tiene campos de texto";
    // Types into the first field only. The ui:: is needed because this member hides the free
    // function.
    return ui::userType(*textFields_.front(), text, KeySource::onScreenKeyboard, refused);
}

const std::vector<std::string>& AlertController::history()
{
    // A reference to the live list: later alerts appear in it and clearHistory empties it, so copy
    // it to keep a state.
    return alertHistory();
}

void AlertController::clearHistory()
{
    alertHistory().clear();
}

// --- AlertPresenter -----------------------------------------------------------------------

namespace {
std::shared_ptr<AlertController> showAlert(ViewController& screen, AlertStyle style, std::optional<std::string> title,
    std::optional<std::string> message, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles,
    AlertController::TapCallback tap)
{
    auto alert = std::make_shared<AlertController>(std::move(title), std::move(message), style);
    // Cancel, destructive, others: this order fixes the indices that the tap callback receives. An
    // absent title adds no button.
    if (cancelButtonTitle)
        alert->addAction({*cancelButtonTitle, AlertActionStyle::cancel});
    if (destructiveButtonTitle)
        alert->addAction({*destructiveButtonTitle, AlertActionStyle::destructive});
    for (auto& other : otherButtonTitles)
        alert->addAction({other, AlertActionStyle::defaultStyle});
    // Set before presenting, so the callback is in place before the alert can be answered.
    alert->setTapCallback(std::move(tap));
    if (!screen.present(alert, true))
        return nullptr;
    return alert;
}
}

std::shared_ptr<AlertController> AlertPresenter::show(ViewController& screen, std::optional<std::string> title,
    std::optional<std::string> message, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles,
    AlertController::TapCallback tap)
{
    return showAlert(screen, AlertStyle::alert, std::move(title), std::move(message), std::move(cancelButtonTitle),
        std::move(destructiveButtonTitle), std::move(otherButtonTitles), std::move(tap));
}

std::shared_ptr<AlertController> AlertPresenter::showActionSheet(ViewController& screen,
    std::optional<std::string> title, std::optional<std::string> message, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles,
    AlertController::TapCallback tap)
{
    return showAlert(screen, AlertStyle::actionSheet, std::move(title), std::move(message),
        std::move(cancelButtonTitle), std::move(destructiveButtonTitle), std::move(otherButtonTitles), std::move(tap));
}

// --- ActionSheet --------------------------------------------------------------------------

std::shared_ptr<AlertController> ActionSheet::show(ViewController& screen, std::optional<std::string> title,
    const std::vector<std::string>& entries, const std::string& cancelTitle,
    std::function<void(std::optional<int> chosen)> chosen)
{
    auto sheet = std::make_shared<AlertController>(std::move(title), std::nullopt, AlertStyle::actionSheet);
    // Every button's handler needs the one callback, so they share it. It may be empty, hence the
    // test before each call.
    auto shared = std::make_shared<std::function<void(std::optional<int>)>>(std::move(chosen));
    for (std::size_t i = 0; i < entries.size(); ++i)
        sheet->addAction({entries[i], AlertActionStyle::defaultStyle, [shared, i](const AlertAction&) {
                              if (*shared)
                                  (*shared)(static_cast<int>(i));
                          }});
    // Added last, so each entry's button index equals its position in entries. With three entries
    // cancel is button 3, but it reports nothing instead of a number.
    sheet->addAction({cancelTitle, AlertActionStyle::cancel, [shared](const AlertAction&) {
                          if (*shared)
                              (*shared)(std::nullopt);
                      }});
    // A sheet that is not presented is dropped here, and chosen is not called.
    if (!screen.present(sheet, true))
        return nullptr;
    return sheet;
}

// --- TimePicker ---------------------------------------------------------------------------

TimePicker::TimePicker(TimePickerOptions options, std::function<void(std::optional<Date>)> done)
    : AlertController(options.title, std::nullopt, AlertStyle::alert), options_(std::move(options)),
      picker_(std::make_shared<DatePicker>())
{
    // The base class is initialised first and copies the title, which is why options can be moved
    // into options_ after it.
    picker_->setIdentifier("timePicker");
    picker_->setMode(options_.mode);
    picker_->setLocale(options_.locale);
    // The limits are set before the start date, so the picker already has them when the date
    // arrives.
    picker_->setMinimumDate(options_.minimum);
    picker_->setMaximumDate(options_.maximum);
    if (options_.start)
        picker_->setDate(*options_.start);
    auto shared = std::make_shared<std::function<void(std::optional<Date>)>>(std::move(done));
    // The handler adds no owner to the picker. During a tap userTapButton keeps the dialog alive,
    // and with it the picker, so the lock succeeds.
    std::weak_ptr<DatePicker> picker = picker_;
    addAction({options_.cancelTitle, AlertActionStyle::cancel, [shared](const AlertAction&) {
                   if (*shared)
                       (*shared)(std::nullopt);
               }});
    addAction({options_.confirmTitle, AlertActionStyle::defaultStyle, [shared, picker](const AlertAction&) {
                   auto locked = picker.lock();
                   // The date is read at the moment of the tap, so it is the last one chosen and
                   // not the starting one.
                   if (*shared && locked)
                       (*shared)(locked->date());
               }});
}

std::shared_ptr<TimePicker> TimePicker::show(ViewController& screen, TimePickerOptions options,
    std::function<void(std::optional<Date>)> done)
{
    auto dialog = std::make_shared<TimePicker>(std::move(options), std::move(done));
    // AlertController::loadView attaches only text fields, so the picker is put into the view
    // here.
    dialog->view().addSubview(dialog->picker_);
    if (!screen.present(dialog, true))
        return nullptr;
    return dialog;
}

// The picker's value is read whole from the text, never typed key by key: no key is refused.
std::optional<std::string> TimePicker::userType(const std::string& text, std::vector<RefusedKey>*)
{
    // The mode decides which part of this value survives. Text that does not parse returns before
    // userSetDate, leaving the picker as it was.
    Date current = picker_->date();
    switch (options_.mode) {
    case DatePickerMode::time:
    case DatePickerMode::countDownTimer: {
        auto time = calendar::parseTime(text);
        if (!time)
            return "«" + text + "» no es una hora (HH:mm)";
        // Keeps the picker's day and replaces its time: at 08:15, typing "17:40" changes only the
        // hour and minute.
        picker_->userSetDate(calendar::settingTime(current, time->first, time->second));
        return std::nullopt;
    }
    case DatePickerMode::date: {
        auto day = calendar::parseDay(text);
        if (!day)
            return "«" + text + "» no es una fecha (dd-MM-yyyy)";
        // The reverse case: the new day takes over the picker's time. That time goes through text
        // and back, so only hour and minute are carried over; if it cannot be read back, the start
        // of the day is used.
        auto start = calendar::startOfDay(*day);
        auto parts = calendar::formatTime(current);
        auto time = calendar::parseTime(parts);
        picker_->userSetDate(time ? calendar::settingTime(start, time->first, time->second) : start);
        return std::nullopt;
    }
    case DatePickerMode::dateAndTime:
        break;
    }
    // The first space separates day and time, at position 10 for a dd-MM-yyyy day.
    auto space = text.find(' ');
    auto day = calendar::parseDay(text.substr(0, space));
    // Without a space the time must be ruled out first: npos + 1 wraps to 0, and the whole text
    // would be parsed as a time.
    auto time = space == std::string::npos ? std::nullopt : calendar::parseTime(text.substr(space + 1));
    if (!day || !time)
        return "«" + text + "» no es una fecha y hora (dd-MM-yyyy HH:mm)";
    // Both parts come from the text, so nothing of the picker's earlier value is kept.
    picker_->userSetDate(calendar::settingTime(calendar::startOfDay(*day), time->first, time->second));
    return std::nullopt;
}

}
