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

}

void BrochureConfigurationViewController::fillFormFromDraft()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::vector<Brochures::Language> languages = languagesBrochuresList.value_or(std::vector<Brochures::Language>{});

    // The user's pair as the open kind narrows it: what the kind sends.
    const std::optional<BrochureType> kind = brochure_draft_detail::currentKind();
    if (const auto pair = kind ? draft->languagesAs(*kind) : draft->validSelectedLanguages()) {
        selectRow(*firstLanguagePicker, rowOf(languages, pair->main));
        if (pair->secondary) {
            const int index = rowOf(languages, *pair->secondary);
            // Row 0 of the second picker means no second language.
            selectRow(*secondLanguagePicker, index < 0 ? -1 : index + 1);
        }
    }

    // The second-price group may be gone from the form: its controls are then left alone.
    auto* secondPriceSwitch = secondPriceTextIsSelectedSwitch.get();
    const std::optional<PriceType> secondType = draft->selectedSecondPriceType();
    const int priceRow = secondType && brochure ? rowOf(brochure->prices, *secondType) : -1;
    if (secondPriceSwitch)
        secondPriceSwitch->setOn(priceRow >= 0);
    if (auto* picker = priceTypePicker.get())
        selectRow(*picker, priceRow);

    const std::optional<Customer>& customer = draft->customerInformation;
    poldTextField->setText(customer ? customer->pold.value_or("") : std::string());
    showCustomerTexts(customer ? &*customer : nullptr);
    imageLogo->setImage(customer ? imageFromDataAddress(customer->imageLogo) : std::nullopt);

    if (kind == BrochureType::chalkboard) {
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

    // The flags for this kind, derived from the user's last choices.
    draft->includeDigitalBrochure = draft->includeDigitalBrochureTmp && withDigitalMenu;
    draft->printDigitalBrochure = draft->printDigitalBrochureTmp && withDigitalMenu;
    draft->includePaperBrochure = (!draft->includePaperBrochureTmp && withDigitalMenu) ? !allowSelectingPaperBrochure : true;
    paperBrochureSwitch->setOn(draft->includePaperBrochure);
    digitalBrochureSwitch->setOn(draft->includeDigitalBrochure);
    digitalBrochureDemandSwitch->setOn(draft->printDigitalBrochure);

    const bool offersDigital = brochureTypeParameters && brochureTypeParameters->allowSelectDigitalBrochure;
    digitalBrouchureDemandStackView->setHidden(!offersDigital || !(paperBrochureSwitch->isOn() && digitalBrochureSwitch->isOn()));

    if (brochure && brochureTypeParameters) {
        if (brochureTypeParameters->withMenuFormat) {
            if (const auto identifier = draft->validSelectedFormatVisualizeId())
                selectRow(*menuFormatVisualizePicker, rowOf(brochure->menuFormatVisualize, *identifier));
        }
        if (brochureTypeParameters->withMenuFormatWine) {
            if (const auto identifier = draft->validSelectedWineFormatVisualizeId())
                selectRow(*menuWineFormatVisualizePicker, rowOf(brochure->menuWineFormatVisualize, *identifier));
        }
    }

    priorityBrandIdentifiers = customer ? customer->priorityBrandIdentifiers : std::nullopt;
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
    customer.imageLogo = imageLogo->image() ? pngDataAddress(*imageLogo->image()) : std::nullopt;
    customer.commentImageLogo = draft->customerInformation ? draft->customerInformation->commentImageLogo : std::nullopt;
    customer.priorityBrandIdentifiers = priorityBrandIdentifiers;
    draft->setCustomer(std::move(customer));

    const std::optional<BrochureType> kind = brochure_draft_detail::currentKind();
    // A row the list does not have gives no language: the draft keeps its pair. So does the pair the
    // form was showing, the user's as this kind narrows it, which keeps the user's languages for the
    // next kind that offers them. A draft without languages takes what the form shows: the numbers
    // of menus count only while languages are chosen.
    const std::vector<Brochures::Language> languages = languagesBrochuresList.value_or(std::vector<Brochures::Language>{});
    if (const auto* main = elementAtRow(languages, firstLanguagePicker->selectedRow(0))) {
        const int secondRow = secondLanguagePicker->selectedRow(0);
        const auto* secondary = secondRow > 0 ? elementAtRow(languages, secondRow - 1) : nullptr;
        const BrochureIntermediateData::LanguageIdentifiers picked {main->id, secondary ? std::optional(secondary->id) : std::nullopt};
        const bool shown = kind && draft->languagesAs(*kind) == picked;
        if ((secondRow <= 0 || secondary) && !shown)
            draft->setSelectedLanguages(picked.main, picked.secondary);
    }

    // A kind without a second price shows none, which is not the user's choice: the draft keeps the
    // type and its prices for the next kind that offers one.
    auto* secondPriceSwitch = secondPriceTextIsSelectedSwitch.get();
    auto* picker = priceTypePicker.get();
    if (isSecondPriceTypeInputAllowed.value_or(false)) {
        std::optional<PriceType> secondType;
        if (secondPriceSwitch && secondPriceSwitch->isOn() && picker && brochure) {
            if (const auto* price = elementAtRow(brochure->prices, picker->selectedRow(0)))
                secondType = price->id;
        }
        draft->setSelectedSecondPriceType(secondType);
    }

    if (brochure && brochureTypeParameters) {
        if (brochureTypeParameters->withMenuFormat) {
            if (const auto* format = elementAtRow(brochure->menuFormatVisualize, menuFormatVisualizePicker->selectedRow(0)))
                draft->selectedFormatVisualizeId = format->id;
        }
        if (brochureTypeParameters->withMenuFormatWine) {
            if (const auto* format = elementAtRow(brochure->menuWineFormatVisualize, menuWineFormatVisualizePicker->selectedRow(0)))
                draft->selectedWineFormatVisualizeId = format->id;
        }
    }

    draft->showQrOtherMenu = includeQRSwitch->isOn();
}
