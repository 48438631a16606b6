/*
 * Lays the module buttons out as a vertical stack of horizontal rows. Each layout pass compares
 * the current width and button list with those of the last build and, on a difference, discards
 * the old grid and builds a new one from welcomeButtons. The column count comes first, since the
 * row count, the button size and the grid height all derive from it.
 */
#include "app/ButtonsContainerView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "ui/WelcomeButton.h"

namespace {

constexpr double rowSpacing = 10.0;

// Sets the view's fixed width, replacing the one a previous build gave it.
void fixWidth(ui::View& view, double width)
{
    // The buttons outlive a grid and come back here on the next build, so the constraint is found
    // by its identifier and changed; adding another would leave two competing widths.
    for (const auto& constraint : view.constraints()) {
        if (constraint->identifier() == "width") {
            constraint->setConstant(width);
            return;
        }
    }
    view.addConstraint(std::make_shared<ui::LayoutConstraint>("width", width));
}

}

int ButtonsContainerView::columnCount(ui::InterfaceOrientation orientation, int total)
{
    switch (orientation) {
    case ui::InterfaceOrientation::portrait:
    case ui::InterfaceOrientation::portraitUpsideDown:
    case ui::InterfaceOrientation::unknown:
        // Upright, 15 buttons still make 3 columns and 16 make 4.
        return total > 15 ? 4 : 3;
    case ui::InterfaceOrientation::landscapeLeft:
    case ui::InterfaceOrientation::landscapeRight:
        break;
    }
    // Sideways, 12 buttons make 4 columns and 13 make 5.
    return total >= 13 ? 5 : 4;
}

ui::StackView* ButtonsContainerView::grid() const
{
    for (const auto& subview : subviews()) {
        if (auto* stack = dynamic_cast<ui::StackView*>(subview.get()))
            return stack;
    }
    return nullptr;
}

void ButtonsContainerView::layoutSubviews()
{
    View::layoutSubviews();
    total = static_cast<int>(welcomeButtons.size());
    const double width = bounds().size.width;
    // The lists compare by pointer, so exchanging one button for another rebuilds the grid even
    // when the count stays the same.
    if (frameWidth == width && builtButtons_ == welcomeButtons)
        return;
    frameWidth = width;
    builtButtons_ = welcomeButtons;
    // Removes every subview, not just the old grid; the buttons stay alive through welcomeButtons.
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();

    columns = columnCount(ui::Device::current().orientation(), total);
    auto column = std::make_shared<ui::StackView>();
    column->setIdentifier("welcomeButtonsGrid");
    column->setAxis(ui::LayoutAxis::vertical);
    column->setSpacing(rowSpacing);
    addSubview(column);
    // Rounds up: 7 buttons in 3 columns give (7 + 2) / 3 = 3 rows, the last holding one button. No
    // buttons give 0 rows and an empty grid.
    rows = (total + columns - 1) / columns;

    // One gap more than there are columns, which leaves a margin at both sides: width 320, 3
    // columns and gaps of 20 give (320 - 80) / 3 = 80.
    const double buttonWidth = (frameWidth - horizontalSeparation * (columns + 1)) / columns;
    double gridHeight = 0;
    for (int row = 0; row < rows; ++row) {
        int inRow = columns;
        if (row == rows - 1 && total % columns != 0)
            inRow = total % columns;
        auto line = std::make_shared<ui::StackView>();
        line->setAxis(ui::LayoutAxis::horizontal);
        line->setSpacing(horizontalSeparation);
        for (int place = 0; place < inRow; ++place) {
            const auto& welcome = welcomeButtons[static_cast<std::size_t>(row * columns + place)];
            if (welcome->button)
                welcome->button->setContentMode(ui::ContentMode::scaleAspectFit);
            fixWidth(*welcome, buttonWidth);
            welcome->setFrame({0, 0, buttonWidth, buttonWidth});
            line->addArrangedSubview(welcome);
        }
        // A short last row gets a narrower frame: with buttons of 80 and gaps of 20, one button
        // takes 80 and three take 280.
        line->setFrame({0, 0, inRow * buttonWidth + (inRow - 1) * horizontalSeparation, buttonWidth});
        column->addArrangedSubview(line);
        // The first row adds no spacing, so three rows of 80 come to 80 + 90 + 90 = 260.
        gridHeight += buttonWidth + (row > 0 ? rowSpacing : 0);
    }
    // Centred, never wider or taller than the view.
    gridHeight = std::min(gridHeight, bounds().size.height);
    column->setFrame({0, (bounds().size.height - gridHeight) / 2, frameWidth, gridHeight});
    column->layoutIfNeeded();
}
