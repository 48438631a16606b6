#pragma once
// How the price section's screens lay out their views: one vertical stack inset in the screen,
// groups arranged in it, and buttons that run an action of the screen.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Controls.h"

namespace price_layout {

std::shared_ptr<ui::StackView> addContentStack(ui::View& root, const std::string& identifier);

template <class T>
std::shared_ptr<T> addArranged(ui::StackView& stack, const std::string& identifier)
{
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    stack.addArrangedSubview(view);
    return view;
}

std::shared_ptr<ui::StackView> addGroup(ui::StackView& parent, const std::string& identifier, ui::LayoutAxis axis);

std::shared_ptr<ui::Button> addButton(ui::StackView& stack, const std::string& identifier, const std::string& title,
    std::function<void()> action);

// A column heading: its caption, then the button that orders by the column, showing "sort_both"
// until its first tap.
std::shared_ptr<ui::Button> addSortButton(ui::StackView& headings, const std::string& identifier, const std::string& caption,
    std::function<void()> action);

}
