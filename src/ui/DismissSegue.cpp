/*
 * Describes a custom segue that goes backwards: performing it asks the presenter of the source
 * screen to dismiss.
 */
#include "ui/DismissSegue.h"

ui::SegueDeclaration DismissSegue::declaration(std::string identifier)
{
    ui::SegueDeclaration declaration;
    declaration.identifier = std::move(identifier);
    declaration.kind = ui::SegueKind::custom;
    // The platform still makes a destination; it only goes unused.
    declaration.destination = [] { return std::make_shared<ui::ViewController>(); };
    declaration.perform = &DismissSegue::perform;
    return declaration;
}

void DismissSegue::perform(ui::StoryboardSegue& segue)
{
    // A source that no screen presented has no presenter, and the segue then does nothing.
    if (auto* presenter = segue.source().presentingViewController())
        presenter->dismiss(true);
}
