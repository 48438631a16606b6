#pragma once
// The home screen's grid of module buttons: rows of equal-width buttons centred in the view,
// with a column count chosen from the device orientation and the number of buttons.
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"

class WelcomeButton;

class ButtonsContainerView : public ui::View {
public:
    int total = 15;
    std::vector<std::shared_ptr<WelcomeButton>> welcomeButtons;
    int columns = 1;
    int rows = 1;
    double frameWidth = 0.0;   // the width of the last grid build
    double horizontalSeparation = 20.0;

    std::string kind() const override { return "ButtonsContainer"; }

    // Builds the grid when the width or the list of buttons differs from the last build's, so a
    // module the login result withdrew leaves the screen at the next layout pass.
    void layoutSubviews() override;

    // The column count for `total` buttons in the given orientation.
    static int columnCount(ui::InterfaceOrientation orientation, int total);
    // The vertical stack of rows, once a grid was built.
    ui::StackView* grid() const;

private:
    std::vector<std::shared_ptr<WelcomeButton>> builtButtons_;   // the list of the last build
};
