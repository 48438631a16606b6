#pragma once
// A screen that keeps portrait orientation: no autorotation, portrait only, portrait preferred.
#include "platform/ui/ViewController.h"

template <class Base>
class PortraitScreen : public Base {
public:
    using Base::Base;

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::orientationMask::portrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::portrait;
    }
};
