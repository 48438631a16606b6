/*
 * Fills the view with one button that carries the picture, so a tap anywhere on it closes the
 * screen through dismissAction. loadView builds the button, and viewWillAppear then asks the
 * shared image cache for the picture on every appearance, under the resource's cacheKey and
 * download address.
 */
#include "ui/PromotionImagePreviewViewController.h"

#include "platform/services/ImageCache.h"

void PromotionImagePreviewViewController::loadView()
{
    ViewController::loadView();
    auto button = view().add<ui::Button>("imageButton");
    button->setFrame(view().bounds());
    button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismissAction(); });
    imageButton = button;
}

void PromotionImagePreviewViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Without a picture the button keeps the image it was made with.
    if (imageToShow && imageButton)
        services::ImageCache::shared().setImage(*imageButton,
            services::ImageResource{imageToShow->cacheKey, imageToShow->downloadURL.absoluteString()});
}

void PromotionImagePreviewViewController::dismissAction()
{
    dismiss(true);
}
