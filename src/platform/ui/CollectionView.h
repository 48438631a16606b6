#pragma once
// CollectionView: sections of items laid out by a flow layout, served by a data source and a
// delegate, with cells dequeued by reuse identifier.
//
// The order in which the collection asks (fixed; tests rely on it), on reloadData and on the
// first use after a data source is set:
//   1. numberOfSections, then numberOfItems for each section in order;
//   2. per section in order: insetForSection, sizeForItem for each item, referenceSizeForHeader;
//   3. per section in order: viewForHeader, then for each item cellForItem followed by
//      willDisplayCell.
// Pooled cells get prepareForReuse when dequeued. Batch updates ask the counts again, then
// sizes, and cells only for inserted and reloaded items. All items count as visible.
#include "platform/ui/TableView.h"

namespace ui {

class CollectionView;
using CollectionViewCell = TableViewCell;
using CollectionReusableView = TableViewCell;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath indexPath) = 0;
    virtual std::shared_ptr<View> viewForHeader(CollectionView&, int /*section*/) { return nullptr; }
    virtual bool canMoveItem(CollectionView&, IndexPath) { return false; }
    virtual void moveItem(CollectionView&, IndexPath /*from*/, IndexPath /*to*/) {}
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    // Nothing: the layout's item size.
    virtual std::optional<Size> sizeForItem(CollectionView&, IndexPath) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForHeader(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
    virtual bool shouldSelectItem(CollectionView&, IndexPath) { return true; }
    virtual void didSelectItem(CollectionView&, IndexPath) {}
    virtual bool shouldDeselectItem(CollectionView&, IndexPath) { return true; }
    virtual void didDeselectItem(CollectionView&, IndexPath) {}
};

enum class ScrollDirection { vertical, horizontal };

// A flow layout: items in lines along the cross axis, lines along the scroll direction.
struct FlowLayout {
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    Size headerReferenceSize;
    ScrollDirection scrollDirection = ScrollDirection::vertical;
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    std::string kind() const override { return "Collection"; }

    CollectionViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const { return delegate_; }
    void setDelegate(CollectionViewDelegate* delegate);
    FlowLayout& layout() { return layout_; }
    void setLayout(FlowLayout layout);

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    template <class T>
    void registerCell(const std::string& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return std::make_shared<T>(); });
    }
    void registerSupplementaryView(const std::string& reuseIdentifier, CellFactory factory);
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);
    template <class T>
    std::shared_ptr<T> dequeue(const std::string& reuseIdentifier, IndexPath indexPath)
    {
        return std::dynamic_pointer_cast<T>(dequeueReusableCell(reuseIdentifier, indexPath));
    }
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& reuseIdentifier,
        IndexPath indexPath);

    void reloadData();
    void reloadSections(const std::vector<int>& sections);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void deleteItems(const std::vector<IndexPath>& indexPaths);
    void reloadItems(const std::vector<IndexPath>& indexPaths);
    void moveItem(IndexPath from, IndexPath to);
    void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion = {});

    int numberOfSections();
    int numberOfItems(int section);
    CollectionViewCell* cellForItem(IndexPath indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::optional<IndexPath> indexPathForView(const View& view);
    // The item whose frame holds the point (content coordinates).
    std::optional<IndexPath> indexPathForItem(Point point);
    std::vector<CollectionViewCell*> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The item's frame in content coordinates as the flow layout places it.
    std::optional<Rect> frameForItem(IndexPath indexPath);

    void selectItem(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position = ScrollPosition::none);
    void deselectItem(IndexPath indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return selected_; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);
    const std::optional<IndexPath>& lastScrolledToItem() const { return lastScrolledItem_; }

    // The user's tap on an item: select (or, with multiple selection, toggle) through the
    // delegate. Answers why when it cannot be done.
    std::optional<std::string> userSelectItem(IndexPath indexPath);

    void layoutSubviews() override;

private:
    struct Section {
        std::shared_ptr<View> header;
        EdgeInsets inset;
        Size headerSize;
        std::vector<Size> sizes;
        std::vector<Rect> frames;
        std::vector<std::shared_ptr<CollectionViewCell>> cells;
    };

    void ensureLoaded();
    void loadAll();
    std::shared_ptr<CollectionViewCell> makeCell(IndexPath indexPath);
    void measure(int section);
    void place();
    void applyUpdates(const detail::ListUpdates& updates);
    bool validItem(IndexPath indexPath);

    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    FlowLayout layout_;
    detail::CellPool pool_;
    std::vector<Section> sections_;
    bool loaded_ = false;
    bool loading_ = false;
    detail::UpdateBatch updates_;
    std::vector<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::optional<IndexPath> lastScrolledItem_;

public:
    CollectionView();
    ~CollectionView() override;
};

}
