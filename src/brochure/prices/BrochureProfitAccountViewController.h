#pragma once
// The drink-menu editor's profit view: for every format with a retail price in the shared draft,
// the retail price, net price, margin and margin percent, any of which the user may type while
// the others follow. Only net prices leave the view: into the draft at once and, whenever the view
// is left through a transition, into the file "netPrices" that every later draft starts from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/prices/ProfitRow.h"
#include "common/AppFormatter.h"
#include "models/Product.h"
#include "platform/ui/TableView.h"
#include "ui/FormKeyboardViewController.h"

class BrochureIntermediateData;

class ProfitAccountCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "profitAccountCellIdentifier";

    ProfitAccountCell();

    ui::Outlet<ui::Label> brandNameLabel;
    ui::Outlet<ui::Label> productNameLabel;
    ui::Outlet<ui::TextField> pvpTextField;
    ui::Outlet<ui::TextField> netPriceTextField;
    ui::Outlet<ui::TextField> marginTextField;
    ui::Outlet<ui::TextField> manginPerCentLabel;
};

class BrochureProfitAccountViewController : public FormKeyboardViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
public:
    static constexpr const char* storyboardName = "Brochures";
    static constexpr const char* storyboardIdentifier = "BrochureProfitAccountViewController";
    static constexpr const char* emptyCellIdentifier = "WithoutElementsProfitCellIdentifier";
    // The way back to the price table: a transition, so the net prices are written.
    static constexpr const char* closeSegueIdentifier = "closeProfitAccountSegueIdentifier";
    static constexpr double maximumAmount = AppFormatter::maximumPrice;
    // A margin is a share of the retail price.
    static constexpr double maximumPercent = 99.99;

    BrochureProfitAccountViewController();

    ui::Outlet<ui::TableView> profitAccountTable;
    ui::Outlet<ui::Button> sortByBrandNameButton;
    ui::Outlet<ui::Button> sortByProducFormatButton;
    ui::Outlet<ui::Button> sortByPriceButton;
    ui::Outlet<ui::Button> sortByNetPriceButton;
    ui::Outlet<ui::Button> sortByMarginButton;
    ui::Outlet<ui::Button> sortByMarginPercentButton;
    std::shared_ptr<BrochureIntermediateData> actualOrder;
    std::optional<std::vector<Product>> brandsList;
    int sortByBrandStatus = 0;
    int sortByProductFormatStatus = 0;
    int sortByPvpStatus = 0;
    int sortByNetPriceStatus = 0;
    int sortByMarginStatus = 0;
    int sortByMarginPercentStatus = 0;
    std::optional<std::vector<ProfitRow>> productsPerBrand;
    std::optional<std::vector<ProfitCandidate>> productsPerBrandsFiltered;

    // ---- Orderings ----
    void orderByBrandName();
    void sortByFormatName();
    void orderByPVP();
    void orderByNetprice();
    void sortedByMargin();
    void sortedByMarginPercent();
    void closeAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

private:
    void rebuildRows();
    // The amount column of a field, and its row, from the field's tag.
    std::optional<std::pair<ProfitColumn, std::size_t>> place(const ui::TextField& field) const;
    // Orders by one amount and flips the button's status; the other amount buttons show "sort_both".
    void orderByAmount(int& status, ui::Button& button, double ProfitRow::*amount);
    void finishOrdering(ui::Button& tapped, const char* image, const std::vector<ui::Button*>& reset);

    // The text a field showed when its editing began, in the form typed.
    std::string editingStartText_;
};
