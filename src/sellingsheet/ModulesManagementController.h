/*
 * Pairs a table row that draws one module with the controller that owns the list and acts as its
 * table's data source and delegate. The controller works on its own copy of the modules, not on
 * the shared sheet. Three optional fields carry one trip to the module editor: they are filled
 * before the segue and say, on return, whether to append or replace.
 */
#pragma once
// The editor's third page: the sheet's modules, one row each with its bottles, boxes, module
// price and price per bottle. Rows are added and edited through the module editor, moved and
// deleted in place; save checks the whole sheet and stores it as a draft file.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"
#include "sellingsheet/SellingSheetModel.h"
#include "ui/UIButtonIndexPath.h"

class SingleModuleTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SingleModuleCellIdentifier";

    SingleModuleTableViewCell();

    ui::Outlet<ui::Label> moduleNumberLabel;
    ui::Outlet<ui::ImageView> firstBottleImageView;
    ui::Outlet<ui::ImageView> secondBottleImageView;
    ui::Outlet<ui::Label> firstBottleContentLabel;
    ui::Outlet<ui::Label> secondBottleContentLabel;
    ui::Outlet<ui::StackView> secondBottleStack;
    ui::Outlet<ui::Label> modulePriceLabel;
    ui::Outlet<ui::Label> bottlePriceLabel;
    // Its tag is the identifier of the module shown, set by setModule and read back by
    // editModuleAction.
    ui::Outlet<UIButtonIndexPath> editButton;

    const std::optional<SellingSheetOrder::Item>& module() const { return module_; }
    // Fills the row from the module and the catalogue.
    void setModule(std::optional<SellingSheetOrder::Item> module);

private:
    std::optional<SellingSheetOrder::Item> module_;
};

class ModulesManagementController : public PortraitScreen<ui::ViewController>, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* storyboardIdentifier = "modulesController";
    static constexpr const char* modifySingleModuleSegue = "modifySingleModuleSegue";
    static constexpr const char* unwindActionName = "unwindToModuleManagement";
    static constexpr const char* emptyCellIdentifier = "EmptyCellIdentifier";

    ModulesManagementController();

    ui::Outlet<ui::TableView> modulesListTableView;
    // A copy of the shared sheet taken in viewDidLoad; later changes go to modulesList and not to
    // this.
    std::optional<SellingSheetOrder> order;
    // Unset until a sheet is loaded or the list is first needed. Unset and empty differ for the
    // table: no row against one placeholder row.
    std::optional<std::vector<SellingSheetOrder::Item>> modulesList;
    // Set while an existing module is edited; empty while a new one is added.
    std::optional<std::int64_t> modifyingModuleIdentifier;
    // For an addition, the largest identifier in the list plus one.
    std::optional<std::int64_t> identifierToUse;
    // On the way out, a copy of the module to edit; on the way back, the module the unwind stores,
    // or empty to store none.
    std::optional<SellingSheetOrder::Item> modifyingModule;

    std::int64_t nextModuleIdentifier() const;
    void renumberPositions();
    void renumberIdentifiers();
    void newModuleAction();
    void editModuleAction(const ui::Control& sender);
    void unwindToModuleManagement(ui::StoryboardSegue& segue);
    void comprobateAndSaveOrder();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, ui::IndexPath) override {}
    void moveRow(ui::TableView&, ui::IndexPath from, ui::IndexPath to) override;
    bool canEditRow(ui::TableView&, ui::IndexPath) override;
    bool canMoveRow(ui::TableView&, ui::IndexPath) override;
    void commitEditingStyle(ui::TableView& table, ui::CellEditingStyle style, ui::IndexPath indexPath) override;

private:
    std::vector<SellingSheetOrder::Item>& modules();
};
