#pragma once
// One attribute entered as free text (poster form, brochure style screen); also the choice of
// cell for an attribute by its type.
#include <cstdint>
#include <string_view>

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class AttributesTableViewCell : public ui::TableViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "attributeCell";

    AttributesTableViewCell()
    {
        nameLabel = contentView().add<ui::Label>("nameLabel");
        inputTextField = contentView().add<ui::TextField>("inputTextField");
    }

    ui::Outlet<ui::Label> nameLabel;
    ui::Outlet<ui::TextField> inputTextField;
};

// The cell an attribute of the type takes: 2 an image, 9 a list of values, any other free text.
std::string_view attributeCellReuseIdentifier(std::int64_t attributeType);

// Registers the four format and attribute cells under their reuse identifiers.
void registerAttributeCells(ui::TableView& tableView);
