/*
 * Builds the circle from two child views and maps its colours onto them: the disc colour is the
 * background of backCircleView, the ring colour the border of ringView. The factory fills both
 * outlets, which the other methods dereference unchecked.
 */
#include "ui/SelectableCircleUIView.h"

#include "platform/ui/ViewController.h"
#include "ui/ViewBorder.h"

void SelectableCircleUIView::registerNib()
{
    ui::Nib::registerNib(nibName, [] {
        auto circle = std::make_shared<SelectableCircleUIView>();
        circle->setIdentifier("selectableCircle");
        circle->ringView = circle->add<ui::View>("ringView");
        circle->backCircleView = circle->add<ui::View>("backCircleView");
        return circle;
    });
}

std::optional<ui::Color> SelectableCircleUIView::color() const
{
    return backCircleView->backgroundColor();
}

void SelectableCircleUIView::setColor(std::optional<ui::Color> color)
{
    backCircleView->setBackgroundColor(color);
}

ui::Color SelectableCircleUIView::ringColor() const
{
    // The leading :: is needed because the view's own borderColor member would hide the free
    // function.
    return ::borderColor(*ringView);
}

void SelectableCircleUIView::setRingColor(std::optional<ui::Color> color)
{
    ringView->setBorderColor(color.value_or(ui::Color::clear()));
}

void SelectableCircleUIView::roundCorners()
{
    // Half the height as radius, 20 for a height of 40, gives a circle only when the view is
    // square.
    ringView->setCornerRadius(ringView->frame().size.height / 2);
    backCircleView->setCornerRadius(backCircleView->frame().size.height / 2);
}
