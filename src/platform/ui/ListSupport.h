#pragma once
// What tables and collections share: the pool of reusable cells, the queue of batch updates,
// and look-ups over sections that hold their cells in `cells`.
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;
class TableViewCell;

namespace detail {

struct ListUpdates;

// Cells waiting for reuse, by reuse identifier, and the factories that make new ones.
class CellPool {
public:
    using Factory = std::function<std::shared_ptr<TableViewCell>()>;

    void registerFactory(const std::string& reuseIdentifier, Factory factory);
    // A pooled cell (after prepareForReuse), else one from the identifier's factory; nothing
    // when neither gives one.
    std::shared_ptr<TableViewCell> take(const std::string& reuseIdentifier);
    // A plain cell that goes back to the identifier's pool when recycled.
    static std::shared_ptr<TableViewCell> plainCell(const std::string& reuseIdentifier);
    // Takes the cell off screen, deselected, and pools it when it has a reuse identifier.
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    // A header or footer: pooled when it is a reusable cell, else only taken off screen.
    void recycleView(std::shared_ptr<View>& view);

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
};

// Updates recorded between begin and end are applied together; one recorded outside a batch
// is applied at once.
class UpdateBatch {
public:
    using Apply = std::function<void(const ListUpdates&)>;

    explicit UpdateBatch(Apply apply);
    ~UpdateBatch();

    void reloadSections(const std::vector<int>& sections);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void insertRows(const std::vector<IndexPath>& indexPaths);
    void deleteRows(const std::vector<IndexPath>& indexPaths);
    void reloadRows(const std::vector<IndexPath>& indexPaths);
    void move(IndexPath from, IndexPath to);
    void begin();
    // An end without a begin does nothing.
    void end();

private:
    void record(const std::function<void(ListUpdates&)>& change);

    Apply apply_;
    std::unique_ptr<ListUpdates> pending_;
    int depth_ = 0;
};

// Adds the view to the owner unless it is there already.
void attach(View& owner, const std::shared_ptr<View>& view);
// The cell among the owner's subviews that holds the view, if any.
const TableViewCell* cellHolding(const View& owner, const View& view);

template <class Section>
bool validIndexPath(const std::vector<Section>& sections, IndexPath indexPath)
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections.size()) && indexPath.row >= 0
        && indexPath.row < static_cast<int>(sections[static_cast<std::size_t>(indexPath.section)].cells.size());
}

template <class Section>
int cellCount(const std::vector<Section>& sections, int section)
{
    if (section < 0 || section >= static_cast<int>(sections.size()))
        return 0;
    return static_cast<int>(sections[static_cast<std::size_t>(section)].cells.size());
}

template <class Section>
TableViewCell* cellAt(const std::vector<Section>& sections, IndexPath indexPath)
{
    if (!validIndexPath(sections, indexPath))
        return nullptr;
    return sections[static_cast<std::size_t>(indexPath.section)].cells[static_cast<std::size_t>(indexPath.row)].get();
}

template <class Section>
std::optional<IndexPath> indexPathOf(const std::vector<Section>& sections, const TableViewCell& cell)
{
    for (std::size_t s = 0; s < sections.size(); ++s)
        for (std::size_t r = 0; r < sections[s].cells.size(); ++r)
            if (sections[s].cells[r].get() == &cell)
                return IndexPath{static_cast<int>(s), static_cast<int>(r)};
    return std::nullopt;
}

template <class Section>
std::vector<TableViewCell*> allCells(const std::vector<Section>& sections)
{
    std::vector<TableViewCell*> cells;
    for (auto& section : sections)
        for (auto& cell : section.cells)
            cells.push_back(cell.get());
    return cells;
}

template <class Section, class Keep>
std::vector<IndexPath> indexPathsWhere(const std::vector<Section>& sections, Keep keep)
{
    std::vector<IndexPath> paths;
    for (std::size_t s = 0; s < sections.size(); ++s)
        for (std::size_t r = 0; r < sections[s].cells.size(); ++r)
            if (keep(sections[s].cells[r]))
                paths.push_back({static_cast<int>(s), static_cast<int>(r)});
    return paths;
}

template <class Section>
std::vector<IndexPath> allIndexPaths(const std::vector<Section>& sections)
{
    return indexPathsWhere(sections, [](auto&) { return true; });
}

// The index paths of the cells that are selected, in order.
template <class Section>
std::vector<IndexPath> selectedIndexPaths(const std::vector<Section>& sections)
{
    return indexPathsWhere(sections, [](auto& cell) { return cell->isSelected(); });
}

// Programmatic selection, without delegate calls: no path clears the selection; a valid path
// is selected, alone unless several may be. `current` is the selection in the order the view
// lists it. Answers whether the path is now selected.
template <class Section>
bool select(const std::vector<Section>& sections, std::vector<IndexPath>& selected,
    const std::vector<IndexPath>& current, std::optional<IndexPath> indexPath, bool allowsMultiple)
{
    if (indexPath && !validIndexPath(sections, *indexPath))
        return false;
    for (auto path : current) {
        if (indexPath && (allowsMultiple || path == *indexPath))
            continue;
        selected.erase(std::remove(selected.begin(), selected.end(), path), selected.end());
        if (auto* cell = cellAt(sections, path))
            cell->setSelected(false);
    }
    if (!indexPath)
        return false;
    if (std::find(selected.begin(), selected.end(), *indexPath) == selected.end())
        selected.push_back(*indexPath);
    if (auto* cell = cellAt(sections, *indexPath))
        cell->setSelected(true);
    return true;
}

}
}
