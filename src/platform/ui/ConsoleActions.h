#pragma once
// What a finger does for the console's commands once it reaches a view: a tap, typing, and the way
// back out of a screen.
#include "platform/ui/Console.h"
#include "platform/ui/ConsoleScene.h"
#include "platform/ui/TextField.h"

namespace ui::console {

ConsoleDriver::Result failure(std::string why);
ConsoleDriver::Result fromOutcome(const std::optional<std::string>& why);
// What typing into an input (named as the line says it) came to: why it could not be done, or the
// keys its filter refused, said with why: a character it does not take, the input full, a second
// decimal separator. On the phone the user sees a refused key not appear; here only this line
// shows it.
ConsoleDriver::Result typed(const std::string& input, const std::optional<std::string>& why, const std::vector<RefusedKey>& refused);

// The finger has reached the target (touchRefusal said nothing).
std::optional<std::string> tap(View& target);
// Closes the keyboard's own panel, or taps the screen's way out (back, close, exit, dismiss).
ConsoleDriver::Result goBack(const Scene& scene);

}
