/*
 * Shows one of three textile sections beside a menu and swaps them as its buttons are pressed. The
 * buttons are kept sorted by tag, so a button's position picks its action: 0 asks for a reset and
 * 1 to 3 lead to sections 0 to 2. A swap detaches the old screen before attaching the new one,
 * because the sections pass data through the shared draft. A confirmed reset replaces that draft
 * and has the visible section appear again.
 */
#include "textile/TextileMenuViewController.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "textile/TextileConfigurationViewController.h"
#include "textile/TextileSendingViewController.h"
#include "textile/data/TextileIntermediateData.h"
#include "ui/Presenters.h"

namespace {

// The section screens by section index.
constexpr const char* sectionIdentifiers[] = {
    "TextileConfigurationViewController",
    "TextileProductListViewController",
    "TextileSendViewController",
};

struct MenuButton {
    const char* identifier;
    int tag;
    const char* title;
};

// Their tags, not their order here, give the buttons their positions.
constexpr MenuButton menuButtonSpecs[] = {
    {"resetButton", 0, "Nuevo pedido"},
    {"configurationSectionButton", 1, "Cliente y texto"},
    {"productsSectionButton", 2, "Productos"},
    {"sendSectionButton", 3, "Resumen"},
};

}

// Sorting on entry keeps the rule sectionButtonPushed relies on: a position in menuButtons_ stands
// for an action, whatever order the buttons arrive in.
void TextileMenuViewController::setMenuButtons(ui::OutletCollection<ui::Button> buttons)
{
    menuButtons_ = std::move(buttons);
    sortMenuButtonsByTag();
}

void TextileMenuViewController::sortMenuButtonsByTag()
{
    menuButtons_ = ui::sortedByTag(std::move(menuButtons_));
}

void TextileMenuViewController::loadView()
{
    ViewController::loadView();
    const ui::Rect bounds = view().bounds();
    constexpr double menuWidth = 160;

    ui::OutletCollection<ui::Button> buttons;
    for (const MenuButton& entry : menuButtonSpecs) {
        auto button = view().add<ui::Button>(entry.identifier);
        button->setTag(entry.tag);
        button->setTitle(entry.title);
        // The tag sets the height on screen: tag 2 gives 80 + 60 * 2 = 200.
        button->setFrame({0, 80.0 + 60.0 * entry.tag, menuWidth, 50});
        // Tag 1 starts selected to match section 0, which viewDidLoad shows without a press.
        button->setSelected(entry.tag == 1);
        button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { buttonPushedAction(sender); });
        buttons.emplace_back(button);
    }
    setMenuButtons(std::move(buttons));

    auto close = view().add<ui::Button>("closeButton");
    close->setTitle("Cerrar");
    close->setFrame({0, 20, menuWidth, 40});
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { closeSceneAction(); });

    auto container = view().add<ui::View>("containerView");
    container->setFrame({menuWidth, 0, bounds.size.width - menuWidth, bounds.size.height});
    containerView = container;

    // Added last and as large as the whole view, so it covers the menu as well as the section.
    auto veil = view().add<ui::View>("veilView");
    veil->setFrame(bounds);
    veil->setHidden(true);
    veilView = veil;
}

void TextileMenuViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    childViewController(0);
}

void TextileMenuViewController::buttonPushedAction(ui::Control& sender)
{
    if (auto* button = dynamic_cast<ui::Button*>(&sender))
        sectionButtonPushed(*button);
}

// Finds the pressed button by address and the current one by its selected state. A button outside
// the collection is ignored, and with none selected the current one is null.
void TextileMenuViewController::sectionButtonPushed(ui::Button& pressed)
{
    const auto isPressed = [&](const ui::Outlet<ui::Button>& button) { return button.get() == &pressed; };
    const auto pressedAt = std::find_if(menuButtons_.begin(), menuButtons_.end(), isPressed);
    const auto currentAt = std::find_if(menuButtons_.begin(), menuButtons_.end(),
        [](const ui::Outlet<ui::Button>& button) { return button->isSelected(); });
    ui::Button* current = currentAt == menuButtons_.end() ? nullptr : currentAt->get();
    // The section on display is not reloaded.
    if (current == &pressed || pressedAt == menuButtons_.end())
        return;
    for (const auto& button : menuButtons_)
        button->setSelected(false);
    pressed.setSelected(true);

    // "Productos" sits at position 2 and so opens section 1; position 0 is the reset.
    const auto position = pressedAt - menuButtons_.begin();
    if (position == 0) {
        // The selection stays on the section on display.
        pressed.setSelected(false);
        if (current)
            current->setSelected(true);
        ui::AlertPresenter::show(*this, "Atención", "¿Desea borrar todos los datos introducidos en la carta actual?", "No", "Sí", {},
            [this](ui::AlertController& alert, const ui::AlertAction&, int index) { confirmReset(alert, index); });
        return;
    }
    if (position <= 3)
        childViewController(static_cast<int>(position) - 1);
}

// Any answer but the destructive "Sí" leaves the draft alone.
void TextileMenuViewController::confirmReset(ui::AlertController& alert, int buttonIndex)
{
    if (buttonIndex != alert.destructiveButtonIndex())
        return;
    // The old draft is dropped whole; no order file is touched.
    TextileIntermediateData::setShared(std::make_shared<TextileIntermediateData>());
    // Makes the visible section read the new draft. It is not told to disappear first, since the
    // form would then save its old fields into the fresh draft.
    if (activeViewController)
        activeViewController->viewWillAppear(true);
}

void TextileMenuViewController::childViewController(int sectionIndex)
{
    // An index outside 0 to 2 is brought to the nearest section, so the table is never read past
    // its ends.
    const char* identifier = sectionIdentifiers[std::clamp(sectionIndex, 0, 2)];
    auto screen = ui::Storyboard(storyboardName).instantiateViewController(identifier);
    // Checked before anything is detached, so the section on display stays when the new one cannot
    // be made.
    if (!screen) {
        std::clog << "The textile section " << identifier << " is not registered" << std::endl;
        return;
    }
    // The local keeps the old screen alive until embedChild has finished detaching it.
    auto previous = std::exchange(activeViewController, std::move(screen));
    embedChild(previous);
}

void TextileMenuViewController::embedChild(const std::shared_ptr<ui::ViewController>& previous)
{
    // Leaving first: the form writes its fields into the draft before the next screen reads it.
    if (previous) {
        previous->willMoveToParent(nullptr);
        previous->view().removeFromSuperview();
        previous->removeFromParent();
    }
    addChild(activeViewController);
    // The new view takes the container's size before it is added, and the screen is told that the
    // move is over once its view is in place.
    activeViewController->view().setFrame(containerView->bounds());
    containerView->addSubview(activeViewController->viewPointer());
    activeViewController->didMoveToParent(this);
    // The form and the review share the menu's veil, so their waiting blocks the menu too. This
    // has to follow the view calls above, because the form's loadView sets a veil of its own and
    // would replace this one.
    if (auto* form = dynamic_cast<TextileConfigurationViewController*>(activeViewController.get()))
        form->veilView = veilView;
    else if (auto* review = dynamic_cast<TextileSendingViewController*>(activeViewController.get()))
        review->veilView = veilView;
}

void TextileMenuViewController::closeSceneAction()
{
    // The draft stays for the next visit.
    closeScreen(*this);
}
