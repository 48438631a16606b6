/*
 * Lets the user choose drinks by category, take them off again, describe and price them, and add
 * categories and products of their own. The catalogue's sections are read once, in the
 * constructor; what is on offer is worked out from them and the shared draft when a list is
 * refreshed. selectedCategory links the two lists: picking a category fills the product list, and
 * picking a product writes it to the draft. After a changed selection, refreshProductList and a
 * reload of selectedProductsTable bring both sides back in line with the draft. Callbacks that
 * reach the screen hold it weakly and do nothing once it is gone.
 */
#include "brochure/products/BrochureDrinkListViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/products/BrochureBrands.h"
#include "common/TextInputFilters.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

constexpr const char* pricePrefix = "PVP Recomendado ";

std::vector<BeverageItem> categoriesOf(const BeverageSections& sections)
{
    std::vector<BeverageItem> categories;
    for (const auto& section : sections)
        categories.push_back(section.first);
    return categories;
}

// Looked up at each call instead of being kept, so a callback that runs later works on the draft
// that is shared at that moment.
BrochureIntermediateData& draft()
{
    return *BrochureIntermediateData::shared();
}

void showError(ui::ViewController& screen, const std::string& title, const std::string& message)
{
    ui::AlertPresenter::show(screen, title, message, "Aceptar", std::nullopt, {});
}

}

// Without application information or brochures the sections stay empty, and the offer is then
// worked out from an empty catalogue and the draft.
BrochureDrinkListViewController::BrochureDrinkListViewController()
{
    const auto& information = AppSingleton::shared().applicationInformation;
    if (information && information->brochures)
        _allCategoriesWithProductsFromServer = catalogueBeverageSections(information->brochures->drinks);
}

// Needs a screen already owned by a shared_ptr, so it cannot be used in the constructor.
std::weak_ptr<BrochureDrinkListViewController> BrochureDrinkListViewController::weakSelf()
{
    return std::static_pointer_cast<BrochureDrinkListViewController>(shared_from_this());
}

void BrochureDrinkListViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    // The handler keeps a weak pointer and the member function to call. A shared pointer here
    // would make the screen own a button that owns the screen, and neither would be released.
    const auto connect = [this](ui::Button& button, void (BrochureDrinkListViewController::*action)()) {
        button.addTarget(ui::ControlEvent::touchUpInside, [weak = weakSelf(), action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
    };

    auto categories = root.add<ui::SearchBar>("categorySearchBar");
    categories->setPlaceholder("Buscar categoría");
    categories->setDelegate(this);
    categorySearchBar = categories;
    availableCategoriesTableView = root.add<ui::TableView>("availableCategoriesTableView");
    auto newCategory = root.add<ui::Button>("addNewCategoryButton");
    newCategory->setTitle("Nueva categoría");
    connect(*newCategory, &BrochureDrinkListViewController::addNewCategory);

    auto products = root.add<ui::SearchBar>("productSearchBar");
    products->setPlaceholder("Buscar producto");
    products->setDelegate(this);
    productSearchBar = products;
    availableProductsTableView = root.add<ui::TableView>("availableProductsTableView");
    auto newProduct = root.add<ui::Button>("addNewProductButton");
    newProduct->setTitle("Nuevo producto");
    connect(*newProduct, &BrochureDrinkListViewController::addNewProduct);

    firstPriceLabel = root.add<ui::Label>("firstPriceLabel");
    secondPriceLabel = root.add<ui::Label>("secondPriceLabel");
    selectedProductsTable = root.add<BeveragesTableView>("selectedProductsTable");
}

void BrochureDrinkListViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    const auto weak = weakSelf();

    // The data sources take the tables that loadView made, so this has to run after it. Each
    // starts with one empty section until viewWillAppear hands over the real items.
    categoriesDataSource = std::make_unique<CategoriesDataSource>(availableCategoriesTableView.lock(),
        std::vector<std::vector<BeverageItem>> {{}});
    categoriesDataSource->tableItemSelectionHandler = [weak](ui::IndexPath indexPath) {
        if (auto self = weak.lock())
            self->selectCategory(indexPath);
    };
    categoriesDataSource->registerCellNib();

    productsDataSource = std::make_unique<ProductDataSource>(availableProductsTableView.lock(),
        std::vector<std::vector<BeverageItem>> {{}});
    productsDataSource->tableItemSelectionHandler = [weak](ui::IndexPath indexPath) {
        if (auto self = weak.lock())
            self->selectProduct(indexPath);
    };
    productsDataSource->registerCellNib();

    BeveragesTableView& table = *selectedProductsTable;
    table.categoryDeleteButtonDelegateMethod = [weak](std::int64_t categoryId) {
        if (auto self = weak.lock())
            self->categoryDeleted(categoryId);
    };
    // Just the draft is touched, so no screen is captured. The last argument tells a category's
    // description (true) from a product's (false, as further down).
    table.categoryDescriptionModified = [](std::int64_t categoryId, const std::string& text) {
        draft().setBeverageDescription(text, categoryId, true);
    };
    table.productDeleteButtonDelegateMethod = [weak](std::int64_t productId) {
        if (auto self = weak.lock())
            self->productDeleted(productId);
    };
    table.productModifyPriceDelegateMethod = [weak](std::int64_t productId, bool firstPrice, double value) {
        if (auto self = weak.lock())
            self->priceModified(productId, firstPrice, value);
    };
    table.productDescriptionButtonDelegateMethod = [](std::int64_t productId, const std::string& text) {
        draft().setBeverageDescription(text, productId, false);
    };

    for (auto* offer : {availableCategoriesTableView.get(), availableProductsTableView.get()}) {
        offer->setTableFooterView(std::make_shared<ui::View>());
        offer->setRowHeight(ui::TableView::automaticDimension);
    }
    table.parent = std::static_pointer_cast<FormKeyboardViewController>(shared_from_this());
}

void BrochureDrinkListViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    // Each appearance starts over: no category in hand, both search bars and both filter texts
    // empty. The bar and the filterText of its data source are separate, so both need clearing.
    selectedCategory = nullptr;
    categorySearchBar->setText("");
    productSearchBar->setText("");
    categoriesDataSource->filterText.clear();
    productsDataSource->filterText.clear();

    BeveragesTableView& table = *selectedProductsTable;
    // Rebuilt from the first name alone, so a second name left by an earlier appearance does not
    // stay or pile up.
    std::vector<std::string> names {table.pricesNames.empty() ? std::string("Estándar") : table.pricesNames.front()};
    const auto& information = AppSingleton::shared().applicationInformation;
    const auto menuKind = editedKind();
    // The second name needs a menu kind, a second price type in the draft for that kind, and a
    // catalogue price with that id. If one of them is missing, names keeps a single entry and the
    // second label is hidden below.
    if (auto second = menuKind ? draft().secondPriceTypeAs(*menuKind) : std::nullopt; second && information && information->brochures) {
        const auto& prices = information->brochures->prices;
        auto kind = std::find_if(prices.begin(), prices.end(), [&](const Brochures::Price& price) { return price.id == *second; });
        if (kind != prices.end())
            names.push_back(kind->name);
    }
    table.pricesNames = names;

    categoriesDataSource->setItems(categoriesOf(availableBeverages()));
    // No category is in hand at this point, so there are no products to offer.
    productsDataSource->setItems({});
    firstPriceLabel->setText(pricePrefix + names.front());
    secondPriceLabel->setHidden(names.size() != 2);
    if (names.size() == 2)
        secondPriceLabel->setText(pricePrefix + names[1]);
    table.reloadData();
}

BeverageSections BrochureDrinkListViewController::allCategoriesWithProductsFromServer() const
{
    return beverageCategoriesOnOffer(_allCategoriesWithProductsFromServer, draft());
}

BeverageSections BrochureDrinkListViewController::availableBeverages() const
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return ::availableBeverages(allCategoriesWithProductsFromServer(), chosenBeverages(draft()));
}

// Hands over an empty list when no category is in hand or when the category is not among the
// available ones, so products of an earlier category never stay on display.
void BrochureDrinkListViewController::refreshProductList()
{
    std::vector<BeverageItem> onOffer;
    if (selectedCategory) {
        const auto available = availableBeverages();
        // Compared by identifier and not by pointer, because the sections are computed afresh and
        // the category in hand may come from an earlier computation.
        auto section = std::find_if(available.begin(), available.end(),
            [&](const BeverageSection& entry) { return entry.first->identifier == selectedCategory->identifier; });
        if (section != available.end())
            onOffer = section->second;
    }
    productsDataSource->setItems(std::move(onOffer));
}

void BrochureDrinkListViewController::showCategory(const BeverageItem& category)
{
    selectedCategory = category;
    categorySearchBar->setText(category->name);
    categorySearchBar->resignFirstResponder();
}

void BrochureDrinkListViewController::selectCategory(ui::IndexPath indexPath)
{
    auto category = categoriesDataSource->item(indexPath);
    // Two checks: the row may have no item, and the item itself may be null.
    if (!category || !*category)
        return;
    showCategory(*category);
    refreshProductList();
}

void BrochureDrinkListViewController::selectProduct(ui::IndexPath indexPath)
{
    auto product = productsDataSource->item(indexPath);
    if (!product || !*product || !selectedCategory)
        return;
    // Searched among all categories on offer, not just the available ones, since all that is
    // needed here is that the category in hand still exists.
    const auto all = allCategoriesWithProductsFromServer();
    auto category = std::find_if(all.begin(), all.end(),
        [&](const BeverageSection& entry) { return entry.first->identifier == selectedCategory->identifier; });
    if (category == all.end())
        return;
    // The draft can refuse. The user is told and both lists stay as they are, since nothing has
    // changed.
    if (!draft().setBeverageSelected(true, category->first->identifier, (*product)->identifier, false)) {
        showError(*this, "Error", "El producto no ha podido ser seleccionado.");
        return;
    }
    // The chosen product has to leave the offer and appear in the table, so both are refreshed.
    refreshProductList();
    selectedProductsTable->reloadData();
}

void BrochureDrinkListViewController::searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText)
{
    if (&searchBar == categorySearchBar.get()) {
        // Emptying the category bar lets go of the category, and the refresh at the end then
        // empties the product list. Other text keeps the category in hand while the user types.
        if (searchText.empty())
            selectedCategory = nullptr;
        categoriesDataSource->filterText = searchText;
        categoriesDataSource->setItems(categoriesOf(allCategoriesWithProductsFromServer()));
    } else if (&searchBar == productSearchBar.get()) {
        // Storing the text is enough here, because refreshProductList below hands the items over
        // again.
        productsDataSource->filterText = searchText;
    }
    refreshProductList();
}

std::optional<std::string> BrochureDrinkListViewController::acceptedName(const std::string& typed)
{
    std::string name = trimmedName(typed);
    if (name.empty()) {
        // An unnamed drink or category would be printed on the menu as a blank line.
        showError(*this, "Atención", "El nombre no puede estar vacío.");
        return std::nullopt;
    }
    return name;
}

void BrochureDrinkListViewController::addNewCategory()
{
    showTextInputAlert(*this, "Nueva categoría", "Introduzca un nombre para la nueva categoría", "Crear",
        [weak = weakSelf()](const std::string& typed) {
            auto self = weak.lock();
            if (!self)
                return;
            auto name = self->acceptedName(typed);
            if (!name)
                return;
            // Parent 0 and true ask for a category; addNewProduct passes the category's identifier
            // and false instead.
            auto category = draft().addCustomBeverage(*name, 0, true);
            if (!category)
                return;
            // The new category becomes the one in hand first, because refreshProductList reads
            // selectedCategory.
            self->showCategory(category);
            self->refreshProductList();
            self->categoriesDataSource->setItems(categoriesOf(self->availableBeverages()));
        },
        "Cancelar", {}, this);
}

void BrochureDrinkListViewController::addNewProduct()
{
    if (!selectedCategory) {
        showError(*this, "Atención", "Seleccione primero una categoría.");
        return;
    }
    showTextInputAlert(*this, "Nuevo producto", "Introduzca un nombre para el nuevo producto", "Crear",
        [weak = weakSelf()](const std::string& typed) {
            auto self = weak.lock();
            // The category is checked again: the prompt is answered later, and clearing the search
            // bar or a new appearance of the screen may have dropped it since.
            if (!self || !self->selectedCategory)
                return;
            auto name = self->acceptedName(typed);
            if (!name)
                return;
            // Read when the name is confirmed, so the product goes to the category in hand then,
            // not to the one in hand when the button was pressed.
            const std::int64_t categoryId = self->selectedCategory->identifier;
            auto product = draft().addCustomBeverage(*name, categoryId, false);
            if (!product)
                return;
            // An own product is chosen at once, without a second tap in the product list.
            draft().setBeverageSelected(true, categoryId, product->identifier, false);
            self->refreshProductList();
            self->selectedProductsTable->reloadData();
        },
        "Cancelar", {}, this);
}

void BrochureDrinkListViewController::categoryDeleted(std::int64_t categoryId)
{
    const auto sections = selectedProductsTable->buildBeverageSections();
    auto section = std::find_if(sections.begin(), sections.end(),
        [&](const BeverageSection& entry) { return entry.first->identifier == categoryId; });
    if (section == sections.end())
        return;
    // Copied by value into the alert's callback: sections is a local and is gone by the time the
    // user answers.
    const std::string name = section->first->name;
    showAlert(*this, "Atención", "¿Desea quitar la categoría '" + name + "'?", "No", "Sí", [weak = weakSelf(), categoryId, name] {
        auto self = weak.lock();
        if (!self)
            return;
        // Product 0 with true takes the whole category off; productDeleted passes both identifiers
        // and false to take off one drink.
        if (!draft().setBeverageSelected(false, categoryId, 0, true)) {
            showError(*self, "Error", "No se ha podido deseleccionar la categoría '" + name + "'");
            return;
        }
        self->refreshProductList();
        self->selectedProductsTable->reloadData();
    });
}

// The table reports just the product, so its category is found by searching the chosen sections.
// setBeverageSelected needs both identifiers.
void BrochureDrinkListViewController::productDeleted(std::int64_t productId)
{
    const auto sections = selectedProductsTable->buildBeverageSections();
    for (const auto& [category, products] : sections) {
        auto product = std::find_if(products.begin(), products.end(),
            [&](const BeverageItem& entry) { return entry->identifier == productId; });
        if (product == products.end())
            continue;
        // Identifier and name are copied out before the callback is made, as the loop's references
        // end with this call.
        const std::int64_t categoryId = category->identifier;
        const std::string name = (*product)->name;
        showAlert(*this, "Atención", "¿Desea quitar el producto '" + name + "'?", "No", "Sí",
            [weak = weakSelf(), categoryId, productId, name] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (!draft().setBeverageSelected(false, categoryId, productId, false)) {
                    showError(*self, "Error", "No se ha podido eliminar el producto '" + name + "'");
                    return;
                }
                self->refreshProductList();
                self->selectedProductsTable->reloadData();
            });
        // Stops at the first category that holds the product, so one tap asks one question.
        return;
    }
}

void BrochureDrinkListViewController::priceModified(std::int64_t productId, bool firstPrice, double value)
{
    auto& current = draft();
    const auto kind = editedKind();
    // The second price has no fixed type: it depends on the menu kind and on what the draft holds
    // for it, so it is looked up at each edit.
    const auto second = kind ? current.secondPriceTypeAs(*kind) : std::nullopt;
    const PriceType type = firstPrice ? PriceType::main : second.value_or(PriceType::main);
    current.setBeveragePrice(type, productId, value);
}

text::KeyAnswer BrochureDrinkListViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range,
    const std::string& replacement)
{
    // One rule for each field that has this screen as its delegate; the field is used just for its
    // current text.
    return shouldChangeNameText(field.text(), range, replacement);
}

void BrochureDrinkListViewController::saveToDraft()
{
    // Every change reached the draft when it was made.
}
