#pragma once
// The first step of an activation request: one image button per brand definition of the catalogue,
// placed and turned where the catalogue says. A brand with exactly one activation goes straight to
// its elements; any other to the choice of its activations.
#include <memory>
#include <optional>
#include <vector>

#include "models/ActivationsInformation.h"
#include "platform/ui/ViewController.h"
#include "ui/PortraitScreen.h"

class ActivationsBrandSelectionViewController : public PortraitScreen<ui::ViewController> {
public:
    static constexpr const char* storyboardIdentifier = "ActivationsBrandSelectionViewController";
    static constexpr const char* showActivationsSegue = "showActivationsIdentifier";
    static constexpr const char* showSelectableElementsSegue = "showSelectableElementsIdentifier";

    ActivationsBrandSelectionViewController();

    std::optional<ActivationsInformation::Definition> selectedBrandActivation;

    void selectBrand(ui::Control& sender);
    // Back to the home screen.
    void goBack();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

private:
    void placeBrandButtons();
    static const std::vector<ActivationsInformation::Definition>& definitions();

    std::vector<std::weak_ptr<ui::Button>> placedButtons_;
};
