/*
 * Builds the titled button and the one-button alert of the activation screens, wrapping their
 * plain callbacks in the signatures the controls call.
 */
#include "activation/ActivationScreens.h"

#include "platform/ui/Alert.h"

std::shared_ptr<ui::Button> addActionButton(ui::View& parent, const std::string& identifier, const std::string& title,
    const ui::Rect& frame, std::function<void()> action)
{
    auto button = parent.add<ui::Button>(identifier);
    button->setTitle(title);
    button->setFrame(frame);
    // The wrapper drops the control and calls `action` unchecked, so an empty function would throw
    // at the touch.
    button->addTarget(ui::ControlEvent::touchUpInside, [action = std::move(action)](ui::Control&) { action(); });
    return button;
}

std::shared_ptr<ui::AlertController> showAcceptAlert(ui::ViewController& screen, const std::string& title,
    const std::string& message, std::function<void()> accepted)
{
    // Stays empty when there is nothing to run, so that no wrapper calls an empty function.
    ui::AlertController::TapCallback tap;
    if (accepted)
        tap = [accepted = std::move(accepted)](ui::AlertController&, const ui::AlertAction&, int) { accepted(); };
    return ui::AlertPresenter::show(screen, title, message, "Aceptar", std::nullopt, {}, std::move(tap));
}
