/*
 * Supports list views with a pool of reusable cells, a recorder that gathers changes, and helpers
 * for the view hierarchy. Cells return to the pool under their reuse identifier and are handed out
 * again before a factory is asked for new ones. Changes recorded between begin and end reach the
 * apply callback together; outside such a pair each one is applied at once.
 */
#include "platform/ui/ListSupport.h"

#include "platform/ui/ListUpdates.h"
#include "platform/ui/TableView.h"

namespace ui::detail {

void CellPool::registerFactory(const std::string& reuseIdentifier, Factory factory)
{
    factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> CellPool::take(const std::string& reuseIdentifier)
{
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        // The cell recycled last goes out first, and only pooled cells get prepareForReuse; fresh
        // ones skip it.
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end() || !factory->second)
        return nullptr;
    auto cell = factory->second();
    // Stamping the identifier is what lets recycle file the cell under the same key later.
    if (cell)
        cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

std::shared_ptr<TableViewCell> CellPool::plainCell(const std::string& reuseIdentifier)
{
    auto cell = std::make_shared<TableViewCell>();
    cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

void CellPool::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    if (!cell)
        return;
    cell->removeFromSuperview();
    cell->setSelected(false);
    // A cell without an identifier is not kept, as no pool could offer it again.
    if (!cell->reuseIdentifier_.empty())
        pool_[cell->reuseIdentifier_].push_back(cell);
}

// Clears the caller's pointer too; a cell with an identifier lives on in the pool, while another
// view lasts only if something else owns it.
void CellPool::recycleView(std::shared_ptr<View>& view)
{
    if (!view)
        return;
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view))
        recycle(cell);
    else
        view->removeFromSuperview();
    view.reset();
}

UpdateBatch::UpdateBatch(Apply apply) : apply_(std::move(apply)) {}

UpdateBatch::~UpdateBatch() = default;

void UpdateBatch::record(const std::function<void(ListUpdates&)>& change)
{
    if (!pending_)
        pending_ = std::make_unique<ListUpdates>();
    change(*pending_);
    if (depth_ == 0) {
        // Moving the batch out first leaves pending_ null, so a change recorded from within apply_
        // starts a fresh batch.
        auto updates = std::move(pending_);
        apply_(*updates);
    }
}

namespace {
template <class Container, class Value>
void addAll(Container& container, const std::vector<Value>& values)
{
    container.insert(values.begin(), values.end());
}
}

void UpdateBatch::reloadSections(const std::vector<int>& sections)
{
    record([&](ListUpdates& updates) { addAll(updates.reloadSections, sections); });
}

void UpdateBatch::insertSections(const std::vector<int>& sections)
{
    record([&](ListUpdates& updates) { addAll(updates.insertSections, sections); });
}

void UpdateBatch::deleteSections(const std::vector<int>& sections)
{
    record([&](ListUpdates& updates) { addAll(updates.deleteSections, sections); });
}

void UpdateBatch::insertRows(const std::vector<IndexPath>& indexPaths)
{
    record([&](ListUpdates& updates) { addAll(updates.insertRows, indexPaths); });
}

void UpdateBatch::deleteRows(const std::vector<IndexPath>& indexPaths)
{
    record([&](ListUpdates& updates) { addAll(updates.deleteRows, indexPaths); });
}

void UpdateBatch::reloadRows(const std::vector<IndexPath>& indexPaths)
{
    record([&](ListUpdates& updates) { addAll(updates.reloadRows, indexPaths); });
}

void UpdateBatch::move(IndexPath from, IndexPath to)
{
    // Moves keep the order in which they were recorded.
    record([&](ListUpdates& updates) { updates.moves.emplace_back(from, to); });
}

// Pairs may nest: begin, begin, deleteRows, end, end applies once, at the second end. The batch is
// created here, so an empty pair still calls apply_.
void UpdateBatch::begin()
{
    if (!pending_)
        pending_ = std::make_unique<ListUpdates>();
    ++depth_;
}

void UpdateBatch::end()
{
    // An end without its begin is ignored, which keeps the depth from going below zero.
    if (depth_ == 0)
        return;
    if (--depth_ == 0 && pending_) {
        auto updates = std::move(pending_);
        apply_(*updates);
    }
}

void attach(View& owner, const std::shared_ptr<View>& view)
{
    // A view already under the owner is left alone, so calling this repeatedly does not add it
    // again.
    if (view && view->superview() != &owner)
        owner.addSubview(view);
}

// Climbs from the view itself to the cell that is a direct child of owner. With a list nested
// inside a cell, the inner list's cells are passed over because their superview is not owner. Null
// when no such cell is found.
const TableViewCell* cellHolding(const View& owner, const View& view)
{
    for (const View* current = &view; current; current = current->superview())
        if (current->superview() == &owner)
            if (auto* cell = dynamic_cast<const TableViewCell*>(current))
                return cell;
    return nullptr;
}

}
