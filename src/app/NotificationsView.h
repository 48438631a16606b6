#pragma once
// The home screen's panel with the notifications of the login result. It slides up into view
// and down below the screen through the top constraint the home screen hands over.
#include <memory>
#include <optional>
#include <vector>

#include "models/LoginResult.h"
#include "platform/ui/TableView.h"

class NotificationsView : public ui::View, public ui::TableViewDataSource {
public:
    NotificationsView();

    std::string kind() const override { return "NotificationsView"; }

    ui::Outlet<ui::TableView> tableView;
    // The home screen's own constraint: 0.0 shows the panel, the screen height hides it.
    std::shared_ptr<ui::LayoutConstraint> notificationViewTopConstraint;
    std::optional<std::vector<UserNotification>> notificationsList = std::vector<UserNotification>{};

    // Action of the panel's close control.
    void hideNotifications();
    // Slides the panel out of view (true) or into view (false), over 0.5 s.
    void showNotifications(bool hide);

    // Places the panel's top at `top`; a panel below the screen is not shown.
    void placeAt(double top);

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    void slide(double constant);
};
