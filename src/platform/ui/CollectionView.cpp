/*
 * Loads sections of cells lazily, places them in flowing lines and tracks which are selected. Most
 * queries call ensureLoaded first, which runs loadAll when the data is stale; that asks for
 * counts, then sizes, then headers and cells, and place turns the sizes into frames and a content
 * size. Edits pass through updates_ to applyUpdates, which keeps surviving cells and builds only
 * the missing ones. The loading_ flag stops callbacks from starting a second load, so during a
 * load they can see partly filled sections.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/ListUpdates.h"

#include <iostream>

namespace ui {

namespace {
// Keeps supplementary views apart from cells in the one pool, so both may register the same
// identifier. A hex escape swallows every hex digit after it; it ends here because "s" is not one.
const std::string supplementaryPoolPrefix = "\x01supplementary:";
}

// The callback captures this, so it is bound to the address of this one object.
CollectionView::CollectionView() : updates_([this](const detail::ListUpdates& updates) { applyUpdates(updates); }) {}
CollectionView::~CollectionView() = default;

// Only marks the content stale. The old cells stay until the next query or layout pass loads
// again.
void CollectionView::setDataSource(CollectionViewDataSource* dataSource)
{
    dataSource_ = dataSource;
    loaded_ = false;
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate)
{
    delegate_ = delegate;
    loaded_ = false;
}

// Measures and places again but keeps the cells. Edits made through layout() do not come here:
// place reads spacing and direction afresh, while item sizes, insets and header sizes stay as last
// measured.
void CollectionView::setLayout(FlowLayout layout)
{
    layout_ = layout;
    if (loaded_) {
        for (int s = 0; s < static_cast<int>(sections_.size()); ++s)
            measure(s);
        place();
    }
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory)
{
    pool_.registerFactory(reuseIdentifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(const std::string& reuseIdentifier, CellFactory factory)
{
    pool_.registerFactory(supplementaryPoolPrefix + reuseIdentifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath)
{
    if (auto cell = pool_.take(reuseIdentifier))
        return cell;
    // An unregistered identifier is logged and answered with a plain cell, so the data source can
    // carry on.
    std::clog << "ui: la colección «" << identifier() << "» no tiene celda registrada para «" << reuseIdentifier << "»" << std::endl;
    return detail::CellPool::plainCell(reuseIdentifier);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& reuseIdentifier, IndexPath)
{
    if (auto view = pool_.take(supplementaryPoolPrefix + reuseIdentifier))
        return view;
    return detail::CellPool::plainCell(supplementaryPoolPrefix + reuseIdentifier);
}

void CollectionView::ensureLoaded()
{
    // Without the loading_ test, a data source that calls numberOfItems from cellForItem would
    // start loadAll again from inside itself.
    if (!loaded_ && !loading_)
        loadAll();
}

// Fills in sizes that already have their final length, so callers must size section.sizes first.
// Each value the delegate leaves out falls back to the layout's own.
void CollectionView::measure(int s)
{
    auto& section = sections_[static_cast<std::size_t>(s)];
    section.inset = (delegate_ ? delegate_->insetForSection(*this, s) : std::nullopt).value_or(layout_.sectionInset);
    for (std::size_t i = 0; i < section.sizes.size(); ++i)
        section.sizes[i] = (delegate_ ? delegate_->sizeForItem(*this, {s, static_cast<int>(i)}) : std::nullopt)
                               .value_or(layout_.itemSize);
    section.headerSize =
        (delegate_ ? delegate_->referenceSizeForHeader(*this, s) : std::nullopt).value_or(layout_.headerReferenceSize);
}

std::shared_ptr<CollectionViewCell> CollectionView::makeCell(IndexPath indexPath)
{
    auto cell = dataSource_->cellForItem(*this, indexPath);
    // A null cell is replaced, so each item still gets a cell to place and select.
    if (!cell) {
        std::clog << "ui: la colección «" << identifier() << "» recibió una celda vacía" << std::endl;
        cell = std::make_shared<CollectionViewCell>();
    }
    // Set before willDisplayCell, so the delegate sees the cell with its selection state and
    // already attached.
    cell->setSelected(std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end());
    detail::attach(*this, cell);
    if (delegate_)
        delegate_->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void CollectionView::loadAll()
{
    loading_ = true;
    // The old cells go back to the pool before any new one is asked for, so the dequeues below can
    // reuse them.
    for (auto& section : sections_) {
        for (auto& cell : section.cells)
            pool_.recycle(cell);
        pool_.recycleView(section.header);
    }
    sections_.clear();
    if (dataSource_) {
        int count = std::max(0, dataSource_->numberOfSections(*this));
        sections_.resize(static_cast<std::size_t>(count));
        // All counts are stored before the first measure, so the delegate is asked for sizes only
        // once every section has its length.
        for (int s = 0; s < count; ++s)
            sections_[static_cast<std::size_t>(s)].sizes.resize(
                static_cast<std::size_t>(std::max(0, dataSource_->numberOfItems(*this, s))));
        for (int s = 0; s < count; ++s)
            measure(s);
        for (int s = 0; s < count; ++s) {
            auto& section = sections_[static_cast<std::size_t>(s)];
            section.header = dataSource_->viewForHeader(*this, s);
            detail::attach(*this, section.header);
            // Cells are appended one at a time, so section.cells is shorter than section.sizes
            // until the loop ends.
            for (std::size_t i = 0; i < section.sizes.size(); ++i)
                section.cells.push_back(makeCell({s, static_cast<int>(i)}));
        }
    }
    // Selection survives a reload by index path, not by content. If section 0 shrinks to 3 items,
    // 0.1 stays selected and 0.5 is dropped.
    selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [&](IndexPath p) { return !validItem(p); }),
        selected_.end());
    loaded_ = true;
    loading_ = false;
    place();
}

void CollectionView::reloadData()
{
    loaded_ = false;
    loadAll();
}

void CollectionView::applyUpdates(const detail::ListUpdates& updates)
{
    // With nothing loaded there are no old cells to carry over, so a full load replaces the edit.
    if (!loaded_ || !dataSource_) {
        reloadData();
        return;
    }
    // loaded_ is still true at this point; loading_ matters when a callback clears it, for example
    // through setDelegate.
    loading_ = true;
    int count = std::max(0, dataSource_->numberOfSections(*this));
    std::vector<int> items;
    for (int s = 0; s < count; ++s)
        items.push_back(std::max(0, dataSource_->numberOfItems(*this, s)));

    // Compares the recorded edits with the counts the source reports now: after one insert into 3
    // items it must report 4. The two callbacks return dropped headers and cells to the pool. The
    // result flags the sections that need a header, or is empty when the numbers disagree.
    auto fresh = detail::applySectionUpdates<Section, CollectionViewCell>(sections_, updates, items,
        [this](Section& section) { pool_.recycleView(section.header); },
        [this](const std::shared_ptr<CollectionViewCell>& cell) { pool_.recycle(cell); });
    if (!fresh) {
        std::clog << "ui: la colección «" << identifier() << "» recibió una actualización que no cuadra con su fuente de datos; "
                     "se recarga entera" << std::endl;
        loading_ = false;
        reloadData();
        return;
    }
    // The sizes take the new counts before measure, which only overwrites existing entries.
    for (std::size_t s = 0; s < sections_.size(); ++s)
        sections_[s].sizes.assign(static_cast<std::size_t>(items[s]), Size{});
    for (int s = 0; s < count; ++s)
        measure(s);
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        if ((*fresh)[static_cast<std::size_t>(s)]) {
            section.header = dataSource_->viewForHeader(*this, s);
            detail::attach(*this, section.header);
        }
        // An empty slot marks an item to build. A surviving cell is kept without another
        // cellForItem or willDisplayCell.
        for (std::size_t i = 0; i < section.cells.size(); ++i)
            if (!section.cells[i])
                section.cells[i] = makeCell({s, static_cast<int>(i)});
    }
    // Read back from the sections because edits shift index paths: a cell selected at 0.2 sits at
    // 0.3 after an insert at 0.0.
    selected_ = detail::selectedIndexPaths(sections_);
    loading_ = false;
    place();
}

void CollectionView::reloadSections(const std::vector<int>& sections)
{
    updates_.reloadSections(sections);
}

void CollectionView::insertSections(const std::vector<int>& sections)
{
    updates_.insertSections(sections);
}

void CollectionView::deleteSections(const std::vector<int>& sections)
{
    updates_.deleteSections(sections);
}

// Items travel as rows, since the shared batch and IndexPath use row for the item number.
void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths)
{
    updates_.insertRows(indexPaths);
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths)
{
    updates_.deleteRows(indexPaths);
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths)
{
    updates_.reloadRows(indexPaths);
}

void CollectionView::moveItem(IndexPath from, IndexPath to)
{
    updates_.move(from, to);
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
    const std::function<void(bool)>& completion)
{
    // Loads before the caller's block changes the data. A first load after the block would already
    // count the new items, and the recorded edits would no longer match.
    ensureLoaded();
    updates_.begin();
    if (updates)
        updates();
    updates_.end();
    // Runs before this method returns, and the argument is always true.
    if (completion)
        completion(true);
}

int CollectionView::numberOfSections()
{
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int CollectionView::numberOfItems(int section)
{
    ensureLoaded();
    return detail::cellCount(sections_, section);
}

bool CollectionView::validItem(IndexPath indexPath)
{
    return detail::validIndexPath(sections_, indexPath);
}

CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath)
{
    ensureLoaded();
    return detail::cellAt(sections_, indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    ensureLoaded();
    return detail::indexPathOf(sections_, cell);
}

// Accepts a view nested in a cell, such as a label, and finds the cell that holds it first.
std::optional<IndexPath> CollectionView::indexPathForView(const View& view)
{
    auto* cell = detail::cellHolding(*this, view);
    return cell ? indexPathForCell(*cell) : std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point)
{
    ensureLoaded();
    // Searches the frames from the last place call and returns the first hit in section order.
    // Points in headers, insets or gaps match no item unless a frame overlaps them.
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t i = 0; i < sections_[s].frames.size(); ++i)
            if (sections_[s].frames[i].contains(point))
                return IndexPath{static_cast<int>(s), static_cast<int>(i)};
    return std::nullopt;
}

std::vector<CollectionViewCell*> CollectionView::visibleCells()
{
    ensureLoaded();
    return detail::allCells(sections_);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    ensureLoaded();
    return detail::allIndexPaths(sections_);
}

std::optional<Rect> CollectionView::frameForItem(IndexPath indexPath)
{
    ensureLoaded();
    if (!validItem(indexPath))
        return std::nullopt;
    return sections_[static_cast<std::size_t>(indexPath.section)].frames[static_cast<std::size_t>(indexPath.row)];
}

// Walks the sections once with two cursors, along for the scroll direction and across for the
// current line. In a vertical view 320 wide, with 100 by 50 items, spacing 10 and no insets or
// header, items start at 0, 110 and 220. The third ends at exactly 320 and fits; the fourth would
// end at 430, so it starts a new line at along = 50 + 10 = 60.
void CollectionView::place()
{
    bool vertical = layout_.scrollDirection == ScrollDirection::vertical;
    Size viewSize = frame().size;
    // Along: the scroll direction. Across: the direction lines fill.
    double along = 0;
    double extentAcross = vertical ? viewSize.width : viewSize.height;
    for (auto& section : sections_) {
        section.frames.assign(section.sizes.size(), Rect{});
        double headerAlong = vertical ? section.headerSize.height : section.headerSize.width;
        if (section.header)
            section.header->setFrame(vertical ? Rect{0, along, viewSize.width, headerAlong}
                                              : Rect{along, 0, headerAlong, viewSize.height});
        // The header's extent is reserved even when the section has no header view.
        along += headerAlong + (vertical ? section.inset.top : section.inset.left);
        double acrossStart = vertical ? section.inset.left : section.inset.top;
        double acrossLimit = extentAcross - (vertical ? section.inset.right : section.inset.bottom);
        double across = acrossStart;
        double lineThickness = 0;
        for (std::size_t i = 0; i < section.sizes.size(); ++i) {
            Size size = section.sizes[i];
            double itemAcross = vertical ? size.width : size.height;
            double itemAlong = vertical ? size.height : size.width;
            // The first test keeps an item wider than the line on the line it starts. Without it,
            // such an item would break before being placed and leave an empty line above.
            if (across > acrossStart && across + itemAcross > acrossLimit) {
                along += lineThickness + layout_.minimumLineSpacing;
                across = acrossStart;
                lineThickness = 0;
            }
            Rect frame = vertical ? Rect{across, along, size.width, size.height} : Rect{along, across, size.width, size.height};
            section.frames[i] = frame;
            // Cells may be fewer than sizes, or null, while a load or update is still running.
            if (section.cells.size() > i && section.cells[i])
                section.cells[i]->setFrame(frame);
            across += itemAcross + layout_.minimumInteritemSpacing;
            // A line is as thick as its largest item, and items of mixed size all align to the
            // line's start.
            lineThickness = std::max(lineThickness, itemAlong);
        }
        // Closes the last line without line spacing. An empty section still takes up its header
        // and insets.
        along += lineThickness + (vertical ? section.inset.bottom : section.inset.right);
    }
    setContentSize(vertical ? Size{viewSize.width, along} : Size{along, viewSize.height});
}

void CollectionView::layoutSubviews()
{
    ensureLoaded();
    // Places again even when nothing was loaded, because the view's own size may have changed; the
    // delegate is not asked for sizes again.
    place();
}

void CollectionView::selectItem(std::optional<IndexPath> indexPath, bool, ScrollPosition position)
{
    ensureLoaded();
    // The current selection is passed as a copy beside selected_ itself. A true result has to mean
    // that indexPath holds a value, as it is dereferenced next. No should or did callback is sent
    // from this method, unlike in userSelectItem.
    if (detail::select(sections_, selected_, indexPathsForSelectedItems(), indexPath, allowsMultipleSelection_)
        && position != ScrollPosition::none)
        scrollToItem(*indexPath, position, false);
}

void CollectionView::deselectItem(IndexPath indexPath, bool)
{
    // The path is erased even if no cell exists for it, and the delegate is not told;
    // userSelectItem does that itself.
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto* cell = cellForItem(indexPath))
        cell->setSelected(false);
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition, bool animated)
{
    // An invalid path changes neither the offset nor lastScrolledItem_.
    auto frame = frameForItem(indexPath);
    if (!frame)
        return;
    lastScrolledItem_ = indexPath;
    // Moves only the scroll axis, bringing the item's top or left edge to the start of the view,
    // and never to a negative offset.
    if (layout_.scrollDirection == ScrollDirection::vertical)
        setContentOffset({contentOffset().x, std::max(0.0, frame->minY())}, animated);
    else
        setContentOffset({std::max(0.0, frame->minX()), contentOffset().y}, animated);
}

std::optional<std::string> CollectionView::userSelectItem(IndexPath indexPath)
{
    ensureLoaded();
    if (!validItem(indexPath))
        return "la colección «" + identifier() + "» no tiene el elemento " + std::to_string(indexPath.section) + "."
            + std::to_string(indexPath.row);
    if (!allowsSelection_)
        return "la colección «" + identifier() + "» no admite selección";
    bool alreadySelected = std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end();
    // With multiple selection a second tap toggles the item off. A veto by the delegate returns
    // nothing, the same as success.
    if (allowsMultipleSelection_ && alreadySelected) {
        if (delegate_ && !delegate_->shouldDeselectItem(*this, indexPath))
            return std::nullopt;
        deselectItem(indexPath, false);
        if (delegate_)
            delegate_->didDeselectItem(*this, indexPath);
        return std::nullopt;
    }
    // Asked before anything is deselected, so a refusal leaves the old selection whole.
    if (delegate_ && !delegate_->shouldSelectItem(*this, indexPath))
        return std::nullopt;
    if (!allowsMultipleSelection_) {
        // The getter returns a copy, so deselectItem can erase from selected_ during the loop.
        for (auto previous : indexPathsForSelectedItems()) {
            if (previous == indexPath)
                continue;
            deselectItem(previous, false);
            if (delegate_)
                delegate_->didDeselectItem(*this, previous);
        }
    }
    // With single selection, tapping the selected item again adds no duplicate but still reports
    // didSelectItem.
    if (!alreadySelected)
        selected_.push_back(indexPath);
    if (auto* cell = cellForItem(indexPath))
        cell->setSelected(true);
    if (delegate_)
        delegate_->didSelectItem(*this, indexPath);
    return std::nullopt;
}

}
