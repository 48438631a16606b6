// The style screen's table of the current style's attributes: the values the kind sends for each
// style, kept by the draft style by style.
#include "brochure/screens/BrochureStyleSelectorViewController.h"

#include <algorithm>

#include "brochure/BrochureIntermediateData.h"
#include "ui/AttributesTableViewCell.h"
#include "ui/ImageAttributeTableViewCell.h"
#include "ui/PickerAttributeTableViewCell.h"

namespace {

using StyleAttributeValue = SaveBrochuresOrder::Menu::MenuStyleAttribute;

// The type decides the cell: image and list have their own, and any other type gets the text cell.
// Decimal is one of those and differs only in its keyboard.
constexpr std::int64_t imageAttributeType = 2;
constexpr std::int64_t decimalAttributeType = 3;
constexpr std::int64_t listAttributeType = 9;
// Used both for each row and for the height of the whole table, so the two sums agree only while
// both places read these constants.
constexpr double listRowHeight = 114;
constexpr double otherRowHeight = 68;

// The pointer goes into the caller's vector, so callers keep the list in a local for as long as
// they use the attribute. A row outside the list, a negative tag included, gives null.
const Attribute* attributeAt(const std::vector<Attribute>& attributes, int row)
{
    if (row < 0 || row >= static_cast<int>(attributes.size()))
        return nullptr;
    return &attributes[static_cast<std::size_t>(row)];
}

// The value of one attribute of one style among `values`.
std::optional<StyleAttributeValue> storedValue(const std::vector<StyleAttributeValue>& values, std::int64_t attributeId,
    std::int64_t styleId)
{
    // Both ids have to match, and the first match wins. The result is a copy: changing it does
    // nothing to the draft until it is handed to setStyleAttribute.
    const auto found = std::find_if(values.begin(), values.end(),
        [&](const StyleAttributeValue& value) { return value.attributeId == attributeId && value.menuStyleId == styleId; });
    return found == values.end() ? std::nullopt : std::optional(*found);
}

}

bool BrochureStyleSelectorViewController::isAttributeField(const ui::View& view) const
{
    // Keeps the two text handlers below to the fields inside the table; a text field elsewhere on
    // the screen is not theirs, even if its tag equals a row number.
    return attributeTable && view.isDescendantOf(*attributeTable);
}

std::vector<StyleAttributeValue> BrochureStyleSelectorViewController::frontStyleValues() const
{
    const Brochures::Style* style = currentStyle();
    const std::optional<BrochureType> kind = menuKind();
    if (!style || !kind)
        return {};
    // Asked of the draft at each call, so a cell built after an edit shows the edited value.
    return draft()->styleAttributesAs(*kind, style->id);
}

// Each style keeps the values given to its attributes: a style turned away and back shows them
// again, and one never given any shows each attribute's first value, which is what it sends.
void BrochureStyleSelectorViewController::showAttributesOfFrontStyle()
{
    const auto attributes = attributesOfCurrentStyle();
    if (attributes.empty() || !menuKind()) {
        attributeTableStackView->setHidden(true);
        return;
    }
    showAttributeTable(attributes);
}

void BrochureStyleSelectorViewController::showAttributeTable(const std::vector<Attribute>& attributes)
{
    const auto lists = std::count_if(attributes.begin(), attributes.end(),
        [](const Attribute& attribute) { return attribute.typeId == listAttributeType; });
    // One list attribute and two others give 114 + 2 * 68 = 250.
    attributesConstrains->setConstant(listRowHeight * static_cast<double>(lists)
        + otherRowHeight * static_cast<double>(static_cast<std::ptrdiff_t>(attributes.size()) - lists));
    // The kit lays nothing out: the table takes the height the constraint gives it.
    ui::Rect frame = attributeTable->frame();
    frame.size.height = attributesConstrains->constant();
    attributeTable->setFrame(frame);
    attributeTableStackView->setHidden(false);
    // The rows are read again from attributesOfCurrentStyle, not from the argument, so the caller
    // must pass that same list or the height will not fit the rows.
    attributeTable->reloadData();
}

std::shared_ptr<ui::TableViewCell> BrochureStyleSelectorViewController::attributeCell(ui::TableView& tableView,
    ui::IndexPath indexPath)
{
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, indexPath.row);
    const Brochures::Style* style = currentStyle();
    // A cell has to be returned even when the row has no attribute or no style is current; this
    // one is left unfilled.
    if (!attribute || !style)
        return tableView.dequeueReusableCell(std::string(AttributesTableViewCell::cellReuseIdentifier), indexPath);
    // The row number is what later leads from a control back to its attribute: the text handlers
    // look it up with the field's tag.
    const int tag = indexPath.row;
    const std::optional<StyleAttributeValue> stored = storedValue(frontStyleValues(), attribute->id, style->id);

    if (attribute->typeId == imageAttributeType) {
        auto cell = tableView.dequeue<ImageAttributeTableViewCell>(std::string(ImageAttributeTableViewCell::cellReuseIdentifier), indexPath);
        cell->nameLabel->setText(attribute->name);
        cell->imageLogo->setTag(tag);
        cell->removeImageLogoButton->setTag(tag);
        cell->attachLogoImageButton->setTag(tag);
        cell->attachLogoLabel->setTag(tag);
        return cell;
    }
    if (attribute->typeId == listAttributeType) {
        auto cell = tableView.dequeue<PickerAttributeTableViewCell>(std::string(PickerAttributeTableViewCell::cellReuseIdentifier), indexPath);
        cell->nameLabel->setText(attribute->name);
        ui::PickerView& picker = *cell->elementPickerView;
        // Set before the reload, because this screen is the data source of each list row's picker
        // and the tag tells them apart.
        picker.setTag(tag);
        picker.setDataSource(this);
        picker.setDelegate(this);
        picker.reloadAllComponents();
        const std::int64_t choice = stored && stored->valueListId ? *stored->valueListId : 0;
        const auto ordered = attribute->sortedValues();
        const auto found = std::find_if(ordered.begin(), ordered.end(), [&](const auto& value) { return value.identifier == choice; });
        // The picker's row is the position in sortedValues, not the identifier: with identifiers
        // 7, 4, 9 in that order, a stored 4 selects row 1. No stored choice, or one no longer in
        // the list, selects row 0; the draft is not changed by that.
        const int row = found == ordered.end() ? 0 : static_cast<int>(found - ordered.begin());
        picker.selectRow(row, 0, false);
        return cell;
    }
    auto cell = tableView.dequeue<AttributesTableViewCell>(std::string(AttributesTableViewCell::cellReuseIdentifier), indexPath);
    cell->nameLabel->setText(attribute->name);
    ui::TextField& field = *cell->inputTextField;
    field.setTag(tag);
    field.setDelegate(this);
    field.setText(stored && stored->value ? *stored->value : std::string());
    return cell;
}

// The value the user picks for the front style's attribute: that style's, whichever style goes.
void BrochureStyleSelectorViewController::attributeValueChosen(int attributeRow, int valueRow)
{
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, attributeRow);
    const Brochures::Style* style = currentStyle();
    const std::optional<BrochureType> kind = menuKind();
    // A choice arriving while the screen is veiled is dropped, as is one without a style or kind
    // to file it under.
    if (!attribute || !style || !kind || isVeiled())
        return;
    const auto ordered = attribute->sortedValues();
    if (valueRow < 0 || valueRow >= static_cast<int>(ordered.size()))
        return;
    std::optional<StyleAttributeValue> value = storedValue(frontStyleValues(), attribute->id, style->id);
    // Only a value the draft already gives for this style is changed; none is created here.
    if (!value)
        return;
    // Turns the row back into an identifier through the same sorted order the cell used, so both
    // must keep using sortedValues.
    value->valueListId = ordered[static_cast<std::size_t>(valueRow)].identifier;
    draft()->setStyleAttribute(*kind, *value);
}

void BrochureStyleSelectorViewController::attributeEditingBegan(ui::TextField& textField)
{
    if (!isAttributeField(textField))
        return;
    // Row 0 keeps the keyboard it has, as the count fields once shared its tag.
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, textField.tag());
    if (textField.tag() >= 1 && attribute)
        textField.setKeyboardType(attribute->typeId == decimalAttributeType ? ui::KeyboardType::decimalPad
                                                                            : ui::KeyboardType::defaultType);
}

// A text ended differently from what it showed is the user's; an emptied one is an empty text.
void BrochureStyleSelectorViewController::attributeTextEdited(ui::TextField& textField)
{
    if (!isAttributeField(textField))
        return;
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, textField.tag());
    const Brochures::Style* style = currentStyle();
    const std::optional<BrochureType> kind = menuKind();
    if (!attribute || !style || !kind || isVeiled())
        return;
    std::optional<StyleAttributeValue> value = storedValue(frontStyleValues(), attribute->id, style->id);
    // A missing text counts as empty, so leaving an untouched blank field writes nothing, while
    // clearing a field that held "12" stores an empty text.
    if (!value || value->value.value_or(std::string()) == textField.text())
        return;
    value->value = textField.text();
    // The whole value goes back, so its list choice and ids stay as they were read.
    draft()->setStyleAttribute(*kind, *value);
}

// ---- The table ----

int BrochureStyleSelectorViewController::numberOfRows(ui::TableView&, int)
{
    return static_cast<int>(attributesOfCurrentStyle().size());
}

std::shared_ptr<ui::TableViewCell> BrochureStyleSelectorViewController::cellForRow(ui::TableView& tableView, ui::IndexPath indexPath)
{
    return attributeCell(tableView, indexPath);
}

double BrochureStyleSelectorViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath)
{
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, indexPath.row);
    // A row outside the list gets the lower height.
    return attribute && attribute->typeId == listAttributeType ? listRowHeight : otherRowHeight;
}
