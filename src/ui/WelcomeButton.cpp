/*
 * Registers a factory that makes a fresh view on each call and fills both outlets before handing
 * it over.
 */
#include "ui/WelcomeButton.h"

#include "platform/ui/ViewController.h"

void WelcomeButton::registerNib()
{
    ui::Nib::registerNib(nibName, [] {
        auto welcome = std::make_shared<WelcomeButton>();
        welcome->setIdentifier("welcomeButton");
        welcome->button = welcome->add<ui::Button>("button");
        welcome->label = welcome->add<ui::Label>("label");
        return welcome;
    });
}
