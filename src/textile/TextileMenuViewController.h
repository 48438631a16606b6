#pragma once
// The frame of the textile section: a row of menu buttons (a new, empty order; the customer and
// text form; the products; the review) beside the container in which one section screen is shown
// at a time. Each switch makes a new section screen, so it shows the shared draft afresh. Opened by
// the home screen's two textile buttons and by the orders screen's edit action.
#include <memory>

#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "textile/TextileScreen.h"

class TextileMenuViewController : public TextileScreen<TextileMenuViewController, ui::ViewController> {
public:
    static constexpr const char* storyboardName = "Textile";
    static constexpr const char* storyboardIdentifier = "TextileMenuViewController";

    ui::Outlet<ui::View> containerView;
    // Over the whole section while a section screen waits for the server: that screen's own veil
    // would leave the menu free, and a user who left and came back could send the order again.
    ui::Outlet<ui::View> veilView;
    // Always in tag order: position 0 resets, 1 shows the form, 2 the products, 3 the review.
    const ui::OutletCollection<ui::Button>& menuButtons() const { return menuButtons_; }
    void setMenuButtons(ui::OutletCollection<ui::Button> buttons);
    std::shared_ptr<ui::ViewController> activeViewController;

    // ---- Actions ----
    void buttonPushedAction(ui::Control& sender);
    void closeSceneAction();

    // ---- Operations ----
    void sectionButtonPushed(ui::Button& pressed);
    // 0 the form, 1 the products, anything else the review.
    void childViewController(int sectionIndex);
    void embedChild(const std::shared_ptr<ui::ViewController>& previous);
    void confirmReset(ui::AlertController& alert, int buttonIndex);

    void loadView() override;
    void viewDidLoad() override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }

private:
    void sortMenuButtonsByTag();
    ui::OutletCollection<ui::Button> menuButtons_;
};
