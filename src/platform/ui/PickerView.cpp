/*
 * Keeps a picker's rows and selection, loaded lazily from a data source and delegate, and adds a
 * date picker with the local calendar arithmetic behind it. Replacing the data source or delegate
 * only marks the picker as not loaded; the next query goes through ensureLoaded, and later ones
 * read the stored components until a reload. User choices update the stored value first and then
 * notify, while programmatic changes stay silent. The calendar functions go through std::tm in
 * local time and let mktime settle overflowing fields and daylight saving.
 */
#include "platform/ui/PickerView.h"

#include <cstdio>
#include <ctime>

namespace ui {

// --- PickerView ---------------------------------------------------------------------------

std::string PickerView::consoleValue() const
{
    // Even printing may trigger the first load, which changes the picker, hence the cast. Two
    // components, the second with no selection, print as "10 | (vacío)".
    auto* self = const_cast<PickerView*>(this);
    std::string shown;
    int components = self->numberOfComponents();
    for (int component = 0; component < components; ++component) {
        if (component > 0)
            shown += " | ";
        int row = self->selectedRow(component);
        shown += row < 0 ? "(vacío)" : self->rowTitle(row, component);
    }
    return shown;
}

void PickerView::setDataSource(PickerViewDataSource* dataSource)
{
    dataSource_ = dataSource;
    loaded_ = false;
}

void PickerView::setDelegate(PickerViewDelegate* delegate)
{
    delegate_ = delegate;
    loaded_ = false;
}

void PickerView::ensureLoaded()
{
    if (!loaded_)
        reloadAllComponents();
}

void PickerView::load(int component)
{
    auto& entry = components_[static_cast<std::size_t>(component)];
    entry.rows = dataSource_ ? std::max(0, dataSource_->numberOfRows(*this, component)) : 0;
    // The old views are set aside before the arrays are refilled, so that row 2 can be offered the
    // view row 2 had; rows past the old count are offered nullptr.
    auto previousViews = std::move(entry.views);
    entry.titles.assign(static_cast<std::size_t>(entry.rows), std::nullopt);
    entry.views.assign(static_cast<std::size_t>(entry.rows), nullptr);
    for (int row = 0; row < entry.rows; ++row) {
        if (!delegate_)
            break;
        auto index = static_cast<std::size_t>(row);
        std::shared_ptr<View> reuse = index < previousViews.size() ? previousViews[index] : nullptr;
        entry.views[index] = delegate_->pickerViewForRow(*this, row, component, reuse);
        // A title is asked for only when the delegate gave no view, and rowTitle looks for the two
        // in that light.
        if (!entry.views[index])
            entry.titles[index] = delegate_->pickerTitleForRow(*this, row, component);
    }
    // Keeps the selection across a reload where it can: row 5 of a component that now has 3 rows
    // becomes 2, and -1 stays -1. An empty component goes back to 0, so its first row is selected
    // once rows arrive.
    entry.selected = entry.rows == 0 ? 0 : entry.selected < 0 ? -1 : std::clamp(entry.selected, 0, entry.rows - 1);
}

void PickerView::reloadAllComponents()
{
    // Set before the callbacks run: a delegate that asks for numberOfRows while loading would
    // otherwise start the load again, without end.
    loaded_ = true;
    int count = dataSource_ ? std::max(0, dataSource_->numberOfComponents(*this)) : 0;
    components_.resize(static_cast<std::size_t>(count));
    for (int component = 0; component < count; ++component)
        load(component);
}

void PickerView::reloadComponent(int component)
{
    ensureLoaded();
    if (component >= 0 && component < static_cast<int>(components_.size()))
        load(component);
}

int PickerView::numberOfComponents()
{
    ensureLoaded();
    return static_cast<int>(components_.size());
}

int PickerView::numberOfRows(int component)
{
    ensureLoaded();
    if (component < 0 || component >= static_cast<int>(components_.size()))
        return 0;
    return components_[static_cast<std::size_t>(component)].rows;
}

int PickerView::selectedRow(int component)
{
    // numberOfRows loads if needed and answers 0 for a component that does not exist, so the index
    // below is in range.
    if (numberOfRows(component) == 0)
        return -1;
    return components_[static_cast<std::size_t>(component)].selected;
}

void PickerView::selectRow(int row, int component, bool)
{
    int rows = numberOfRows(component);
    if (rows == 0)
        return;
    // With 4 rows, row 9 selects 3 and row -2 selects none.
    components_[static_cast<std::size_t>(component)].selected = row < 0 ? -1 : std::clamp(row, 0, rows - 1);
}

std::string PickerView::rowTitle(int row, int component)
{
    if (row < 0 || row >= numberOfRows(component))
        return {};
    auto& entry = components_[static_cast<std::size_t>(component)];
    auto index = static_cast<std::size_t>(row);
    if (entry.titles[index])
        return *entry.titles[index];
    if (auto& view = entry.views[index]) {
        if (auto* label = dynamic_cast<Label*>(view.get()))
            return label->text();
        // Depth-first search. A label directly under a view ends the search of that view even when
        // its text is empty; the caller then goes on with the next sibling.
        std::function<std::string(View&)> firstLabel = [&](View& v) -> std::string {
            for (auto& subview : v.subviews()) {
                if (auto* label = dynamic_cast<Label*>(subview.get()))
                    return label->text();
                if (auto text = firstLabel(*subview); !text.empty())
                    return text;
            }
            return {};
        };
        // A row of pictures has no label: it shows what its view shows.
        auto text = firstLabel(*view);
        return text.empty() ? view->consoleValue() : text;
    }
    return {};
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component)
{
    if (row < 0 || row >= numberOfRows(component))
        return nullptr;
    return components_[static_cast<std::size_t>(component)].views[static_cast<std::size_t>(row)];
}

bool PickerView::userSelect(int row, int component)
{
    if (row < 0 || row >= numberOfRows(component))
        return false;
    // Stored before the call, so the delegate already reads the new row from selectedRow. It is
    // called even when the row was selected before.
    components_[static_cast<std::size_t>(component)].selected = row;
    if (delegate_)
        delegate_->pickerDidSelectRow(*this, row, component);
    return true;
}

// --- DatePicker ---------------------------------------------------------------------------

DatePicker::DatePicker() : date_(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                               std::chrono::system_clock::now()))
{
}

std::string DatePicker::consoleValue() const
{
    switch (mode_) {
    case DatePickerMode::time:
    case DatePickerMode::countDownTimer:
        return calendar::formatTime(date_);
    case DatePickerMode::date:
        return calendar::formatDay(date_);
    case DatePickerMode::dateAndTime:
        break;
    }
    return calendar::formatDay(date_) + " " + calendar::formatTime(date_);
}

void DatePicker::setDate(Date date, bool)
{
    date_ = date;
}

void DatePicker::userSetDate(Date date)
{
    if (minimum_ && date < *minimum_)
        date = *minimum_;
    // The maximum is tested last, so it wins if the two limits cross. The action goes out even
    // when the resulting date equals the old one.
    if (maximum_ && date > *maximum_)
        date = *maximum_;
    date_ = date;
    sendActions(ControlEvent::valueChanged);
}

// --- Calendar helpers ---------------------------------------------------------------------

namespace calendar {

namespace {
std::tm localTime(Date date)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

Date fromLocal(std::tm parts)
{
    // -1 makes mktime work out whether daylight saving applies on the resulting date; a flag
    // carried over from another season could shift the hour.
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}
}

Day dayOf(Date date)
{
    auto parts = localTime(date);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

Date startOfDay(Day day)
{
    std::tm parts{};
    parts.tm_year = day.year - 1900;
    parts.tm_mon = day.month - 1;
    parts.tm_mday = day.day;
    return fromLocal(parts);
}

Date startOfDay(Date date)
{
    return startOfDay(dayOf(date));
}

Date startOfMonth(Date date)
{
    auto day = dayOf(date);
    return startOfDay(Day{day.year, day.month, 1});
}

Date addingMonths(Date monthStart, int months)
{
    auto day = dayOf(monthStart);
    // Counting months from year 0 lets the year roll over by itself: January 2024 less one month
    // is 24287, which gives 2023 and month 12.
    int index = day.year * 12 + (day.month - 1) + months;
    return startOfDay(Day{index / 12, index % 12 + 1, 1});
}

Date addingDays(Date date, int days)
{
    auto parts = localTime(date);
    // Day 32 of January is turned into 1 February by mktime. Moving the day field instead of
    // adding 24 hours keeps the time of day when daylight saving changes in between.
    parts.tm_mday += days;
    // mktime keeps whole seconds; the fraction of the second comes back as it was.
    const auto fraction = date - std::chrono::time_point_cast<std::chrono::seconds>(date);
    return fromLocal(parts) + fraction;
}

Date settingTime(Date date, int hours, int minutes)
{
    auto parts = localTime(date);
    parts.tm_hour = hours;
    parts.tm_min = minutes;
    parts.tm_sec = 0;
    return fromLocal(parts);
}

std::optional<Day> parseDay(const std::string& text)
{
    int day = 0, month = 0, year = 0;
    char tail = 0;
    // %c must find nothing: "1-02-2024x" also has ten characters but yields four fields, so it is
    // refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%2d-%2d-%4d%c", &day, &month, &year, &tail) != 3)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || year < 1)
        return std::nullopt;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > length)
        return std::nullopt;
    return Day{year, month, day};
}

std::optional<std::pair<int, int>> parseTime(const std::string& text)
{
    int hours = 0, minutes = 0;
    char tail = 0;
    // Four characters admit a one-digit hour such as "9:05"; "24:00" fails the range test below.
    if (text.size() < 4 || text.size() > 5 || std::sscanf(text.c_str(), "%2d:%2d%c", &hours, &minutes, &tail) != 2)
        return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return std::pair{hours, minutes};
}

std::string formatDay(Date date)
{
    auto day = dayOf(date);
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", day.day, day.month, day.year);
    return text;
}

std::string formatTime(Date date)
{
    auto parts = localTime(date);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", parts.tm_hour, parts.tm_min);
    return text;
}

}

}
