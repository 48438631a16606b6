#pragma once
// The drink-menu editor: a column of nine menu buttons and the area that holds one section screen
// at a time. It keeps no order data of its own: every section reads and writes the shared draft.
// Before each exchange of sections it has the outgoing screen copy its pending input into the
// draft and rewrites the autosave "temporalBrochure", which it restores when its view loads. It
// resets the draft on request, shows the veil any screen asks for, and asks the cover style screen
// for its preferred-brands banner until the user has closed it once.
#include <memory>
#include <optional>
#include <string_view>

#include "brochure/BrochureOrderEditor.h"
#include "common/Enumerations.h"
#include "platform/ui/Controls.h"
#include "ui/BaseViewController.h"

namespace foundation {
struct Notification;
}

// The section screens, each made from the storyboard "Brochures" under its class name.
enum class BrochureMenuSection { configuration = 0, style = 1, products = 2, drinks = 3, prices = 4, orderSheet = 5, send = 6 };

std::string_view sectionIdentifier(BrochureMenuSection section);

class BrochureMenuViewController : public BaseViewController, public BrochureOrderEditor {
public:
    static constexpr const char* storyboardName = "Brochures";
    static constexpr const char* storyboardIdentifier = "BrochureMenuViewController";

    ~BrochureMenuViewController() override;

    ui::Outlet<ui::View> containerView;
    ui::Outlet<ui::StackView> beveragesStack;
    ui::Outlet<ui::StackView> styleDigitalStack;
    ui::Outlet<ui::StackView> orderSheetStack;
    ui::Outlet<ui::View> veilView;
    // The nine buttons in ascending tag order: the sections are addressed by position.
    ui::OutletCollection<ui::Button> menuButtons;
    ui::Outlet<ui::Label> styleDefaultLabel;
    bool alreadyDismissedPreferredBrandsBanner = false;

    void setMenuButtons(ui::OutletCollection<ui::Button> buttons);
    const std::shared_ptr<ui::ViewController>& activeViewController() const { return activeViewController_; }
    // Exchanges the embedded section screens, saving the outgoing one first (unless a reset runs).
    void setActiveViewController(std::shared_ptr<ui::ViewController> screen);

    // ---- Actions ----
    void buttonPushedAction(ui::Button& sender);
    void closeSceneAction();

    // ---- Operations ----
    void showSection(BrochureMenuSection section);
    void VeilViewVisibility(const foundation::Notification& notification);
    // Tells the user that the menu could not be kept on the device, and why.
    void autosaveFailed(const foundation::Notification& notification);
    void preferredBrandsBannerClosedNotification(const foundation::Notification& notification);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void restoreAutosave();
    void adaptToMenuKind();
    void askToReset(ui::Button& pressed, ui::Button* previous);
    void reset(ui::Button* previous);
    void select(ui::Button* button);
    // Ends the active section's editing; a section that keeps input copies it into the draft, and
    // the autosave is written.
    void saveActiveSection();
    // Going to the background: as leaving the editor, a section that keeps an autosave writes it.
    void applicationDidEnterBackground();

    std::shared_ptr<ui::ViewController> activeViewController_;
    // The kind of menu the editor was opened for, which each section is given as it opens.
    std::optional<BrochureType> kind_;
};
