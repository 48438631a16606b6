#pragma once
// One row of the notifications panel: title, description and picture of a notification.
#include "platform/ui/TableView.h"

class NotificationTableCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "NotificationCellIdentifier";

    NotificationTableCell();

    ui::Outlet<ui::Label> notificationTitleLabel;
    ui::Outlet<ui::Label> notificationDescriptionLabel;
    ui::Outlet<ui::ImageView> notificationImage;
};
