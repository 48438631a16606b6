// What the user can trigger on the configuration form: the point-of-sale look-up, the location
// fill, the logo, the second price, the paper, digital and demand switches, the chalkboard tiles,
// the pickers' rows and the Return key.
#include "brochure/screens/BrochureConfigurationViewController.h"

#include <array>
#include <iostream>

#include "brochure/BrochureIntermediateData.h"
#include "brochure/document/Customer.h"
#include "brochure/BrochureVeil.h"
#include "ui/ImageDataAddress.h"
#include "network/NetworkManager.h"
#include "platform/ui/Alert.h"
#include "ui/CustomerLookup.h"
#include "ui/Presenters.h"
#include "ui/ReverseLocationManager.h"

namespace {

// Handlers here turn what the user does on the form into changes of its controls, and part of that
// goes straight into the shared draft: a logo picked or removed and the menu switches. Texts and
// picker rows stay in the controls until saveFormToDraft reads them; picked_ and logoChanged_ tell
// that save what the user touched, even where the control looks unchanged. Server, location and
// alert answers come later through callbacks that hold the form weakly and do nothing to it once
// it is gone. The pickers' row counts and titles share one source, and the second language's rows
// depend on the first picker's row, so they are rebuilt whenever that changes.
constexpr double dimmedAlpha = 0.7;

// The address part under the key, or the empty text when the placemark has none.
std::string addressPart(const std::map<std::string, std::string>& address, const char* key)
{
    auto found = address.find(key);
    return found == address.end() ? std::string() : found->second;
}

// A disabled view takes no touches and is drawn at the dimmed alpha, but stays visible with its
// current choice.
void setEnabledLook(ui::View& view, bool enabled)
{
    view.setUserInteractionEnabled(enabled);
    view.setAlpha(enabled ? 1.0 : dimmedAlpha);
}

}

// ---- Point-of-sale look-up ----

void BrochureConfigurationViewController::searchPOLDCodeAction()
{
    // The reply may arrive after the form has closed, so both callbacks lock a weak reference
    // first and drop the answer when that fails. A found customer overwrites the form; a failure
    // is shown as an alert and leaves the fields as they are.
    auto weak = weakSelf();
    lookUpCustomerByCode(shared_from_this(), networkManager_, *poldTextField,
        {
            [weak](const Customer& customer) {
                if (auto self = weak.lock())
                    self->fillFormFromCustomer(customer);
            },
            {},
            [weak](const NetworkError& error, const ServerMessages& messages) {
                if (auto self = weak.lock())
                    handleServerError(*self, nullptr, error, messages, true, "Incidencia");
            },
        });
}

void BrochureConfigurationViewController::fillFormFromCustomer(const Customer& customer)
{
    // Every field but the code is overwritten. The draft waits for the form to be saved.
    showCustomerTexts(&customer);
    // Replaces the previous bar's logo too: a record without a readable one empties the image
    // view.
    showLogo(customer.imageLogo);
    // Set even when the record has no logo. With the flag up, saveFormToDraft takes the logo from
    // the image view; without it, the save would keep the logo of the record the draft already
    // holds, which may belong to another bar.
    logoChanged_ = true;
    // No control shows these identifiers, so the member carries them until the save copies them
    // into the customer record.
    priorityBrandIdentifiers = customer.priorityBrandIdentifiers;
}

// ---- Location fill ----

void BrochureConfigurationViewController::locateDeviceAndFillFields()
{
    postVisibilityVeil(true);
    ReverseLocationManager& manager = locationManager();
    // The manager belongs to this form and keeps the handler, so a strong reference here would be
    // a cycle and the form would never be released. The handler is set before the start so that it
    // is in place for the result.
    manager.onReverseHandler = [weak = weakSelf()](std::optional<services::Placemark> placemark,
                                   std::optional<services::LocationError> error) {
        // Comes before the check of the form, so that the veil is lifted even when the form has
        // gone in the meantime.
        postVisibilityVeil(false);
        auto self = weak.lock();
        if (!self)
            return;
        if (error) {
            // The first button title given, «Reintentar», is the presenter's cancel button, so a
            // match with cancelButtonIndex means retry, and «Cancelar» does nothing.
            ui::AlertPresenter::show(*self, "Error",
                "No se ha podido obtener la localización. Habilite los permisos de ubicación para la app.", "Reintentar",
                std::nullopt, {"Cancelar"}, [weak](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
                    auto again = weak.lock();
                    if (again && buttonIndex == alert.cancelButtonIndex())
                        again->locationManager().startReverseLocation();
                });
            return;
        }
        // With neither an error nor a placemark there is nothing to propose, and the fill ends
        // without a message.
        if (!placemark)
            return;
        const std::map<std::string, std::string> address = placemark->addressDictionary();
        // The parts are read here for the question alone, a missing one as empty text: ZIP 28001
        // and City Madrid without a State read "28001, , Madrid".
        const std::string postalCode = addressPart(address, "ZIP");
        const std::string province = addressPart(address, "State");
        const std::string city = addressPart(address, "City");
        // As above, the cancel button carries the positive answer, here «Sí». The address is
        // captured by value because the user answers after this handler has returned.
        ui::AlertPresenter::show(*self, "¿Desea utilizar la siguiente ubicación?", postalCode + ", " + province + ", " + city,
            "Sí", std::nullopt, {"No"}, [weak, address](ui::AlertController& alert, const ui::AlertAction&, int buttonIndex) {
                auto chosen = weak.lock();
                if (!chosen || buttonIndex != alert.cancelButtonIndex())
                    return;
                // A part the address lacks leaves its field as it was.
                if (address.contains("ZIP"))
                    chosen->postalCodeTextField->setText(address.at("ZIP"));
                if (address.contains("State"))
                    chosen->provinceTextField->setText(address.at("State"));
                if (address.contains("City"))
                    chosen->municipalityTextField->setText(address.at("City"));
            });
    };
    // A refused start is handled here: the veil raised at the top is lifted and the user is told.
    if (!manager.startReverseLocation()) {
        postVisibilityVeil(false);
        ui::AlertPresenter::show(*this, std::nullopt, "No se puede utilizar la ubicación, está deshabilitada.", "Aceptar",
            std::nullopt, {});
    }
}

// ---- Logo ----

void BrochureConfigurationViewController::showLogo(const std::optional<std::string>& logoText)
{
    // A missing text and one that yields no image are treated alike: the view is emptied. The
    // controls therefore follow the resulting image, not the text: with an image, the picture and
    // the remove button show; without one, the attach button does.
    imageLogo->setImage(imageFromDataAddress(logoText));
    const bool hasLogo = imageLogo->image().has_value();
    updateLogoControls(!hasLogo, hasLogo, !hasLogo);
}

void BrochureConfigurationViewController::updateLogoControls(bool hideImage, bool hideAttach, bool hideRemove)
{
    imageLogo->setHidden(hideImage);
    removeImageLogoButton->setHidden(hideRemove);
    attachLogoImageButton->setHidden(hideAttach);
    // The label serves both states: a title beside a logo, an invitation while the attach button
    // shows.
    attachLogoLabel->setText(hideAttach ? "Logotipo" : "Añadir logotipo");
}

void BrochureConfigurationViewController::searchLogoInGallery()
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::photoLibrary)) {
        std::clog << "Can't open the gallery" << std::endl;
        return;
    }
    // This call creates the picker on first use, so it has to come before imagePicker_ is
    // presented below. The same picker is used again each time.
    ui::ImagePickerController& picker = imagePicker();
    picker.setDelegate(this);
    picker.allowsEditing = false;
    picker.sourceType = ui::ImagePickerSourceType::photoLibrary;
    picker.modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    present(imagePicker_, true);
}

void BrochureConfigurationViewController::imagePickerDidFinishPicking(ui::ImagePickerController& picker,
    const ui::ImagePickerResult& result)
{
    // The editor saved this form into the draft when the picker covered it, so the draft has a
    // customer record; the form shows the logo from there when it comes back into view.
    auto& customer = BrochureIntermediateData::shared()->customerInformation;
    // Written to the draft and not to the image view, because fillFormFromDraft sets the view from
    // the draft and would undo a change made in the view alone. A result without an original image
    // keeps the current logo.
    if (result.originalImage && customer)
        customer->imageLogo = pngDataAddress(*result.originalImage);
    if (result.originalImage)
        logoChanged_ = true;
    picker.dismiss(true);
}

void BrochureConfigurationViewController::imagePickerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismiss(true);
}

void BrochureConfigurationViewController::removeImageButonAction()
{
    // The logo goes from both places: left in the draft, the next fill would bring it back; left
    // in the image view, the next save would, since logoChanged_ makes it read the view.
    if (auto& customer = BrochureIntermediateData::shared()->customerInformation)
        customer->imageLogo.reset();
    imageLogo->setImage(std::nullopt);
    logoChanged_ = true;
    updateLogoControls(true, false, true);
}

// ---- Second price ----

void BrochureConfigurationViewController::isSecondPriceAllowed()
{
    // Both are gone from the form for a kind without a second price type.
    auto* secondPriceSwitch = secondPriceTextIsSelectedSwitch.get();
    auto* picker = priceTypePicker.get();
    // Switching off dims the picker but keeps its row, so switching on again offers the same price
    // type. While the switch is off, the save passes on no second type, whatever the row.
    if (secondPriceSwitch && picker)
        setEnabledLook(*picker, secondPriceSwitch->isOn());
}

// ---- Paper, digital and demand ----

void BrochureConfigurationViewController::switchPaperBrochure(ui::Switch& sender)
{
    // The switches are written last because the update may change the demand switch, and
    // writeMenuSwitches reads the controls as they then stand.
    updatePaperOptions(sender.isOn(), true);
    writeMenuSwitches();
}

void BrochureConfigurationViewController::switchDigitalBrochure(ui::Switch&)
{
    updateDigitalDemand(true);
    writeMenuSwitches();
}

void BrochureConfigurationViewController::switchDigitalBrochureDemand(ui::Switch&)
{
    // False leaves the demand switch as the user just set it; true would put it back to the
    // digital switch's value.
    updateDigitalDemand(false);
    writeMenuSwitches();
}

void BrochureConfigurationViewController::updatePaperOptions(bool isOn, bool showDemandAlert)
{
    // The hidden switch still counts: updateDigitalDemand below reads it, so its forced value has
    // to be set before that call.
    if (!allowSelectingPaperBrochure) {
        paperBrochureStackView->setHidden(true);
        paperBrochureSwitch->setOn(printedWithoutSwitch_);
        paperBrochureSwitch->setHidden(true);
    }
    for (SelectableFormat* tile : chalkboardTiles())
        setEnabledLook(*tile, isOn);
    updateDigitalDemand(showDemandAlert);
}

void BrochureConfigurationViewController::updateDigitalDemand(bool showDemandAlert)
{
    // Despite its name, the flag guards the whole update and not just the alert. The demand switch
    // follows the digital one even while hidden: with digital on and paper off, its row is hidden,
    // the switch is on and no alert appears.
    if (showDemandAlert) {
        const bool digital = digitalBrochureSwitch->isOn();
        const bool paper = paperBrochureSwitch->isOn();
        digitalBrouchureDemandStackView->setHidden(!(digital && paper));
        digitalBrochureDemandSwitch->setOn(digital);
        if (digital && paper)
            ui::AlertPresenter::show(*this, "Información", messageToShowDemand, "Aceptar", std::nullopt, {});
    }
}

void BrochureConfigurationViewController::writeMenuSwitches()
{
    // Only the switches the kind shows as the user's: a kind without the online menu shows both of
    // its switches forced off, one that must print its printed menu on, which is not the user's
    // choice; the next kind that shows them shows hers again.
    const std::optional<BrochureType> kind = editedKind();
    // The switches are stored relative to a menu kind, so without one being edited nothing is
    // written.
    if (!kind)
        return;
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const MenuSwitches shown {.paper = paperBrochureSwitch->isOn(), .online = digitalBrochureSwitch->isOn(),
        .printedQr = digitalBrochureDemandSwitch->isOn()};
    draft->setUsersSwitches(usersSwitchesTaken(groupsShown(*kind), draft->usersSwitches(), shown));
}

// ---- Chalkboard formats ----

std::vector<SelectableFormat*> BrochureConfigurationViewController::chalkboardTiles() const
{
    // Collects the tiles row by row, passing over missing rows and views that are not tiles. The
    // pointers do not own the tiles; the stacks do, so use the list at once and do not store it.
    std::vector<SelectableFormat*> tiles;
    for (auto* rowStack : {orientationElementsRow1Stack.get(), orientationElementsRow2Stack.get(),
             orientationElementsRow3Stack.get(), orientationElementsRow4Stack.get()}) {
        if (!rowStack)
            continue;
        for (const auto& view : rowStack->arrangedSubviews()) {
            if (auto* tile = dynamic_cast<SelectableFormat*>(view.get()))
                tiles.push_back(tile);
        }
    }
    return tiles;
}

void BrochureConfigurationViewController::formatSelected(SelectableFormat& tapped)
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    for (SelectableFormat* tile : chalkboardTiles()) {
        // The tapped tile is left alone; the others are read again from the draft, so that a
        // choice which changed their state there shows on them. A tile without an identifier, or
        // one the draft has no answer for, keeps its look.
        if (tile == &tapped || !tile->identifier)
            continue;
        if (const std::optional<bool> selected = draft->isSelectedBlackboardFormat(*tile->identifier)) {
            tile->isSelected = *selected;
            tile->updateAppearance();
        }
    }
}

// ---- Pickers ----

std::vector<std::string> BrochureConfigurationViewController::rowTitles(ui::PickerView& picker) const
{
    // The picker is recognised by its address. One that matches nothing, or a layout picker before
    // the brochure is there, gets an empty list and so zero rows.
    std::vector<std::string> titles;
    const auto names = [&titles](const auto& list) {
        for (const auto& entry : list)
            titles.push_back(entry.name);
    };
    const std::vector<Brochures::Language> noLanguages;
    const auto& languages = languagesBrochuresList ? *languagesBrochuresList : noLanguages;
    if (&picker == firstLanguagePicker.get()) {
        names(languages);
    } else if (&picker == secondLanguagePicker.get()) {
        // This extra row shifts the languages by one: row 0 is no second language and row n is
        // entry n - 1 of secondLanguages(). The fill, the save and reloadSecondLanguages all count
        // on this shift.
        titles.push_back("Sin selección");
        names(secondLanguages());
    } else if (&picker == priceTypePicker.get()) {
        // The fill and the save look up price rows in this same list, so its order must match
        // theirs.
        names(BrochureIntermediateData::shared()->secondPriceTypesOffered());
    } else if (brochure && &picker == menuFormatVisualizePicker.get()) {
        names(brochure->menuFormatVisualize);
    } else if (brochure && &picker == menuWineFormatVisualizePicker.get()) {
        names(brochure->menuWineFormatVisualize);
    }
    return titles;
}

std::vector<Brochures::Language> BrochureConfigurationViewController::secondLanguages(std::optional<int> firstRow) const
{
    std::vector<Brochures::Language> offered = languagesBrochuresList.value_or(std::vector<Brochures::Language>{});
    // A given row wins over the picker's own; without either it is -1. With languages A, B, C and
    // row 1, the result is A, C; a row of -1 or past the end removes nothing.
    const int first = firstRow ? *firstRow : firstLanguagePicker ? firstLanguagePicker->selectedRow(0) : -1;
    if (first >= 0 && static_cast<std::size_t>(first) < offered.size())
        offered.erase(offered.begin() + first);
    return offered;
}

void BrochureConfigurationViewController::reloadSecondLanguages()
{
    if (!secondLanguagePicker || !firstLanguagePicker)
        return;
    // The second picker's current row was counted with the former first language left out, so it
    // is decoded with the remembered row, before that is updated below.
    const std::vector<Brochures::Language> before = secondLanguages(secondLanguagesWithout_);
    const int row = secondLanguagePicker->selectedRow(0);
    // Row 0 and rows past the list give no language. The upper bound includes size() because the
    // rows are shifted by one.
    const std::optional<std::int64_t> chosen
        = row > 0 && static_cast<std::size_t>(row) <= before.size() ? std::optional(before[static_cast<std::size_t>(row - 1)].id) : std::nullopt;
    secondLanguagesWithout_ = firstLanguagePicker->selectedRow(0);
    secondLanguagePicker->reloadAllComponents();
    const std::vector<Brochures::Language> after = secondLanguages();
    // An empty choice equals no identifier, so it ends at row 0, as does a language that has just
    // become the first. With languages A, B, C, first A and second B at row 1, changing the first
    // to C offers A, B, and B is selected at row 2.
    const auto kept = std::find_if(after.begin(), after.end(), [&](const auto& language) { return language.id == chosen; });
    secondLanguagePicker->selectRow(kept == after.end() ? 0 : static_cast<int>(kept - after.begin()) + 1, 0, false);
}

// Another first language leaves the second one chosen where it is still offered, else none.
void BrochureConfigurationViewController::pickerDidSelectRow(ui::PickerView& picker, int, int)
{
    // The flags record the pick itself: choosing the row already shown is still a choice, which
    // the save could not see by comparing rows.
    if (&picker == firstLanguagePicker.get() || &picker == secondLanguagePicker.get())
        picked_.languages = true;
    else if (&picker == priceTypePicker.get())
        picked_.priceType = true;
    else if (&picker == menuFormatVisualizePicker.get())
        picked_.format = true;
    else if (&picker == menuWineFormatVisualizePicker.get())
        picked_.wineFormat = true;
    if (&picker == firstLanguagePicker.get())
        reloadSecondLanguages();
}

int BrochureConfigurationViewController::numberOfComponents(ui::PickerView&)
{
    return 1;
}

int BrochureConfigurationViewController::numberOfRows(ui::PickerView& picker, int)
{
    return static_cast<int>(rowTitles(picker).size());
}

std::optional<std::string> BrochureConfigurationViewController::pickerTitleForRow(ui::PickerView& picker, int row, int)
{
    const std::vector<std::string> titles = rowTitles(picker);
    if (row < 0 || static_cast<std::size_t>(row) >= titles.size())
        return std::nullopt;
    return titles[static_cast<std::size_t>(row)];
}

std::shared_ptr<ui::View> BrochureConfigurationViewController::pickerViewForRow(ui::PickerView& picker, int row, int component,
    std::shared_ptr<ui::View> reusingView)
{
    // A missing view or one that is no label gives null and a new label is made. Font, colour and
    // alignment are set just then, while the text is set every time, since a reused label holds
    // another row's title.
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setFont(ui::Font{"Montserrat-Regular", 17});
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::center);
    }
    label->setText(pickerTitleForRow(picker, row, component).value_or(""));
    return label;
}

bool BrochureConfigurationViewController::textFieldShouldReturn(ui::TextField& field)
{
    return focusNextField(*this, field);
}
