#pragma once
// One brand of the beer brand table: logo or name, priority badge, four bitterness marks, the
// pairing text, and one selectable tile per format in rows of six. The tiles ask the selection
// delegate (the screen) whether their format is selected and to change it.
#include <memory>
#include <utility>

#include "brochure/SelectHighlightCheckerDelegate.h"
#include "models/Product.h"
#include "platform/ui/TableView.h"

class BrandSelectorCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "brandsTableCellIdentifier";

    ui::Outlet<ui::Label> brandLabel;
    ui::Outlet<ui::ImageView> brandImage;
    ui::Outlet<ui::ImageView> priorityProductBadgeImageView;
    ui::Outlet<ui::StackView> mainStackProductList;
    ui::Outlet<ui::StackView> extraInfoStackProductList;
    ui::Outlet<ui::StackView> extraInfoAmargorStackProductList;
    ui::Outlet<ui::ImageView> amargor1ImageView;
    ui::Outlet<ui::ImageView> amargor2ImageView;
    ui::Outlet<ui::ImageView> amargor3ImageView;
    ui::Outlet<ui::ImageView> amargor4ImageView;
    ui::Outlet<ui::StackView> extraInfoMaridajeStackProductList;
    ui::Outlet<ui::Label> extraInfoMaridajeLabel;
    ui::Outlet<ui::StackView> firstStackProductList;
    ui::Outlet<ui::StackView> secondStackProductList;
    // Kept for the cell's whole life: configure switches them on and off.
    std::shared_ptr<ui::LayoutConstraint> equalHeightsConstraint;
    std::shared_ptr<ui::LayoutConstraint> firstStackHeightConstrait;
    std::shared_ptr<ui::LayoutConstraint> productsStackHeightConstraint;
    std::shared_ptr<ui::LayoutConstraint> firstStackSecondHeightConstraint;

    // Set by the table before each configure. Weak: the delegate is the screen that owns the table.
    std::weak_ptr<SelectHighlightCheckerDelegate> selectAndHighlightDelegate;
    bool showPriorityBadge = true;
    // The largest correction factors of the first and second tile rows, as the row height stored them.
    std::pair<double, double> rowHeightsMultiplier {1.0, 1.0};
    std::shared_ptr<const Product> brand;

    // Fills the cell from the four fields above; new tiles every time. Does nothing without a brand.
    void configure();
    // Replaces the products-stack height constraint by one with the multiplier.
    virtual void updateHeightConstraints(double multiplier);

    // The cell as the table's prototype lays it out.
    static std::shared_ptr<BrandSelectorCell> makeFromPrototype();

private:
    void showExtraInformation(const Product& shown);
};
