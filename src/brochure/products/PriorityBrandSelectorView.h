#pragma once
// The filter bar over the beer brand table: all brands or the customer's priority brands, a brand
// search field with its button, and a picker of brand properties. It decides nothing itself: after
// every change it asks its delegate, the product list screen, to filter again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/Brochures.h"
#include "platform/ui/PickerView.h"
#include "ui/RoundedUITextField.h"

class PriorityFilterDelegate {
public:
    virtual ~PriorityFilterDelegate() = default;
    // Recomputes the brands shown from the bar's choice, search and property.
    virtual void applyFilter() = 0;
};

class PriorityBrandSelectorView : public ui::StackView, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    enum class Filter { all = 0, priority = 1 };

    ui::OutletCollection<ui::Button> allButtonViews;
    ui::OutletCollection<ui::Button> priorityButtonViews;
    ui::Outlet<RoundedUITextField> searchBrandTextField;
    ui::Outlet<ui::PickerView> propertyPicker;
    // Weak: the delegate is the screen that owns the bar.
    std::weak_ptr<PriorityFilterDelegate> delegate;
    // The kind of menu its screen edits, whose family's properties it offers.
    std::optional<BrochureType> kind;
    Filter appliedFilter = Filter::all;

    // A change of choice marks the buttons and filters again; the choice in force changes nothing.
    virtual void showAll();
    virtual void showPriority();
    // The buttons of the filter's group are selected, the others not.
    virtual void updateButtonStates(Filter filter);

    // ---- Actions ----
    void allProductsAction();
    void priorityProductsAction();
    void searchBrandNameBtn();

    // The properties of the open menu kind's family, in catalogue order; asked afresh every time.
    std::vector<Brochures::BrandProperty> pickerProperties() const;
    // The search field's text lower-cased; nothing when it is empty. Not trimmed, not folded.
    std::optional<std::string> searchText() const;

    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRows(ui::PickerView&, int component) override;
    std::optional<std::string> pickerTitleForRow(ui::PickerView&, int row, int component) override;
    std::shared_ptr<ui::View> pickerViewForRow(ui::PickerView& picker, int row, int component,
        std::shared_ptr<ui::View> reusingView) override;
    void pickerDidSelectRow(ui::PickerView&, int row, int component) override;

    // The bar as the product list's interface file lays it out: "priorityBrandsStack1" and
    // "priorityBrandsStack2" with the two button groups (the all-brands ones selected), the search
    // row, and "propertyStack" with the property picker. Its actions are connected.
    static std::shared_ptr<PriorityBrandSelectorView> makeFromNib();

private:
    void notifyDelegate();
};
