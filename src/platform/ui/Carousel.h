#pragma once
// A carousel of item views, linear or rotary. Options are asked from the delegate by number,
// with the carousel's default; every change of the current item is reported, also when code
// scrolls it. Scrolling is instant; `isScrolling` is true while the scroll callbacks run.
//
// Callback order of a scroll (user's or scrollToItem): [animated: willBeginScrollingAnimation],
// didScroll, currentItemIndexDidChange (when it changed), [animated: didEndScrollingAnimation].
// A user's drag is animated. reloadData asks numberOfItems, every option, then the view of
// each item in order (offering the item's previous view for reuse); the current index is kept
// within the new count (0 for a first load, -1 when empty) and reported when it changed.
#include "platform/ui/View.h"

#include <map>

namespace ui {

class Carousel;

enum class CarouselType { linear = 0, rotary = 1, invertedRotary = 2, cylinder = 3, invertedCylinder = 4,
    wheel = 5, invertedWheel = 6, coverFlow = 7, coverFlow2 = 8, timeMachine = 9, invertedTimeMachine = 10, custom = 11 };

enum class CarouselOption {
    wrap = 0,
    showBackfaces = 1,
    offsetMultiplier = 2,
    visibleItems = 3,
    count = 4,
    arc = 5,
    angle = 6,
    radius = 7,
    tilt = 8,
    spacing = 9,
    fadeMin = 10,
    fadeMax = 11,
    fadeRange = 12,
    fadeMinAlpha = 13,
};

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual int numberOfItems(Carousel&) = 0;
    virtual std::shared_ptr<View> viewForItem(Carousel&, int index, std::shared_ptr<View> reusingView) = 0;
};

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    virtual double carouselValueForOption(Carousel&, CarouselOption, double defaultValue) { return defaultValue; }
    virtual void carouselCurrentItemIndexDidChange(Carousel&) {}
    virtual void carouselWillBeginScrollingAnimation(Carousel&) {}
    virtual void carouselDidEndScrollingAnimation(Carousel&) {}
    virtual void carouselDidScroll(Carousel&) {}
    virtual bool carouselShouldSelectItem(Carousel&, int /*index*/) { return true; }
    virtual void carouselDidSelectItem(Carousel&, int /*index*/) {}
};

class Carousel : public View {
public:
    std::string kind() const override { return "Carousel"; }
    std::string consoleValue() const override;
    // The items turn around the current one, beside each other.
    bool stacksSubviews() const override { return false; }

    CarouselDataSource* dataSource() const { return dataSource_; }
    void setDataSource(CarouselDataSource* dataSource) { dataSource_ = dataSource; }
    CarouselDelegate* delegate() const { return delegate_; }
    void setDelegate(CarouselDelegate* delegate) { delegate_ = delegate; }

    CarouselType type() const { return type_; }
    void setType(CarouselType type) { type_ = type; }
    double perspective() const { return perspective_; }
    void setPerspective(double perspective) { perspective_ = perspective; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrolling() const { return scrolling_; }
    bool isDragging() const { return dragging_; }

    void reloadData();
    // Asks for the item's view again, offering its current one.
    void reloadItem(int index, bool animated = false);
    int numberOfItems() const { return static_cast<int>(items_.size()); }
    // -1 when there is no item.
    int currentItemIndex() const { return current_; }
    void setCurrentItemIndex(int index) { scrollToItem(index, false); }
    View* currentItemView() const;
    View* itemView(int index) const;
    std::optional<int> indexOfItemView(const View& view) const;
    // With wrap the index is taken modulo the count; without it is clamped.
    void scrollToItem(int index, bool animated);
    // No item in front (currentItemIndex -1) until the user turns the carousel or one is scrolled to.
    void showNoItem();
    // The option value the delegate gave on the last reload (the default before any).
    double valueForOption(CarouselOption option) const;
    // The carousel's own default for an option of its type.
    double defaultValueForOption(CarouselOption option) const;

    // The user drags the carousel to the item (animated); refused when scrolling is off.
    std::optional<std::string> userScrollTo(int index);
    // The user taps an item: the delegate may refuse; a non-current item is scrolled to.
    std::optional<std::string> userTapItem(int index);

private:
    int normalizedIndex(int index) const;
    void setCurrent(int index, bool animated);
    CarouselDataSource* dataSource_ = nullptr;
    CarouselDelegate* delegate_ = nullptr;
    CarouselType type_ = CarouselType::linear;
    double perspective_ = -1.0 / 500.0;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool scrolling_ = false;
    bool dragging_ = false;
    int current_ = -1;
    bool everLoaded_ = false;
    std::vector<std::shared_ptr<View>> items_;
    std::map<int, double> options_;
};

}
