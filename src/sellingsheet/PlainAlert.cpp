/*
 * Builds the alert and presents it, animated, over the given screen; "OK" has no handler, so
 * callers hear nothing back.
 */
#include "sellingsheet/PlainAlert.h"

#include <memory>

#include "platform/ui/Alert.h"

void showPlainAlert(ui::ViewController& screen, const std::string& title, const std::string& message)
{
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle});
    screen.present(alert, true);
}
