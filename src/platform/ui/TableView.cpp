/*
 * Builds a scrolling list of sections from a data source and delegate, keeping a live cell for
 * each row and stacking everything from top to bottom. Queries that need rows call ensureLoaded,
 * which runs loadAll when the table is stale. Batch changes reach applyUpdates through updates_;
 * it carries surviving cells over and falls back to a full reload when the counts disagree. Both
 * paths measure heights, make cells, bring selected_ in line and finish with place. Cells leave
 * through pool_ and come back through the dequeue methods. User actions consult the delegate and
 * return a message when they are not possible.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/ListUpdates.h"

#include <iostream>

namespace ui {

namespace {
// Headers and footers share one pool with the rows; the prefix keeps a header and a cell
// registered under the same identifier apart. Registering and dequeuing must both add it.
const std::string headerPoolPrefix = "\x01header:";
constexpr double automaticHeaderHeight = 28;
}

// --- Cells --------------------------------------------------------------------------------

TableViewCell::TableViewCell() : contentView_(std::make_shared<View>())
{
    addSubview(contentView_);
}

// Created on first use, as are the detail label and the image, so a cell holds only the parts it
// was asked for.
Label& TableViewCell::textLabel()
{
    if (!textLabel_)
        textLabel_ = contentView_->add<Label>();
    return *textLabel_;
}

Label& TableViewCell::detailTextLabel()
{
    if (!detailTextLabel_)
        detailTextLabel_ = contentView_->add<Label>();
    return *detailTextLabel_;
}

ImageView& TableViewCell::imageView()
{
    if (!imageView_)
        imageView_ = contentView_->add<ImageView>();
    return *imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (accessoryView_)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_)
        addSubview(accessoryView_);
}

std::string TableViewCell::consoleValue() const
{
    std::string shown = textLabel_ ? textLabel_->text() : std::string{};
    if (detailTextLabel_ && !detailTextLabel_->text().empty())
        shown += (shown.empty() ? "" : " · ") + detailTextLabel_->text();
    return shown;
}

std::vector<std::string> TableViewCell::consoleState() const
{
    std::vector<std::string> words;
    if (selected_)
        words.push_back("seleccionada");
    if (accessoryType_ == CellAccessoryType::checkmark)
        words.push_back("marcada");
    return words;
}

// --- Delegate defaults --------------------------------------------------------------------

double TableViewDelegate::heightForRow(TableView& table, IndexPath)
{
    return table.rowHeight();
}

double TableViewDelegate::heightForHeader(TableView& table, int)
{
    return table.sectionHeaderHeight();
}

double TableViewDelegate::heightForFooter(TableView& table, int)
{
    return table.sectionFooterHeight();
}

// --- TableView ----------------------------------------------------------------------------

TableView::TableView(TableViewStyle style)
    : style_(style), updates_([this](const detail::ListUpdates& updates) { applyUpdates(updates); })
{
}

TableView::~TableView() = default;

// Only marks the table as stale. The old sections stay until the next query or layout, when
// loadAll recycles them and asks the new source; reloadData does this at once.
void TableView::setDataSource(TableViewDataSource* dataSource)
{
    dataSource_ = dataSource;
    loaded_ = false;
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    delegate_ = delegate;
    loaded_ = false;
}

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory)
{
    pool_.registerFactory(reuseIdentifier, std::move(factory));
}

void TableView::registerHeaderFooter(const std::string& reuseIdentifier, CellFactory factory)
{
    pool_.registerFactory(headerPoolPrefix + reuseIdentifier, std::move(factory));
}

// Unlike the overload without an index path, which may return nothing, this one logs the failed
// look-up and hands out a plain cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath)
{
    if (auto cell = dequeueReusableCell(reuseIdentifier))
        return cell;
    std::clog << "ui: la tabla «" << identifier() << "» no tiene celda registrada para «" << reuseIdentifier << "»" << std::endl;
    return detail::CellPool::plainCell(reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier)
{
    return pool_.take(reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableHeaderFooterView(const std::string& reuseIdentifier)
{
    return pool_.take(headerPoolPrefix + reuseIdentifier);
}

// Empties the section but leaves heights and headerTitle. During a batch update the cells have
// already been moved out, so only the header and footer are recycled here.
void TableView::recycleSection(Section& section)
{
    for (auto& cell : section.cells)
        pool_.recycle(cell);
    section.cells.clear();
    pool_.recycleView(section.header);
    pool_.recycleView(section.footer);
}

void TableView::ensureLoaded()
{
    // loading_ stops data source and delegate callbacks from starting a second load while one
    // runs; what they query meanwhile is the part built so far.
    if (!loaded_ && !loading_)
        loadAll();
}

// heights must already have one entry for each row. Negative results are stored as they come and
// mean automatic; place and heightOfRow resolve them.
void TableView::measure(int s)
{
    auto& section = sections_[static_cast<std::size_t>(s)];
    section.headerHeight = delegate_ ? delegate_->heightForHeader(*this, s) : sectionHeaderHeight_;
    for (std::size_t r = 0; r < section.heights.size(); ++r)
        section.heights[r] = delegate_ ? delegate_->heightForRow(*this, {s, static_cast<int>(r)}) : rowHeight_;
    section.footerHeight = delegate_ ? delegate_->heightForFooter(*this, s) : sectionFooterHeight_;
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath indexPath)
{
    auto cell = dataSource_->cellForRow(*this, indexPath);
    // A blank cell stands in for a missing one, because null in section.cells means a cell still
    // to be made during an update.
    if (!cell) {
        std::clog << "ui: la tabla «" << identifier() << "» recibió una celda vacía" << std::endl;
        cell = std::make_shared<TableViewCell>();
    }
    // A pooled cell may come from another row, so its state is set from the table's before it is
    // shown. On a reload, a selected row is selected again by its index path.
    cell->setEditing(editing_);
    cell->setSelected(std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end());
    detail::attach(*this, cell);
    // Called last, so the delegate sees the cell attached and with its state set, and its changes
    // are not overwritten.
    if (delegate_)
        delegate_->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void TableView::loadAll()
{
    if (!dataSource_) {
        for (auto& section : sections_)
            recycleSection(section);
        sections_.clear();
        loaded_ = true;
        return;
    }
    loading_ = true;
    // Cells go back to the pool before the data source is asked, which lets cellForRow dequeue the
    // very cells just taken off.
    for (auto& section : sections_)
        recycleSection(section);
    sections_.clear();
    int count = std::max(0, dataSource_->numberOfSections(*this));
    sections_.resize(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s)
        sections_[static_cast<std::size_t>(s)].heights.resize(
            static_cast<std::size_t>(std::max(0, dataSource_->numberOfRows(*this, s))));
    // All heights are known before the first cell is made; the size of heights then tells the next
    // loop how many cells a section needs.
    for (int s = 0; s < count; ++s)
        measure(s);
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        section.headerTitle = dataSource_->titleForHeader(*this, s);
        section.header = delegate_ ? delegate_->viewForHeader(*this, s) : nullptr;
        detail::attach(*this, section.header);
        for (std::size_t r = 0; r < section.heights.size(); ++r)
            section.cells.push_back(makeCell({s, static_cast<int>(r)}));
        section.footer = delegate_ ? delegate_->viewForFooter(*this, s) : nullptr;
        detail::attach(*this, section.footer);
    }
    // Selections are kept across the reload by position; row 1.5 is dropped if section 1 now has 4
    // rows.
    selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [&](IndexPath p) { return !validRow(p); }),
        selected_.end());
    loaded_ = true;
    loading_ = false;
    place();
}

void TableView::reloadData()
{
    loaded_ = false;
    loadAll();
}

void TableView::applyUpdates(const detail::ListUpdates& updates)
{
    if (!loaded_ || !dataSource_) {
        reloadData();
        return;
    }
    loading_ = true;
    // The data source must already hold the new state. With 3 rows, one deletion and two
    // insertions it has to report 4, otherwise the update is given up.
    int count = std::max(0, dataSource_->numberOfSections(*this));
    std::vector<int> rows;
    for (int s = 0; s < count; ++s)
        rows.push_back(std::max(0, dataSource_->numberOfRows(*this, s)));

    // Sections keep their header and footer when they survive the update.
    auto fresh = detail::applySectionUpdates<Section, TableViewCell>(sections_, updates, rows,
        [this](Section& section) { recycleSection(section); },
        [this](const std::shared_ptr<TableViewCell>& cell) { pool_.recycle(cell); });
    // The failed attempt has recycled the cells and views and left sections_ empty, so the reload
    // starts from nothing.
    if (!fresh) {
        std::clog << "ui: la tabla «" << identifier() << "» recibió una actualización que no cuadra con su fuente de datos; "
                     "se recarga entera" << std::endl;
        loading_ = false;
        reloadData();
        return;
    }
    // Rows may have shifted, so the old heights no longer match their positions; the zeros are
    // placeholders that measure overwrites.
    for (std::size_t s = 0; s < sections_.size(); ++s)
        sections_[s].heights.assign(static_cast<std::size_t>(rows[s]), 0);
    for (int s = 0; s < count; ++s)
        measure(s);
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        if ((*fresh)[static_cast<std::size_t>(s)]) {
            section.headerTitle = dataSource_->titleForHeader(*this, s);
            section.header = delegate_ ? delegate_->viewForHeader(*this, s) : nullptr;
            detail::attach(*this, section.header);
        }
        // Null marks an inserted or reloaded row, or a row of a fresh section. Carried-over cells
        // are left alone and get no second willDisplayCell.
        for (std::size_t r = 0; r < section.cells.size(); ++r)
            if (!section.cells[r])
                section.cells[r] = makeCell({s, static_cast<int>(r)});
        if ((*fresh)[static_cast<std::size_t>(s)]) {
            section.footer = delegate_ ? delegate_->viewForFooter(*this, s) : nullptr;
            detail::attach(*this, section.footer);
        }
    }
    // Carried cells keep their selected flag, so the paths are read back from the cells: with 0.3
    // selected, deleting 0.1 leaves 0.2 in selected_.
    selected_ = detail::selectedIndexPaths(sections_);
    loading_ = false;
    place();
}

// Like the methods below, records the change in updates_: inside a batch it waits for endUpdates,
// outside it is applied at once, so the data source must be changed beforehand. The animation is
// ignored.
void TableView::reloadSections(const std::vector<int>& sections, RowAnimation)
{
    updates_.reloadSections(sections);
}

void TableView::insertSections(const std::vector<int>& sections, RowAnimation)
{
    updates_.insertSections(sections);
}

void TableView::deleteSections(const std::vector<int>& sections, RowAnimation)
{
    updates_.deleteSections(sections);
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation)
{
    updates_.insertRows(indexPaths);
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation)
{
    updates_.deleteRows(indexPaths);
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation)
{
    updates_.reloadRows(indexPaths);
}

void TableView::moveRow(IndexPath from, IndexPath to)
{
    updates_.move(from, to);
}

void TableView::performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion)
{
    beginUpdates();
    if (updates)
        updates();
    endUpdates();
    // Completion runs before this method returns and gets true, even when the update ended in a
    // full reload.
    if (completion)
        completion(true);
}

void TableView::beginUpdates()
{
    // Loading now captures the rows as they are before the caller changes its data; loaded later,
    // they would already include the change and the recorded updates would not fit.
    ensureLoaded();
    updates_.begin();
}

void TableView::endUpdates()
{
    updates_.end();
}

int TableView::numberOfSections()
{
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section)
{
    ensureLoaded();
    return detail::cellCount(sections_, section);
}

bool TableView::validRow(IndexPath indexPath)
{
    return detail::validIndexPath(sections_, indexPath);
}

TableViewCell* TableView::cellForRow(IndexPath indexPath)
{
    ensureLoaded();
    return detail::cellAt(sections_, indexPath);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    ensureLoaded();
    return detail::indexPathOf(sections_, cell);
}

std::optional<IndexPath> TableView::indexPathForView(const View& view)
{
    // cellHolding looks among the table's subviews, so it may find a header built from a cell;
    // indexPathForCell then gives nothing, as it searches row cells only.
    auto* cell = detail::cellHolding(*this, view);
    return cell ? indexPathForCell(*cell) : std::nullopt;
}

// Each row has a cell, on screen or not, so this is the whole table. The same goes for
// indexPathsForVisibleRows.
std::vector<TableViewCell*> TableView::visibleCells()
{
    ensureLoaded();
    return detail::allCells(sections_);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureLoaded();
    return detail::allIndexPaths(sections_);
}

View* TableView::headerView(int section)
{
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return nullptr;
    return sections_[static_cast<std::size_t>(section)].header.get();
}

View* TableView::footerView(int section)
{
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return nullptr;
    return sections_[static_cast<std::size_t>(section)].footer.get();
}

double TableView::heightOfRow(IndexPath indexPath)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return 0;
    double height = sections_[static_cast<std::size_t>(indexPath.section)].heights[static_cast<std::size_t>(indexPath.row)];
    return height < 0 ? estimatedRowHeight_ : height;
}

Rect TableView::rectForRow(IndexPath indexPath)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return {};
    if (auto* cell = cellForRow(indexPath))
        return cell->frame();
    return {};
}

// Stacks everything with a running y. With a table header 50 high, an automatic section header
// that has a title, and rows of 44, the section header sits at 50, the first row at 50 + 28 = 78
// and the second at 122. It does not load, since loadAll itself calls it.
void TableView::place()
{
    double width = frame().size.width;
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    auto resolve = [](double height, bool hasContent) { return height < 0 ? (hasContent ? automaticHeaderHeight : 0) : height; };
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        auto& section = sections_[s];
        // A title without a header view still takes up room. Only negative heights are automatic;
        // a height of 0 stays 0.
        double headerHeight = resolve(section.headerHeight, section.header || section.headerTitle);
        if (section.header)
            section.header->setFrame({0, y, width, headerHeight});
        y += headerHeight;
        for (std::size_t r = 0; r < section.cells.size(); ++r) {
            double height = section.heights[r] < 0 ? estimatedRowHeight_ : section.heights[r];
            if (section.cells[r])
                section.cells[r]->setFrame({0, y, width, height});
            y += height;
        }
        double footerHeight = resolve(section.footerHeight, section.footer != nullptr);
        if (section.footer)
            section.footer->setFrame({0, y, width, footerHeight});
        y += footerHeight;
    }
    // The table footer keeps its own height and is given the table's width and the final y; the
    // table header's frame is only read.
    if (tableFooterView_) {
        auto footer = tableFooterView_->frame();
        tableFooterView_->setFrame({0, y, width, footer.size.height});
        y += footer.size.height;
    }
    setContentSize({width, y});
}

void TableView::layoutSubviews()
{
    ensureLoaded();
    place();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (tableHeaderView_)
        tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_)
        insertSubview(tableHeaderView_, 0);
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (tableFooterView_)
        tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_)
        addSubview(tableFooterView_);
}

void TableView::selectRow(std::optional<IndexPath> indexPath, bool, ScrollPosition position)
{
    ensureLoaded();
    // select answers true only for a path that is given and valid, so the dereference below holds.
    if (detail::select(sections_, selected_, indexPathsForSelectedRows(), indexPath, allowsMultipleSelection_)
        && position != ScrollPosition::none)
        scrollToRow(*indexPath, position, false);
}

void TableView::deselectRow(IndexPath indexPath, bool)
{
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto* cell = cellForRow(indexPath))
        cell->setSelected(false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (selected_.empty())
        return std::nullopt;
    // selected_ is in the order of selection, so the smallest path is looked up: after choosing
    // 1.0 and then 0.2 the answer is 0.2.
    return *std::min_element(selected_.begin(), selected_.end());
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    auto paths = selected_;
    std::sort(paths.begin(), paths.end());
    return paths;
}

void TableView::setEditing(bool editing, bool animated)
{
    // Set first because visibleCells may load the table, and makeCell reads editing_.
    editing_ = editing;
    for (auto* cell : visibleCells())
        cell->setEditing(editing, animated);
}

void TableView::scrollToRow(IndexPath indexPath, ScrollPosition, bool animated)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return;
    lastScrolledRow_ = indexPath;
    auto rect = rectForRow(indexPath);
    // The requested position plays no part: the offset goes to the row's top, and never below 0.
    setContentOffset({contentOffset().x, std::max(0.0, rect.minY())}, animated);
}

// Returns a message when the row is missing or selection is off. A refusal by the delegate returns
// nothing, just like success.
std::optional<std::string> TableView::userSelectRow(IndexPath indexPath)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return "la tabla «" + identifier() + "» no tiene la fila " + std::to_string(indexPath.section) + "."
            + std::to_string(indexPath.row);
    if (editing_ ? !allowsSelectionDuringEditing_ : !allowsSelection_)
        return "la tabla «" + identifier() + "» no admite selección";
    bool alreadySelected = std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end();
    // With multiple selection a second tap turns the row off. In single selection a repeated tap
    // goes on and can reach didSelectRow again.
    if (allowsMultipleSelection_ && alreadySelected) {
        auto target = delegate_ ? delegate_->willDeselectRow(*this, indexPath) : indexPath;
        if (!target)
            return std::nullopt;
        deselectRow(*target, false);
        if (delegate_)
            delegate_->didDeselectRow(*this, *target);
        return std::nullopt;
    }
    auto target = delegate_ ? delegate_->willSelectRow(*this, indexPath) : std::optional<IndexPath>(indexPath);
    // The delegate may send the choice to another row, which is checked anew, or refuse it.
    if (!target || !validRow(*target))
        return std::nullopt;
    if (!allowsMultipleSelection_) {
        // indexPathsForSelectedRows returns a copy, which matters because deselectRow erases from
        // selected_ during the loop. Old rows are reported before didSelectRow announces the new
        // one.
        for (auto previous : indexPathsForSelectedRows()) {
            if (previous == *target)
                continue;
            deselectRow(previous, false);
            if (delegate_)
                delegate_->didDeselectRow(*this, previous);
        }
    }
    if (std::find(selected_.begin(), selected_.end(), *target) == selected_.end())
        selected_.push_back(*target);
    if (auto* cell = cellForRow(*target))
        cell->setSelected(true);
    if (delegate_)
        delegate_->didSelectRow(*this, *target);
    return std::nullopt;
}

std::vector<SwipeActionsConfiguration> TableView::swipeConfigurations(IndexPath indexPath)
{
    std::vector<SwipeActionsConfiguration> configurations;
    auto trailing = delegate_ ? delegate_->trailingSwipeActions(*this, indexPath) : std::nullopt;
    // A configuration from the delegate replaces the built-in delete action, even when it has no
    // actions. Otherwise delete is offered if the data source lets the row be edited and the
    // delegate, if there is one, wants the remove style.
    if (trailing) {
        configurations.push_back(std::move(*trailing));
    } else if (dataSource_ && dataSource_->canEditRow(*this, indexPath)
        && (!delegate_ || delegate_->editingStyleForRow(*this, indexPath) == CellEditingStyle::remove)) {
        auto title = delegate_ ? delegate_->titleForDeleteConfirmationButton(*this, indexPath) : std::nullopt;
        ContextualAction remove;
        remove.style = ContextualActionStyle::destructive;
        remove.title = title.value_or(defaultDeleteTitle);
        // The handler keeps the table pointer and the path, so it must run while the table exists
        // and the row is still at that place. The data source is checked again as it may have been
        // cleared since.
        remove.handler = [this, indexPath](ContextualAction&, View&, std::function<void(bool)> done) {
            if (dataSource_)
                dataSource_->commitEditingStyle(*this, CellEditingStyle::remove, indexPath);
            if (done)
                done(true);
        };
        configurations.push_back({{std::move(remove)}, true});
    }
    // Trailing comes before leading, which decides which of two actions with the same title
    // userSwipe runs.
    if (auto leading = delegate_ ? delegate_->leadingSwipeActions(*this, indexPath) : std::nullopt)
        configurations.push_back(std::move(*leading));
    return configurations;
}

std::vector<std::string> TableView::swipeActionTitles(IndexPath indexPath)
{
    ensureLoaded();
    std::vector<std::string> titles;
    if (!validRow(indexPath))
        return titles;
    for (auto& configuration : swipeConfigurations(indexPath))
        for (auto& action : configuration.actions)
            titles.push_back(action.title);
    return titles;
}

std::optional<std::string> TableView::userSwipe(IndexPath indexPath, const std::string& actionTitle)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return "la tabla «" + identifier() + "» no tiene la fila " + std::to_string(indexPath.section) + "."
            + std::to_string(indexPath.row);
    auto configurations = swipeConfigurations(indexPath);
    std::string offered;
    for (auto& configuration : configurations) {
        for (auto& action : configuration.actions) {
            if (action.title == actionTitle) {
                // Holding the cell keeps it alive while the handler runs, which may delete this
                // very row and recycle its cell.
                auto keepCell = sections_[static_cast<std::size_t>(indexPath.section)]
                                    .cells[static_cast<std::size_t>(indexPath.row)];
                if (action.handler)
                    action.handler(action, keepCell ? static_cast<View&>(*keepCell) : static_cast<View&>(*this),
                        [](bool) {});
                return std::nullopt;
            }
            offered += (offered.empty() ? "" : ", ") + ("«" + action.title + "»");
        }
    }
    if (offered.empty())
        return "la fila no ofrece acciones al deslizar";
    return "la fila no ofrece «" + actionTitle + "»; ofrece " + offered;
}

std::optional<std::string> TableView::userMoveRow(IndexPath from, IndexPath to)
{
    ensureLoaded();
    if (!editing_)
        return "la tabla «" + identifier() + "» no está en modo edición";
    if (!validRow(from))
        return "la tabla «" + identifier() + "» no tiene la fila " + std::to_string(from.section) + "."
            + std::to_string(from.row);
    if (!dataSource_ || !dataSource_->canMoveRow(*this, from))
        return "la fila no se puede mover";
    if (to.section < 0 || to.section >= static_cast<int>(sections_.size()) || to.row < 0)
        return "destino fuera de la tabla";
    auto& source = sections_[static_cast<std::size_t>(from.section)];
    auto& destinationRows = sections_[static_cast<std::size_t>(to.section)];
    // Within one section the moved row leaves a gap, so with 4 rows the last target is 3; in
    // another section with 4 rows it is 4, the end.
    int limit = static_cast<int>(destinationRows.cells.size()) - (from.section == to.section ? 1 : 0);
    if (to.row > limit)
        return "destino fuera de la tabla";
    IndexPath target = delegate_ ? delegate_->targetIndexPathForMove(*this, from, to) : to;
    // A section outside the table puts the row back where it was; a row out of range is clamped to
    // the section the delegate chose.
    if (target.section < 0 || target.section >= static_cast<int>(sections_.size()))
        target = from;
    auto& destination = sections_[static_cast<std::size_t>(target.section)];
    int targetLimit = static_cast<int>(destination.cells.size()) - (from.section == target.section ? 1 : 0);
    target.row = std::clamp(target.row, 0, std::max(0, targetLimit));
    // The copy keeps the cell alive between erase and insert. The target counts rows after the
    // removal: moving 0 to 2 in A B C D gives B C D, then B C A D.
    auto cell = source.cells[static_cast<std::size_t>(from.row)];
    double height = source.heights[static_cast<std::size_t>(from.row)];
    source.cells.erase(source.cells.begin() + from.row);
    source.heights.erase(source.heights.begin() + from.row);
    destination.cells.insert(destination.cells.begin() + target.row, cell);
    // Heights run parallel to cells and must move with them, as place reads both by the same
    // index.
    destination.heights.insert(destination.heights.begin() + target.row, height);
    selected_ = detail::selectedIndexPaths(sections_);
    place();
    // The table has already moved the row; this lets the data source bring its own data in line,
    // with the final target rather than the requested one.
    dataSource_->moveRow(*this, from, target);
    return std::nullopt;
}

}
