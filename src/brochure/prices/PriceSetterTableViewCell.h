#pragma once
// One row of the drink-menu price table: brand, format, edited volume, the two price fields and
// the row's four buttons. The cell only reports taps, identifying its row by its tag (and its
// new-product button's), which the table sets each time it fills the cell.
#include <memory>

#include "platform/ui/TableView.h"
#include "ui/RoundedUITextField.h"

// The price table, told which row's button was tapped.
class SelectedCell {
public:
    virtual ~SelectedCell() = default;
    virtual void editVolume(int row) = 0;
    virtual void deleteRow(int row) = 0;
    virtual void startPriceAssistant(int row) = 0;
    // The button's tag is the row.
    virtual void toggleNewProduct(ui::Button& button) = 0;
};

class PriceSetterTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProductsCellIdentifier";

    PriceSetterTableViewCell();

    ui::Outlet<ui::Label> productBrandNameLabel;
    ui::Outlet<ui::Label> productTypeLabel;
    ui::Outlet<ui::Label> formatCustomVolumeLabel;
    ui::Outlet<RoundedUITextField> retailPrimaryPriceTextField;
    ui::Outlet<RoundedUITextField> retailSecondaryPriceTextField;
    ui::Outlet<ui::Button> editVolumeButton;
    ui::Outlet<ui::Button> newProductButton;
    ui::Outlet<ui::Button> priceRecommendation;
    ui::Outlet<ui::Button> deleteProductButton;
    // The table is set again at every fill; held weakly, since the table owns the cell.
    std::weak_ptr<SelectedCell> delegate;

    // ---- Actions ----
    void editVolumeAction();
    void deleteAction();
    void priceRecommendationAction();
    void newProductAction(ui::Button& sender);
};
