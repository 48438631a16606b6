/*
 * Runs each shared view's own registration, so the kit can build them by name.
 */
#include "ui/SharedNibs.h"

#include "ui/NamedImageView.h"
#include "ui/SelectableCircleUIView.h"
#include "ui/WelcomeButton.h"

void registerSharedNibs()
{
    NamedImageView::registerNib();
    SelectableCircleUIView::registerNib();
    WelcomeButton::registerNib();
}
