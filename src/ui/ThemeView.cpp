/*
 * Covers the view with a single button that shows the picture and closes the screen when tapped.
 * viewWillAppear requests the picture from the shared image cache on each appearance, and requests
 * nothing while imageToShow is empty.
 */
#include "ui/ThemeView.h"

#include "platform/services/ImageCache.h"

void ThemeView::loadView()
{
    ViewController::loadView();
    auto button = view().add<ui::Button>("showingImageButton");
    button->setFrame(view().bounds());
    button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { doDismissController(); });
    showingImageButton = button;
}

void ThemeView::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (imageToShow && showingImageButton)
        services::ImageCache::shared().setImage(*showingImageButton,
            services::ImageResource{imageToShow->cacheKey, imageToShow->downloadURL.absoluteString()});
}

void ThemeView::doDismissController()
{
    dismiss(true);
}
