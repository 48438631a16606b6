#pragma once
// How the editor's pages report their checks: a plain system alert with the one button "OK".
#include <string>

namespace ui {
class ViewController;
}

void showPlainAlert(ui::ViewController& screen, const std::string& title, const std::string& message);
