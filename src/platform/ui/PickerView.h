#pragma once
// PickerView (components of rows, shown as titles or as views the delegate builds, reusing
// the previous view of the row) and DatePicker.
#include "platform/ui/Controls.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) = 0;
    virtual int numberOfRows(PickerView&, int component) = 0;
};

// A delegate gives either titles or row views; a row view takes precedence over a title.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> pickerTitleForRow(PickerView&, int /*row*/, int /*component*/)
    {
        return std::nullopt;
    }
    // `reusingView` is the view this row showed before, or nullptr.
    virtual std::shared_ptr<View> pickerViewForRow(PickerView&, int /*row*/, int /*component*/,
        std::shared_ptr<View> /*reusingView*/)
    {
        return nullptr;
    }
    virtual double pickerRowHeight(PickerView&, int /*component*/) { return 32; }
    virtual double pickerWidthForComponent(PickerView&, int /*component*/) { return 0; }
    // Only the user's choice calls this, never selectRow.
    virtual void pickerDidSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
public:
    std::string kind() const override { return "PickerView"; }
    std::string consoleValue() const override;

    PickerViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(PickerViewDataSource* dataSource);
    PickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PickerViewDelegate* delegate);

    // Asks the data source again (and the delegate for the rows' titles or views).
    void reloadAllComponents();
    void reloadComponent(int component);
    int numberOfComponents();
    int numberOfRows(int component);
    // The selected row, -1 when the component has no rows (or does not exist), or none is selected.
    int selectedRow(int component);
    // Selects without calling the delegate; rows past the last are clamped, and a row below 0 selects
    // none (the wheel shows no value until the user turns it).
    void selectRow(int row, int component, bool animated = false);
    // What the row shows: its title, the text of its view's first label, or (a row without a
    // label) what the console prints for its view.
    std::string rowTitle(int row, int component);
    // The view the delegate built for the row, if it builds views.
    std::shared_ptr<View> viewForRow(int row, int component);
    // The user turns the wheel to the row: selects it and tells the delegate.
    bool userSelect(int row, int component);

private:
    struct Component {
        int rows = 0;
        int selected = 0;
        std::vector<std::optional<std::string>> titles;
        std::vector<std::shared_ptr<View>> views;
    };
    void ensureLoaded();
    void load(int component);
    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    bool loaded_ = false;
    std::vector<Component> components_;
};

enum class DatePickerMode { time, date, dateAndTime, countDownTimer };

// Sends valueChanged when the user changes the date; setDate sends nothing.
class DatePicker : public Control {
public:
    DatePicker();
    std::string kind() const override { return "DatePicker"; }
    std::string consoleValue() const override;

    Date date() const { return date_; }
    void setDate(Date date, bool animated = false);
    DatePickerMode mode() const { return mode_; }
    void setMode(DatePickerMode mode) { mode_ = mode; }
    const std::optional<Date>& minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<Date> date) { minimum_ = date; }
    const std::optional<Date>& maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<Date> date) { maximum_ = date; }
    const std::string& locale() const { return locale_; }
    void setLocale(std::string locale) { locale_ = std::move(locale); }
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int minutes) { minuteInterval_ = minutes; }
    // The user's choice, kept within the minimum and maximum; sends valueChanged.
    void userSetDate(Date date);

private:
    Date date_;
    DatePickerMode mode_ = DatePickerMode::dateAndTime;
    std::optional<Date> minimum_;
    std::optional<Date> maximum_;
    std::string locale_;
    int minuteInterval_ = 1;
};

// Local calendar helpers shared by the date views and the console ("dd-MM-yyyy", "HH:mm").
namespace calendar {
struct Day {
    int year = 0;
    int month = 0;  // 1...12
    int day = 0;    // 1...31
    friend auto operator<=>(const Day&, const Day&) = default;
};
Day dayOf(Date date);
// The start (00:00, local time) of the day.
Date startOfDay(Day day);
Date startOfDay(Date date);
// The first day of the month of `date`, at 00:00.
Date startOfMonth(Date date);
Date addingMonths(Date monthStart, int months);
// The same time of day `days` calendar days later (earlier when negative), local time.
Date addingDays(Date date, int days);
// The date with the time of day set to hours:minutes (local time).
Date settingTime(Date date, int hours, int minutes);
std::optional<Day> parseDay(const std::string& text);       // "dd-MM-yyyy"
std::optional<std::pair<int, int>> parseTime(const std::string& text);  // "HH:mm"
std::string formatDay(Date date);                            // "dd-MM-yyyy"
std::string formatTime(Date date);                           // "HH:mm"
}

}
