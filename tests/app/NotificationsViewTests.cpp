/*
 * Checks the panel that slides over the home screen with the user's notifications. Its position is
 * the constant of one top constraint: 0 when shown, the screen's height when hidden below the
 * edge. A test puts notifications into the login result and shows the home screen, where the panel
 * starts hidden; updateNotifications then reads the list, fills the rows and moves the panel.
 * Pictures arrive through the main loop, so tests on rows drain it before looking at them.
 */
#include "app/HomeScreenFixture.h"

#include "app/NotificationTableCell.h"
#include "app/NotificationsView.h"

namespace {

class NotificationsPanelTest : public apptest::HomeScreenTest {
protected:
    // No list and an empty list are different inputs, so the optional is passed on as it is.
    WelcomeViewController& showHomeWith(std::optional<std::vector<UserNotification>> notifications)
    {
        LoginResult result = apptest::loginWithButtons(1);
        result.notifications = std::move(notifications);
        return showHome(result);
    }

    static double screenHeight() { return ui::Screen::mainBounds().size.height; }

    static NotificationTableCell& row(WelcomeViewController& screen, int index)
    {
        // The row must exist and be of this cell type: a cast to a reference throws on any other
        // type.
        return dynamic_cast<NotificationTableCell&>(*screen.notificationsView->tableView->cellForRow({0, index}));
    }
};

TEST_F(NotificationsPanelTest, ThePanelSlidesInOnlyWithNotifications)
{
    const std::vector<UserNotification> three {{"Uno", "Primera", std::nullopt}, {"Dos", std::nullopt, std::nullopt}, {"Tres", std::nullopt, std::nullopt}};
    struct Case {
        std::optional<std::vector<UserNotification>> notifications;
        double constant;
        std::string title;
        int rows;
    };
    // A missing list behaves like an empty one: the title counts 0 and the panel stays at the
    // screen's height, out of sight.
    const Case cases[] = {
        {three, 0.0, "Notificaciones (3)", 3},
        {std::vector<UserNotification>{}, screenHeight(), "Notificaciones (0)", 0},
        {std::nullopt, screenHeight(), "Notificaciones (0)", 0},
    };
    for (const auto& c : cases) {
        WelcomeViewController& screen = showHomeWith(c.notifications);
        // Hidden below the screen until the catalogue has arrived.
        EXPECT_EQ(screen.notificationViewTopConstraint->constant(), screenHeight());
        EXPECT_FALSE(screen.notificationsView->isShown());

        // Emptied first, so that the last entry can only come from the update. An animation is
        // expected even when the panel has nothing to show and stays down.
        ui::AnimationLog::clear();
        screen.updateNotifications();
        EXPECT_EQ(screen.notificationViewTopConstraint->constant(), c.constant);
        // The screen and the panel hold the same constraint object, so a move made through either
        // is seen by both.
        EXPECT_EQ(screen.notificationsView->notificationViewTopConstraint.get(), screen.notificationViewTopConstraint.get());
        ASSERT_NE(ui::AnimationLog::last(), nullptr);
        EXPECT_EQ(ui::AnimationLog::last()->duration, 0.5);
        EXPECT_EQ(screen.notificationsTitleLabel->text(), c.title);
        EXPECT_EQ(screen.notificationsView->tableView->numberOfRows(0), c.rows);
        EXPECT_EQ(screen.notificationsView->isShown(), c.rows > 0);
    }
}

TEST_F(NotificationsPanelTest, RowsShowWhatEachNotificationHas)
{
    server.reply("GET", "/n1.png", 200, apptest::tinyPNG(), "image/png");
    const std::string picture = server.baseURL() + "/n1.png";
    WelcomeViewController& screen = showHomeWith(std::vector<UserNotification>{
        {"Nueva campaña", "Ya disponible", picture},
        {"Aviso", std::nullopt, std::nullopt},
        {"Enlace roto", "Sin imagen", "no es una dirección"},
    });
    screen.updateNotifications();
    // Lets the picture's download finish and reach its row.
    dispatch::runUntilIdle();

    NotificationTableCell& full = row(screen, 0);
    EXPECT_EQ(full.notificationTitleLabel->text(), "Nueva campaña");
    EXPECT_EQ(full.notificationDescriptionLabel->text(), "Ya disponible");
    ASSERT_TRUE(full.notificationImage->image());
    EXPECT_EQ(full.notificationImage->image()->cacheKey(), picture);

    NotificationTableCell& titleOnly = row(screen, 1);
    EXPECT_EQ(titleOnly.notificationTitleLabel->text(), "Aviso");
    EXPECT_EQ(titleOnly.notificationDescriptionLabel->text(), "");
    EXPECT_FALSE(titleOnly.notificationImage->image());

    NotificationTableCell& broken = row(screen, 2);
    EXPECT_EQ(broken.notificationDescriptionLabel->text(), "Sin imagen");
    EXPECT_FALSE(broken.notificationImage->image());
    // One request, for the valid picture: the text that is not an address leaves the row without
    // an image and sends nothing.
    EXPECT_EQ(server.requests().size(), 1u);
}

// A reused row keeps nothing of the notification it showed before.
TEST_F(NotificationsPanelTest, AReusedRowClearsWhatTheNewNotificationLacks)
{
    server.reply("GET", "/n1.png", 200, apptest::tinyPNG(), "image/png");
    const std::string picture = server.baseURL() + "/n1.png";
    WelcomeViewController& screen = showHomeWith(std::vector<UserNotification>{{"Nueva campaña", "Ya disponible", picture}});
    screen.updateNotifications();
    dispatch::runUntilIdle();
    // The address of the cell is kept to prove further down that the same object is reused.
    const NotificationTableCell* before = &row(screen, 0);
    ASSERT_TRUE(before->notificationImage->image());

    // Changes the shared login result, not the screen: the next update picks the list up from
    // there.
    AppSingleton::shared().loginResult->notifications = std::vector<UserNotification>{{"Aviso", std::nullopt, std::nullopt}};
    screen.updateNotifications();
    dispatch::runUntilIdle();
    NotificationTableCell& reused = row(screen, 0);
    // Without this the empty fields below would prove little, since a new cell would have nothing
    // left over to clear.
    EXPECT_EQ(&reused, before);
    EXPECT_EQ(reused.notificationTitleLabel->text(), "Aviso");
    EXPECT_EQ(reused.notificationDescriptionLabel->text(), "");
    EXPECT_FALSE(reused.notificationImage->image());
}

TEST_F(NotificationsPanelTest, TapsOutsideTheFrameAndTheCloseControlHideThePanel)
{
    WelcomeViewController& screen = showHomeWith(std::vector<UserNotification>{{"Aviso", std::nullopt, std::nullopt}});
    auto& panel = *screen.notificationsView;
    auto& tap = dynamic_cast<ui::TapGestureRecognizer&>(*panel.gestureRecognizers().front());
    // The frame is the visible box inside the panel; a tap is judged by whether its point falls
    // within it.
    const ui::Rect frame = screen.notificationsFrameView->frame();

    screen.updateNotifications();
    // Five points inside the top left corner: the panel stays.
    tap.simulateTap(ui::Point{frame.minX() + 5, frame.minY() + 5});
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), 0.0);
    // Tapping a row does nothing either.
    ASSERT_TRUE(console.execute("select tableView 0 0").ok);
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), 0.0);

    ui::AnimationLog::clear();
    // The same column but five points above the top edge, so outside: the panel slides away.
    tap.simulateTap(ui::Point{frame.minX() + 5, frame.minY() - 5});
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), screenHeight());
    EXPECT_EQ(ui::AnimationLog::last()->duration, 0.5);
    EXPECT_FALSE(panel.isShown());

    // The tap hid the panel, so it is shown again before trying the close control.
    screen.updateNotifications();
    ASSERT_TRUE(console.execute("tap hideNotifications").ok);
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), screenHeight());
    EXPECT_FALSE(panel.isShown());
}

TEST_F(NotificationsPanelTest, AHiddenPanelFollowsTheScreenHeightAndAShownOneStays)
{
    const ui::Rect original = ui::Screen::mainBounds();
    WelcomeViewController& screen = showHomeWith(std::vector<UserNotification>{{"Aviso", std::nullopt, std::nullopt}});
    const ui::Rect rotated {0, 0, original.size.height, original.size.width};
    // The new bounds are set before the orientation, because the change of orientation makes the
    // hidden panel take the height of that moment. In the other order it would take the old one.
    ui::Screen::setMainBounds(rotated);
    ui::Device::current().setOrientation(ui::InterfaceOrientation::landscapeLeft);
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), rotated.size.height);

    // Now the panel is shown, and the change of height that follows must leave its constant at 0.
    screen.updateNotifications();
    // Also gives the screen its first size back for the tests that follow.
    ui::Screen::setMainBounds(original);
    screen.view().layoutIfNeeded();
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), 0.0);
    screen.notificationsView->hideNotifications();
    // Hiding uses the height at the time of the call, not the rotated one the panel had when it
    // was last hidden.
    EXPECT_EQ(screen.notificationViewTopConstraint->constant(), original.size.height);
}

}
