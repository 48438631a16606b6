#pragma once
// What the console sees of the application: the screen on top, the alert over it and the views
// the keyboard shows.
#include "platform/ui/ViewController.h"

#include <string>
#include <vector>

namespace ui {

class AlertController;

namespace console {

struct Scene {
    ViewController* screen = nullptr;      // the outline's screen: top presented, or the root
    ViewController* leaf = nullptr;        // the screen the user sees inside it
    AlertController* alert = nullptr;
};

Scene currentScene();
// The views a keyboard shows for the field being edited (a date picker with its toolbar).
std::vector<View*> keyboardViews();
// Why a command other than alert cannot be carried out while the alert is open.
std::string alertInTheWay(const AlertController& alert);

}

}
