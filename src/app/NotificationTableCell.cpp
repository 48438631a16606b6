/*
 * Builds a notification cell's title, description and image inside the content view and keeps each
 * in its outlet.
 */
#include "app/NotificationTableCell.h"

NotificationTableCell::NotificationTableCell()
{
    notificationTitleLabel = contentView().add<ui::Label>("notificationTitleLabel");
    auto description = contentView().add<ui::Label>("notificationDescriptionLabel");
    description->setNumberOfLines(0);
    notificationDescriptionLabel = description;
    notificationImage = contentView().add<ui::ImageView>("notificationImage");
}
