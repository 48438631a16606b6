#pragma once
// One attribute chosen from a list of values; the owning screen serves the picker.
#include <string_view>

#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"

class PickerAttributeTableViewCell : public ui::TableViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "pickerAttributeCell";

    PickerAttributeTableViewCell()
    {
        nameLabel = contentView().add<ui::Label>("nameLabel");
        elementPickerView = contentView().add<ui::PickerView>("elementPickerView");
    }

    ui::Outlet<ui::Label> nameLabel;
    ui::Outlet<ui::PickerView> elementPickerView;
};
