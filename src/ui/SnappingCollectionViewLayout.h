#pragma once
// A flow layout whose scrolling comes to rest with an item's leading edge at the content inset:
// the item whose leading edge is nearest to where the scroll would have ended.
//
// The kit's collection view holds its flow layout as a value, so this object installs that value
// and takes the drag ends as the collection's scroll delegate; a screen that needs the scroll
// callbacks itself sets `forwardDelegate`, which hears every one of them.
#include <memory>
#include <optional>

#include "platform/ui/CollectionView.h"

class SnappingCollectionViewLayout : public ui::ScrollViewDelegate {
public:
    explicit SnappingCollectionViewLayout(ui::FlowLayout flowLayout = {});
    ~SnappingCollectionViewLayout() override;
    SnappingCollectionViewLayout(const SnappingCollectionViewLayout&) = delete;
    SnappingCollectionViewLayout& operator=(const SnappingCollectionViewLayout&) = delete;

    ui::FlowLayout flowLayout;
    ui::ScrollViewDelegate* forwardDelegate = nullptr;

    void install(ui::CollectionView& collectionView);
    ui::CollectionView* collectionView() const;

    // Where a scroll that would end at `proposed` comes to rest; the velocity plays no part.
    ui::Point targetContentOffset(ui::Point proposed, ui::Point velocity) const;
    // The row of the item at the leading edge of the visible content, or nothing.
    std::optional<int> leadingItemRow() const;
    // The row of the item under the middle of the visible area, 0 when none lies there; nothing
    // without a collection view.
    std::optional<int> centredItemIndex() const;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& targetContentOffset) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

private:
    std::weak_ptr<ui::View> collectionView_;
};
