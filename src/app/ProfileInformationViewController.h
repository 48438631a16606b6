#pragma once
// The user's profile as the server holds it, fetched at every appearance: personal data, the
// delivery address and the drink-menu and textile budgets, with a button to the web page
// where the profile is edited. Presented modally from the home screen.
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/ui/Controls.h"
#include "ui/BaseViewController.h"

class NetworkManager;
struct UserProfile;

class ProfileInformationViewController : public BaseViewController {
public:
    static constexpr const char* storyboardIdentifier = "ProfileInformationViewController";

    // The shared server client.
    ProfileInformationViewController();
    explicit ProfileInformationViewController(NetworkManager& networkManager);

    ui::Outlet<ui::Label> nameLabel;
    ui::Outlet<ui::Label> userCategoryNameLabel;
    ui::Outlet<ui::Label> profileNameLabel;
    ui::Outlet<ui::Label> zoneLabel;
    ui::Outlet<ui::Label> emailLabel;
    ui::Outlet<ui::Label> phoneLabel;
    ui::Outlet<ui::Label> brochuresInitialBudgetLabel;
    ui::Outlet<ui::Label> brochuresAvailableBudgetLabel;
    ui::Outlet<ui::Label> brochureOrdersDoneLabel;
    ui::Outlet<ui::Label> textileInitialBudgetLabel;
    ui::Outlet<ui::Label> textileAvailableBudgetLabel;
    ui::Outlet<ui::Label> textileOrdersDoneLabel;
    // The textile budget rows, hidden for users without the textile module.
    ui::OutletCollection<ui::View> textileViewsToDisable;
    ui::Outlet<ui::Label> delegationLabel;
    ui::Outlet<ui::Label> sendFirstAddressLabel;
    ui::Outlet<ui::Label> sendSecondAddressLabel;
    ui::Outlet<ui::Label> postalCodeLabel;
    ui::Outlet<ui::Label> municipalityLabel;
    ui::Outlet<ui::View> veilView;
    std::optional<foundation::URL> profileEditUrl;

    void showProfile(const UserProfile& profile);

    // ---- Actions ----
    void editProfileInformationAction();
    void closeSceneAction();
    void closeSceneAndUpdateResourcesAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    NetworkManager& networkManager_;
};
