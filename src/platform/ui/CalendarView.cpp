/*
 * Keeps the calendar's month page and its single selected day, and turns user taps into delegate
 * calls. Dates are reduced to the start of their month or day before they are stored or compared,
 * so the time of day never matters.
 */
#include "platform/ui/CalendarView.h"

#include <cctype>

namespace ui {

namespace {
const char* const monthNames[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto",
    "septiembre", "octubre", "noviembre", "diciembre"};
}

CalendarView::CalendarView()
    : page_(calendar::startOfMonth(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::system_clock::now())))
{
}

std::string CalendarView::consoleValue() const
{
    std::string shown = headerTitle();
    if (selected_)
        shown += ", elegido " + calendar::formatDay(*selected_);
    return shown;
}

std::string CalendarView::headerTitle() const
{
    auto day = calendar::dayOf(page_);
    std::string month = monthNames[day.month - 1];
    if (appearance_.headerCapitalized)
        for (auto& c : month)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return month + " " + std::to_string(day.year);
}

// Two dates in May give the same month start, so moving between them reports nothing. The page is
// stored first, and the delegate then reads the new one.
void CalendarView::setCurrentPage(Date date, bool)
{
    auto month = calendar::startOfMonth(date);
    if (month == page_)
        return;
    page_ = month;
    if (delegate_)
        delegate_->calendarCurrentPageDidChange(*this);
}

// The selection itself is silent, but scrolling to another month still reports the page change.
void CalendarView::selectDate(Date date, bool scrollToDate)
{
    selected_ = calendar::startOfDay(date);
    if (scrollToDate)
        setCurrentPage(date, false);
}

void CalendarView::deselectDate(Date date)
{
    if (selected_ && *selected_ == calendar::startOfDay(date))
        selected_.reset();
}

// With May 2024 shown, 30 April is previous, 1 June is next and 1 July is notFound.
MonthPosition CalendarView::positionOf(Date day) const
{
    auto month = calendar::startOfMonth(day);
    if (month == page_)
        return MonthPosition::current;
    if (month == calendar::addingMonths(page_, -1))
        return MonthPosition::previous;
    if (month == calendar::addingMonths(page_, 1))
        return MonthPosition::next;
    return MonthPosition::notFound;
}

std::optional<std::string> CalendarView::userTapDate(Date day)
{
    if (auto refusal = touchRefusal(*this))
        return refusal;
    // Holds the calendar alive in case a delegate callback drops its last owner.
    auto keep = weak_from_this().lock();
    Date start = calendar::startOfDay(day);
    auto position = positionOf(start);
    if (position == MonthPosition::notFound) {
        // The user swipes to the month first.
        setCurrentPage(start, true);
        position = MonthPosition::current;
    }
    // A veto is not an error, so nothing is answered; a page already turned for a distant day
    // stays turned.
    if (delegate_ && !delegate_->calendarShouldSelectDate(*this, start, position))
        return std::nullopt;
    selected_ = start;
    if (delegate_)
        delegate_->calendarDidSelectDate(*this, start, position);
    // A neighbouring day turns the page after the delegate has heard of it, unless the callback
    // changed the selection.
    if (position != MonthPosition::current && selected_ == start)
        setCurrentPage(start, true);
    return std::nullopt;
}

}
