#pragma once
// The all-orders screen's help on the synchronisation states: a panel laid out below the screen
// that slides up by its own height to open. The help button opens it; its close button and a tap
// outside its card hide it. Whether it is open lives in its transform; out of sight it is hidden.
#include <memory>

#include "platform/ui/Controls.h"

class SyncHelpView : public ui::View {
public:
    // The panel with its content, laid out below `screen`.
    static std::shared_ptr<SyncHelpView> make(ui::Rect screen);

    ui::Outlet<ui::View> roundedView;

    // ---- Actions ----
    void openHelpModalButton(ui::Control& sender);
    void hideNotifications(ui::Control& sender);
    void tapOutside(ui::GestureRecognizer& recognizer);

    void moveHelpView(bool hide);
};
