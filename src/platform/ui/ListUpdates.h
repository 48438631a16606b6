#pragma once
// Batch updates of the cells of a table or collection, kept apart from both views: deletes
// and reloads refer to the rows before the update, inserts and move targets to the rows after.
#include "platform/ui/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ui::detail {

struct ListUpdates {
    std::set<int> deleteSections;
    std::set<int> insertSections;
    std::set<int> reloadSections;
    std::set<IndexPath> deleteRows;
    std::set<IndexPath> insertRows;
    std::set<IndexPath> reloadRows;
    std::vector<std::pair<IndexPath, IndexPath>> moves;
};

// The new sections: nothing for a section to load whole, else its cells where a null cell is
// one to ask the data source for. Nothing at all when the counts do not match the updates;
// every cell not carried over has been handed to `recycle`.
template <class Cell>
std::optional<std::vector<std::optional<std::vector<std::shared_ptr<Cell>>>>> applyListUpdates(
    std::vector<std::vector<std::shared_ptr<Cell>>> old, const ListUpdates& updates, const std::vector<int>& newRows,
    const std::function<void(const std::shared_ptr<Cell>&)>& recycle)
{
    using Cells = std::vector<std::shared_ptr<Cell>>;
    std::vector<std::optional<Cells>> work;
    std::map<IndexPath, std::shared_ptr<Cell>> arriving;
    auto valid = [&](IndexPath path) {
        return path.section >= 0 && path.section < static_cast<int>(old.size()) && path.row >= 0
            && path.row < static_cast<int>(old[static_cast<std::size_t>(path.section)].size());
    };
    auto cellAt = [&](IndexPath path) -> std::shared_ptr<Cell>& {
        return old[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
    };
    auto fail = [&]() -> std::optional<std::vector<std::optional<Cells>>> {
        for (auto& section : work)
            if (section)
                for (auto& cell : *section)
                    if (cell)
                        recycle(cell);
        for (auto& [path, cell] : arriving)
            if (cell)
                recycle(cell);
        for (auto& section : old)
            for (auto& cell : section)
                if (cell)
                    recycle(cell);
        return std::nullopt;
    };

    std::set<IndexPath> movedOut;
    for (auto& [from, to] : updates.moves) {
        if (!valid(from))
            return fail();
        arriving[to] = cellAt(from);
        cellAt(from) = nullptr;
        movedOut.insert(from);
    }
    for (std::size_t s = 0; s < old.size(); ++s) {
        int section = static_cast<int>(s);
        if (updates.deleteSections.count(section) || updates.reloadSections.count(section)) {
            for (auto& cell : old[s])
                if (cell)
                    recycle(cell);
            old[s].clear();
            if (updates.reloadSections.count(section))
                work.emplace_back(std::nullopt);
            continue;
        }
        Cells cells;
        for (std::size_t r = 0; r < old[s].size(); ++r) {
            IndexPath path{section, static_cast<int>(r)};
            auto& cell = old[s][r];
            if (movedOut.count(path))
                continue;
            if (updates.deleteRows.count(path)) {
                if (cell)
                    recycle(cell);
                cell = nullptr;
                continue;
            }
            if (updates.reloadRows.count(path)) {
                if (cell)
                    recycle(cell);
                cell = nullptr;
                cells.push_back(nullptr);
                continue;
            }
            cells.push_back(cell);
            cell = nullptr;
        }
        old[s].clear();
        work.emplace_back(std::move(cells));
    }
    old.clear();
    for (int section : updates.insertSections) {
        if (section < 0 || section > static_cast<int>(work.size()))
            return fail();
        work.insert(work.begin() + section, std::nullopt);
    }
    if (work.size() != newRows.size())
        return fail();
    for (auto& path : updates.insertRows)
        arriving.emplace(path, nullptr);
    for (auto it = arriving.begin(); it != arriving.end();) {
        auto [path, cell] = *it;
        it = arriving.erase(it);
        if (path.section < 0 || path.section >= static_cast<int>(work.size())) {
            if (cell)
                recycle(cell);
            return fail();
        }
        auto& section = work[static_cast<std::size_t>(path.section)];
        if (!section) {
            if (cell)
                recycle(cell);
            continue;
        }
        if (path.row < 0 || path.row > static_cast<int>(section->size())) {
            if (cell)
                recycle(cell);
            return fail();
        }
        section->insert(section->begin() + path.row, cell);
    }
    for (std::size_t s = 0; s < work.size(); ++s)
        if (work[s] && static_cast<int>(work[s]->size()) != newRows[s])
            return fail();
    return work;
}

// Carries whole sections through the updates: a surviving section keeps its own views and the
// cells the updates leave it; the others come back default-made with a null cell for each row
// and are marked fresh. Nothing when the updates do not match the counts; every view and cell
// has then been recycled and no section is left.
template <class Section, class Cell>
std::optional<std::vector<bool>> applySectionUpdates(std::vector<Section>& sections, const ListUpdates& updates,
    const std::vector<int>& newRows, const std::function<void(Section&)>& recycleViews,
    const std::function<void(const std::shared_ptr<Cell>&)>& recycle)
{
    std::vector<std::optional<Section>> kept;
    std::vector<std::vector<std::shared_ptr<Cell>>> oldCells;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        oldCells.push_back(std::move(sections[s].cells));
        int section = static_cast<int>(s);
        if (updates.deleteSections.count(section) || updates.reloadSections.count(section)) {
            recycleViews(sections[s]);
            if (updates.reloadSections.count(section))
                kept.emplace_back(std::nullopt);
            continue;
        }
        kept.emplace_back(std::move(sections[s]));
    }
    for (int section : updates.insertSections)
        if (section >= 0 && section <= static_cast<int>(kept.size()))
            kept.insert(kept.begin() + section, std::nullopt);

    auto cells = applyListUpdates<Cell>(std::move(oldCells), updates, newRows, recycle);
    sections.clear();
    if (!cells || kept.size() != cells->size()) {
        for (auto& section : kept)
            if (section)
                recycleViews(*section);
        return std::nullopt;
    }
    sections.resize(newRows.size());
    std::vector<bool> fresh(newRows.size(), false);
    for (std::size_t s = 0; s < newRows.size(); ++s) {
        if (kept[s] && (*cells)[s]) {
            sections[s] = std::move(*kept[s]);
            sections[s].cells = std::move(*(*cells)[s]);
        } else {
            fresh[s] = true;
            sections[s].cells.assign(static_cast<std::size_t>(newRows[s]), nullptr);
        }
    }
    return fresh;
}

}
