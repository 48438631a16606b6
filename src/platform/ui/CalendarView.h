#pragma once
// A month calendar: shows one month page, keeps at most one selected day (a new selection
// replaces the previous one) and reports taps as the start (00:00, local time) of the day.
#include "platform/ui/Controls.h"
#include "platform/ui/PickerView.h"

namespace ui {

class CalendarView;

enum class MonthPosition { previous, current, next, notFound };

class CalendarViewDelegate {
public:
    virtual ~CalendarViewDelegate() = default;
    virtual bool calendarShouldSelectDate(CalendarView&, Date, MonthPosition) { return true; }
    virtual void calendarDidSelectDate(CalendarView&, Date, MonthPosition) {}
    virtual void calendarDidDeselectDate(CalendarView&, Date, MonthPosition) {}
    virtual void calendarCurrentPageDidChange(CalendarView&) {}
};

struct CalendarAppearance {
    Font titleFont;        // day numbers
    Font weekdayFont;
    Font subtitleFont;
    Font headerTitleFont;  // month header
    bool headerCapitalized = false;
    bool weekdayCapitalized = false;
    std::optional<Color> selectionColor;
    std::optional<Color> todayColor;
};

class CalendarView : public View {
public:
    CalendarView();
    std::string kind() const override { return "Calendar"; }
    std::string consoleValue() const override;

    CalendarViewDelegate* delegate() const { return delegate_; }
    void setDelegate(CalendarViewDelegate* delegate) { delegate_ = delegate; }
    CalendarAppearance& appearance() { return appearance_; }
    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }

    // The first day (00:00) of the month shown.
    Date currentPage() const { return page_; }
    // Shows the month of `date`; reports the change of page.
    void setCurrentPage(Date date, bool animated);
    std::optional<Date> selectedDate() const { return selected_; }
    // Programmatic: no delegate call; scrolls to the month when asked.
    void selectDate(Date date, bool scrollToDate = true);
    void deselectDate(Date date);
    // The month header as shown, e.g. "MAYO 2024" with a capitalised header.
    std::string headerTitle() const;

    // The user taps the day (paging there first when it is not on the page shown): refused
    // while the calendar takes no touches.
    std::optional<std::string> userTapDate(Date day);

private:
    MonthPosition positionOf(Date day) const;
    CalendarViewDelegate* delegate_ = nullptr;
    CalendarAppearance appearance_;
    std::string locale_ = "es_ES";
    Date page_;
    std::optional<Date> selected_;
};

}
