/*
 * Shows the activations of one brand, each with a quota mark, and passes the chosen one on. An
 * appearance first draws everything from the figures already held and raises the veil, then asks
 * the server for the user's quota; the answer replaces the activation list, redraws the marks and
 * lowers the veil. The brand must be set before the view loads, because viewDidLoad takes the
 * background from it. Buttons carry the activation's id as their tag, which is how a tap and a
 * kept selection find their activation.
 */
#include "activation/ActivationsSelectionViewController.h"

#include <algorithm>
#include <numbers>
#include <string>

#include "activation/ActivationElementsSelectionViewController.h"
#include "activation/ActivationImages.h"
#include "activation/ActivationScreens.h"
#include "network/NetworkManager.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

constexpr const char* quotaFailureTitle = "No se puede obtener información del cupo disponible para cada activación.";

ui::Rect rect(const ActivationFrame& frame)
{
    return {static_cast<double>(frame.x), static_cast<double>(frame.y), static_cast<double>(frame.width),
        static_cast<double>(frame.height)};
}

// Adds to the rotation the view already has and leaves the rest of the transform as it is. Degrees
// become radians, so 180 adds pi and a negative value turns the other way.
ui::Transform turnedBy(const ui::Transform& transform, std::int64_t degrees)
{
    ui::Transform turned = transform;
    turned.rotation += static_cast<double>(degrees) / 360.0 * 2 * std::numbers::pi;
    return turned;
}

}

ActivationsSelectionViewController::ActivationsSelectionViewController()
    : ActivationsSelectionViewController(NetworkManager::shared())
{
}

ActivationsSelectionViewController::ActivationsSelectionViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
    declareSegue(ui::SegueDeclaration::present(showActivationSegue,
        ui::scene("Main", ActivationElementsSelectionViewController::storyboardIdentifier), ui::ModalPresentationStyle::fullScreen));
}

void ActivationsSelectionViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();

    auto background = root.add<ui::ImageView>("backgroundImageView");
    background->setFrame(bounds);
    backgroundImageView = background;
    auto area = root.add<ui::View>("itemSeletionView");
    area->setFrame(bounds);
    itemSeletionView = area;

    addActionButton(root, "backButton", "Volver", {20, 20, 100, 40}, [this] { goBack(); });
    addActionButton(root, "nextButton", "Siguiente", {bounds.size.width - 140, bounds.size.height - 80, 120, 50},
        [this] { goToNextScene(); });
    // Added last, so that it lies over the background, the activations and both buttons while the
    // quota is awaited.
    veilView = addVeil(root, "veilView");
}

void ActivationsSelectionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (!selectedBrandActivation)
        return;
    // The image takes precedence and the fill colour is the fallback; with neither, the background
    // stays as loadView made it.
    if (selectedBrandActivation->imageBackground)
        loadActivationImage(*backgroundImageView, selectedBrandActivation->imageBackground);
    else if (auto color = backgroundFillColor(*selectedBrandActivation))
        backgroundImageView->setBackgroundColor(*color);
}

void ActivationsSelectionViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    placeActivationButtons();
}

void ActivationsSelectionViewController::setVeilHidden(bool hidden)
{
    if (veilView)
        veilView->setHidden(hidden);
}

// Rebuilds buttons and marks from the activation list, restores the selection and, when there is a
// network, asks for fresh figures. The old subviews are removed while walking a copy of their
// list, since each removal changes the list itself.
void ActivationsSelectionViewController::placeActivationButtons()
{
    // Whoever raises the veil has to see that it comes down: the offline branch and applyUserQuota
    // hide it themselves, and the failure callback hands it to handleServerError.
    setVeilHidden(false);
    // The last appearance's buttons and marks would lie exactly under the new ones: they go.
    for (const auto& placed : std::vector<std::shared_ptr<ui::View>>(itemSeletionView->subviews()))
        placed->removeFromSuperview();
    presentButtons.clear();
    if (selectedBrandActivation)
        for (const ActivationInformation& activation : selectedBrandActivation->activationsList)
            presentButtons.push_back(makeActivationButton(activation));
    // The buttons are new and start unselected, so a choice made before this appearance is marked
    // again by its id.
    if (selectedActivation)
        for (const auto& button : presentButtons)
            button->setSelected(button->tag() == selectedActivation->id);

    if (!NetworkManager::isConnectedToNetwork()) {
        // Nothing will answer: the activations stay usable with the figures they have.
        setVeilHidden(true);
        // Reached from viewWillAppear, when the screen's transition is still running, so the alert
        // has to wait for its end.
        whenSettled<ActivationsSelectionViewController>(*this, [](ActivationsSelectionViewController& self) {
            showAcceptAlert(self, "Error", "No hay conexión a internet.");
        });
        return;
    }
    requestUserQuota();
}

std::shared_ptr<ui::Button> ActivationsSelectionViewController::makeActivationButton(const ActivationInformation& activation)
{
    auto button = std::make_shared<ui::Button>();
    button->setIdentifier("activationButton" + std::to_string(activation.id));
    button->setFrame(rect(buttonFrame(activation)));
    button->setTag(activation.id);
    button->setAccessibilityLabel(activation.name);
    loadActivationImage(button, activation.imageOff, ui::ControlState::normal);
    // With one image per state, changing the choice later takes no more than setSelected on the
    // buttons.
    loadActivationImage(button, activation.imageOn, ui::ControlState::selected);
    button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { selectActivation(sender); });
    button->setTransform(turnedBy(button->transform(), activation.imageRotate));
    itemSeletionView->addSubview(button);
    // Drawn after the button has been added, so that the mark lies over it.
    drawQuota(activation);
    return button;
}

// Draws one activation's mark: a circle whose image tells whether quota is left, and the figures
// on top of it. The identifiers end in the activation's id, as in quotaCircle7 and quotaLabel7, so
// a redraw removes that activation's earlier mark and leaves its neighbours alone.
void ActivationsSelectionViewController::drawQuota(const ActivationInformation& activation)
{
    const ui::Rect frame = rect(quotaFrame(activation));
    const std::string circleIdentifier = "quotaCircle" + std::to_string(activation.id);
    const std::string labelIdentifier = "quotaLabel" + std::to_string(activation.id);
    // A new mark covers the one drawn before at the same place; that one goes.
    for (const auto& earlier : std::vector<std::shared_ptr<ui::View>>(itemSeletionView->subviews()))
        if ((earlier->identifier() == circleIdentifier || earlier->identifier() == labelIdentifier) && earlier->frame() == frame)
            earlier->removeFromSuperview();

    auto circle = itemSeletionView->add<ui::ImageView>(circleIdentifier);
    circle->setFrame(frame);
    circle->setImage(ui::Image::named(hasQuotaLeft(activation) ? "quota_circle_on" : "quota_circle_off"));

    auto label = itemSeletionView->add<ui::Label>(labelIdentifier);
    label->setFrame(frame);
    label->setText(quotaText(activation));
    label->setTextAlignment(ui::TextAlignment::center);
    label->setTextColor(ui::Color{1, 1, 1, 1});
    label->setFont(ui::Font{"Calventora", static_cast<double>(activation.quotaSize)});
    // The text is turned like the activation's button; the circle under it gets no turn.
    label->setTransform(turnedBy(label->transform(), activation.imageRotate));
}

void ActivationsSelectionViewController::requestUserQuota()
{
    // The answer can arrive after the screen has closed. Holding the screen weakly lets it go in
    // the meantime, and both callbacks then do nothing.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    networkManager_.getActivationUserQuota<ActivationsUserQuota>(
        [weak](const ActivationsUserQuota& answer) {
            if (auto self = weak.lock())
                static_cast<ActivationsSelectionViewController&>(*self).applyUserQuota(answer);
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& screen = static_cast<ActivationsSelectionViewController&>(*self);
            handleServerError(screen, screen.veilView.lock(), error, messages, true, quotaFailureTitle);
        });
}

// Works out the new list first, then redraws the marks, refreshes the chosen activation and stores
// the list. The veil is lowered even when no brand is set, or the screen would stay covered.
void ActivationsSelectionViewController::applyUserQuota(const ActivationsUserQuota& answer)
{
    if (selectedBrandActivation) {
        std::vector<ActivationInformation> refreshed = applyingUserQuota(selectedBrandActivation->activationsList, answer);
        for (const ActivationInformation& activation : refreshed)
            drawQuota(activation);
        // The activation already chosen goes on with the server's figures, not those of the tap:
        // a request the quota no longer allows must not be filled in.
        if (selectedActivation) {
            const auto current = std::find_if(refreshed.begin(), refreshed.end(),
                [&](const ActivationInformation& activation) { return activation.id == selectedActivation->id; });
            // When the chosen id is not in the refreshed list, the choice stays as it was.
            if (current != refreshed.end())
                selectedActivation = *current;
        }
        // Moved last, because the marks and `current` still read `refreshed`. From here on a tap
        // copies its activation from this list and so gets the server's figures.
        selectedBrandActivation->activationsList = std::move(refreshed);
    }
    setVeilHidden(true);
}

void ActivationsSelectionViewController::selectActivation(ui::Control& sender)
{
    if (!selectedBrandActivation)
        return;
    for (const ActivationInformation& activation : selectedBrandActivation->activationsList) {
        if (activation.id != sender.tag())
            continue;
        // The pressed control itself is compared, so it ends selected and the other buttons are
        // cleared. A tag that matches no activation never gets here and changes nothing.
        for (const auto& button : presentButtons)
            if (button)
                button->setSelected(button.get() == &sender);
        // A copy with the figures held at the tap; if the quota answer comes later, applyUserQuota
        // replaces it.
        selectedActivation = activation;
        return;
    }
}

void ActivationsSelectionViewController::goToNextScene()
{
    // The elements screen gets its activation from this field, so the step is refused until there
    // is one.
    if (!selectedActivation) {
        showAcceptAlert(*this, "Atención", "Selecciona una de las activaciones.");
        return;
    }
    performSegue(showActivationSegue, this);
}

void ActivationsSelectionViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (segue.identifier() != showActivationSegue)
        return;
    if (auto* elements = segue.destinationAs<ActivationElementsSelectionViewController>()) {
        elements->selectedBrandActivation = selectedBrandActivation;
        elements->selectedActivation = selectedActivation;
    }
}

void ActivationsSelectionViewController::goBack()
{
    closeScreen(*this);
}
