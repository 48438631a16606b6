/*
 * Drives the editor screen: a press is matched by its button's position to an entry of a fixed
 * table, which leads to a section or to a confirmed reset. Each change of section passes through
 * setActiveViewController, which first saves the outgoing screen and then embeds the new one. Two
 * flags in AppSingleton carry state between steps: isSectionDigital tells showSection which side
 * the style screen opens on, and resettingBrochure makes the next exchange skip the save. Loading
 * runs in a fixed order: views, kind of menu, autosave, optional groups, first section.
 */
#include "brochure/screens/BrochureMenuViewController.h"

#include <algorithm>
#include <any>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "brochure/BrochureSection.h"
#include "brochure/HandAddedBrands.h"
#include "brochure/SerializeAutoSave.h"
#include "common/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "ui/Presenters.h"

namespace {

// What a press of the button at each position does.
enum class MenuAction { reset, section, digitalStyle, printedStyle };

// For the reset action the section is not read: buttonPushedAction returns before using it, and
// reset() names the section it opens itself.
struct MenuEntry {
    MenuAction action;
    BrochureMenuSection section;
};

// Indexed by a button's place in menuButtons, so the order must match the makeButton calls in
// loadView. Example: "productsButton" is made third, gets tag 3, stands at position 2 and so meets
// the products entry here. Adding or moving a button means changing both places.
constexpr MenuEntry menuEntries[] = {
    {MenuAction::reset, BrochureMenuSection::configuration},
    {MenuAction::section, BrochureMenuSection::configuration},
    {MenuAction::section, BrochureMenuSection::products},
    {MenuAction::section, BrochureMenuSection::prices},
    {MenuAction::digitalStyle, BrochureMenuSection::style},
    {MenuAction::printedStyle, BrochureMenuSection::style},
    {MenuAction::section, BrochureMenuSection::drinks},
    {MenuAction::section, BrochureMenuSection::orderSheet},
    {MenuAction::section, BrochureMenuSection::send},
};

// Index into menuButtons, where position 0 is the reset button. reset() uses it to light the
// section it opens.
constexpr std::size_t configurationPosition = 1;
// Shared by sectionIdentifier and the banner test in setActiveViewController, so that the name
// used to create the style screen and the name it is recognised by cannot drift apart.
constexpr const char* styleSelectorIdentifier = "BrochureStyleSelectorViewController";

// Any kind without a case of its own falls to "Papel", the same text loadView puts on the label
// before the kind is known.
std::string styleCaption(BrochureType kind)
{
    switch (kind) {
    case BrochureType::chalkboard: return "Pizarra";
    case BrochureType::video: return "Video";
    case BrochureType::mantel: return "Mantel";
    case BrochureType::digital: return "Online";
    default: return "Papel";
    }
}

// Asks the storyboard for the scene by the name it would be created under, so a section counts as
// available exactly when showSection can look it up.
bool isSectionAvailable(BrochureMenuSection section)
{
    return ui::Storyboard(BrochureMenuViewController::storyboardName).hasScene(std::string(sectionIdentifier(section)));
}

// Goes to the log only; the user sees no message and stays where they were.
void logUnavailable(BrochureMenuSection section)
{
    std::clog << "The drink-menu section " << sectionIdentifier(section) << " is not available yet" << std::endl;
}

}

// These names are lookup keys for the storyboard, both for testing a scene and for creating it.
// The switch has no default, and the empty result after it is reached only by a value that is none
// of the enumerators.
std::string_view sectionIdentifier(BrochureMenuSection section)
{
    switch (section) {
    case BrochureMenuSection::configuration: return "BrochureConfigurationViewController";
    case BrochureMenuSection::style: return styleSelectorIdentifier;
    case BrochureMenuSection::products: return "BrochureProductListViewController";
    case BrochureMenuSection::drinks: return "BrochureDrinkListViewController";
    case BrochureMenuSection::prices: return "BrochurePriceSetterViewController";
    case BrochureMenuSection::orderSheet: return "BrochureOrderSheetViewController";
    case BrochureMenuSection::send: return "BrochureSendViewController";
    }
    return {};
}

// The observers capture a plain pointer to this object, so they must go before it does.
// viewWillDisappear drops just the veil and banner ones; those for autosave failures and the
// background last until here.
BrochureMenuViewController::~BrochureMenuViewController()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Sorting makes a button's position independent of the order it was handed over in; menuEntries
// and configurationPosition rely on that.
void BrochureMenuViewController::setMenuButtons(ui::OutletCollection<ui::Button> buttons)
{
    menuButtons = ui::sortedByTag(std::move(buttons));
}

void BrochureMenuViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const ui::Rect bounds = root.bounds();
    // Splits the screen: in a view 1024 wide the column takes 220 and the section area the
    // remaining 804.
    constexpr double menuWidth = 220;

    auto close = root.add<ui::Button>("closeSceneButton");
    close->setTitle("Cerrar");
    close->setFrame({10, 20, menuWidth - 20, 40});
    close->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { closeSceneAction(); });

    auto menu = root.add<ui::StackView>("menuStackView");
    menu->setAxis(ui::LayoutAxis::vertical);
    menu->setSpacing(8);
    // The height leaves 70 above and 10 below: in a view 768 high the column is 688 high and ends
    // at 758.
    menu->setFrame({10, 70, menuWidth - 20, bounds.size.height - 80});

    ui::OutletCollection<ui::Button> buttons;
    int tag = 0;
    // Makes, tags and collects a button but does not place it; the caller adds it to the menu or
    // to a group. The tag is raised before use, so the first button gets 1 and the ninth 9.
    const auto makeButton = [&](const char* identifier, const char* title) {
        auto button = std::make_shared<ui::Button>();
        button->setIdentifier(identifier);
        button->setTitle(std::string(title));
        button->setTag(++tag);
        // All menu buttons share this handler, which tells them apart by address. The cast holds
        // because the handler is attached to buttons only.
        button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) {
            buttonPushedAction(static_cast<ui::Button&>(sender));
        });
        buttons.emplace_back(button);
        return button;
    };
    // A button inside a group that the menu kind may hide.
    const auto grouped = [&](const char* stackIdentifier, std::shared_ptr<ui::Button> button) {
        // The group is hidden as a whole through its stack, while its button stays in menuButtons,
        // so the positions of the others do not shift.
        auto stack = std::make_shared<ui::StackView>();
        stack->setIdentifier(stackIdentifier);
        stack->addArrangedSubview(std::move(button));
        menu->addArrangedSubview(stack);
        return stack;
    };

    menu->addArrangedSubview(makeButton("resetBrochureButton", "Nueva carta"));
    auto configuration = makeButton("configurationButton", "Datos del local");
    // Lit from the start because viewDidLoad opens this section without a press.
    configuration->setSelected(true);
    menu->addArrangedSubview(configuration);
    menu->addArrangedSubview(makeButton("productsButton", "Marcas"));
    menu->addArrangedSubview(makeButton("pricesButton", "Precios"));
    styleDigitalStack = grouped("styleDigitalStack", makeButton("styleDigitalButton", "Estilo online"));
    auto printedStyle = makeButton("styleDefaultButton", "Estilo");
    auto caption = printedStyle->add<ui::Label>("styleDefaultLabel");
    caption->setText("Papel");
    styleDefaultLabel = caption;
    menu->addArrangedSubview(printedStyle);
    auto beverages = grouped("beveragesStack", makeButton("beveragesButton", "Otras bebidas"));
    // Shown only for the kinds with an other-drinks list.
    beverages->setHidden(true);
    beveragesStack = beverages;
    orderSheetStack = grouped("orderSheetStack", makeButton("orderSheetButton", "Comandero"));
    menu->addArrangedSubview(makeButton("sendButton", "Enviar"));
    // Comes after the last makeButton call, since the collection is moved away here.
    setMenuButtons(std::move(buttons));

    auto container = root.add<ui::View>("containerView");
    container->setFrame({menuWidth, 0, bounds.size.width - menuWidth, bounds.size.height});
    containerView = container;

    auto veil = root.add<ui::View>("veilView");
    veil->setFrame(bounds);
    veil->setHidden(true);
    auto waiting = veil->add<ui::ActivityIndicatorView>("veilActivityIndicator");
    // The indicator runs all the time; showing or hiding the veil around it is enough, and nobody
    // has to start or stop it.
    waiting->setHidesWhenStopped(false);
    waiting->startAnimating();
    veilView = veil;
}

void BrochureMenuViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // From the first autosave, the restore's, to the last, when the editor leaves.
    foundation::NotificationCenter::defaultCenter().addObserver(this, NotificationName::AutosaveFailed,
        [this](const foundation::Notification& notification) { autosaveFailed(notification); });
    foundation::NotificationCenter::defaultCenter().addObserver(this, ui::applicationDidEnterBackgroundNotification,
        [this](const foundation::Notification&) { applicationDidEnterBackground(); });
    // The entry that opened the editor named the kind of menu it edits.
    kind_ = brochure_draft_detail::currentKind();
    // The kind must be known by now, because a restored draft is stamped with it. The restore may
    // also replace the shared draft, so adaptToMenuKind, which writes to that draft, has to
    // follow, and the first section opens last, on the final draft.
    restoreAutosave();
    adaptToMenuKind();
    showSection(BrochureMenuSection::configuration);
}

void BrochureMenuViewController::restoreAutosave()
{
    // Whatever kind it was made for: the user gets the draft back, and each section reads the open kind.
    AutosaveRead stored = readAutosaveDraft();
    // The message does not end the method: whether a draft comes back is decided by the order
    // alone, below. The text names the file the unreadable draft was set aside as, or the usual
    // autosave name if it could not be set aside.
    if (stored.unreadable) {
        // Kept aside, the file cannot be taken over by the next autosave; where the folder refused
        // even that, it refuses the autosave as well.
        showAlertOnceSettled("Borrador no recuperado",
            "La carta que se estaba editando no se puede leer. Se conserva en la carpeta Documents del dispositivo como «"
                + stored.unreadableKeptAs.value_or(std::string(temporalBrochureFileName)) + "».");
    }
    // With nothing to restore, the shared draft stays the one it was.
    if (!stored.order)
        return;
    // The brands added by hand live in the catalogue only, which a restart does not keep.
    restoreHandAddedBrands(stored.order->menu);
    auto draft = std::make_shared<BrochureIntermediateData>();
    BrochureIntermediateData::setShared(draft);
    draft->restoreAutosave(*stored.order);
    draft->heldDraftName = stored.order->filename;
    // Replaces whatever kind the draft was made for, so a draft begun as one kind and reopened
    // from the entry of another goes on as the latter.
    draft->editedAs = kind_;
    // Written back at once, as the open kind's: the file is the editor's from now on.
    saveAutosaveDraft();
}

void BrochureMenuViewController::adaptToMenuKind()
{
    const std::optional<BrochureType> kind = kind_;
    // Without a kind the menu stays as loadView built it: online style and order sheet shown,
    // other drinks hidden, caption "Papel".
    if (!kind)
        return;
    BrochureIntermediateData::shared()->editedAs = kind;
    // A kind the catalogue does not describe offers none of the optional sections.
    const Brochures::Type* type = brochure_draft_detail::catalogueType(*kind);
    const Brochures::Type::Parameters parameters = type && type->parameters ? *type->parameters : Brochures::Type::Parameters{};
    // Set in both directions because this group starts hidden; the two groups below start visible
    // and therefore only ever need hiding.
    beveragesStack->setHidden(!parameters.showOtherDrink);
    if (!parameters.allowOrderSheet)
        orderSheetStack->setHidden(true);
    if (!parameters.allowSelectDigitalBrochure)
        styleDigitalStack->setHidden(true);
    styleDefaultLabel->setText(styleCaption(*kind));
}

void BrochureMenuViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // These two observers live only while the editor is on screen and are taken off in
    // viewWillDisappear. The pair must stay matched, name by name.
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationName::VisibilityVeilView,
        [this](const foundation::Notification& notification) { VeilViewVisibility(notification); });
    center.addObserver(this, NotificationName::PreferredBrandsBannerClosed,
        [this](const foundation::Notification& notification) { preferredBrandsBannerClosedNotification(notification); });
    actualOrder = BrochureIntermediateData::shared();
}

void BrochureMenuViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Saved while the autosave observer is still registered, so a failure of this last write can
    // reach the user.
    saveActiveSection();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, NotificationName::VisibilityVeilView);
    center.removeObserver(this, NotificationName::PreferredBrandsBannerClosed);
}

// Saves nothing itself: viewWillDisappear does that as the view leaves.
void BrochureMenuViewController::closeSceneAction()
{
    // Pushed by the home screen's navigation it is popped; opened modally it is dismissed.
    closeScreen(*this);
}

// ---- Sections ----

void BrochureMenuViewController::buttonPushedAction(ui::Button& sender)
{
    // The lit button marks the open section; the pointer is null when none is lit.
    auto selected = std::find_if(menuButtons.begin(), menuButtons.end(), [](const auto& button) { return button->isSelected(); });
    ui::Button* previous = selected == menuButtons.end() ? nullptr : selected->get();
    if (previous == &sender)
        return;
    auto pressed = std::find_if(menuButtons.begin(), menuButtons.end(), [&](const auto& button) { return button.get() == &sender; });
    // A button outside the collection, or one placed beyond the end of the table, is ignored
    // rather than read past the last entry.
    if (pressed == menuButtons.end() || pressed - menuButtons.begin() >= static_cast<std::ptrdiff_t>(std::size(menuEntries)))
        return;
    const MenuEntry entry = menuEntries[pressed - menuButtons.begin()];
    // Tested before the selection moves, so a refused press leaves the lit button in step with the
    // section on show. Reset is exempt, as its entry's section plays no part.
    if (entry.action != MenuAction::reset && !isSectionAvailable(entry.section)) {
        // The section's module is not part of this build yet: the current section stays.
        logUnavailable(entry.section);
        return;
    }

    select(&sender);
    switch (entry.action) {
    case MenuAction::reset:
        askToReset(sender, previous);
        return;
    case MenuAction::digitalStyle:
        // Must be set before showSection below, which reads it to choose the side. Sections other
        // than the two style entries leave it at its last value.
        AppSingleton::shared().isSectionDigital = true;
        break;
    case MenuAction::printedStyle:
        AppSingleton::shared().isSectionDigital = false;
        break;
    case MenuAction::section:
        break;
    }
    showSection(entry.section);
}

// Clears every button first, so at most one is lit afterwards; null leaves none lit.
void BrochureMenuViewController::select(ui::Button* button)
{
    for (const auto& each : menuButtons)
        each->setSelected(false);
    if (button)
        button->setSelected(true);
}

void BrochureMenuViewController::askToReset(ui::Button& pressed, ui::Button* previous)
{
    // The question is asked from the section the user was in.
    pressed.setSelected(false);
    if (previous)
        previous->setSelected(true);
    // The answer may come after the editor has gone, so the callback holds it weakly. The plain
    // pointer to the previous button is used only once the lock has succeeded, when the editor and
    // its buttons are alive.
    std::weak_ptr<BrochureMenuViewController> weak = std::static_pointer_cast<BrochureMenuViewController>(shared_from_this());
    ui::AlertPresenter::show(*this, "Atención", "¿Desea borrar todos los datos introducidos en la carta actual?", "No", "Sí", {},
        [weak, previous](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
            auto self = weak.lock();
            // Only "Sí", the destructive button, goes on; any other answer leaves the draft and
            // the autosave untouched.
            if (!self || buttonIndex != alert.destructiveButtonIndex())
                return;
            self->reset(previous);
        });
}

void BrochureMenuViewController::reset(ui::Button* previous)
{
    // Lets the preferred-brands banner be offered again for the new menu.
    alreadyDismissedPreferredBrandsBanner = false;
    auto fresh = std::make_shared<BrochureIntermediateData>();
    // A new draft knows no kind, and adaptToMenuKind runs only at load, so the kind is handed on
    // here.
    fresh->editedAs = kind_;
    BrochureIntermediateData::setShared(std::move(fresh));
    deleteAutosave();
    AppSingleton& singleton = AppSingleton::shared();
    // Has to be set before showSection. Otherwise the exchange would save the outgoing screen,
    // copying its old input into the new draft and writing again the autosave just deleted.
    singleton.resettingBrochure = true;
    if (singleton.applicationInformation) {
        auto& products = singleton.applicationInformation->products;
        // Brands added by hand sit among the catalogue's products, so a new draft alone would not
        // remove them.
        std::erase_if(products, isHandAddedBrand);
    }
    showSection(BrochureMenuSection::configuration);
    // Cleared before the next button is lit, because both can be the same: when the reset was
    // asked from the configuration section, the opposite order would leave it unlit.
    if (previous)
        previous->setSelected(false);
    menuButtons[configurationPosition]->setSelected(true);
}

void BrochureMenuViewController::showSection(BrochureMenuSection section)
{
    // Tested here as well as on a press, since viewDidLoad and reset() call this directly. If the
    // scene is absent, the embedded screen stays.
    if (!isSectionAvailable(section)) {
        logUnavailable(section);
        return;
    }
    std::shared_ptr<ui::ViewController> screen = ui::Storyboard(storyboardName).instantiateViewController(std::string(sectionIdentifier(section)));
    // A style section is given its side with its kind.
    const StyleSide side = AppSingleton::shared().isSectionDigital ? StyleSide::online : StyleSide::printed;
    // A screen that is not a BrochureSection, or an editor without a kind, skips this. The kind is
    // given before setActiveViewController asks for the screen's view, so it is there when the
    // section is embedded.
    if (auto* edits = dynamic_cast<BrochureSection*>(screen.get()); edits && kind_)
        edits->openAs(*kind_, side);
    setActiveViewController(std::move(screen));
}

void BrochureMenuViewController::saveActiveSection()
{
    // Nothing is embedded before the first section opens.
    if (!activeViewController_)
        return;
    // A field still being edited (a drink's price, the support comment) hands its text to the
    // draft first; otherwise it would reach the draft only when the view leaves, after the autosave.
    if (activeViewController_->isViewLoaded())
        activeViewController_->view().endEditing(true);
    // A section that does not implement SerializeAutoSave writes no autosave. For the others the
    // order counts: input has to be in the draft before the draft is written out.
    if (auto* section = dynamic_cast<SerializeAutoSave*>(activeViewController_.get())) {
        section->saveToDraft();
        saveAutosaveDraft();
    }
}

void BrochureMenuViewController::applicationDidEnterBackground()
{
    // The application may be stopped from the background: it saves as leaving the editor does, the
    // text being typed included. Leaving the summary writes no autosave (its send to print writes
    // one before the request leaves, and a placed order deletes it), so a placed menu is not
    // brought back.
    saveActiveSection();
}

void BrochureMenuViewController::setActiveViewController(std::shared_ptr<ui::ViewController> screen)
{
    AppSingleton& singleton = AppSingleton::shared();
    // The flag serves one exchange: it is cleared as it is read, and the next change of section
    // saves again.
    if (singleton.resettingBrochure) {
        // The reset's own exchange: the draft is new, the outgoing input is dropped.
        singleton.resettingBrochure = false;
    } else {
        saveActiveSection();
    }

    // The save above works on the member, so it has to precede this swap. The local pointer keeps
    // the old screen alive while it is detached.
    std::shared_ptr<ui::ViewController> outgoing = std::exchange(activeViewController_, std::move(screen));
    if (outgoing) {
        outgoing->willMoveToParent(nullptr);
        outgoing->view().removeFromSuperview();
        outgoing->removeFromParent();
    }
    // A null screen just empties the area.
    if (!activeViewController_)
        return;

    // Embedding mirrors the removal: the parent is told first, the view is placed next, and
    // didMoveToParent closes the sequence.
    addChild(activeViewController_);
    ui::View& content = activeViewController_->view();
    content.setFrame(containerView->bounds());
    containerView->addSubview(activeViewController_->viewPointer());
    activeViewController_->didMoveToParent(this);

    // Posted last, when the style screen is embedded and can respond; a request sent before the
    // screen existed would be lost.
    if (activeViewController_->storyboardIdentifier() == styleSelectorIdentifier && !alreadyDismissedPreferredBrandsBanner)
        foundation::NotificationCenter::defaultCenter().post(NotificationName::ShowPreferredBrandsBanner);
}

// ---- Notifications ----

void BrochureMenuViewController::autosaveFailed(const foundation::Notification& notification)
{
    // Stays empty if the notification brings no cause or one that is not a string; the pointer
    // form of any_cast gives null instead of throwing.
    std::string cause;
    if (auto found = notification.userInfo.find("cause"); found != notification.userInfo.end()) {
        if (const auto* text = std::any_cast<std::string>(&found->second))
            cause = *text;
    }
    // The last autosave runs as the editor leaves.
    showAlertOnceSettled("Borrador no guardado",
        "La carta no se ha podido guardar en el dispositivo: " + cause + ". Si la aplicación se cierra, se perderán los últimos cambios.");
}

void BrochureMenuViewController::VeilViewVisibility(const foundation::Notification& notification)
{
    // A notification without a boolean "show" takes the veil away, so a malformed one cannot leave
    // the editor covered.
    bool show = false;
    if (auto found = notification.userInfo.find("show"); found != notification.userInfo.end()) {
        if (const bool* value = std::any_cast<bool>(&found->second))
            show = *value;
    }
    veilView->setHidden(!show);
}

void BrochureMenuViewController::preferredBrandsBannerClosedNotification(const foundation::Notification&)
{
    // Remembered until a reset, so returning to the style section does not bring the banner back.
    alreadyDismissedPreferredBrandsBanner = true;
}
