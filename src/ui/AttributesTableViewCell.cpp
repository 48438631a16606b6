/*
 * Chooses an attribute's cell by its type number and registers the cell classes under the same
 * identifiers, so a table has to be registered before it asks for a cell by the one chosen.
 */
#include "ui/AttributesTableViewCell.h"

#include "ui/FormatTableViewCell.h"
#include "ui/ImageAttributeTableViewCell.h"
#include "ui/PickerAttributeTableViewCell.h"

std::string_view attributeCellReuseIdentifier(std::int64_t attributeType)
{
    switch (attributeType) {
    case 2:
        return ImageAttributeTableViewCell::cellReuseIdentifier;
    case 9:
        return PickerAttributeTableViewCell::cellReuseIdentifier;
    // A type without a case, such as 5, is still shown, as free text.
    default:
        return AttributesTableViewCell::cellReuseIdentifier;
    }
}

void registerAttributeCells(ui::TableView& tableView)
{
    // No attribute type leads to this cell; attributeCellReuseIdentifier does not return its
    // identifier.
    tableView.registerCell<FormatTableViewCell>(std::string(FormatTableViewCell::cellReuseIdentifier));
    tableView.registerCell<AttributesTableViewCell>(std::string(AttributesTableViewCell::cellReuseIdentifier));
    tableView.registerCell<PickerAttributeTableViewCell>(std::string(PickerAttributeTableViewCell::cellReuseIdentifier));
    tableView.registerCell<ImageAttributeTableViewCell>(std::string(ImageAttributeTableViewCell::cellReuseIdentifier));
}
