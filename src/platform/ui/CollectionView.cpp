#include "platform/ui/CollectionView.h"

#include "platform/ui/ListUpdates.h"

#include <cstdio>

namespace ui {

namespace {
const std::string supplementaryPoolPrefix = "\x01supplementary:";
}

struct CollectionView::PendingUpdates : detail::ListUpdates {};

CollectionView::CollectionView() = default;
CollectionView::~CollectionView() = default;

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
    cellFactories_[reuseIdentifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& reuseIdentifier, CellFactory factory)
{
    supplementaryFactories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath)
{
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<CollectionViewCell> cell;
    if (auto factory = cellFactories_.find(reuseIdentifier); factory != cellFactories_.end() && factory->second)
        cell = factory->second();
    if (!cell) {
        std::fprintf(stderr, "ui: la colección «%s» no tiene celda registrada para «%s»\n", identifier().c_str(),
            reuseIdentifier.c_str());
        cell = std::make_shared<CollectionViewCell>();
    }
    cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& reuseIdentifier, IndexPath)
{
    auto& pool = pool_[supplementaryPoolPrefix + reuseIdentifier];
    if (!pool.empty()) {
        auto view = pool.back();
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    std::shared_ptr<CollectionReusableView> view;
    if (auto factory = supplementaryFactories_.find(reuseIdentifier);
        factory != supplementaryFactories_.end() && factory->second)
        view = factory->second();
    if (!view)
        view = std::make_shared<CollectionReusableView>();
    view->reuseIdentifier_ = supplementaryPoolPrefix + reuseIdentifier;
    return view;
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell)
{
    if (!cell)
        return;
    cell->removeFromSuperview();
    cell->setSelected(false);
    if (!cell->reuseIdentifier_.empty())
        pool_[cell->reuseIdentifier_].push_back(cell);
}

namespace {
void recycleHeader(View& owner, std::shared_ptr<View>& header,
    const std::function<void(const std::shared_ptr<CollectionViewCell>&)>& recycle)
{
    (void)owner;
    if (!header)
        return;
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(header))
        recycle(cell);
    else
        header->removeFromSuperview();
    header.reset();
}
}

void CollectionView::ensureLoaded()
{
    if (!loaded_ && !loading_)
        loadAll();
}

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
    if (!cell) {
        std::fprintf(stderr, "ui: la colección «%s» recibió una celda vacía\n", identifier().c_str());
        cell = std::make_shared<CollectionViewCell>();
    }
    cell->setSelected(std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end());
    if (cell->superview() != this)
        addSubview(cell);
    if (delegate_)
        delegate_->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void CollectionView::loadAll()
{
    loading_ = true;
    auto recycler = [this](const std::shared_ptr<CollectionViewCell>& cell) { recycle(cell); };
    for (auto& section : sections_) {
        for (auto& cell : section.cells)
            recycle(cell);
        recycleHeader(*this, section.header, recycler);
    }
    sections_.clear();
    if (dataSource_) {
        int count = std::max(0, dataSource_->numberOfSections(*this));
        sections_.resize(static_cast<std::size_t>(count));
        for (int s = 0; s < count; ++s)
            sections_[static_cast<std::size_t>(s)].sizes.resize(
                static_cast<std::size_t>(std::max(0, dataSource_->numberOfItems(*this, s))));
        for (int s = 0; s < count; ++s)
            measure(s);
        for (int s = 0; s < count; ++s) {
            auto& section = sections_[static_cast<std::size_t>(s)];
            section.header = dataSource_->viewForHeader(*this, s);
            if (section.header && section.header->superview() != this)
                addSubview(section.header);
            for (std::size_t i = 0; i < section.sizes.size(); ++i)
                section.cells.push_back(makeCell({s, static_cast<int>(i)}));
        }
    }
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

void CollectionView::applyUpdates(PendingUpdates& updates)
{
    if (!loaded_ || !dataSource_) {
        reloadData();
        return;
    }
    loading_ = true;
    int count = std::max(0, dataSource_->numberOfSections(*this));
    std::vector<int> items;
    for (int s = 0; s < count; ++s)
        items.push_back(std::max(0, dataSource_->numberOfItems(*this, s)));
    auto recycler = [this](const std::shared_ptr<CollectionViewCell>& cell) { recycle(cell); };

    std::vector<std::optional<std::shared_ptr<View>>> keptHeaders;
    std::vector<std::vector<std::shared_ptr<CollectionViewCell>>> oldCells;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        oldCells.push_back(std::move(sections_[s].cells));
        int section = static_cast<int>(s);
        if (updates.deleteSections.count(section) || updates.reloadSections.count(section)) {
            recycleHeader(*this, sections_[s].header, recycler);
            if (updates.reloadSections.count(section))
                keptHeaders.emplace_back(std::nullopt);
            continue;
        }
        keptHeaders.emplace_back(std::move(sections_[s].header));
    }
    for (int section : updates.insertSections)
        if (section >= 0 && section <= static_cast<int>(keptHeaders.size()))
            keptHeaders.insert(keptHeaders.begin() + section, std::nullopt);

    auto cells = detail::applyListUpdates<CollectionViewCell>(std::move(oldCells), updates, items, recycler);
    if (!cells || keptHeaders.size() != cells->size()) {
        std::fprintf(stderr, "ui: la colección «%s» recibió una actualización que no cuadra con su fuente de datos; "
                             "se recarga entera\n", identifier().c_str());
        for (auto& header : keptHeaders)
            if (header)
                recycleHeader(*this, *header, recycler);
        sections_.clear();
        loading_ = false;
        reloadData();
        return;
    }
    sections_.clear();
    sections_.resize(static_cast<std::size_t>(count));
    std::vector<bool> fresh(static_cast<std::size_t>(count), false);
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        if (keptHeaders[s] && (*cells)[s]) {
            sections_[s].header = std::move(*keptHeaders[s]);
            sections_[s].cells = std::move(*(*cells)[s]);
        } else {
            fresh[s] = true;
            sections_[s].cells.assign(static_cast<std::size_t>(items[s]), nullptr);
        }
        sections_[s].sizes.assign(static_cast<std::size_t>(items[s]), Size{});
    }
    for (int s = 0; s < count; ++s)
        measure(s);
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        if (fresh[static_cast<std::size_t>(s)]) {
            section.header = dataSource_->viewForHeader(*this, s);
            if (section.header && section.header->superview() != this)
                addSubview(section.header);
        }
        for (std::size_t i = 0; i < section.cells.size(); ++i)
            if (!section.cells[i])
                section.cells[i] = makeCell({s, static_cast<int>(i)});
    }
    selected_.clear();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t i = 0; i < sections_[s].cells.size(); ++i)
            if (sections_[s].cells[i]->isSelected())
                selected_.push_back({static_cast<int>(s), static_cast<int>(i)});
    loading_ = false;
    place();
}

namespace {
template <class Container, class Value>
void addAll(Container& container, const std::vector<Value>& values)
{
    container.insert(values.begin(), values.end());
}
}

#define VELKO_COLLECTION_UPDATE(body)                                                                                  \
    do {                                                                                                               \
        if (!pending_)                                                                                                 \
            pending_ = std::make_unique<PendingUpdates>();                                                             \
        body;                                                                                                          \
        if (updateDepth_ == 0) {                                                                                       \
            auto updates = std::move(pending_);                                                                        \
            applyUpdates(*updates);                                                                                    \
        }                                                                                                              \
    } while (false)

void CollectionView::reloadSections(const std::vector<int>& sections)
{
    VELKO_COLLECTION_UPDATE(addAll(pending_->reloadSections, sections));
}

void CollectionView::insertSections(const std::vector<int>& sections)
{
    VELKO_COLLECTION_UPDATE(addAll(pending_->insertSections, sections));
}

void CollectionView::deleteSections(const std::vector<int>& sections)
{
    VELKO_COLLECTION_UPDATE(addAll(pending_->deleteSections, sections));
}

void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths)
{
    VELKO_COLLECTION_UPDATE(addAll(pending_->insertRows, indexPaths));
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths)
{
    VELKO_COLLECTION_UPDATE(addAll(pending_->deleteRows, indexPaths));
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths)
{
    VELKO_COLLECTION_UPDATE(addAll(pending_->reloadRows, indexPaths));
}

void CollectionView::moveItem(IndexPath from, IndexPath to)
{
    VELKO_COLLECTION_UPDATE(pending_->moves.emplace_back(from, to));
}

#undef VELKO_COLLECTION_UPDATE

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
    const std::function<void(bool)>& completion)
{
    ensureLoaded();
    if (!pending_)
        pending_ = std::make_unique<PendingUpdates>();
    ++updateDepth_;
    if (updates)
        updates();
    if (--updateDepth_ == 0 && pending_) {
        auto pending = std::move(pending_);
        applyUpdates(*pending);
    }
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
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return 0;
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].cells.size());
}

bool CollectionView::validItem(IndexPath indexPath)
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) && indexPath.row >= 0
        && indexPath.row < static_cast<int>(sections_[static_cast<std::size_t>(indexPath.section)].cells.size());
}

CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath)
{
    ensureLoaded();
    if (!validItem(indexPath))
        return nullptr;
    return sections_[static_cast<std::size_t>(indexPath.section)].cells[static_cast<std::size_t>(indexPath.row)].get();
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t i = 0; i < sections_[s].cells.size(); ++i)
            if (sections_[s].cells[i].get() == &cell)
                return IndexPath{static_cast<int>(s), static_cast<int>(i)};
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForView(const View& view)
{
    for (const View* current = &view; current; current = current->superview())
        if (current->superview() == this)
            if (auto* cell = dynamic_cast<const CollectionViewCell*>(current))
                return indexPathForCell(*cell);
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point)
{
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t i = 0; i < sections_[s].frames.size(); ++i)
            if (sections_[s].frames[i].contains(point))
                return IndexPath{static_cast<int>(s), static_cast<int>(i)};
    return std::nullopt;
}

std::vector<CollectionViewCell*> CollectionView::visibleCells()
{
    ensureLoaded();
    std::vector<CollectionViewCell*> cells;
    for (auto& section : sections_)
        for (auto& cell : section.cells)
            cells.push_back(cell.get());
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    ensureLoaded();
    std::vector<IndexPath> paths;
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t i = 0; i < sections_[s].cells.size(); ++i)
            paths.push_back({static_cast<int>(s), static_cast<int>(i)});
    return paths;
}

std::optional<Rect> CollectionView::frameForItem(IndexPath indexPath)
{
    ensureLoaded();
    if (!validItem(indexPath))
        return std::nullopt;
    return sections_[static_cast<std::size_t>(indexPath.section)].frames[static_cast<std::size_t>(indexPath.row)];
}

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
        along += headerAlong + (vertical ? section.inset.top : section.inset.left);
        double acrossStart = vertical ? section.inset.left : section.inset.top;
        double acrossLimit = extentAcross - (vertical ? section.inset.right : section.inset.bottom);
        double across = acrossStart;
        double lineThickness = 0;
        for (std::size_t i = 0; i < section.sizes.size(); ++i) {
            Size size = section.sizes[i];
            double itemAcross = vertical ? size.width : size.height;
            double itemAlong = vertical ? size.height : size.width;
            if (across > acrossStart && across + itemAcross > acrossLimit) {
                along += lineThickness + layout_.minimumLineSpacing;
                across = acrossStart;
                lineThickness = 0;
            }
            Rect frame = vertical ? Rect{across, along, size.width, size.height} : Rect{along, across, size.width, size.height};
            section.frames[i] = frame;
            if (section.cells.size() > i && section.cells[i])
                section.cells[i]->setFrame(frame);
            across += itemAcross + layout_.minimumInteritemSpacing;
            lineThickness = std::max(lineThickness, itemAlong);
        }
        along += lineThickness + (vertical ? section.inset.bottom : section.inset.right);
    }
    setContentSize(vertical ? Size{viewSize.width, along} : Size{along, viewSize.height});
}

void CollectionView::layoutSubviews()
{
    ensureLoaded();
    place();
}

void CollectionView::selectItem(std::optional<IndexPath> indexPath, bool, ScrollPosition position)
{
    ensureLoaded();
    if (!indexPath) {
        for (auto path : indexPathsForSelectedItems())
            deselectItem(path, false);
        return;
    }
    if (!validItem(*indexPath))
        return;
    if (!allowsMultipleSelection_)
        for (auto path : indexPathsForSelectedItems())
            if (path != *indexPath)
                deselectItem(path, false);
    if (std::find(selected_.begin(), selected_.end(), *indexPath) == selected_.end())
        selected_.push_back(*indexPath);
    if (auto* cell = cellForItem(*indexPath))
        cell->setSelected(true);
    if (position != ScrollPosition::none)
        scrollToItem(*indexPath, position, false);
}

void CollectionView::deselectItem(IndexPath indexPath, bool)
{
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto* cell = cellForItem(indexPath))
        cell->setSelected(false);
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition, bool animated)
{
    auto frame = frameForItem(indexPath);
    if (!frame)
        return;
    lastScrolledItem_ = indexPath;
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
    if (allowsMultipleSelection_ && alreadySelected) {
        if (delegate_ && !delegate_->shouldDeselectItem(*this, indexPath))
            return std::nullopt;
        deselectItem(indexPath, false);
        if (delegate_)
            delegate_->didDeselectItem(*this, indexPath);
        return std::nullopt;
    }
    if (delegate_ && !delegate_->shouldSelectItem(*this, indexPath))
        return std::nullopt;
    if (!allowsMultipleSelection_) {
        for (auto previous : indexPathsForSelectedItems()) {
            if (previous == indexPath)
                continue;
            deselectItem(previous, false);
            if (delegate_)
                delegate_->didDeselectItem(*this, previous);
        }
    }
    if (!alreadySelected)
        selected_.push_back(indexPath);
    if (auto* cell = cellForItem(indexPath))
        cell->setSelected(true);
    if (delegate_)
        delegate_->didSelectItem(*this, indexPath);
    return std::nullopt;
}

}
