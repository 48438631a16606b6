/*
 * Turns the catalogue's brand definitions into image buttons and carries the tapped brand to the
 * next screen. The buttons are rebuilt at each appearance. A button knows its brand by the id in
 * its tag, which is looked up in the catalogue again at the tap. The tap has to store the
 * definition before it performs the segue, because prepareForSegue hands over whatever is stored
 * at that moment.
 */
#include "activation/ActivationsBrandSelectionViewController.h"

#include <numbers>
#include <string>

#include "activation/ActivationElementsSelectionViewController.h"
#include "activation/ActivationImages.h"
#include "activation/ActivationScreens.h"
#include "activation/ActivationsSelectionViewController.h"
#include "app/AppSingleton.h"
#include "ui/Presenters.h"

ActivationsBrandSelectionViewController::ActivationsBrandSelectionViewController()
{
    declareSegue(ui::SegueDeclaration::show(showActivationsSegue,
        ui::scene("Main", ActivationsSelectionViewController::storyboardIdentifier)));
    // The elements and the form close themselves (dismiss): they are presented.
    declareSegue(ui::SegueDeclaration::present(showSelectableElementsSegue,
        ui::scene("Main", ActivationElementsSelectionViewController::storyboardIdentifier), ui::ModalPresentationStyle::fullScreen));
}

const std::vector<ActivationsInformation::Definition>& ActivationsBrandSelectionViewController::definitions()
{
    // A static empty list lets the function return a reference even when no catalogue is loaded;
    // the screen then shows no brand button.
    static const std::vector<ActivationsInformation::Definition> none;
    const auto& information = AppSingleton::shared().applicationInformation;
    if (!information || !information->activations)
        return none;
    return information->activations->definitionsList;
}

void ActivationsBrandSelectionViewController::loadView()
{
    ViewController::loadView();
    addActionButton(view(), "backButton", "Volver", {20, 20, 100, 40}, [this] { goBack(); });
}

void ActivationsBrandSelectionViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    placeBrandButtons();
}

void ActivationsBrandSelectionViewController::placeBrandButtons()
{
    // A new set lies exactly over the last one, so only the new one can be seen or tapped: the last
    // one goes.
    for (const auto& placed : placedButtons_)
        if (auto button = placed.lock())
            button->removeFromSuperview();
    placedButtons_.clear();
    for (const ActivationsInformation::Definition& definition : definitions()) {
        const ActivationFrame frame = buttonFrame(definition);
        auto button = std::make_shared<ui::Button>();
        button->setIdentifier("brandButton" + std::to_string(definition.id));
        button->setFrame({static_cast<double>(frame.x), static_cast<double>(frame.y), static_cast<double>(frame.width),
            static_cast<double>(frame.height)});
        // The tag is what selectBrand compares with the definitions, so it must be the same id and
        // not the position in the list.
        button->setTag(definition.id);
        // The logo says the brand to the eye; the label says it to a reader (and the console).
        button->setAccessibilityLabel(definition.brandName);
        loadActivationImage(button, definition.imageLogo, ui::ControlState::normal);
        button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { selectBrand(sender); });
        ui::Transform turned = button->transform();
        // The catalogue gives degrees and the transform takes radians: 90 becomes 90 / 360 * 2 *
        // pi, about 1.571. The turn is added to the rotation the button already has.
        turned.rotation += static_cast<double>(definition.imageRotate) / 360.0 * 2 * std::numbers::pi;
        button->setTransform(turned);
        view().addSubview(button);
        // Kept weakly: the view owns the button, and the list serves only to find and remove it at
        // the next appearance.
        placedButtons_.push_back(button);
    }
    // The way back stays in front, as a navigation bar does, wherever the catalogue puts a brand.
    if (ui::View* back = view().viewWithIdentifier("backButton"))
        view().bringSubviewToFront(*back);
}

void ActivationsBrandSelectionViewController::selectBrand(ui::Control& sender)
{
    for (const ActivationsInformation::Definition& definition : definitions()) {
        if (definition.id == sender.tag()) {
            // A copy of the definition, so the selection does not depend on the catalogue's list
            // staying in place.
            selectedBrandActivation = definition;
            break;
        }
    }
    if (selectedBrandActivation && selectedBrandActivation->activationsList.size() == 1)
        performSegue(showSelectableElementsSegue, this);
    else
        performSegue(showActivationsSegue, this);
}

void ActivationsBrandSelectionViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() == showActivationsSegue) {
        if (auto* choice = segue.destinationAs<ActivationsSelectionViewController>())
            choice->selectedBrandActivation = selectedBrandActivation;
    } else if (segue.identifier() == showSelectableElementsSegue) {
        if (auto* elements = segue.destinationAs<ActivationElementsSelectionViewController>()) {
            elements->selectedBrandActivation = selectedBrandActivation;
            // This way skips the choice screen, so the brand's single activation is chosen here
            // for the elements screen. front() on an empty list is undefined, hence the check.
            if (selectedBrandActivation && !selectedBrandActivation->activationsList.empty())
                elements->selectedActivation = selectedBrandActivation->activationsList.front();
        }
    }
}

void ActivationsBrandSelectionViewController::goBack()
{
    closeScreen(*this);
}
