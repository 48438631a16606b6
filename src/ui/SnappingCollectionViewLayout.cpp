/*
 * Moves the end of each drag to the nearest item and reports which item leads or is centred.
 * install hands the layout to a collection view and takes its scroll callbacks; until then, or
 * once that view is gone, the queries return their fallback. Each callback is passed on to
 * forwardDelegate, the drag end after its target has been adjusted.
 */
#include "ui/SnappingCollectionViewLayout.h"

#include <cmath>
#include <limits>

SnappingCollectionViewLayout::SnappingCollectionViewLayout(ui::FlowLayout flowLayout)
    : flowLayout(flowLayout)
{
}

SnappingCollectionViewLayout::~SnappingCollectionViewLayout()
{
    // Clears the delegate only while it is still this object, so one set later by someone else
    // stays in place.
    if (auto* collection = collectionView(); collection && collection->scrollDelegate() == this)
        collection->setScrollDelegate(nullptr);
}

void SnappingCollectionViewLayout::install(ui::CollectionView& collectionView)
{
    collectionView.setLayout(flowLayout);
    collectionView.setScrollDelegate(this);
    // shared_from_this needs a collection view already owned by a shared_ptr. Only a weak
    // reference is kept, so this object does not prolong the view's life.
    collectionView_ = collectionView.shared_from_this();
}

ui::CollectionView* SnappingCollectionViewLayout::collectionView() const
{
    // The cast holds because only install writes collectionView_. The temporary lock ends on
    // return, so the pointer is good only while someone else owns the view.
    return static_cast<ui::CollectionView*>(collectionView_.lock().get());
}

// Example, horizontal with a left inset of 10 and a proposed x of 130: the edge is 140. Items
// starting at 100 and 200 lie at distances -40 and 60, so -40 wins and the scroll ends at 90,
// where the first of them sits exactly at the inset.
ui::Point SnappingCollectionViewLayout::targetContentOffset(ui::Point proposed, ui::Point) const
{
    auto* collection = collectionView();
    if (!collection)
        return proposed;
    const bool horizontal = collection->layout().scrollDirection == ui::ScrollDirection::horizontal;
    const ui::Size size = collection->frame().size;
    const ui::EdgeInsets inset = collection->contentInset();
    // One viewport at the proposed offset; items wholly outside it are not candidates, however
    // near their leading edge is.
    const ui::Rect search = horizontal ? ui::Rect(proposed.x, 0, size.width, size.height)
                                       : ui::Rect(0, proposed.y, size.width, size.height);
    const double edge = horizontal ? proposed.x + inset.left : proposed.y + inset.top;

    double adjustment = std::numeric_limits<double>::max();
    bool found = false;
    for (int section = 0; section < collection->numberOfSections(); ++section) {
        for (int item = 0; item < collection->numberOfItems(section); ++item) {
            const auto frame = collection->frameForItem(ui::IndexPath::forItem(item, section));
            if (!frame || !frame->intersects(search))
                continue;
            // The sign is kept, so adding the distance can move the scroll back as well as
            // forward; only the comparison uses its size.
            const double distance = (horizontal ? frame->origin.x : frame->origin.y) - edge;
            // Compared in single precision; a tie keeps the earlier item.
            if (std::fabs(static_cast<float>(distance)) < std::fabs(static_cast<float>(adjustment))) {
                adjustment = distance;
                found = true;
            }
        }
    }
    // With no item in reach the scroll ends where it would have.
    if (!found)
        return proposed;
    return horizontal ? ui::Point{proposed.x + adjustment, proposed.y} : ui::Point{proposed.x, proposed.y + adjustment};
}

std::optional<int> SnappingCollectionViewLayout::leadingItemRow() const
{
    auto* collection = collectionView();
    if (!collection)
        return std::nullopt;
    const ui::EdgeInsets sectionInset = collection->layout().sectionInset;
    const ui::Point centre = collection->center();
    const ui::Point offset = collection->contentOffset();
    const bool horizontal = collection->layout().scrollDirection == ui::ScrollDirection::horizontal;
    // Stepping over the section inset makes the probe hit the first item at offset 0 rather than
    // the margin before it: an inset of 20 and an offset of 300 probe at 320.
    const ui::Point probe = horizontal ? ui::Point{sectionInset.left + offset.x, sectionInset.top + centre.y}
                                       : ui::Point{centre.x + sectionInset.left, sectionInset.top + offset.y};
    // Only the row is returned, so equal rows of different sections look the same to the caller.
    if (auto indexPath = collection->indexPathForItem(probe))
        return indexPath->item();
    return std::nullopt;
}

std::optional<int> SnappingCollectionViewLayout::centredItemIndex() const
{
    auto* collection = collectionView();
    if (!collection)
        return std::nullopt;
    const ui::Point offset = collection->contentOffset();
    const ui::Size size = collection->frame().size;
    if (auto indexPath = collection->indexPathForItem({offset.x + size.width / 2, offset.y + size.height / 2}))
        return indexPath->item();
    return 0;
}

void SnappingCollectionViewLayout::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (forwardDelegate)
        forwardDelegate->scrollViewDidScroll(scrollView);
}

void SnappingCollectionViewLayout::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
    ui::Point& targetContentOffset)
{
    // The target is an in-out parameter: writing it redirects the scroll, and forwardDelegate then
    // sees the snapped value and may still change it. The this-> is needed because the parameter
    // hides the method.
    targetContentOffset = this->targetContentOffset(targetContentOffset, velocity);
    if (forwardDelegate)
        forwardDelegate->scrollViewWillEndDragging(scrollView, velocity, targetContentOffset);
}

void SnappingCollectionViewLayout::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (forwardDelegate)
        forwardDelegate->scrollViewDidEndDecelerating(scrollView);
}

void SnappingCollectionViewLayout::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    if (forwardDelegate)
        forwardDelegate->scrollViewDidEndScrollingAnimation(scrollView);
}
