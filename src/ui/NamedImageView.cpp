/*
 * Registers a builder that makes the view and fills its outlets in code, so registerNib() has to
 * run before the nib is loaded by name.
 */
#include "ui/NamedImageView.h"

#include "platform/ui/ViewController.h"

void NamedImageView::registerNib()
{
    ui::Nib::registerNib(nibName, [] {
        auto named = std::make_shared<NamedImageView>();
        named->setIdentifier("namedImageView");
        named->cardImage = named->add<ui::ImageView>("cardImage");
        named->cardLabel = named->add<ui::Label>("cardLabel");
        return named;
    });
}
