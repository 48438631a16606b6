/*
 * Creates the stacks and buttons of the price screens with common spacing and tap handling. Views
 * join their stack in the order of the calls, so a sort button's caption comes before the button
 * itself.
 */
#include "brochure/prices/PriceLayout.h"

#include "brochure/prices/TableOrderings.h"

namespace price_layout {

std::shared_ptr<ui::StackView> addContentStack(ui::View& root, const std::string& identifier)
{
    const ui::Rect bounds = root.bounds();
    auto content = root.add<ui::StackView>(identifier);
    content->setAxis(ui::LayoutAxis::vertical);
    content->setSpacing(10);
    // The frame is computed once, from the bounds at the time of the call: 320 by 480 gives 280 by
    // 440, leaving 20 on every side.
    content->setFrame({20, 20, bounds.size.width - 40, bounds.size.height - 40});
    return content;
}

std::shared_ptr<ui::StackView> addGroup(ui::StackView& parent, const std::string& identifier, ui::LayoutAxis axis)
{
    auto group = addArranged<ui::StackView>(parent, identifier);
    group->setAxis(axis);
    group->setSpacing(8);
    return group;
}

std::shared_ptr<ui::Button> addButton(ui::StackView& stack, const std::string& identifier, const std::string& title,
    std::function<void()> action)
{
    auto button = addArranged<ui::Button>(stack, identifier);
    button->setTitle(title);
    button->addTarget(ui::ControlEvent::touchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

std::shared_ptr<ui::Button> addSortButton(ui::StackView& headings, const std::string& identifier, const std::string& caption,
    std::function<void()> action)
{
    addArranged<ui::Label>(headings, identifier + "Caption")->setText(caption);
    // The title stays empty because the image alone tells the ordering state.
    auto button = addButton(headings, identifier, "", std::move(action));
    button->setImage(ui::Image::named(sortBothImage));
    return button;
}

}
