#pragma once
// What the activation screens share: the way back, and work that waits for the screen's current
// transition (an alert cannot be presented while the screen is still being shown or uncovered).
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ViewController.h"

// A titled button in `parent` whose touch runs `action`.
std::shared_ptr<ui::Button> addActionButton(ui::View& parent, const std::string& identifier, const std::string& title,
    const ui::Rect& frame, std::function<void()> action);

namespace ui {
class AlertController;
}

// An alert with the title, the message and "Aceptar", which only closes it; nothing when the
// screen could not show it.
std::shared_ptr<ui::AlertController> showAcceptAlert(ui::ViewController& screen, const std::string& title,
    const std::string& message, std::function<void()> accepted = {});

// Runs `work` on the main queue after the current transition, while the screen still exists.
template <class Screen>
void whenSettled(Screen& screen, std::function<void(Screen&)> work)
{
    std::weak_ptr<ui::ViewController> weak = screen.shared_from_this();
    dispatch::main().async([weak, work = std::move(work)] {
        if (auto alive = weak.lock())
            work(static_cast<Screen&>(*alive));
    });
}
