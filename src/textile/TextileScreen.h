#pragma once
// What the screens of the textile section share: they keep portrait orientation, report with a
// one-button alert, and hand their callbacks a weak reference to themselves.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"

template <class Screen, class Base>
class TextileScreen : public Base {
public:
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::orientationMask::portrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return ui::InterfaceOrientation::portrait;
    }

protected:
    std::weak_ptr<Screen> weakSelf()
    {
        return std::static_pointer_cast<Screen>(this->shared_from_this());
    }

    // The title (none for a bare message), the message and "Aceptar"; no action.
    void showMessage(std::optional<std::string> title, const std::string& message)
    {
        ui::AlertPresenter::show(*this, std::move(title), message, "Aceptar", std::nullopt, {});
    }
};
