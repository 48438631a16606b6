// The style screen's table of the current style's attributes, whose values the draft keeps.
#include "brochure/screens/BrochureStyleSelectorViewController.h"

#include <algorithm>

#include "brochure/BrochureIntermediateData.h"
#include "ui/AttributesTableViewCell.h"
#include "ui/ImageAttributeTableViewCell.h"
#include "ui/PickerAttributeTableViewCell.h"

namespace {

using StyleAttributeValue = SaveBrochuresOrder::Menu::MenuStyleAttribute;

constexpr std::int64_t imageAttributeType = 2;
constexpr std::int64_t decimalAttributeType = 3;
constexpr std::int64_t listAttributeType = 9;
constexpr double listRowHeight = 114;
constexpr double otherRowHeight = 68;

const Attribute* attributeAt(const std::vector<Attribute>& attributes, int row)
{
    if (row < 0 || row >= static_cast<int>(attributes.size()))
        return nullptr;
    return &attributes[static_cast<std::size_t>(row)];
}

// The stored value of one attribute of one style.
std::optional<StyleAttributeValue> storedValue(const std::optional<std::vector<StyleAttributeValue>>& values,
    std::int64_t attributeId, std::int64_t styleId)
{
    if (!values)
        return std::nullopt;
    const auto found = std::find_if(values->begin(), values->end(),
        [&](const StyleAttributeValue& value) { return value.attributeId == attributeId && value.menuStyleId == styleId; });
    return found == values->end() ? std::nullopt : std::optional(*found);
}

}

// The values the user gave the attributes of the menu kind's styles; none without a kind.
std::optional<std::vector<StyleAttributeValue>>* BrochureStyleSelectorViewController::kindAttributeValues() const
{
    const std::optional<BrochureType> kind = menuKind();
    return kind ? &draft()->choicesOf(*kind).styleAttributes : nullptr;
}

bool BrochureStyleSelectorViewController::isAttributeField(const ui::View& view) const
{
    return attributeTable && view.isDescendantOf(*attributeTable);
}

// Whether the draft keeps the values of the style in front: it is the style the section stores,
// and the draft holds values for it.
bool BrochureStyleSelectorViewController::keepsValuesOfCurrentStyle() const
{
    const Brochures::Style* style = currentStyle();
    const auto* values = kindAttributeValues();
    return style && storedStyle() == style->id && values && *values
        && std::any_of((*values)->begin(), (*values)->end(), [&](const StyleAttributeValue& value) { return value.menuStyleId == style->id; });
}

// Values belong to one style: settling on a style other than the one the section stores starts
// that style with empty values, and so does the stored style when it has none yet (stored by a
// copy without a settle), or what the user types there would go nowhere. The values of the kind's
// style in its other section stay, so choosing the online style never erases what was entered for
// the printed one, nor the reverse; another kind's are that kind's own. A veiled section writes
// none.
void BrochureStyleSelectorViewController::applyAttributesOfSettledStyle()
{
    const auto attributes = attributesOfCurrentStyle();
    const Brochures::Style* style = currentStyle();
    auto* kindValues = kindAttributeValues();
    if (attributes.empty() || !style || !kindValues)
        return;
    if (isVeiled())
        return;
    if (!keepsValuesOfCurrentStyle()) {
        const auto order = draft();
        const BrochureType kind = *menuKind();
        const auto otherSection = isSectionStyleDigital ? order->validSelectedStyleIdentifier(kind)
                                                        : order->validSelectedStyleDigitalIdentifier(kind);
        std::vector<StyleAttributeValue> values;
        for (const auto& value : kindValues->value_or(std::vector<StyleAttributeValue>{})) {
            if (value.menuStyleId == otherSection && value.menuStyleId != style->id)
                values.push_back(value);
        }
        for (const auto& attribute : attributes)
            values.push_back(StyleAttributeValue{attribute.id, style->id, std::string(), std::nullopt});
        *kindValues = std::move(values);
    }
    showAttributeTable(attributes);
}

void BrochureStyleSelectorViewController::showAttributeTable(const std::vector<Attribute>& attributes)
{
    const auto lists = std::count_if(attributes.begin(), attributes.end(),
        [](const Attribute& attribute) { return attribute.typeId == listAttributeType; });
    attributesConstrains->setConstant(listRowHeight * static_cast<double>(lists)
        + otherRowHeight * static_cast<double>(static_cast<std::ptrdiff_t>(attributes.size()) - lists));
    // The kit lays nothing out: the table takes the height the constraint gives it.
    ui::Rect frame = attributeTable->frame();
    frame.size.height = attributesConstrains->constant();
    attributeTable->setFrame(frame);
    attributeTableStackView->setHidden(false);
    attributeTable->reloadData();
}

void BrochureStyleSelectorViewController::fillAttributesFromDraft()
{
    const auto attributes = attributesOfCurrentStyle();
    const auto* values = kindAttributeValues();
    if (attributes.empty() || !values || !*values || (*values)->empty())
        return;
    // Back on the style whose values the draft keeps, the user sees them at once: otherwise the
    // only way to find them would be a swipe to another style, which starts them anew. A style
    // without kept values stays as it is until it settles, since nothing typed there would stay.
    if (keepsValuesOfCurrentStyle())
        showAttributeTable(attributes);
    else
        attributeTable->reloadData();
}

std::shared_ptr<ui::TableViewCell> BrochureStyleSelectorViewController::attributeCell(ui::TableView& tableView,
    ui::IndexPath indexPath)
{
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, indexPath.row);
    const Brochures::Style* style = currentStyle();
    if (!attribute || !style)
        return tableView.dequeueReusableCell(std::string(AttributesTableViewCell::cellReuseIdentifier), indexPath);
    const int tag = indexPath.row;
    const auto* values = kindAttributeValues();
    const std::optional<StyleAttributeValue> stored = values ? storedValue(*values, attribute->id, style->id) : std::nullopt;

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
        picker.setTag(tag);
        picker.setDataSource(this);
        picker.setDelegate(this);
        picker.reloadAllComponents();
        const std::int64_t choice = stored && stored->valueListId ? *stored->valueListId : 0;
        const auto ordered = attribute->sortedValues();
        const auto found = std::find_if(ordered.begin(), ordered.end(), [&](const auto& value) { return value.identifier == choice; });
        const int row = found == ordered.end() ? 0 : static_cast<int>(found - ordered.begin());
        picker.selectRow(row, 0, false);
        // What the row shows is what the draft keeps, from the moment it is shown.
        attributeValueChosen(tag, row);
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

void BrochureStyleSelectorViewController::attributeValueChosen(int attributeRow, int valueRow)
{
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, attributeRow);
    const Brochures::Style* style = currentStyle();
    auto* kindValues = kindAttributeValues();
    if (!attribute || !style || !kindValues || !*kindValues || (*kindValues)->empty() || isVeiled())
        return;
    auto& values = *kindValues;
    const auto ordered = attribute->sortedValues();
    if (valueRow < 0 || valueRow >= static_cast<int>(ordered.size()))
        return;
    const std::int64_t chosen = ordered[static_cast<std::size_t>(valueRow)].identifier;
    for (auto& value : *values) {
        if (value.attributeId == attribute->id && value.menuStyleId == style->id)
            value.valueListId = chosen;
    }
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

void BrochureStyleSelectorViewController::attributeTextEdited(ui::TextField& textField)
{
    if (!isAttributeField(textField))
        return;
    const auto attributes = attributesOfCurrentStyle();
    const Attribute* attribute = attributeAt(attributes, textField.tag());
    const Brochures::Style* style = currentStyle();
    auto* kindValues = kindAttributeValues();
    if (!attribute || !style || !kindValues || !*kindValues || (*kindValues)->empty() || isVeiled())
        return;
    for (auto& value : **kindValues) {
        if (value.attributeId == attribute->id && value.menuStyleId == style->id)
            value.value = textField.text().empty() ? std::nullopt : std::optional(textField.text());
    }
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
    return attribute && attribute->typeId == listAttributeType ? listRowHeight : otherRowHeight;
}
