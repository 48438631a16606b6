#include "activation/ActivationScreens.h"

#include "platform/ui/Alert.h"

void closeActivationScreen(ui::ViewController& screen)
{
    ui::NavigationController* navigation = screen.navigationController();
    if (navigation && navigation->topViewController() == &screen && navigation->viewControllers().size() > 1)
        navigation->popViewController(true);
    else
        screen.dismiss(true);
}

void showAcceptAlert(ui::ViewController& screen, const std::string& title, const std::string& message,
    std::function<void()> accepted)
{
    ui::AlertController::TapCallback tap;
    if (accepted)
        tap = [accepted = std::move(accepted)](ui::AlertController&, const ui::AlertAction&, int) { accepted(); };
    ui::AlertPresenter::show(screen, title, message, "Aceptar", std::nullopt, {}, std::move(tap));
}
