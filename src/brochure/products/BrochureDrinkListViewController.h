#pragma once
// The other-drinks section of the drink-menu editor: the drink categories on offer (catalogue ones,
// then the draft's own) with a search bar, the products of the category in hand not chosen yet
// with a second search bar, and the table of chosen drinks with their descriptions and prices.
// Two buttons make an own category and an own product. Every change goes straight to the shared
// draft; nothing waits for the container's autosave.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "brochure/BrochureSection.h"
#include "brochure/SerializeAutoSave.h"
#include "brochure/products/BeverageSections.h"
#include "brochure/products/BeveragesTableView.h"
#include "brochure/products/TableArrayDataSource.h"
#include "platform/ui/TextField.h"
#include "ui/FormKeyboardViewController.h"

class BrochureDrinkListViewController : public FormKeyboardViewController,
                                         public BrochureSection,
                                        public ui::SearchBarDelegate,
                                        public SerializeAutoSave {
public:
    static constexpr const char* storyboardIdentifier = "BrochureDrinkListViewController";

    // The catalogue's drinks are read once, from the catalogue held by AppSingleton.
    BrochureDrinkListViewController();

    ui::Outlet<ui::SearchBar> categorySearchBar;
    ui::Outlet<BeveragesTableView> selectedProductsTable;
    ui::Outlet<ui::TableView> availableCategoriesTableView;
    ui::Outlet<ui::TableView> availableProductsTableView;
    ui::Outlet<ui::SearchBar> productSearchBar;
    ui::Outlet<ui::Label> firstPriceLabel;
    ui::Outlet<ui::Label> secondPriceLabel;
    BeverageSections _allCategoriesWithProductsFromServer;
    BeverageItem selectedCategory;
    std::unique_ptr<CategoriesDataSource> categoriesDataSource;
    std::unique_ptr<ProductDataSource> productsDataSource;

    // Every category the user can pick (catalogue, then own), and the same with the products not
    // chosen yet; both computed afresh.
    virtual BeverageSections allCategoriesWithProductsFromServer() const;
    virtual BeverageSections availableBeverages() const;
    virtual void selectCategory(ui::IndexPath indexPath);
    virtual void selectProduct(ui::IndexPath indexPath);

    // ---- Actions ----
    void addNewCategory();
    virtual void addNewProduct();

    void searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    text::KeyAnswer textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement) override;
    void saveToDraft() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The products on offer for the category in hand go to the products list.
    void refreshProductList();
    void showCategory(const BeverageItem& category);
    void categoryDeleted(std::int64_t categoryId);
    void productDeleted(std::int64_t productId);
    void priceModified(std::int64_t productId, bool firstPrice, double value);
    // The typed name without blanks around it; nothing (and the user told) when that is empty.
    std::optional<std::string> acceptedName(const std::string& typed);
    std::weak_ptr<BrochureDrinkListViewController> weakSelf();
};
