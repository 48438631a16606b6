#pragma once
// Feeds a table from a provider of items in sections, with cells that fill themselves from one
// item. It becomes the table's data source and delegate at construction; the screen keeps it for
// as long as the table is shown, since the table does not own it.
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/ui/TableView.h"
#include "ui/CollectionDataProvider.h"
#include "ui/EditableCell.h"
#include "ui/ReusableCell.h"

template <CollectionDataProvider Provider, class Cell>
    requires std::derived_from<Cell, ui::TableViewCell> && ConfigurableCell<Cell, typename Provider::Item>
class TableDataSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    TableDataSource(std::shared_ptr<ui::TableView> tableView, std::shared_ptr<Provider> provider)
        : provider(std::move(provider))
        , tableView(std::move(tableView))
    {
        bindTableView();
    }

    ~TableDataSource() override
    {
        // The table may outlive this object in the view tree; it must not call into a dead one.
        if (tableView->dataSource() == this)
            tableView->setDataSource(nullptr);
        if (tableView->delegate() == this)
            tableView->setDelegate(nullptr);
    }

    TableDataSource(const TableDataSource&) = delete;
    TableDataSource& operator=(const TableDataSource&) = delete;

    std::function<void(ui::IndexPath)> tableItemSelectionHandler;
    std::function<void(ui::IndexPath)> tableItemRemoveHandler;
    std::shared_ptr<Provider> provider;
    std::shared_ptr<ui::TableView> tableView;

    void bindTableView()
    {
        tableView->setDataSource(this);
        tableView->setDelegate(this);
    }

    int numberOfSections(ui::TableView&) override { return provider->numberOfSections(); }
    int numberOfRows(ui::TableView&, int section) override { return provider->numberOfItems(section); }

    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override
    {
        auto dequeued = table.dequeueReusableCell(reuseIdentifier<Cell>(), indexPath);
        auto cell = std::dynamic_pointer_cast<Cell>(dequeued);
        if (!cell)
            return std::make_shared<ui::TableViewCell>();
        if (auto item = provider->itemAtIndexPath(indexPath))
            cell->configure(*item, indexPath);
        if constexpr (std::is_base_of_v<EditableCell, Cell>)
            cell->remove = tableItemRemoveHandler;
        else if (auto* editable = dynamic_cast<EditableCell*>(cell.get()))
            editable->remove = tableItemRemoveHandler;
        return cell;
    }

    // The row stays selected.
    void didSelectRow(ui::TableView&, ui::IndexPath indexPath) override
    {
        if (tableItemSelectionHandler)
            tableItemSelectionHandler(indexPath);
    }
};
