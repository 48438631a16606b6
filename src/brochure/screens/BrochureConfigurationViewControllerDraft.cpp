// The configuration form's exchange with the shared draft: filled on every appearance, saved when
// the container asks. Texts go both ways exactly as typed.
#include "brochure/screens/BrochureConfigurationViewController.h"

#include <algorithm>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "ui/ImageDataAddress.h"
#include "brochure/screens/ListRows.h"

namespace {

// The row of the first entry with the identifier, -1 when the list has none.
template <class List, class Identifier>
int rowOf(const List& list, const Identifier& identifier)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.id == identifier; });
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void selectRow(ui::PickerView& picker, int row)
{
    if (row >= 0)
        picker.selectRow(row, 0, false);
}

// The texts the form shows of a record, a missing one as an empty field.
bool sameTexts(const Customer& a, const Customer& b)
{
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    if (a.name != b.name)
        return false;
    for (auto member : {&Customer::contact, &Customer::email, &Customer::telephone, &Customer::placeProvinceName,
             &Customer::placeLocality, &Customer::placePostalCode, &Customer::localPhone, &Customer::url,
             &Customer::facebook, &Customer::twitter, &Customer::instagram, &Customer::freeText1, &Customer::freeText2,
             &Customer::freeText3, &Customer::pold}) {
        if (text(a.*member) != text(b.*member))
            return false;
    }
    return true;
}

}

void BrochureConfigurationViewController::fillFormFromDraft()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::vector<Brochures::Language> languages = languagesBrochuresList.value_or(std::vector<Brochures::Language>{});

    // The kind's own pair, as the kind offers it.
    const std::optional<BrochureType> kind = editedKind();
    const std::optional<BrochureIntermediateData::KindShown> shown = kind ? std::optional(draft->shownAs(*kind)) : std::nullopt;
    if (const auto pair = kind ? draft->languagesAs(*kind) : std::nullopt) {
        selectRow(*firstLanguagePicker, rowOf(languages, pair->main));
        secondLanguagePicker->selectRow(0, 0, false);
        reloadSecondLanguages();
        if (pair->secondary) {
            const int index = rowOf(secondLanguages(), *pair->secondary);
            // Row 0 of the second picker means no second language.
            selectRow(*secondLanguagePicker, index < 0 ? -1 : index + 1);
        }
    } else if (kind && draft->choicesOf(*kind).languages) {
        // The languages the user chose, which the catalogue no longer offers the kind, are refused
        // at the send: the picker shows none until the user picks one.
        firstLanguagePicker->selectRow(-1, 0, false);
        secondLanguagePicker->selectRow(0, 0, false);
        reloadSecondLanguages();
    }

    // The second-price group may be gone from the form: its controls are then left alone.
    auto* secondPriceSwitch = secondPriceTextIsSelectedSwitch.get();
    const std::optional<PriceType> secondType = kind ? draft->selectedSecondPriceType(*kind) : std::nullopt;
    const int priceRow = secondType ? rowOf(draft->secondPriceTypesOffered(), *secondType) : -1;
    if (secondPriceSwitch)
        secondPriceSwitch->setOn(priceRow >= 0);
    if (auto* picker = priceTypePicker.get())
        selectRow(*picker, priceRow);

    const std::optional<Customer>& customer = draft->customerInformation;
    poldTextField->setText(customer ? customer->pold.value_or("") : std::string());
    showCustomerTexts(customer ? &*customer : nullptr);
    imageLogo->setImage(customer ? imageFromDataAddress(customer->imageLogo) : std::nullopt);

    if (shown && shown->shows.chalkboardFormat) {
        for (SelectableFormat* tile : chalkboardTiles()) {
            if (!tile->identifier)
                continue;
            if (const std::optional<bool> selected = draft->isSelectedBlackboardFormat(*tile->identifier)) {
                tile->isSelected = *selected;
                tile->updateAppearance();
            }
        }
    } else {
        orientationPaneStackView->setHidden(true);
    }

    includeQRSwitch->setOn(draft->showQrOtherMenu);

    // The switches as this kind shows them; a kind without them shows its own, which are not the
    // user's choice and are not written back.
    paperBrochureSwitch->setOn(shown ? shown->shows.paper : draft->includePaperBrochure);
    digitalBrochureSwitch->setOn(shown ? shown->shows.online : draft->includeDigitalBrochure);
    digitalBrochureDemandSwitch->setOn(shown ? shown->sent.printDigitalBrochure : draft->printDigitalBrochure);

    const bool offersDigital = brochureTypeParameters && brochureTypeParameters->allowSelectDigitalBrochure;
    digitalBrouchureDemandStackView->setHidden(!offersDigital || !(paperBrochureSwitch->isOn() && digitalBrochureSwitch->isOn()));

    // The layouts the kind sends, chosen or shown first.
    if (brochure && shown) {
        const BrochureIntermediateData::KindChoices choices = draft->validChoicesOf(*kind);
        if (shown->shows.menuLayout && choices.formatVisualize)
            selectRow(*menuFormatVisualizePicker, rowOf(brochure->menuFormatVisualize, *choices.formatVisualize));
        if (shown->shows.wineLayout && choices.wineFormatVisualize)
            selectRow(*menuWineFormatVisualizePicker, rowOf(brochure->menuWineFormatVisualize, *choices.wineFormatVisualize));
    }

    priorityBrandIdentifiers = customer ? customer->priorityBrandIdentifiers : std::nullopt;
    filledControls_ = shownControls();
    picked_ = Picked{};
    // A logo text that is no image shows none: the form's record, written back, has none.
    logoChanged_ = customer && customer->imageLogo && !imageLogo->image();
}

BrochureConfigurationViewController::ShownControls BrochureConfigurationViewController::shownControls() const
{
    ShownControls shown;
    shown.firstLanguageRow = firstLanguagePicker->selectedRow(0);
    shown.secondLanguageRow = secondLanguagePicker->selectedRow(0);
    if (auto* secondPriceSwitch = secondPriceTextIsSelectedSwitch.get())
        shown.secondPriceOn = secondPriceSwitch->isOn();
    if (auto* picker = priceTypePicker.get())
        shown.priceRow = picker->selectedRow(0);
    shown.formatRow = menuFormatVisualizePicker->selectedRow(0);
    shown.wineFormatRow = menuWineFormatVisualizePicker->selectedRow(0);
    shown.includeQr = includeQRSwitch->isOn();
    return shown;
}

void BrochureConfigurationViewController::showCustomerTexts(const Customer* customer)
{
    // What the record lacks, or a missing record, empties the field.
    const auto text = [customer](ui::TextField& field, std::optional<std::string> Customer::*member) {
        field.setText(customer ? (customer->*member).value_or("") : std::string());
    };
    establishmentNameTextField->setText(customer ? customer->name : std::string());
    text(*contactNameTextField, &Customer::contact);
    text(*contactEmailTextField, &Customer::email);
    text(*contactTelephoneTextField, &Customer::telephone);
    text(*provinceTextField, &Customer::placeProvinceName);
    text(*municipalityTextField, &Customer::placeLocality);
    text(*postalCodeTextField, &Customer::placePostalCode);
    text(*localPhoneTextField, &Customer::localPhone);
    text(*webSiteTextField, &Customer::url);
    text(*facebookTextField, &Customer::facebook);
    text(*twitterTextField, &Customer::twitter);
    text(*instagramTextField, &Customer::instagram);
    text(*firstFreeTextField, &Customer::freeText1);
    text(*secondFreeTextField, &Customer::freeText2);
    text(*thirdFreeTextField, &Customer::freeText3);
}

void BrochureConfigurationViewController::saveToDraft()
{
    saveFormToDraft();
}

void BrochureConfigurationViewController::saveFormToDraft()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const ShownControls now = shownControls();
    const ShownControls& filled = filledControls_;

    // The bar's record as the form shows it, written only when it is not the draft's already, so
    // that a look at the form changes nothing. Written, it holds what the form shows: the server's
    // numbers of the bar, which the form does not show, are dropped.
    Customer customer;
    customer.name = establishmentNameTextField->text();
    customer.contact = contactNameTextField->text();
    customer.email = contactEmailTextField->text();
    customer.telephone = contactTelephoneTextField->text();
    customer.placeProvinceName = provinceTextField->text();
    customer.placeLocality = municipalityTextField->text();
    customer.placePostalCode = postalCodeTextField->text();
    customer.localPhone = localPhoneTextField->text();
    customer.url = webSiteTextField->text();
    customer.facebook = facebookTextField->text();
    customer.twitter = twitterTextField->text();
    customer.instagram = instagramTextField->text();
    customer.freeText1 = firstFreeTextField->text();
    customer.freeText2 = secondFreeTextField->text();
    customer.freeText3 = thirdFreeTextField->text();
    customer.pold = poldTextField->text();
    customer.priorityBrandIdentifiers = priorityBrandIdentifiers;
    const std::optional<Customer>& held = draft->customerInformation;
    if (!held || logoChanged_ || !sameTexts(*held, customer) || held->priorityBrandIdentifiers != customer.priorityBrandIdentifiers) {
        if (logoChanged_ || !held)
            customer.imageLogo = imageLogo->image() ? pngDataAddress(*imageLogo->image()) : std::nullopt;
        else
            customer.imageLogo = held->imageLogo;
        customer.commentImageLogo = held ? held->commentImageLogo : std::nullopt;
        draft->setCustomer(std::move(customer));
    }
    logoChanged_ = false;

    // The choices are the kind's own. Pickers the user left as the draft filled them write nothing:
    // what they show is what the kind sends until the user chooses.
    const std::optional<BrochureType> kind = editedKind();
    if (!kind) {
        filledControls_ = now;
        return;
    }
    const std::vector<Brochures::Language> languages = languagesBrochuresList.value_or(std::vector<Brochures::Language>{});
    if (now.firstLanguageRow != filled.firstLanguageRow || now.secondLanguageRow != filled.secondLanguageRow
        || picked_.languages) {
        if (const auto* main = elementAtRow(languages, now.firstLanguageRow)) {
            const std::vector<Brochures::Language> seconds = secondLanguages();
            const auto* secondary = now.secondLanguageRow > 0 ? elementAtRow(seconds, now.secondLanguageRow - 1) : nullptr;
            if (now.secondLanguageRow <= 0 || secondary)
                draft->setSelectedLanguages(*kind, main->id, secondary ? std::optional(secondary->id) : std::nullopt);
        }
    }

    auto* picker = priceTypePicker.get();
    if (isSecondPriceTypeInputAllowed.value_or(false)
        && (now.secondPriceOn != filled.secondPriceOn || now.priceRow != filled.priceRow || picked_.priceType)) {
        std::optional<PriceType> secondType;
        const std::vector<Brochures::Price> offered = draft->secondPriceTypesOffered();
        if (now.secondPriceOn && picker) {
            if (const auto* price = elementAtRow(offered, now.priceRow))
                secondType = price->id;
        }
        draft->setSelectedSecondPriceType(*kind, secondType);
    }

    if (brochure && brochureTypeParameters) {
        if (brochureTypeParameters->withMenuFormat && (now.formatRow != filled.formatRow || picked_.format)) {
            if (const auto* format = elementAtRow(brochure->menuFormatVisualize, now.formatRow))
                draft->chooseLayout(*kind, format->id);
        }
        if (brochureTypeParameters->withMenuFormatWine && (now.wineFormatRow != filled.wineFormatRow || picked_.wineFormat)) {
            if (const auto* format = elementAtRow(brochure->menuWineFormatVisualize, now.wineFormatRow))
                draft->chooseWineLayout(*kind, format->id);
        }
    }

    if (now.includeQr != filled.includeQr)
        draft->showQrOtherMenu = now.includeQr;
    filledControls_ = now;
    picked_ = Picked{};
}
