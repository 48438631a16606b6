#pragma once
// An array-backed table data source, and the two filtered lists of the other-drinks screen built on
// it: the drink categories on offer and the products of the category in hand.
#include <optional>
#include <string>
#include <vector>

#include "brochure/products/BeverageSections.h"
#include "platform/text/Text.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataProvider.h"
#include "ui/SelectableTableViewCell.h"
#include "ui/SimpleTextTableViewCell.h"
#include "ui/TableDataSource.h"

template <class T, class Cell>
class TableArrayDataSource : public TableDataSource<ArrayDataProvider<T>, Cell> {
public:
    using Provider = ArrayDataProvider<T>;

    TableArrayDataSource(std::shared_ptr<ui::TableView> tableView, std::vector<std::vector<T>> sections)
        : TableDataSource<Provider, Cell>(std::move(tableView), std::make_shared<Provider>(std::move(sections)))
    {
    }

    // The provider's sections become one section with the list (also an empty one); the table reloads.
    virtual void setItems(std::vector<T> items)
    {
        this->provider->items = {std::move(items)};
        this->tableView->reloadData();
    }

    virtual void registerCellClass()
    {
        this->tableView->template registerCell<Cell>(reuseIdentifier<Cell>());
    }

    // Registers the cell's interface file, named after its class, under the same identifier.
    virtual void registerCellNib()
    {
        const std::string name = reuseIdentifier<Cell>();
        this->tableView->registerCell(name, [name]() -> std::shared_ptr<ui::TableViewCell> {
            if (auto cell = ui::Nib::instantiate<Cell>(name))
                return cell;
            return std::make_shared<Cell>();
        });
    }

    // Nothing when the row is not shown.
    virtual std::optional<T> item(ui::IndexPath indexPath) const { return this->provider->itemAtIndexPath(indexPath); }
    virtual void update(ui::IndexPath indexPath, const T& value) { this->provider->updateItem(indexPath, value); }
    virtual void remove(ui::IndexPath indexPath) { this->provider->removeItem(indexPath); }

protected:
    // The items whose name, lower-cased, holds the lower-cased filter text; all of them for an empty
    // filter. Accents count and nothing is trimmed: "cafe" does not find "Café".
    static std::vector<T> applyFilterText(std::vector<T> items, const std::string& filterText)
    {
        if (filterText.empty())
            return items;
        const std::string wanted = text::lowercased(filterText);
        std::erase_if(items, [&](const T& entry) {
            return text::lowercased(cellItemName(entry)).find(wanted) == std::string::npos;
        });
        return items;
    }
};

// A list of drink records that shows only those matching its search text. A new text takes effect
// at the next setItems.
template <class Cell>
class FilteredBeverageDataSource : public TableArrayDataSource<BeverageItem, Cell> {
public:
    FilteredBeverageDataSource(std::shared_ptr<ui::TableView> tableView, std::vector<std::vector<BeverageItem>> sections)
        : TableArrayDataSource<BeverageItem, Cell>(std::move(tableView), std::move(sections))
    {
    }

    std::string filterText;

    void setItems(std::vector<BeverageItem> items) override
    {
        TableArrayDataSource<BeverageItem, Cell>::setItems(this->applyFilterText(std::move(items), filterText));
    }
};

class CategoriesDataSource : public FilteredBeverageDataSource<SimpleTextTableViewCell<BeverageItem>> {
public:
    using FilteredBeverageDataSource::FilteredBeverageDataSource;
};

class ProductDataSource : public FilteredBeverageDataSource<SelectableTableViewCell<BeverageItem>> {
public:
    using FilteredBeverageDataSource::FilteredBeverageDataSource;
};
