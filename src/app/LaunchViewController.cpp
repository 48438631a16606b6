/*
 * Builds the launch screen's view in code: one logo image, scaled without distortion and kept in
 * its outlet.
 */
#include "app/LaunchViewController.h"

void LaunchViewController::loadView()
{
    ViewController::loadView();
    auto logo = view().add<ui::ImageView>("logoImageView");
    logo->setImage(ui::Image::named("logo"));
    logo->setContentMode(ui::ContentMode::scaleAspectFit);
    logoImageView = logo;
}
