#pragma once
// What the screens of the textile section share: they keep portrait orientation, report with a
// one-button alert, and hand their callbacks a weak reference to themselves.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Alert.h"
#include "ui/PortraitScreen.h"

template <class Screen, class Base>
class TextileScreen : public PortraitScreen<Base> {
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
