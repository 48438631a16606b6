#pragma once
// The second step of an activation request: the chosen brand's activations as image buttons placed
// where the catalogue says, each with a mark of the requests made against those allowed. The
// user's figures are asked of the server each time the screen comes on screen; the activation
// tapped goes on to the elements screen with the figures of that moment.
#include <memory>
#include <optional>
#include <vector>

#include "activation/ActivationsUserQuota.h"
#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"

class NetworkManager;

class ActivationsSelectionViewController : public PortraitScreen<ui::ViewController> {
public:
    static constexpr const char* storyboardIdentifier = "ActivationsSelectionViewController";
    static constexpr const char* showActivationSegue = "showActivationSegueIdentifier";

    // The shared server client.
    ActivationsSelectionViewController();
    explicit ActivationsSelectionViewController(NetworkManager& networkManager);

    ui::Outlet<ui::ImageView> backgroundImageView;
    ui::Outlet<ui::View> veilView;
    ui::Outlet<ui::View> itemSeletionView;
    std::vector<ui::Outlet<ui::Button>> presentButtons;
    std::optional<ActivationsInformation::Definition> selectedBrandActivation;
    std::optional<ActivationInformation> selectedActivation;

    void drawQuota(const ActivationInformation& activation);
    void goToNextScene();
    void selectActivation(ui::Control& sender);
    // Back to the brand screen.
    void goBack();

    void placeActivationButtons();
    void applyUserQuota(const ActivationsUserQuota& answer);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

private:
    std::shared_ptr<ui::Button> makeActivationButton(const ActivationInformation& activation);
    void requestUserQuota();
    void setVeilHidden(bool hidden);

    NetworkManager& networkManager_;
};
