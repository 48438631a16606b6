/*
 * Shows the priced product formats with retail price, net price, margin and margin percent, and
 * lets the user retype and reorder them. Rows are built from the catalogue and the shared draft
 * whenever the view appears. A field's tag holds its column and row position, so editing must end
 * before rows move, and the table must be reloaded afterwards. A net price enters the shared draft
 * as its editing ends, and the draft's net prices are written to the device when a segue leaves
 * the screen.
 */
#include "brochure/prices/BrochureProfitAccountViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/prices/PriceLayout.h"
#include "brochure/prices/TableOrderings.h"
#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "ui/DismissSegue.h"
#include "ui/Presenters.h"

namespace {

// Fills the single row the table reports when no format has a retail price, so the user sees a
// message instead of an empty table.
class EmptyProfitCell : public ui::TableViewCell {
public:
    EmptyProfitCell() { textLabel().setText("No hay productos con precio en esta carta."); }
};

// The number a field shows, as the user types it: amounts in currency form, the percent with its
// sign. Nothing when it shows none (a dash).
std::optional<double> shownValue(const std::string& text, ProfitColumn column)
{
    AppFormatter& formatter = AppFormatter::shared();
    if (column != ProfitColumn::marginPercent)
        return formatter.currencyFormatter.number(text);
    // A percent field without the sign holds no number, so it is told apart here before any
    // parsing.
    if (!text.ends_with('%'))
        return std::nullopt;
    // The sign is a single byte, so dropping the last one turns "25%" into "25".
    return formatter.numberFormatter.number(std::string_view(text).substr(0, text.size() - 1));
}

// Text that typedAmount refuses counts as 0, which lets the end of editing compare the starting
// text as a number without treating a refusal separately.
double typedOrZero(const std::string& text, double maximum)
{
    const auto typed = AppFormatter::typedAmount(text, maximum);
    const double* value = std::get_if<double>(&typed);
    return value ? *value : 0.0;
}

}

ProfitAccountCell::ProfitAccountCell()
{
    ui::View& content = contentView();
    brandNameLabel = content.add<ui::Label>("brandNameLabel");
    productNameLabel = content.add<ui::Label>("productNameLabel");
    // Despite its name, manginPerCentLabel is created as a text field like the other three, so the
    // percent can be typed too.
    for (auto [field, name] : {std::pair{&pvpTextField, "pvpTextField"}, {&netPriceTextField, "netPriceTextField"},
             {&marginTextField, "marginTextField"}, {&manginPerCentLabel, "manginPerCentLabel"}}) {
        auto created = content.add<ui::TextField>(name);
        created->setKeyboardType(ui::KeyboardType::decimalPad);
        *field = created;
    }
}

BrochureProfitAccountViewController::BrochureProfitAccountViewController()
{
    // closeAction performs the segue by this identifier, so it is declared as soon as the
    // controller exists.
    declareSegue(DismissSegue::declaration(closeSegueIdentifier));
}

void BrochureProfitAccountViewController::loadView()
{
    using namespace price_layout;
    ViewController::loadView();
    auto content = addContentStack(view(), "profitAccountStackView");
    using Self = BrochureProfitAccountViewController;
    const auto button = [this](ui::StackView& stack, const std::string& identifier, const std::string& title, void (Self::*action)()) {
        return addButton(stack, identifier, title, [this, action] { (this->*action)(); });
    };
    auto headings = addGroup(*content, "profitHeadingsStackView", ui::LayoutAxis::horizontal);
    // The headings group is captured by reference because this helper is used only inside
    // loadView. The tap handler outlives the method, so it copies the controller pointer and the
    // action instead.
    const auto heading = [this, &headings](const std::string& identifier, const std::string& caption, void (Self::*action)()) {
        return addSortButton(*headings, identifier, caption, [this, action] { (this->*action)(); });
    };
    sortByBrandNameButton = heading("sortByBrandNameButton", "Marca", &Self::orderByBrandName);
    sortByProducFormatButton = heading("sortByProducFormatButton", "Formato", &Self::sortByFormatName);
    sortByPriceButton = heading("sortByPriceButton", "PVP", &Self::orderByPVP);
    sortByNetPriceButton = heading("sortByNetPriceButton", "Precio neto", &Self::orderByNetprice);
    sortByMarginButton = heading("sortByMarginButton", "Margen", &Self::sortedByMargin);
    sortByMarginPercentButton = heading("sortByMarginPercentButton", "% Margen", &Self::sortedByMarginPercent);

    auto table = addArranged<ui::TableView>(*content, "profitAccountTable");
    table->registerCell<ProfitAccountCell>(ProfitAccountCell::reuseIdentifier);
    table->registerCell<EmptyProfitCell>(emptyCellIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    // Rows are edited through their fields, so tapping a row selects nothing.
    table->setAllowsSelection(false);
    profitAccountTable = table;

    auto footer = addGroup(*content, "profitFooterStackView", ui::LayoutAxis::horizontal);
    button(*footer, "closeButton", "Volver a precios", &Self::closeAction);
}

void BrochureProfitAccountViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    std::vector<Product> products;
    if (const auto& information = AppSingleton::shared().applicationInformation)
        products = information->products;
    // Higher positions come first. The sort is stable, so products with equal positions keep their
    // catalogue order.
    std::stable_sort(products.begin(), products.end(), [](const Product& a, const Product& b) { return a.position > b.position; });
    brandsList = std::move(products);
}

// Building the rows again on each appearance picks up the draft's current prices. It also drops
// edits held only in the rows, whereas typed net prices come back from the draft.
void BrochureProfitAccountViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    rebuildRows();
    if (profitAccountTable)
        profitAccountTable->reloadData();
}

void BrochureProfitAccountViewController::rebuildRows()
{
    actualOrder = BrochureIntermediateData::shared();
    std::vector<ProfitCandidate> candidates;
    for (const Product& product : brandsList.value_or(std::vector<Product>{})) {
        for (const Product::ProductFormat& format : product.productList)
            candidates.push_back({format.id, product.id, format.icon, product.name, product.position});
    }
    productsPerBrandsFiltered = candidates;
    std::vector<ProfitCandidate> priced;
    std::vector<ProfitRow> rows;
    for (const ProfitCandidate& candidate : candidates) {
        const auto retail = actualOrder->price(PriceType::main, candidate.productIdentifier, candidate.brandIdentifier);
        // A stored price of 0 is treated like an absent one: the format gets no row.
        if (!retail || *retail == 0.0)
            continue;
        priced.push_back(candidate);
        rows.push_back(makeProfitRow(candidate, *retail, actualOrder->netPrice(candidate.productIdentifier, candidate.brandIdentifier)));
    }
    productsPerBrandsFiltered = std::move(priced);
    // The list opens with the highest retail price on top, and the heading's image set below shows
    // that direction. That button is made in loadView, so this method needs the view to be loaded.
    orderRows(rows, SortDirection::descending, [](const ProfitRow& row) { return row.retailPrice; });
    productsPerBrand = std::move(rows);
    sortByPriceButton->setImage(ui::Image::named(sortDescendantImage));
}

// ---- Table ----

int BrochureProfitAccountViewController::numberOfRows(ui::TableView&, int)
{
    return productsPerBrand && !productsPerBrand->empty() ? static_cast<int>(productsPerBrand->size()) : 1;
}

std::shared_ptr<ui::TableViewCell> BrochureProfitAccountViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    // Catches the placeholder row as well as an index outside the list, before a row is read by
    // that index.
    if (!productsPerBrand || productsPerBrand->empty() || indexPath.row < 0
        || static_cast<std::size_t>(indexPath.row) >= productsPerBrand->size())
        return table.dequeueReusableCell(emptyCellIdentifier, indexPath);
    auto cell = table.dequeue<ProfitAccountCell>(ProfitAccountCell::reuseIdentifier, indexPath);
    const ProfitRow& row = (*productsPerBrand)[static_cast<std::size_t>(indexPath.row)];
    const int count = static_cast<int>(productsPerBrand->size());
    cell->brandNameLabel->setText(row.brandName);
    cell->productNameLabel->setText(row.productName);
    cell->pvpTextField->setText(profitAmountText(row.retailPrice));
    cell->netPriceTextField->setText(profitAmountText(row.netPrice));
    cell->marginTextField->setText(profitAmountText(row.margin));
    cell->manginPerCentLabel->setText(profitPercentText(row.marginPercent));
    int column = 0;
    // The order of these fields must match the numeric values of ProfitColumn, because place casts
    // the column number straight back to that type.
    for (ui::TextField* field : {cell->pvpTextField.get(), cell->netPriceTextField.get(), cell->marginTextField.get(), cell->manginPerCentLabel.get()}) {
        field->setDelegate(this);
        // With 5 rows, the fields of row 2 get the tags 2, 7, 12 and 17. Since the row count is
        // part of the tag, a change in the number of rows makes existing tags wrong until the
        // cells are filled again.
        field->setTag(column++ * count + indexPath.row);
    }
    return cell;
}

// ---- Amount entry ----

std::optional<std::pair<ProfitColumn, std::size_t>> BrochureProfitAccountViewController::place(const ui::TextField& field) const
{
    // The check for an empty list also keeps the division below from dividing by zero.
    if (!productsPerBrand || productsPerBrand->empty() || field.tag() < 0)
        return std::nullopt;
    const int count = static_cast<int>(productsPerBrand->size());
    // Reverses the tag made in cellForRow: with 5 rows, tag 7 gives column 7 / 5 = 1, and then row
    // 7 - 1 * 5 = 2.
    const int column = field.tag() / count;
    if (column > static_cast<int>(ProfitColumn::marginPercent))
        return std::nullopt;
    return std::pair{static_cast<ProfitColumn>(column), static_cast<std::size_t>(field.tag() - column * count)};
}

void BrochureProfitAccountViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidBeginEditing(field);
    const auto where = place(field);
    // A dash, or a field that belongs to no row, starts the entry at 0.
    const double shown = where ? shownValue(field.text(), where->first).value_or(0) : 0;
    field.setText(AppFormatter::shared().numberFormatter.string(shown));
    // Taken after the text was rewritten as a plain number, so the end of editing compares like
    // with like and not with the currency or percent form.
    editingStartText_ = field.text();
}

text::KeyAnswer BrochureProfitAccountViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range,
    const std::string& replacement)
{
    return shouldChangeAmountText(field.text(), range, replacement);
}

bool BrochureProfitAccountViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Giving up the focus ends the editing, so the return key stores the amount through
    // textFieldDidEndEditing.
    field.resignFirstResponder();
    return true;
}

void BrochureProfitAccountViewController::textFieldDidEndEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidEndEditing(field);
    const auto where = place(field);
    if (!where)
        return;
    const auto [column, index] = *where;
    const ui::IndexPath indexPath{0, static_cast<int>(index)};
    const double maximum = column == ProfitColumn::marginPercent ? maximumPercent : maximumAmount;
    const std::string typedText = field.text();
    const auto typed = AppFormatter::typedAmount(typedText, maximum);
    const AmountRefusal* refusal = std::get_if<AmountRefusal>(&typed);
    // An emptied field stands for 0.
    const bool readable = !refusal || *refusal == AmountRefusal::empty;
    const double value = refusal ? 0.0 : std::get<double>(typed);
    // Only a new value changes the row: looking at a field must not rewrite it.
    const bool unchanged = typedText == editingStartText_ || (readable && value == typedOrZero(editingStartText_, maximum));
    if (!unchanged && !readable) {
        const std::string maximumText = column == ProfitColumn::marginPercent
            ? AppFormatter::shared().numberFormatter.string(maximumPercent) + " %"
            : AppFormatter::shared().currencyFormatter.string(maximumAmount);
        // A refused amount touches neither the row nor the draft. The message names the limit in
        // the column's own form, percent or currency.
        showAmountRefusal(*this, *refusal, typedText, maximumText);
    } else if (!unchanged) {
        ProfitRow& row = (*productsPerBrand)[index];
        // Only the net price column writes to the draft. An edit in another column goes no further
        // than the row, through applyProfitEdit.
        if (column == ProfitColumn::netPrice)
            actualOrder->setNetPrice(row.productIdentifier, row.brandIdentifier, value);
        applyProfitEdit(row, column, value);
    }
    // Needed in every case: it replaces the plain number with the formatted amount, puts the row's
    // value back after a refusal, and shows the other columns as the edit left them.
    profitAccountTable->reloadRows({indexPath}, ui::RowAnimation::automatic);
}

// ---- Leaving ----

void BrochureProfitAccountViewController::closeAction()
{
    performSegue(closeSegueIdentifier, std::any(this));
}

void BrochureProfitAccountViewController::prepareForSegue(ui::StoryboardSegue&, const std::any&)
{
    // Must come before the save, since a net price still being typed reaches the draft only when
    // its editing ends.
    view().endEditing(true);
    // A failed save does not stop the segue; the user is told the cause in an alert.
    if (const foundation::WriteResult saved = saveNetPrices(BrochureIntermediateData::shared()->netPrices); !saved)
        showAlertOnceSettled("Precios netos no guardados",
            "Los precios netos no se han podido guardar en el dispositivo: " + saved.cause() + ".");
}

// ---- Orderings ----

void BrochureProfitAccountViewController::finishOrdering(ui::Button& tapped, const char* image, const std::vector<ui::Button*>& reset)
{
    // Reloading fills the cells in the new order and gives their fields new tags, so a later entry
    // finds the row it is shown in.
    profitAccountTable->reloadData();
    tapped.setImage(ui::Image::named(image));
    for (ui::Button* other : reset)
        other->setImage(ui::Image::named(sortBothImage));
}

namespace {

std::string brandOf(const ProfitRow& row) { return row.brandName; }
// Between rows with the same brand name, this joined key is decided by the product name.
std::string brandAndFormatOf(const ProfitRow& row) { return row.brandName + row.productName; }
std::string formatOf(const ProfitRow& row) { return row.productName; }
std::int64_t positionOf(const ProfitRow& row) { return row.position; }

}

void BrochureProfitAccountViewController::orderByBrandName()
{
    // Ending the edit after the sort would store the amount in whichever row had moved to that
    // index.
    view().endEditing(true);
    if (!productsPerBrand)
        return;
    // The helper receives three keys, brand, brand with format, and catalogue position, and
    // returns the name of the image for the tapped heading.
    const char* image = orderInThreeSteps(*productsPerBrand, sortByBrandStatus, brandOf, brandAndFormatOf, positionOf, SortDirection::ascending);
    finishOrdering(*sortByBrandNameButton, image,
        {sortByPriceButton.get(), sortByNetPriceButton.get(), sortByMarginButton.get(), sortByMarginPercentButton.get()});
}

void BrochureProfitAccountViewController::sortByFormatName()
{
    view().endEditing(true);
    if (!productsPerBrand)
        return;
    const char* image = orderInThreeSteps(*productsPerBrand, sortByProductFormatStatus, formatOf, formatOf, positionOf, SortDirection::ascending);
    finishOrdering(*sortByProducFormatButton, image, {});
}

// Shared by the four amount headings. Each passes its own status, its button and a pointer to the
// row member to sort by, so a new amount column needs only another such call and a place in the
// button list below.
void BrochureProfitAccountViewController::orderByAmount(int& status, ui::Button& button, double ProfitRow::*amount)
{
    // An amount being typed belongs to the row its field shows now.
    view().endEditing(true);
    if (!productsPerBrand)
        return;
    const char* image = orderInTwoSteps(*productsPerBrand, status, [amount](const ProfitRow& row) { return row.*amount; });
    std::vector<ui::Button*> others;
    // The tapped button is left out because finishOrdering resets the others last, which would
    // overwrite the image it has just set.
    for (ui::Button* each : {sortByPriceButton.get(), sortByNetPriceButton.get(), sortByMarginButton.get(), sortByMarginPercentButton.get()}) {
        if (each != &button)
            others.push_back(each);
    }
    finishOrdering(button, image, others);
}

void BrochureProfitAccountViewController::orderByPVP()
{
    orderByAmount(sortByPvpStatus, *sortByPriceButton, &ProfitRow::retailPrice);
}

void BrochureProfitAccountViewController::orderByNetprice()
{
    orderByAmount(sortByNetPriceStatus, *sortByNetPriceButton, &ProfitRow::netPrice);
}

void BrochureProfitAccountViewController::sortedByMargin()
{
    orderByAmount(sortByMarginStatus, *sortByMarginButton, &ProfitRow::margin);
}

void BrochureProfitAccountViewController::sortedByMarginPercent()
{
    orderByAmount(sortByMarginPercentStatus, *sortByMarginPercentButton, &ProfitRow::marginPercent);
}
