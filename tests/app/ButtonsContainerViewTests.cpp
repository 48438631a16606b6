/*
 * Checks how the home screen's grid splits its buttons into rows and how wide it makes them. A
 * test puts a login result with a chosen number of enabled modules on screen through showHome,
 * then reads the container's counters, the row sizes that gridRows takes from the nested stack
 * views, and the button frames. Where the frame or the button list changes on a screen already
 * shown, layoutIfNeeded has to run before the grid is read.
 */
#include "app/HomeScreenFixture.h"

namespace {

using apptest::gridRows;
using apptest::loginWithButtons;

// The grid, as the home screen builds it.
class ButtonsContainerViewTest : public apptest::HomeScreenTest {};

TEST_F(ButtonsContainerViewTest, ColumnsFollowTheOrientationAndTheNumberOfButtons)
{
    using O = ui::InterfaceOrientation;
    struct Case {
        std::size_t buttons;
        O orientation;
        int columns;
        std::vector<int> rows;
    };
    // Full rows come first and the last row takes the remainder: 13 buttons in 3 columns make four
    // rows of 3 and one of 1. The same 15 buttons go from 3 columns upright to 5 in landscape.
    const Case cases[] = {
        {16, O::portrait, 4, {4, 4, 4, 4}},
        {15, O::portrait, 3, {3, 3, 3, 3, 3}},
        {13, O::portrait, 3, {3, 3, 3, 3, 1}},
        {7, O::portrait, 3, {3, 3, 1}},
        {15, O::portraitUpsideDown, 3, {3, 3, 3, 3, 3}},
        {15, O::unknown, 3, {3, 3, 3, 3, 3}},
        {16, O::landscapeLeft, 5, {5, 5, 5, 1}},
        {15, O::landscapeRight, 5, {5, 5, 5}},
        {13, O::landscapeLeft, 5, {5, 5, 3}},
        {12, O::landscapeRight, 4, {4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " buttons, orientation " << static_cast<int>(c.orientation));
        // Set before the screen is built, so that its first layout already sees the case's
        // orientation.
        ui::Device::current().setOrientation(c.orientation);
        WelcomeViewController& screen = showHome(loginWithButtons(c.buttons));
        ButtonsContainerView& container = *screen.buttonsContainer;
        EXPECT_EQ(container.total, static_cast<int>(c.buttons));
        EXPECT_EQ(container.columns, c.columns);
        EXPECT_EQ(container.rows, static_cast<int>(c.rows.size()));
        EXPECT_EQ(gridRows(container), c.rows);
        // Row by row, the buttons keep the home order.
        ui::StackView& firstRow = dynamic_cast<ui::StackView&>(*container.grid()->arrangedSubviews().front());
        EXPECT_EQ(firstRow.arrangedSubviews().front(), screen.welcomeButtons.front());
    }
}

TEST_F(ButtonsContainerViewTest, ButtonsShareTheWidthAndANewListShowsAtTheNextLayout)
{
    WelcomeViewController& screen = showHome(loginWithButtons(16));
    ButtonsContainerView& container = *screen.buttonsContainer;
    container.setFrame({0, 0, 400, 600});
    screen.view().layoutIfNeeded();
    EXPECT_EQ(container.frameWidth, 400.0);
    for (const auto& welcome : screen.welcomeButtons) {
        // Sixteen buttons upright make 4 columns with five gaps of 20 around and between them:
        // (400 - 5 * 20) / 4 = 75.
        EXPECT_DOUBLE_EQ(welcome->frame().size.width, 75.0);
        ASSERT_EQ(welcome->constraints().size(), 1u);
        EXPECT_DOUBLE_EQ(welcome->constraints().front()->constant(), 75.0);
    }

    // A refresh that withdraws modules: the grid follows at once, without a width change.
    AppSingleton::shared().loginResult = loginWithButtons(7);
    screen.configureWelcomeButtons();
    screen.view().layoutIfNeeded();
    EXPECT_EQ(screen.welcomeButtons.size(), 7u);
    EXPECT_EQ(gridRows(container), (std::vector<int>{3, 3, 1}));
    // Three columns leave four gaps: (400 - 80) / 3, about 106.67, in a container as wide as
    // before.
    EXPECT_DOUBLE_EQ(screen.welcomeButtons.front()->frame().size.width, (400.0 - 20.0 * 4) / 3);

    container.setFrame({0, 0, 500, 600});
    screen.view().layoutIfNeeded();
    EXPECT_EQ(gridRows(container), (std::vector<int>{3, 3, 1}));
    // The wider frame alone resizes the buttons: (500 - 80) / 3 = 140.
    EXPECT_DOUBLE_EQ(screen.welcomeButtons.front()->frame().size.width, (500.0 - 20.0 * 4) / 3);
}

}
