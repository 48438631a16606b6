#include "platform/ui/TableView.h"

#include "platform/ui/ListUpdates.h"

#include <cstdio>

namespace ui {

namespace {
const std::string headerPoolPrefix = "\x01header:";
constexpr double automaticHeaderHeight = 28;
}

// --- Cells --------------------------------------------------------------------------------

TableViewCell::TableViewCell() : contentView_(std::make_shared<View>())
{
    addSubview(contentView_);
}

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

struct TableView::PendingUpdates : detail::ListUpdates {};

TableView::TableView(TableViewStyle style) : style_(style) {}

TableView::~TableView() = default;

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
    cellFactories_[reuseIdentifier] = std::move(factory);
}

void TableView::registerHeaderFooter(const std::string& reuseIdentifier, CellFactory factory)
{
    headerFactories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath)
{
    if (auto cell = dequeueReusableCell(reuseIdentifier))
        return cell;
    std::fprintf(stderr, "ui: la tabla «%s» no tiene celda registrada para «%s»\n", identifier().c_str(),
        reuseIdentifier.c_str());
    auto cell = std::make_shared<TableViewCell>();
    cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier)
{
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellFactories_.find(reuseIdentifier);
    if (factory == cellFactories_.end() || !factory->second)
        return nullptr;
    auto cell = factory->second();
    if (cell)
        cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableHeaderFooterView(const std::string& reuseIdentifier)
{
    auto& pool = pool_[headerPoolPrefix + reuseIdentifier];
    if (!pool.empty()) {
        auto view = pool.back();
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = headerFactories_.find(reuseIdentifier);
    if (factory == headerFactories_.end() || !factory->second)
        return nullptr;
    auto view = factory->second();
    if (view)
        view->reuseIdentifier_ = headerPoolPrefix + reuseIdentifier;
    return view;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    if (!cell)
        return;
    cell->removeFromSuperview();
    cell->setSelected(false);
    if (!cell->reuseIdentifier_.empty())
        pool_[cell->reuseIdentifier_].push_back(cell);
}

void TableView::recycleSection(Section& section)
{
    for (auto& cell : section.cells)
        recycle(cell);
    section.cells.clear();
    for (auto* view : {&section.header, &section.footer}) {
        if (!*view)
            continue;
        if (auto cell = std::dynamic_pointer_cast<TableViewCell>(*view))
            recycle(cell);
        else
            (*view)->removeFromSuperview();
        view->reset();
    }
}

void TableView::ensureLoaded()
{
    if (!loaded_ && !loading_)
        loadAll();
}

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
    if (!cell) {
        std::fprintf(stderr, "ui: la tabla «%s» recibió una celda vacía\n", identifier().c_str());
        cell = std::make_shared<TableViewCell>();
    }
    cell->setEditing(editing_);
    cell->setSelected(std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end());
    if (cell->superview() != this)
        addSubview(cell);
    if (delegate_)
        delegate_->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

namespace {
void attachSupplementary(View& table, const std::shared_ptr<View>& view)
{
    if (view && view->superview() != &table)
        table.addSubview(view);
}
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
    for (auto& section : sections_)
        recycleSection(section);
    sections_.clear();
    int count = std::max(0, dataSource_->numberOfSections(*this));
    sections_.resize(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s)
        sections_[static_cast<std::size_t>(s)].heights.resize(
            static_cast<std::size_t>(std::max(0, dataSource_->numberOfRows(*this, s))));
    for (int s = 0; s < count; ++s)
        measure(s);
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        section.headerTitle = dataSource_->titleForHeader(*this, s);
        section.header = delegate_ ? delegate_->viewForHeader(*this, s) : nullptr;
        attachSupplementary(*this, section.header);
        for (std::size_t r = 0; r < section.heights.size(); ++r)
            section.cells.push_back(makeCell({s, static_cast<int>(r)}));
        section.footer = delegate_ ? delegate_->viewForFooter(*this, s) : nullptr;
        attachSupplementary(*this, section.footer);
    }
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

void TableView::applyUpdates(PendingUpdates& updates)
{
    if (!loaded_ || !dataSource_) {
        reloadData();
        return;
    }
    loading_ = true;
    int count = std::max(0, dataSource_->numberOfSections(*this));
    std::vector<int> rows;
    for (int s = 0; s < count; ++s)
        rows.push_back(std::max(0, dataSource_->numberOfRows(*this, s)));

    // Sections keep their header and footer when they survive the update.
    std::vector<std::optional<Section>> kept;
    std::vector<std::vector<std::shared_ptr<TableViewCell>>> oldCells;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        oldCells.push_back(std::move(sections_[s].cells));
        int section = static_cast<int>(s);
        if (updates.deleteSections.count(section) || updates.reloadSections.count(section)) {
            recycleSection(sections_[s]);
            if (updates.reloadSections.count(section))
                kept.emplace_back(std::nullopt);
            continue;
        }
        kept.emplace_back(std::move(sections_[s]));
    }
    for (int section : updates.insertSections)
        if (section >= 0 && section <= static_cast<int>(kept.size()))
            kept.insert(kept.begin() + section, std::nullopt);

    auto cells = detail::applyListUpdates<TableViewCell>(std::move(oldCells), updates, rows,
        [this](const std::shared_ptr<TableViewCell>& cell) { recycle(cell); });
    if (!cells || kept.size() != cells->size()) {
        std::fprintf(stderr, "ui: la tabla «%s» recibió una actualización que no cuadra con su fuente de datos; "
                             "se recarga entera\n", identifier().c_str());
        for (auto& section : kept)
            if (section)
                recycleSection(*section);
        sections_.clear();
        loading_ = false;
        reloadData();
        return;
    }
    sections_.clear();
    sections_.resize(static_cast<std::size_t>(count));
    std::vector<bool> fresh(static_cast<std::size_t>(count), false);
    for (int s = 0; s < count; ++s) {
        auto index = static_cast<std::size_t>(s);
        if (kept[index] && (*cells)[index]) {
            sections_[index] = std::move(*kept[index]);
            sections_[index].cells = std::move(*(*cells)[index]);
        } else {
            fresh[index] = true;
            sections_[index].cells.assign(static_cast<std::size_t>(rows[index]), nullptr);
        }
        sections_[index].heights.assign(static_cast<std::size_t>(rows[index]), 0);
    }
    for (int s = 0; s < count; ++s)
        measure(s);
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        if (fresh[static_cast<std::size_t>(s)]) {
            section.headerTitle = dataSource_->titleForHeader(*this, s);
            section.header = delegate_ ? delegate_->viewForHeader(*this, s) : nullptr;
            attachSupplementary(*this, section.header);
        }
        for (std::size_t r = 0; r < section.cells.size(); ++r)
            if (!section.cells[r])
                section.cells[r] = makeCell({s, static_cast<int>(r)});
        if (fresh[static_cast<std::size_t>(s)]) {
            section.footer = delegate_ ? delegate_->viewForFooter(*this, s) : nullptr;
            attachSupplementary(*this, section.footer);
        }
    }
    selected_.clear();
    for (int s = 0; s < count; ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        for (std::size_t r = 0; r < section.cells.size(); ++r)
            if (section.cells[r]->isSelected())
                selected_.push_back({s, static_cast<int>(r)});
    }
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

#define VELKO_TABLE_UPDATE(body)                                                                                       \
    do {                                                                                                               \
        if (!pending_)                                                                                                 \
            pending_ = std::make_unique<PendingUpdates>();                                                             \
        body;                                                                                                          \
        if (updateDepth_ == 0) {                                                                                       \
            auto updates = std::move(pending_);                                                                        \
            applyUpdates(*updates);                                                                                    \
        }                                                                                                              \
    } while (false)

void TableView::reloadSections(const std::vector<int>& sections, RowAnimation)
{
    VELKO_TABLE_UPDATE(addAll(pending_->reloadSections, sections));
}

void TableView::insertSections(const std::vector<int>& sections, RowAnimation)
{
    VELKO_TABLE_UPDATE(addAll(pending_->insertSections, sections));
}

void TableView::deleteSections(const std::vector<int>& sections, RowAnimation)
{
    VELKO_TABLE_UPDATE(addAll(pending_->deleteSections, sections));
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation)
{
    VELKO_TABLE_UPDATE(addAll(pending_->insertRows, indexPaths));
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation)
{
    VELKO_TABLE_UPDATE(addAll(pending_->deleteRows, indexPaths));
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation)
{
    VELKO_TABLE_UPDATE(addAll(pending_->reloadRows, indexPaths));
}

void TableView::moveRow(IndexPath from, IndexPath to)
{
    VELKO_TABLE_UPDATE(pending_->moves.emplace_back(from, to));
}

#undef VELKO_TABLE_UPDATE

void TableView::performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion)
{
    beginUpdates();
    if (updates)
        updates();
    endUpdates();
    if (completion)
        completion(true);
}

void TableView::beginUpdates()
{
    ensureLoaded();
    if (!pending_)
        pending_ = std::make_unique<PendingUpdates>();
    ++updateDepth_;
}

void TableView::endUpdates()
{
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0 && pending_) {
        auto updates = std::move(pending_);
        applyUpdates(*updates);
    }
}

int TableView::numberOfSections()
{
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section)
{
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return 0;
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].cells.size());
}

bool TableView::validRow(IndexPath indexPath)
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) && indexPath.row >= 0
        && indexPath.row < static_cast<int>(sections_[static_cast<std::size_t>(indexPath.section)].cells.size());
}

TableViewCell* TableView::cellForRow(IndexPath indexPath)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return nullptr;
    return sections_[static_cast<std::size_t>(indexPath.section)].cells[static_cast<std::size_t>(indexPath.row)].get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].cells.size(); ++r)
            if (sections_[s].cells[r].get() == &cell)
                return IndexPath{static_cast<int>(s), static_cast<int>(r)};
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForView(const View& view)
{
    for (const View* current = &view; current; current = current->superview())
        if (current->superview() == this)
            if (auto* cell = dynamic_cast<const TableViewCell*>(current))
                return indexPathForCell(*cell);
    return std::nullopt;
}

std::vector<TableViewCell*> TableView::visibleCells()
{
    ensureLoaded();
    std::vector<TableViewCell*> cells;
    for (auto& section : sections_)
        for (auto& cell : section.cells)
            cells.push_back(cell.get());
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureLoaded();
    std::vector<IndexPath> paths;
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].cells.size(); ++r)
            paths.push_back({static_cast<int>(s), static_cast<int>(r)});
    return paths;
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

void TableView::place()
{
    double width = frame().size.width;
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    auto resolve = [](double height, bool hasContent) { return height < 0 ? (hasContent ? automaticHeaderHeight : 0) : height; };
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        auto& section = sections_[s];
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
    if (!indexPath) {
        for (auto path : indexPathsForSelectedRows())
            deselectRow(path, false);
        return;
    }
    if (!validRow(*indexPath))
        return;
    if (!allowsMultipleSelection_)
        for (auto path : indexPathsForSelectedRows())
            if (path != *indexPath)
                deselectRow(path, false);
    if (std::find(selected_.begin(), selected_.end(), *indexPath) == selected_.end())
        selected_.push_back(*indexPath);
    if (auto* cell = cellForRow(*indexPath))
        cell->setSelected(true);
    if (position != ScrollPosition::none)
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
    setContentOffset({contentOffset().x, std::max(0.0, rect.minY())}, animated);
}

std::optional<std::string> TableView::userSelectRow(IndexPath indexPath)
{
    ensureLoaded();
    if (!validRow(indexPath))
        return "la tabla «" + identifier() + "» no tiene la fila " + std::to_string(indexPath.section) + "."
            + std::to_string(indexPath.row);
    if (editing_ ? !allowsSelectionDuringEditing_ : !allowsSelection_)
        return "la tabla «" + identifier() + "» no admite selección";
    bool alreadySelected = std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end();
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
    if (!target || !validRow(*target))
        return std::nullopt;
    if (!allowsMultipleSelection_) {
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
    if (trailing) {
        configurations.push_back(std::move(*trailing));
    } else if (dataSource_ && dataSource_->canEditRow(*this, indexPath)
        && (!delegate_ || delegate_->editingStyleForRow(*this, indexPath) == CellEditingStyle::remove)) {
        auto title = delegate_ ? delegate_->titleForDeleteConfirmationButton(*this, indexPath) : std::nullopt;
        ContextualAction remove;
        remove.style = ContextualActionStyle::destructive;
        remove.title = title.value_or(defaultDeleteTitle);
        remove.handler = [this, indexPath](ContextualAction&, View&, std::function<void(bool)> done) {
            if (dataSource_)
                dataSource_->commitEditingStyle(*this, CellEditingStyle::remove, indexPath);
            if (done)
                done(true);
        };
        configurations.push_back({{std::move(remove)}, true});
    }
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
    int limit = static_cast<int>(destinationRows.cells.size()) - (from.section == to.section ? 1 : 0);
    if (to.row > limit)
        return "destino fuera de la tabla";
    IndexPath target = delegate_ ? delegate_->targetIndexPathForMove(*this, from, to) : to;
    if (target.section < 0 || target.section >= static_cast<int>(sections_.size()))
        target = from;
    auto& destination = sections_[static_cast<std::size_t>(target.section)];
    int targetLimit = static_cast<int>(destination.cells.size()) - (from.section == target.section ? 1 : 0);
    target.row = std::clamp(target.row, 0, std::max(0, targetLimit));
    auto cell = source.cells[static_cast<std::size_t>(from.row)];
    double height = source.heights[static_cast<std::size_t>(from.row)];
    source.cells.erase(source.cells.begin() + from.row);
    source.heights.erase(source.heights.begin() + from.row);
    destination.cells.insert(destination.cells.begin() + target.row, cell);
    destination.heights.insert(destination.heights.begin() + target.row, height);
    selected_.clear();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].cells.size(); ++r)
            if (sections_[s].cells[r]->isSelected())
                selected_.push_back({static_cast<int>(s), static_cast<int>(r)});
    place();
    dataSource_->moveRow(*this, from, target);
    return std::nullopt;
}

}
