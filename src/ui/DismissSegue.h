#pragma once
// A segue that closes its source screen: the screen that presented the source dismisses it,
// animated. The destination is never shown.
#include <string>

#include "platform/ui/ViewController.h"

class DismissSegue {
public:
    // The declaration a source screen makes for a segue of this kind.
    static ui::SegueDeclaration declaration(std::string identifier);
    static void perform(ui::StoryboardSegue& segue);
};
