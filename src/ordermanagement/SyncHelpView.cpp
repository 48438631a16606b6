/*
 * Builds a help panel that explains the four draft states, and slides it in and out. The panel is
 * laid out hidden just below the screen; opening shifts it up with a transform, and closing
 * restores the identity. The close button and a tap outside the card end in the same animated
 * move.
 */
#include "ordermanagement/SyncHelpView.h"

#include "ordermanagement/OrdersPresentation.h"

namespace {

struct StateHelp {
    OrderSyncState state;
    const char* name;   // the start of its labels' identifiers
    const char* text;
};

// Rows appear in this order, and a state without an entry gets no help. `name` yields identifiers
// such as "syncedStateLabel" and "syncedHelpLabel".
constexpr StateHelp stateHelps[] = {
    {OrderSyncState::synced, "synced", "El borrador está guardado en este dispositivo y en la nube."},
    {OrderSyncState::savedLocally, "savedLocally", "El borrador sólo está guardado en este dispositivo."},
    {OrderSyncState::cloud, "cloud", "El borrador está guardado en la nube; se descarga al editarlo."},
    {OrderSyncState::pendingToSend, "pendingToSend", "El pedido no se pudo enviar y espera en este dispositivo: envíalo cuando haya conexión."},
};

}

// The caller must add the panel to a view. For a screen 768 high it is laid out at y = 768 and
// opens to 368.
std::shared_ptr<SyncHelpView> SyncHelpView::make(ui::Rect screen)
{
    const double width = screen.size.width;
    const double height = 400;
    auto panel = std::make_shared<SyncHelpView>();
    panel->setIdentifier("syncHelpView");
    panel->setFrame({0, screen.size.height, width, height});
    // Out of sight where it is laid out.
    panel->setHidden(true);
    auto card = panel->add<ui::View>("roundedView");
    card->setFrame({20, 20, width - 40, height - 40});
    card->setCornerRadius(20);
    panel->roundedView = card;

    auto title = card->add<ui::Label>("syncHelpTitleLabel");
    title->setText("Estados de los borradores");
    title->setFrame({20, 10, width - 200, 40});
    auto close = card->add<ui::Button>("closeHelpButton");
    close->setTitle("Cerrar");
    close->setFrame({width - 160, 10, 100, 40});
    // Weak because the panel owns the button and the recognizer that hold these handlers; a strong
    // pointer would keep the panel alive through itself.
    std::weak_ptr<SyncHelpView> weak = panel;
    close->addTarget(ui::ControlEvent::touchUpInside, [weak](ui::Control& sender) {
        if (auto shown = weak.lock())
            shown->hideNotifications(sender);
    });
    // Rows start at 60, 130, 200 and 270; the last text ends at 330, inside the card's height of
    // 360.
    double y = 60;
    for (const StateHelp& help : stateHelps) {
        auto icon = card->add<ui::ImageView>();
        icon->setImage(ui::Image::named(std::string(statusIcon(help.state))));
        icon->setFrame({20, y, 30, 30});
        auto state = card->add<ui::Label>(std::string(help.name) + "StateLabel");
        state->setText(std::string(statusText(help.state)));
        state->setTextColor(statusColor(help.state));
        state->setFrame({60, y, 180, 30});
        auto text = card->add<ui::Label>(std::string(help.name) + "HelpLabel");
        text->setText(help.text);
        text->setNumberOfLines(2);
        text->setFrame({250, y, width - 310, 60});
        y += 70;
    }
    panel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto shown = weak.lock())
            shown->tapOutside(recognizer);
    }));
    return panel;
}

void SyncHelpView::openHelpModalButton(ui::Control&)
{
    moveHelpView(false);
}

void SyncHelpView::hideNotifications(ui::Control&)
{
    moveHelpView(true);
}

void SyncHelpView::tapOutside(ui::GestureRecognizer& recognizer)
{
    // Taken in the panel's own coordinates, as the card's frame is: (10, 10) lies in the 20-wide
    // margin and closes the panel, (100, 100) is on the card and does not.
    const ui::Point location = recognizer.locationInView(this);
    if (roundedView && roundedView->frame().contains(location))
        return;
    moveHelpView(true);
}

// Visibility is read from the resulting transform, not from `hide`, so it has to be set after the
// transform.
void SyncHelpView::moveHelpView(bool hide)
{
    ui::View::animate(0.5, 0, 0, [this, hide] {
        if (hide) {
            // Identity undoes the whole shift, however far up the panel was.
            setTransform(ui::Transform::identity());
        } else {
            // Up by its own height from wherever it is.
            ui::Transform moved = transform();
            moved.translationY -= frame().size.height;
            setTransform(moved);
        }
        // Where it is laid out it is out of sight, and hidden as such.
        setHidden(transform().isIdentity());
    });
}
