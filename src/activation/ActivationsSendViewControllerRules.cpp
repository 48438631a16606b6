// The request form's date, time and input rules.
#include "activation/ActivationsSendViewController.h"

#include <utility>

#include "activation/ActivationScreens.h"
#include "common/AppFormatter.h"
#include "platform/ui/Alert.h"

namespace {

constexpr const char* partyDateTitle = "Disponibilidad de fiesta";

}

void ActivationsSendViewController::calendarDidSelectDate(ui::CalendarView& calendar, Date date, ui::MonthPosition)
{
    checkPartyRequestDate(calendar, date);
}

// Decides whether a tapped day may be the party date. Only an accepted day is written to
// partyDate; the other two outcomes undo the selection and explain why. When previousDays is
// unset, the required notice counts as 0 days.
void ActivationsSendViewController::checkPartyRequestDate(ui::CalendarView& calendar, Date date)
{
    const Date now = currentDate();
    switch (checkPartyDate(date, now, previousDays.value_or(0))) {
    case PartyDateCheck::beforeNow:
        // The day is already selected when this runs. It has to be deselected, because
        // collectFormData sends whatever day the calendar has selected.
        calendar.deselectDate(date);
        calendar.setCurrentPage(now, true);
        showAcceptAlert(*this, partyDateTitle, "No es posible seleccionar una fecha anterior a la actual");
        return;
    case PartyDateCheck::tooSoon:
        calendar.deselectDate(date);
        showAcceptAlert(*this, partyDateTitle,
            "Los días previos para solicitar una fiesta son " + AppFormatter::shared().integerFormatter.string(previousDays.value_or(0)));
        return;
    case PartyDateCheck::accepted: {
        text::DateFormatter& dates = AppFormatter::shared().genericDateFormatter;
        // The formatter is shared and other methods switch it to "HH:mm", so the format is set
        // before each use. 5 March 2024 becomes "05-03-2024".
        dates.setDateFormat("dd-MM-yyyy");
        partyDate = dates.string(date);
        return;
    }
    }
}

void ActivationsSendViewController::showTimeBtn(ui::Control& sender)
{
    if (auto* button = dynamic_cast<ui::Button*>(&sender))
        showTimePicker(*button);
}

void ActivationsSendViewController::showTimePicker(ui::Button& sender)
{
    // The caption button and the time button open the same picker, so the sender is matched
    // against both by address. A button that is none of the four is ignored.
    const bool forStart = &sender == startTimeTitleButton.get() || &sender == startTimeButton.get();
    const bool forEnd = &sender == endTimeTitleButton.get() || &sender == endTimeButton.get();
    if (!forStart && !forEnd)
        return;
    // The titles are read before the picker opens, so that applyChosenTime can put the old one
    // back if the choice is refused.
    const std::string previousStart = startTimeButton->currentTitle();
    const std::string previousEnd = endTimeButton->currentTitle();

    ui::TimePickerOptions options;
    options.title = forStart ? "HORA DE INICIO" : "HORA DE FIN";
    options.confirmTitle = "Seleccionar";
    options.cancelTitle = "Cancelar";
    options.mode = ui::DatePickerMode::time;
    options.start = currentDate();
    const ui::Color darkGray{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
    options.textColor = darkGray;
    options.buttonColor = darkGray;
    options.font = ui::Font{"Calventora", 20};
    options.locale = "es_ES";
    std::weak_ptr<ActivationsSendViewController> weak = weakSelf();
    ui::TimePicker::show(*this, options, [weak, forStart, previousStart, previousEnd](std::optional<Date> chosen) {
        auto self = weak.lock();
        if (self && chosen)
            self->applyChosenTime(*chosen, forStart, previousStart, previousEnd);
    });
}

// Writes the chosen time on its button first, then compares both titles and takes the change back
// if they are out of order. With "20:00" to "23:00" set, choosing "23:30" as the start shows it
// briefly, fails the comparison and restores "20:00".
void ActivationsSendViewController::applyChosenTime(Date chosen, bool forStart, const std::string& previousStart,
    const std::string& previousEnd)
{
    text::DateFormatter& times = AppFormatter::shared().genericDateFormatter;
    times.setDateFormat("HH:mm");
    // The button titles are the only place these times are kept until collectFormData copies them
    // into the order.
    ui::Button& changed = forStart ? *startTimeButton : *endTimeButton;
    changed.setTitle(times.string(chosen), ui::ControlState::normal);
    if (!timesOutOfOrder(startTimeButton->currentTitle(), endTimeButton->currentTitle()))
        return;
    changed.setTitle(forStart ? previousStart : previousEnd, ui::ControlState::normal);
    // The picker is still leaving the screen.
    whenSettled<ActivationsSendViewController>(*this, [](ActivationsSendViewController& self) {
        showAcceptAlert(self, "Atención", "La hora de inicio ha de ser anterior a la de finalización.");
    });
}

// Checks one attribute value against its pattern and shows the expected format when it doesn't
// match. An attribute without a pattern accepts anything.
void ActivationsSendViewController::checkAttributeFormat(const ActivationAttribute& attribute, const std::string& value)
{
    if (!attribute.fieldValidation || passesFieldValidation(*attribute.fieldValidation, value))
        return;
    // Leaving the field may be part of another action (a tap on a second field, on a button).
    ++formatMessagesOpen_;
    // The count has gone up before this deferred step runs, so a send started by the same tap
    // already sees the message as open and waits for it.
    whenSettled<ActivationsSendViewController>(*this, [pattern = *attribute.fieldValidation](ActivationsSendViewController& self) {
        std::weak_ptr<ActivationsSendViewController> weak = self.weakSelf();
        const auto shown = showAcceptAlert(self, "Atención", "El formato para este campo es " + pattern, [weak] {
            if (auto screen = weak.lock())
                screen->formatMessageRead();
        });
        // If the alert could not be shown, no button will ever report it as read. It is counted
        // off here, or the waiting send would never go on.
        if (!shown)
            self.formatMessageRead();
    });
}

void ActivationsSendViewController::formatMessageRead()
{
    if (formatMessagesOpen_ > 0)
        --formatMessagesOpen_;
    // With two messages open, the first one read only lowers the count to 1; the second brings it
    // to 0 and starts the send. The stored function is emptied before it is called, so it runs
    // once and may safely store a new one.
    if (formatMessagesOpen_ == 0 && afterFormatMessages_)
        std::exchange(afterFormatMessages_, {})();
}

// Gives the text of the problems found, empty when there are none. It reads the order as it
// stands, so collectFormData has to run first.
std::string ActivationsSendViewController::validationErrors() const
{
    return activationValidationErrors(*orderToSend, startTimeButton->currentTitle(), endTimeButton->currentTitle(), attributesList);
}
