#pragma once
// One printable format with a switch that includes or excludes it (poster form).
#include <string_view>

#include "platform/ui/TableView.h"

class FormatTableViewCell : public ui::TableViewCell {
public:
    static constexpr std::string_view cellReuseIdentifier = "formateCell";

    FormatTableViewCell()
    {
        isSelectedSwitch = contentView().add<ui::Switch>("isSelectedSwitch");
        nameLabel = contentView().add<ui::Label>("nameLabel");
    }

    ui::Outlet<ui::Switch> isSelectedSwitch;
    ui::Outlet<ui::Label> nameLabel;
};
