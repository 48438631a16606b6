/*
 * Fills the table of chosen drinks and wires the editing of its rows and section headers. The
 * table is its own data source, and each question about counts, cells or headers rebuilds the
 * sections from the shared draft, so no section list is kept here. Headers and rows hold the
 * record they show and report edits by its identifier, through handlers the table copies into them
 * on dequeue. The screen therefore has to set handlers, parent and price names before the table
 * asks for cells.
 */
#include "brochure/products/BeveragesTableView.h"

#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "ui/FormKeyboardViewController.h"
#include "ui/Presenters.h"

namespace {

constexpr double headerHeight = 35.0;

std::string currencyText(std::optional<double> amount)
{
    return AppFormatter::shared().currencyFormatter.string(amount.value_or(0));
}

// Runs a member function of the owner on a tap. The call through the member pointer keeps virtual
// dispatch, so a subclass override of the action is what runs.
template <class Owner>
void connectButton(ui::Button& button, const std::shared_ptr<Owner>& owner, void (Owner::*action)())
{
    // The button sits in the owner's own view tree, so a strong capture would form a cycle. Once
    // the owner is gone, a tap does nothing.
    std::weak_ptr<Owner> weak = owner;
    button.addTarget(ui::ControlEvent::touchUpInside, [weak, action](ui::Control&) {
        if (auto shown = weak.lock())
            ((*shown).*action)();
    });
}

}

// --- Header ------------------------------------------------------------------------------------

void BeveragesTableViewCellHeader::setCategory(BeverageItem shown)
{
    category = std::move(shown);
    titleLabel->setText(category ? category->name : std::string());
    descriptionTextField->setText(category ? category->description.value_or("") : std::string());
}

void BeveragesTableViewCellHeader::deleteCategoryAction()
{
    if (deleteButtonDelegateMethod && category)
        deleteButtonDelegateMethod(category->identifier);
}

void BeveragesTableViewCellHeader::textFieldDidEndEditing(ui::TextField& field)
{
    if (modifyDescriptionDelegateMethod && category)
        modifyDescriptionDelegateMethod(category->identifier, field.text());
}

// The wiring happens in a factory and not in the constructor because connectButton needs an
// existing shared_ptr to the header.
std::shared_ptr<BeveragesTableViewCellHeader> BeveragesTableViewCellHeader::makeFromNib()
{
    auto header = std::make_shared<BeveragesTableViewCellHeader>();
    ui::View& content = header->contentView();
    header->titleLabel = content.add<ui::Label>("titleLabel");
    auto description = content.add<ui::TextField>("descriptionTextField");
    description->setPlaceholder("Descripción de la categoría");
    description->setDelegate(header.get());
    header->descriptionTextField = description;
    auto remove = content.add<ui::Button>("deleteCategoryButton");
    remove->setTitle("Quitar categoría");
    connectButton(*remove, header, &BeveragesTableViewCellHeader::deleteCategoryAction);
    return header;
}

// --- Row ---------------------------------------------------------------------------------------

void BeveragesTableViewCell::setProduct(BeverageItem shown)
{
    // A null product is stored before the return, so the delete, description and price handlers,
    // which test it, report nothing afterwards.
    product = std::move(shown);
    if (!product)
        return;
    nameLabel->setText(product->name);
    descriptionTextField->setText(product->description.value_or(""));
    firstPriceCurrencyTextField->setText(currencyText(product->price1));
    if (auto* second = secondaryPriceCurrencyTextField.get())
        second->setText(currencyText(product->price2));
}

// Compares addresses, not identifiers. A second field that cellForRow has removed gives a null
// pointer, which no real field can equal.
bool BeveragesTableViewCell::isPriceField(const ui::TextField& field) const
{
    return &field == firstPriceCurrencyTextField.get() || &field == secondaryPriceCurrencyTextField.get();
}

void BeveragesTableViewCell::deleteButtonWasClicked()
{
    if (deleteButtonDelegateMethod && product)
        deleteButtonDelegateMethod(product->identifier);
}

// Turns a price from currency text into a plain number for typing; textFieldDidEndEditing turns it
// back. Text the currency formatter cannot read is left as it is.
void BeveragesTableViewCell::textFieldDidBeginEditing(ui::TextField& field)
{
    if (auto screen = parent.lock())
        screen->activeTextInput = std::static_pointer_cast<ui::View>(field.shared_from_this());
    if (!isPriceField(field))
        return;
    // The amount is edited as a plain number; an emptied field stays empty.
    const auto& formatter = AppFormatter::shared();
    if (auto amount = formatter.currencyFormatter.number(field.text()))
        field.setText(formatter.numberFormatter.string(*amount));
}

text::KeyAnswer BeveragesTableViewCell::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range,
    const std::string& replacement)
{
    if (!isPriceField(field))
        return true;
    return shouldChangeAmountText(field.text(), range, replacement);
}

void BeveragesTableViewCell::textFieldDidEndEditing(ui::TextField& field)
{
    if (!isPriceField(field)) {
        if (descriptionButtonDelegateMethod && product)
            descriptionButtonDelegateMethod(product->identifier, field.text());
        return;
    }
    const bool firstPrice = &field == firstPriceCurrencyTextField.get();
    // Copied before the field is rewritten, because the refusal shown at the end still needs what
    // was typed.
    const std::string typed = field.text();
    // Holds either the parsed price or the reason for refusing it; the std::get further down
    // relies on there being no third case.
    const auto amount = AppFormatter::typedAmount(typed, AppFormatter::maximumPrice);
    if (const double* value = std::get_if<double>(&amount)) {
        // The handler gets the number first. The field is then formatted from that number and not
        // from the record, so it shows the accepted price whatever the handler does with the
        // record.
        if (modifyPriceDelegateMethod && product)
            modifyPriceDelegateMethod(product->identifier, firstPrice, *value);
        field.setText(currencyText(*value));
        return;
    }
    // An emptied field stores nothing and stays empty until the next reload.
    const AmountRefusal refusal = std::get<AmountRefusal>(amount);
    if (refusal == AmountRefusal::empty)
        return;
    // Any other refusal keeps the stored price, shown again, and says why.
    if (product)
        field.setText(currencyText(firstPrice ? product->price1 : product->price2));
    if (auto screen = parent.lock())
        showAmountRefusal(*screen, refusal, typed, currencyText(AppFormatter::maximumPrice));
}

bool BeveragesTableViewCell::textFieldShouldReturn(ui::TextField& field)
{
    if (auto screen = parent.lock())
        focusNextField(*screen, field);
    else
        field.resignFirstResponder();
    // False declines the field's own handling of the return key, since focus has already been
    // moved on or given up above.
    return false;
}

std::shared_ptr<BeveragesTableViewCell> BeveragesTableViewCell::makeFromNib()
{
    auto cell = std::make_shared<BeveragesTableViewCell>();
    auto stack = cell->contentView().add<ui::StackView>("wholeCellStackView");
    cell->wholeCellStackView = stack;
    // Names a view, appends it to the stack and returns it with its concrete type, so the caller
    // can go on configuring it. The order of these calls is the order of the views in the row.
    const auto arranged = [&stack](auto view, const std::string& identifier) {
        view->setIdentifier(identifier);
        stack->addArrangedSubview(view);
        return view;
    };
    cell->nameLabel = arranged(std::make_shared<ui::Label>(), "nameLabel");
    auto description = arranged(std::make_shared<ui::TextField>(), "descriptionTextField");
    description->setPlaceholder("Descripción");
    cell->descriptionTextField = description;
    for (auto* outlet : {&cell->firstPriceCurrencyTextField, &cell->secondaryPriceCurrencyTextField}) {
        auto price = arranged(std::make_shared<ui::TextField>(),
            outlet == &cell->firstPriceCurrencyTextField ? "firstPriceCurrencyTextField" : "secondaryPriceCurrencyTextField");
        price->setKeyboardType(ui::KeyboardType::decimalPad);
        *outlet = price;
    }
    for (auto* field : {cell->descriptionTextField.get(), cell->firstPriceCurrencyTextField.get(),
             cell->secondaryPriceCurrencyTextField.get()})
        field->setDelegate(cell.get());
    auto remove = arranged(std::make_shared<ui::Button>(), "deleteButton");
    remove->setTitle("Quitar");
    connectButton(*remove, cell, &BeveragesTableViewCell::deleteButtonWasClicked);
    return cell;
}

// --- Table -------------------------------------------------------------------------------------

BeveragesTableView::BeveragesTableView()
{
    // A virtual call in a constructor stops at this class, so a subclass override of registerCells
    // does not run from here.
    registerCells();
}

void BeveragesTableView::registerCells()
{
    registerHeaderFooter(cellHeaderIdentifier, [] { return BeveragesTableViewCellHeader::makeFromNib(); });
    registerCell(cellIdentifier, [] { return BeveragesTableViewCell::makeFromNib(); });
    setDataSource(this);
    setDelegate(this);
    setRowHeight(automaticDimension);
}

BeverageSections BeveragesTableView::buildBeverageSections()
{
    // The leading :: selects the free function; without it the name would find this member, which
    // takes no argument. The call also rewrites the draft's choice, so even a question about
    // counts can change the draft.
    return ::buildBeverageSections(*BrochureIntermediateData::shared());
}

int BeveragesTableView::numberOfSections(ui::TableView&)
{
    return static_cast<int>(buildBeverageSections().size());
}

int BeveragesTableView::numberOfRows(ui::TableView&, int section)
{
    // The draft may have changed since the table last asked for its sections, so the index is
    // checked against a fresh list before it is used.
    const auto sections = buildBeverageSections();
    if (section < 0 || section >= static_cast<int>(sections.size()))
        return 0;
    return static_cast<int>(sections[static_cast<std::size_t>(section)].second.size());
}

std::shared_ptr<ui::TableViewCell> BeveragesTableView::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    auto cell = table.dequeue<BeveragesTableViewCell>(cellIdentifier, indexPath);
    if (!cell)
        return std::make_shared<ui::TableViewCell>();
    cell->parent = parent;

    // With a single price name the second field leaves both the arrangement and the view tree. A
    // reused cell may have lost it already, hence the lock. Nothing here puts it back, so the
    // number of prices must be settled before rows are made.
    if (pricesNames.size() == 1) {
        if (auto second = cell->secondaryPriceCurrencyTextField.lock()) {
            cell->wholeCellStackView->removeArrangedSubview(*second);
            second->removeFromSuperview();
        }
    }

    const auto sections = buildBeverageSections();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections.size()))
        return cell;
    const auto& products = sections[static_cast<std::size_t>(indexPath.section)].second;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(products.size()))
        return cell;

    // Counts the rows of all earlier sections to give each product one running index, from which
    // the price fields get distinct tags. With sections of 3 and 2 rows, section 1 row 1 has index
    // 4: its tag is 104 with one price, or 108 and 109 with two.
    int index = indexPath.row;
    for (int earlier = 0; earlier < indexPath.section; ++earlier)
        index += static_cast<int>(sections[static_cast<std::size_t>(earlier)].second.size());
    if (pricesNames.size() < 2) {
        cell->firstPriceCurrencyTextField->setTag(index + cellOffset);
    } else {
        cell->firstPriceCurrencyTextField->setTag(index * 2 + cellOffset);
        if (auto* second = cell->secondaryPriceCurrencyTextField.get())
            second->setTag(index * 2 + cellOffset + 1);
    }

    cell->setProduct(products[static_cast<std::size_t>(indexPath.row)]);
    // The handlers are copied, so one replaced on the table later reaches a visible row only when
    // that row is asked for again.
    cell->deleteButtonDelegateMethod = productDeleteButtonDelegateMethod;
    cell->modifyPriceDelegateMethod = productModifyPriceDelegateMethod;
    cell->descriptionButtonDelegateMethod = productDescriptionButtonDelegateMethod;
    return cell;
}

std::shared_ptr<ui::View> BeveragesTableView::viewForHeader(ui::TableView& table, int section)
{
    auto header = std::dynamic_pointer_cast<BeveragesTableViewCellHeader>(table.dequeueReusableHeaderFooterView(cellHeaderIdentifier));
    if (!header)
        return nullptr;
    header->modifyDescriptionDelegateMethod = categoryDescriptionModified;
    header->deleteButtonDelegateMethod = categoryDeleteButtonDelegateMethod;
    const auto sections = buildBeverageSections();
    if (section >= 0 && section < static_cast<int>(sections.size()))
        header->setCategory(sections[static_cast<std::size_t>(section)].first);
    return header;
}

double BeveragesTableView::heightForHeader(ui::TableView&, int)
{
    return headerHeight;
}
