/*
 * Fills the notifications table from notificationsList and moves the panel by a single number, the
 * distance of its top from the top of the screen. Showing and hiding both end in slide, which
 * gives the constraint and the frame the same value, and placeAt derives the hidden flag from it.
 * A slide needs the constraint to have been handed over first. Nothing here reloads the table, so
 * whoever replaces the list also reloads it.
 */
#include "app/NotificationsView.h"

#include "app/NotificationTableCell.h"
#include "platform/foundation/URL.h"
#include "platform/services/ImageCache.h"

namespace {

constexpr double slideDuration = 0.5;

double mainScreenHeight()
{
    return ui::Screen::mainBounds().size.height;
}

}

NotificationsView::NotificationsView()
{
    auto table = add<ui::TableView>("tableView");
    table->registerCell<NotificationTableCell>(NotificationTableCell::reuseIdentifier);
    table->setDataSource(this);
    tableView = table;
    auto close = add<ui::Button>("hideNotifications");
    close->setTitle("Cerrar");
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { hideNotifications(); });
}

void NotificationsView::hideNotifications()
{
    slide(mainScreenHeight());
}

void NotificationsView::showNotifications(bool hide)
{
    slide(hide ? mainScreenHeight() : 0.0);
}

void NotificationsView::slide(double constant)
{
    // Without the constraint the panel stays as it is: neither the frame nor the hidden flag
    // changes.
    if (!notificationViewTopConstraint)
        return;
    ui::View::animate(slideDuration, 0, 0, [&] {
        notificationViewTopConstraint->setConstant(constant);
        placeAt(constant);
    });
}

void NotificationsView::placeAt(double top)
{
    ui::Rect placed = frame();
    placed.origin.y = top;
    setFrame(placed);
    // On a screen 1024 high, a top of 1024 hides the panel and a top of 0 shows it.
    setHidden(top >= mainScreenHeight());
}

int NotificationsView::numberOfRows(ui::TableView&, int)
{
    return notificationsList ? static_cast<int>(notificationsList->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> NotificationsView::cellForRow(ui::TableView& table, ui::IndexPath indexPath)
{
    auto cell = table.dequeue<NotificationTableCell>(NotificationTableCell::reuseIdentifier, indexPath);
    // The row must be below numberOfRows, which is 0 for an absent list; at() throws for a row
    // past the end.
    const UserNotification& notification = notificationsList->at(static_cast<std::size_t>(indexPath.row));
    cell->notificationTitleLabel->setText(notification.title);
    // A reused row shows nothing of its previous notification: what this one lacks is cleared.
    cell->notificationDescriptionLabel->setText(notification.description.value_or(""));
    // Stays empty when there is no image or its address does not parse; setImage is called in
    // either case.
    std::optional<services::ImageResource> picture;
    if (notification.image) {
        // The address is the picture's cache key, as the image cache keys by address.
        if (auto address = foundation::URL::parse(*notification.image))
            picture = services::ImageResource{address->absoluteString(), address->absoluteString()};
    }
    services::ImageCache::shared().setImage(*cell->notificationImage, picture);
    return cell;
}
