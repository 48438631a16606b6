/*
 * Builds the profile screen in code, refills it from the server at each appearance and offers the
 * ways out of it. loadView creates the labels that showProfile writes to, so the view has to be
 * loaded before a profile can be shown. viewWillAppear raises a veil while the request runs, and
 * an arriving profile lowers it. The request's callbacks hold the controller weakly and do nothing
 * once it is gone. The address for editing arrives with the profile and waits in profileEditUrl
 * for the edit button.
 */
#include "app/ProfileInformationViewController.h"

#include <memory>
#include <string>
#include <utility>

#include "app/AppSingleton.h"
#include "common/NotificationNames.h"
#include "models/UserProfile.h"
#include "network/NetworkManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "ui/Presenters.h"

namespace {

// A caption and its value on one line of the profile.
std::shared_ptr<ui::View> addRow(ui::View& parent, const std::string& identifier, const std::string& caption,
    const std::string& valueIdentifier, ui::Outlet<ui::Label>& value, double y)
{
    auto row = parent.add<ui::View>(identifier);
    // Leaves 20 at each side: in a parent 768 wide the row is 728 wide.
    row->setFrame({20, y, parent.bounds().size.width - 40, 30});
    auto title = row->add<ui::Label>();
    title->setText(caption);
    // Fills the caller's outlet, through which showProfile later sets the text.
    value = row->add<ui::Label>(valueIdentifier);
    // Returned so that a caller can hide the caption and its value together, as is done for the
    // textile rows.
    return row;
}

}

ProfileInformationViewController::ProfileInformationViewController()
    : ProfileInformationViewController(NetworkManager::shared())
{
}

// The client is kept by reference and has to outlive the controller.
ProfileInformationViewController::ProfileInformationViewController(NetworkManager& networkManager)
    : networkManager_(networkManager)
{
}

void ProfileInformationViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    double y = 20;
    // Advances first and then returns, so the first row stands at 54, the second at 88. Each call
    // takes a line, so a row added in between moves the later ones down.
    const auto next = [&y] { return y += 34; };
    addRow(root, "nameRow", "Nombre", "nameLabel", nameLabel, next());
    addRow(root, "userCategoryRow", "Categoría", "userCategoryNameLabel", userCategoryNameLabel, next());
    addRow(root, "profileRow", "Perfil", "profileNameLabel", profileNameLabel, next());
    addRow(root, "zoneRow", "Zona", "zoneLabel", zoneLabel, next());
    addRow(root, "emailRow", "Correo electrónico", "emailLabel", emailLabel, next());
    addRow(root, "phoneRow", "Teléfono", "phoneLabel", phoneLabel, next());
    addRow(root, "delegationRow", "Delegación", "delegationLabel", delegationLabel, next());
    addRow(root, "firstAddressRow", "Dirección de envío", "sendFirstAddressLabel", sendFirstAddressLabel, next());
    // Continues the address of the row above, so it has no caption and is a plain label, which
    // showProfile hides when there is no second line.
    auto second = root.add<ui::Label>("sendSecondAddressLabel");
    second->setFrame({20, next(), root.bounds().size.width - 40, 30});
    sendSecondAddressLabel = second;
    addRow(root, "postalCodeRow", "Código postal", "postalCodeLabel", postalCodeLabel, next());
    addRow(root, "municipalityRow", "Municipio", "municipalityLabel", municipalityLabel, next());

    auto brochures = root.add<ui::Label>("brochuresBudgetTitle");
    brochures->setText("Presupuesto de cartas");
    brochures->setFrame({20, next(), root.bounds().size.width - 40, 30});
    addRow(root, "brochuresInitialBudgetRow", "Presupuesto inicial", "brochuresInitialBudgetLabel", brochuresInitialBudgetLabel, next());
    addRow(root, "brochuresAvailableBudgetRow", "Presupuesto disponible", "brochuresAvailableBudgetLabel",
        brochuresAvailableBudgetLabel, next());
    addRow(root, "brochureOrdersDoneRow", "Cartas pedidas", "brochureOrdersDoneLabel", brochureOrdersDoneLabel, next());

    auto textile = root.add<ui::Label>("textileBudgetTitle");
    textile->setText("Presupuesto textil");
    textile->setFrame({20, next(), root.bounds().size.width - 40, 30});
    // The elements of a braced list are evaluated from left to right, so the next() calls stack
    // these rows in the order written. The heading is in the list too, so that it disappears with
    // its rows.
    textileViewsToDisable = {
        textile,
        addRow(root, "textileInitialBudgetRow", "Presupuesto inicial", "textileInitialBudgetLabel", textileInitialBudgetLabel, next()),
        addRow(root, "textileAvailableBudgetRow", "Presupuesto disponible", "textileAvailableBudgetLabel",
            textileAvailableBudgetLabel, next()),
        addRow(root, "textileOrdersDoneRow", "Pedidos textiles", "textileOrdersDoneLabel", textileOrdersDoneLabel, next()),
    };

    auto edit = root.add<ui::Button>("editProfileButton");
    edit->setTitle("Editar perfil");
    // The button handlers hold a plain `this`, so the buttons must not outlive the controller.
    edit->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { editProfileInformationAction(); });
    auto close = root.add<ui::Button>("closeButton");
    close->setTitle("Cerrar");
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { closeSceneAction(); });
    auto closeAndUpdate = root.add<ui::Button>("closeAndUpdateButton");
    closeAndUpdate->setTitle("Cerrar y actualizar");
    closeAndUpdate->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { closeSceneAndUpdateResourcesAction(); });

    // Added after the other views and as large as the root, so that it lies over all of them while
    // a request runs.
    auto veil = root.add<ui::View>("veilView");
    veil->setFrame(root.bounds());
    veil->setHidden(true);
    veilView = veil;
}

void ProfileInformationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const auto& loginResult = AppSingleton::shared().loginResult;
    // A missing login result and a missing flag both count as no textile module. This is read once
    // per loaded view, so a later login result does not change the rows of a screen already
    // loaded.
    const bool showsTextile = loginResult && loginResult->showTextile.value_or(false);
    for (const auto& row : textileViewsToDisable)
        row->setHidden(!showsTextile);
}

void ProfileInformationViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Needs a controller owned by a shared_ptr; shared_from_this fails without one.
    std::weak_ptr<ProfileInformationViewController> weak =
        std::static_pointer_cast<ProfileInformationViewController>(shared_from_this());
    // Offline no request is made and the veil stays as it is; the labels keep what they last
    // showed.
    if (!NetworkManager::isConnectedToNetwork()) {
        // Shown once the screen is in its window: an appearing screen cannot present yet.
        dispatch::main().async([weak] {
            if (auto self = weak.lock())
                ui::AlertPresenter::show(*self, "Error", "No hay conexión a internet.", "Aceptar", std::nullopt, {});
        });
        return;
    }
    // Raised before the request starts, so that whichever callback comes finds it up.
    veilView->setHidden(false);
    networkManager_.getProfileInformation(
        [weak](const UserProfile& profile) {
            auto self = weak.lock();
            if (!self)
                return;
            // The labels are filled before the veil goes, so the values of an earlier appearance
            // are not uncovered first.
            self->showProfile(profile);
            self->veilView->setHidden(true);
        },
        [weak](const NetworkError& error, const ServerMessages& messages) {
            // The veil is passed on to handleServerError; this callback does not lower it itself.
            if (auto self = weak.lock())
                handleServerError(*self, self->veilView.lock(), error, messages, true, "Incidencia");
        });
}

void ProfileInformationViewController::showProfile(const UserProfile& profile)
{
    const UserProfile::Customer& user = profile.user;
    // An absent text becomes an empty one, so a label keeps nothing of the profile shown before.
    const auto show = [](ui::Label& label, const std::optional<std::string>& text) { label.setText(text.value_or("")); };
    show(*nameLabel, user.name);
    show(*userCategoryNameLabel, user.type);
    show(*profileNameLabel, user.profile);
    show(*zoneLabel, user.zone);
    show(*emailLabel, user.email);
    show(*phoneLabel, user.phoneNumber);
    // The budgets come formatted by the server and are shown as they are.
    brochuresInitialBudgetLabel->setText(user.brochuresInitialBudget);
    brochuresAvailableBudgetLabel->setText(user.brochuresAvailableBudget);
    brochureOrdersDoneLabel->setText(user.brochureOrdersDone);
    textileInitialBudgetLabel->setText(user.textileInitialBudget);
    textileAvailableBudgetLabel->setText(user.textileAvailableBudget);
    textileOrdersDoneLabel->setText(user.textileOrdersDone);
    show(*delegationLabel, user.delegation);
    show(*sendFirstAddressLabel, user.firstDirection);
    show(*sendSecondAddressLabel, user.secondDirection);
    show(*postalCodeLabel, user.postalCode);
    show(*municipalityLabel, user.municipality);
    // An absent and an empty second line are treated alike.
    sendSecondAddressLabel->setHidden(!user.secondDirection || user.secondDirection->empty());
    // An address that does not parse leaves profileEditUrl empty, which the edit action answers
    // with its alert.
    if (user.editUrl)
        profileEditUrl = foundation::URL::parse(*user.editUrl);
}

void ProfileInformationViewController::editProfileInformationAction()
{
    std::weak_ptr<ProfileInformationViewController> weak =
        std::static_pointer_cast<ProfileInformationViewController>(shared_from_this());
    // Serves both failures, a missing address and a refused opening. The second is reported
    // through a callback, so the screen is looked up again when the alert is due.
    const auto cannotOpen = [weak] {
        if (auto self = weak.lock())
            ui::AlertPresenter::show(*self, "Error", "No se ha podido abrir el perfil.", "De acuerdo", std::nullopt, {});
    };
    if (!profileEditUrl) {
        cannotOpen();
        return;
    }
    // The address comes from the server: it leaves the application only as a web address.
    openWebAddress(*profileEditUrl, [cannotOpen](bool opened) {
        if (!opened)
            cannotOpen();
    });
}

void ProfileInformationViewController::closeSceneAction()
{
    // Closes without posting anything, so the home screen does not fetch its data again.
    dismiss(true);
}

void ProfileInformationViewController::closeSceneAndUpdateResourcesAction()
{
    // Posted from the completion of the dismissal, so the home screen starts its refresh once this
    // screen has gone.
    dismiss(true, [] { foundation::NotificationCenter::defaultCenter().post(NotificationName::NeedToUpdateResources); });
}
