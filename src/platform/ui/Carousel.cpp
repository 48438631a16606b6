/*
 * Keeps the item views and the index of the current one, and reports changes to the delegate.
 * reloadData rebuilds items_ and options_ from the data source and the delegate, then fits
 * current_ to the new count. Code scrolls normalize their index and user gestures refuse a bad
 * one; both end in setCurrent, which fixes the order of the callbacks. The user methods answer
 * with a message when they refuse, and with nothing otherwise.
 */
#include "platform/ui/Carousel.h"

#include "platform/ui/Controls.h"

#include <cmath>
#include <numbers>

namespace ui {

std::string Carousel::consoleValue() const
{
    // A negative index also occurs with items loaded, after showNoItem.
    if (current_ < 0)
        return "vacío";
    // Counted from 1, as a person counts; `carousel ID INDEX` takes the index from 0.
    return "elemento " + std::to_string(current_ + 1) + " de " + std::to_string(items_.size());
}

double Carousel::defaultValueForOption(CarouselOption option) const
{
    // What remains is rotary, cylinder, wheel and their inverted forms, plus custom, so a custom
    // carousel wraps by default.
    bool circular = type_ != CarouselType::linear && type_ != CarouselType::coverFlow
        && type_ != CarouselType::coverFlow2 && type_ != CarouselType::timeMachine
        && type_ != CarouselType::invertedTimeMachine;
    switch (option) {
    case CarouselOption::wrap:
        return circular ? 1 : 0;
    case CarouselOption::showBackfaces:
        return 1;
    case CarouselOption::offsetMultiplier:
        return 1;
    // Both defaults follow items_, so reloadData must resize it before it asks for options.
    case CarouselOption::visibleItems:
    case CarouselOption::count:
        return static_cast<double>(items_.size());
    case CarouselOption::arc:
        return 2 * std::numbers::pi;
    case CarouselOption::angle:
        return 0;
    case CarouselOption::radius:
        return frame().size.width / 2;
    case CarouselOption::tilt:
        return 0.9;
    case CarouselOption::spacing:
        return 1;
    case CarouselOption::fadeMin:
        return -INFINITY;
    case CarouselOption::fadeMax:
        return INFINITY;
    case CarouselOption::fadeRange:
        return 1;
    case CarouselOption::fadeMinAlpha:
        return 0;
    }
    // Reached only by a number outside the enumeration, cast to it.
    return 0;
}

double Carousel::valueForOption(CarouselOption option) const
{
    // After a reload the stored value wins, so a later setType does not change wrap until the next
    // reload.
    auto found = options_.find(static_cast<int>(option));
    return found != options_.end() ? found->second : defaultValueForOption(option);
}

void Carousel::reloadData()
{
    // Holds a shared owner until the method returns, since a callback may release the last other
    // one.
    auto keep = weak_from_this().lock();
    int count = dataSource_ ? std::max(0, dataSource_->numberOfItems(*this)) : 0;
    // The old views stay alive here, to be offered for reuse and compared with the new ones below.
    auto previousItems = std::move(items_);
    items_.clear();
    items_.resize(static_cast<std::size_t>(count));
    options_.clear();
    // The bound relies on fadeMinAlpha being the last option; one added after it would not be
    // asked for.
    for (int option = 0; option <= static_cast<int>(CarouselOption::fadeMinAlpha); ++option) {
        auto which = static_cast<CarouselOption>(option);
        double fallback = defaultValueForOption(which);
        options_[option] = delegate_ ? delegate_->carouselValueForOption(*this, which, fallback) : fallback;
    }
    for (int index = 0; index < count; ++index) {
        auto slot = static_cast<std::size_t>(index);
        std::shared_ptr<View> reuse = slot < previousItems.size() ? previousItems[slot] : nullptr;
        auto view = dataSource_->viewForItem(*this, index, reuse);
        if (!view)
            view = std::make_shared<View>();
        items_[slot] = view;
    }
    // A view handed back for any slot stays in place, even if it moved to another index; only
    // views no longer used leave.
    for (auto& old : previousItems)
        if (old && std::find(items_.begin(), items_.end(), old) == items_.end())
            old->removeFromSuperview();
    for (auto& item : items_)
        if (item->superview() != this)
            addSubview(item);
    // With 5 items, a previous index of 7 becomes 4 and a previous -1 becomes 0.
    int previous = current_;
    if (count == 0)
        current_ = -1;
    else if (!everLoaded_ || previous < 0)
        current_ = 0;
    else
        current_ = std::min(previous, count - 1);
    everLoaded_ = true;
    if (current_ != previous && delegate_)
        delegate_->carouselCurrentItemIndexDidChange(*this);
}

void Carousel::reloadItem(int index, bool)
{
    if (index < 0 || index >= numberOfItems() || !dataSource_)
        return;
    auto slot = static_cast<std::size_t>(index);
    auto old = items_[slot];
    auto view = dataSource_->viewForItem(*this, index, old);
    if (!view || view == old)
        return;
    items_[slot] = view;
    if (old)
        old->removeFromSuperview();
    insertSubview(view, slot);
}

View* Carousel::currentItemView() const
{
    // With no current item, -1 fails the range check in itemView and gives null.
    return itemView(current_);
}

View* Carousel::itemView(int index) const
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

std::optional<int> Carousel::indexOfItemView(const View& view) const
{
    // A view nested inside an item counts as that item, so a button in item 2 gives 2.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &view || view.isDescendantOf(*items_[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

int Carousel::normalizedIndex(int index) const
{
    int count = numberOfItems();
    // The second modulo handles negatives: with 5 items, -1 gives (-1 + 5) % 5 = 4, and 7 gives 2.
    // The count must be above 0, which scrollToItem checks first.
    if (valueForOption(CarouselOption::wrap) != 0)
        return ((index % count) + count) % count;
    return std::clamp(index, 0, count - 1);
}

void Carousel::scrollToItem(int index, bool animated)
{
    if (numberOfItems() == 0)
        return;
    setCurrent(normalizedIndex(index), animated);
}

void Carousel::showNoItem()
{
    // Skips normalizedIndex, which would turn -1 into a real item.
    setCurrent(-1, false);
}

void Carousel::setCurrent(int index, bool animated)
{
    auto keep = weak_from_this().lock();
    if (animated) {
        scrolling_ = true;
        if (delegate_)
            delegate_->carouselWillBeginScrollingAnimation(*this);
    }
    // Runs before current_ is assigned, so the delegate still reads the old index here.
    if (delegate_)
        delegate_->carouselDidScroll(*this);
    if (index != current_) {
        current_ = index;
        if (delegate_)
            delegate_->carouselCurrentItemIndexDidChange(*this);
    }
    // Cleared before the end callback, where isScrolling is already false.
    scrolling_ = false;
    if (animated && delegate_)
        delegate_->carouselDidEndScrollingAnimation(*this);
}

std::optional<std::string> Carousel::userScrollTo(int index)
{
    if (auto refusal = touchRefusal(*this))
        return refusal;
    if (!scrollEnabled_)
        return "el carrusel «" + identifier() + "» no se deja desplazar";
    // A user's index is not wrapped or clamped, unlike in scrollToItem.
    if (index < 0 || index >= numberOfItems())
        return "el carrusel «" + identifier() + "» no tiene el elemento " + std::to_string(index) + " (tiene "
            + std::to_string(numberOfItems()) + ")";
    // Stays set through every callback of setCurrent, which tells a drag from a tap's scroll.
    dragging_ = true;
    setCurrent(index, true);
    dragging_ = false;
    return std::nullopt;
}

std::optional<std::string> Carousel::userTapItem(int index)
{
    if (auto refusal = touchRefusal(*this))
        return refusal;
    if (index < 0 || index >= numberOfItems())
        return "el carrusel «" + identifier() + "» no tiene el elemento " + std::to_string(index);
    // A veto by the delegate gives no message, just like a completed tap.
    if (delegate_ && !delegate_->carouselShouldSelectItem(*this, index))
        return std::nullopt;
    // Scrolls first, so the selection callback comes after those of the scroll. This path does not
    // consult scrollEnabled_.
    if (index != current_)
        setCurrent(index, true);
    if (delegate_)
        delegate_->carouselDidSelectItem(*this, index);
    return std::nullopt;
}

}
