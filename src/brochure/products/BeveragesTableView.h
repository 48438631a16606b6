#pragma once
// The chosen other drinks: one section per chosen category (its header with the name, an editable
// description and a delete button) and one row per chosen product (name, description, one or two
// recommended prices, delete button). It reads the draft afresh on every question, writes back
// only the normalised choice, and reports every edit through the handlers the screen gives it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/products/BeverageSections.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class FormKeyboardViewController;

class BeveragesTableViewCellHeader : public ui::TableViewHeaderFooterView, public ui::TextFieldDelegate {
public:
    ui::Outlet<ui::Label> titleLabel;
    ui::Outlet<ui::TextField> descriptionTextField;
    BeverageItem category;
    std::function<void(std::int64_t categoryId, const std::string& text)> modifyDescriptionDelegateMethod;
    std::function<void(std::int64_t categoryId)> deleteButtonDelegateMethod;

    // Shows the category's name and description (empty when it has none).
    void setCategory(BeverageItem shown);

    virtual void deleteCategoryAction();
    void textFieldDidEndEditing(ui::TextField& field) override;

    static std::shared_ptr<BeveragesTableViewCellHeader> makeFromNib();
};

class BeveragesTableViewCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    ui::Outlet<ui::Label> nameLabel;
    ui::Outlet<ui::TextField> descriptionTextField;
    ui::Outlet<ui::TextField> firstPriceCurrencyTextField;
    ui::Outlet<ui::TextField> secondaryPriceCurrencyTextField;
    ui::Outlet<ui::StackView> wholeCellStackView;
    std::weak_ptr<FormKeyboardViewController> parent;
    std::function<void(std::int64_t productId, const std::string& text)> descriptionButtonDelegateMethod;
    std::function<void(std::int64_t productId)> deleteButtonDelegateMethod;
    std::function<void(std::int64_t productId, bool firstPrice, double value)> modifyPriceDelegateMethod;
    BeverageItem product;

    // Shows the product's name, description and prices as currency (0 for an absent one).
    void setProduct(BeverageItem shown);

    virtual void deleteButtonWasClicked();
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    static std::shared_ptr<BeveragesTableViewCell> makeFromNib();

private:
    bool isPriceField(const ui::TextField& field) const;
};

class BeveragesTableView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* cellHeaderIdentifier = "BeveragesTableViewCellHeader";
    static constexpr const char* cellIdentifier = "BeveragesTableViewCell";
    static constexpr int cellOffset = 100;

    // As the screen's interface file makes it: the cells registered, its own data source and delegate.
    BeveragesTableView();

    std::weak_ptr<FormKeyboardViewController> parent;
    std::function<void(std::int64_t categoryId, const std::string& text)> categoryDescriptionModified;
    std::function<void(std::int64_t categoryId)> categoryDeleteButtonDelegateMethod;
    std::function<void(std::int64_t productId, const std::string& text)> productDescriptionButtonDelegateMethod;
    std::function<void(std::int64_t productId)> productDeleteButtonDelegateMethod;
    std::function<void(std::int64_t productId, bool firstPrice, double value)> productModifyPriceDelegateMethod;
    // One name per price column; the screen sets one or two.
    std::vector<std::string> pricesNames {"Estándar"};

    virtual void registerCells();
    // The sections as the draft's choice gives them now; the choice is normalised on the way.
    virtual BeverageSections buildBeverageSections();

    // The table's own questions, beside the data source's answers of the same names.
    using ui::TableView::cellForRow;
    using ui::TableView::numberOfRows;
    using ui::TableView::numberOfSections;

    int numberOfSections(ui::TableView&) override;
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> viewForHeader(ui::TableView&, int section) override;
    double heightForHeader(ui::TableView&, int section) override;
};
