// The style screen's cover brands, numbers of menus and brand QR material.
#include "brochure/screens/BrochureStyleSelectorViewController.h"

#include <algorithm>
#include <cmath>

#include "brochure/BrochureIntermediateData.h"
#include "brochure/screens/SectionControls.h"
#include "common/AppFormatter.h"
#include "platform/text/TextRange.h"
#include "ui/CatalogueImage.h"
#include "ui/Presenters.h"

namespace {

enum QrKind { vinyls = 0, woodenStands = 1 };

// Larger counts cannot be told apart once read as a number, so they are not whole numbers here.
constexpr double largestCount = 9007199254740992.0;   // 2^53

// A count as the integer formatter reads it; nothing for text that is not a whole number.
std::optional<std::int64_t> wholeNumber(const std::string& text)
{
    const auto number = AppFormatter::shared().integerFormatter.number(text);
    if (!number || !std::isfinite(*number) || std::fabs(*number) > largestCount || std::trunc(*number) != *number)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

// A number of menus as its field shows it: none is no text, never 0.
std::string countText(const std::optional<std::int64_t>& count)
{
    return count ? AppFormatter::shared().integerFormatter.string(*count) : std::string();
}

template <class T>
std::optional<T> at(const std::vector<T>& values, int index)
{
    if (index < 0 || index >= static_cast<int>(values.size()))
        return std::nullopt;
    return values[static_cast<std::size_t>(index)];
}

// The place of the first occurrence of `value`, if any.
std::optional<int> placeOf(const std::vector<std::int64_t>& values, std::int64_t value)
{
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end())
        return std::nullopt;
    return static_cast<int>(found - values.begin());
}

void setShown(ui::View* view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

}

// ---- Which control is which ----

bool BrochureStyleSelectorViewController::isBrandPicker(const ui::PickerView& picker) const
{
    return &picker == firstBrandPicker.get() || &picker == secondBrandPicker.get() || &picker == thirdBrandPicker.get();
}

bool BrochureStyleSelectorViewController::isCountField(const ui::TextField& textField) const
{
    return &textField == numberBrochuresTextField.get() || &textField == secondPriceNumberBrochuresTextField.get();
}

// The numbers the rows of a quantity or count picker stand for; null for any other picker.
const std::vector<std::int64_t>* BrochureStyleSelectorViewController::quantitiesOf(const ui::PickerView& picker) const
{
    if (&picker == selectorQuantity1Picker.get() || &picker == selectorQuantity2Picker.get()) {
        static const std::vector<std::int64_t> none;
        return brochureTypeParameters ? &brochureTypeParameters->rangeOrderQuantity : &none;
    }
    static const Validations noValidations;
    const Validations& limits = validations ? *validations : noValidations;
    if (&picker == brandQrQuantityTablePicker.get())
        return &limits.lstMenuQrTableQuantity;
    if (&picker == brandQrQuantityDoorPicker.get())
        return &limits.lstMenuQrDoorQuantity;
    if (&picker == brandQrQuantityTacoPicker.get())
        return &limits.lstMenuQrTacoQuantity;
    return nullptr;
}

// ---- Pickers ----

int BrochureStyleSelectorViewController::numberOfComponents(ui::PickerView&)
{
    return 1;
}

int BrochureStyleSelectorViewController::numberOfRows(ui::PickerView& picker, int)
{
    if (&picker == brandQrTypePicker.get())
        return 2;
    if (const auto* quantities = quantitiesOf(picker))
        return static_cast<int>(quantities->size());
    if (isBrandPicker(picker))
        return static_cast<int>(logosOfCurrentStyle().size());
    const auto attribute = at(attributesOfCurrentStyle(), picker.tag());
    return attribute ? static_cast<int>(attribute->values.size()) : 0;
}

std::string BrochureStyleSelectorViewController::pickerRowTitle(ui::PickerView& picker, int row)
{
    if (&picker == brandQrTypePicker.get())
        return row == vinyls ? "Vinilos para mesa y puerta" : "Tacos de madera";
    if (const auto* quantities = quantitiesOf(picker)) {
        const auto quantity = at(*quantities, row);
        return quantity ? std::to_string(*quantity) : std::string();
    }
    const auto attribute = at(attributesOfCurrentStyle(), picker.tag());
    if (!attribute)
        return {};
    const auto value = at(attribute->sortedValues(), row);
    return value ? value->value : std::string();
}

std::shared_ptr<ui::View> BrochureStyleSelectorViewController::pickerViewForRow(ui::PickerView& picker, int row, int,
    std::shared_ptr<ui::View> reusingView)
{
    if (!isBrandPicker(picker))
        return pickerRowLabel(std::move(reusingView), pickerRowTitle(picker, row), 17);
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!image) {
        image = std::make_shared<ui::ImageView>();
        image->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    const auto logo = at(logosOfCurrentStyle(), row);
    setCatalogueImage(*image, logo ? std::optional(logo->image) : std::nullopt);
    return image;
}

double BrochureStyleSelectorViewController::pickerRowHeight(ui::PickerView& picker, int)
{
    return picker.bounds().size.height * 0.42;
}

void BrochureStyleSelectorViewController::pickerDidSelectRow(ui::PickerView& picker, int row, int)
{
    // Quantities, counts and brands are read when the screen copies into the draft; a value of the
    // attribute table goes at once.
    if (&picker == brandQrTypePicker.get()) {
        changed_.qrType = true;
        layoutForQrType(row);
    } else if (isBrandPicker(picker)) {
        changed_.logos = true;
    } else if (&picker == selectorQuantity1Picker.get()) {
        changed_.count = true;
    } else if (&picker == selectorQuantity2Picker.get()) {
        changed_.secondCount = true;
    } else if (&picker == brandQrQuantityTablePicker.get()) {
        changed_.qrTable = true;
    } else if (&picker == brandQrQuantityDoorPicker.get()) {
        changed_.qrDoor = true;
    } else if (&picker == brandQrQuantityTacoPicker.get()) {
        changed_.qrStand = true;
    } else if (isAttributeField(picker)) {
        attributeValueChosen(picker.tag(), row);
    }
}

// ---- Typed counts ----

text::KeyAnswer BrochureStyleSelectorViewController::textFieldShouldChangeCharacters(ui::TextField& textField, text::Range range,
    const std::string& replacement)
{
    return shouldChangeNumberField(textField, range, replacement);
}

bool BrochureStyleSelectorViewController::shouldChangeNumberField(ui::TextField& textField, text::Range range,
    const std::string& replacement)
{
    if (!isCountField(textField))
        return true;
    const auto result = text::replacingRange(textField.text(), range, replacement);
    return result && (result->empty() || wholeNumber(*result));
}

bool BrochureStyleSelectorViewController::textFieldShouldReturn(ui::TextField& textField)
{
    return focusNextField(*this, textField);
}

void BrochureStyleSelectorViewController::textFieldDidBeginEditing(ui::TextField& textField)
{
    FormKeyboardViewController::textFieldDidBeginEditing(textField);
    attributeEditingBegan(textField);
}

void BrochureStyleSelectorViewController::textFieldDidEndEditing(ui::TextField& textField)
{
    FormKeyboardViewController::textFieldDidEndEditing(textField);
    attributeTextEdited(textField);
}

// ---- Brand QR ----

std::shared_ptr<ui::View> BrochureStyleSelectorViewController::brandQrItemView(ui::Carousel& carousel, int index,
    std::shared_ptr<ui::View> reusingView)
{
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!image) {
        const ui::Size size = carousel.frame().size;
        image = std::make_shared<ui::ImageView>();
        image->setIdentifier("brandQrImageView");
        image->setFrame({0, 0, size.width / 5, size.height});
        image->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    if (const auto qr = at(filteredBrandQrs, index))
        setCatalogueImage(*image, &carousel == brandQrCarousel.get() ? qr->image : qr->imageTaco);
    return image;
}

void BrochureStyleSelectorViewController::carouselQrIndexChanged(ui::Carousel& carousel)
{
    if (const auto qr = at(filteredBrandQrs, carousel.currentItemIndex()))
        brandQrCarouselLabel->setText(qr->name);
}

void BrochureStyleSelectorViewController::layoutForQrType(int kind)
{
    const bool showsVinyls = kind == vinyls;
    const bool showsStands = kind == woodenStands;
    for (ui::View* view : {static_cast<ui::View*>(brandQrQuantityTablePicker.get()), static_cast<ui::View*>(brandQrQuantityDoorPicker.get()),
             static_cast<ui::View*>(brandQrQuantityTableLabel.get()), static_cast<ui::View*>(brandQrQuantityDoorLabel.get()),
             static_cast<ui::View*>(brandQrCarousel.get())})
        setShown(view, showsVinyls);
    for (ui::View* view : {static_cast<ui::View*>(brandQrQuantityTacoPicker.get()), static_cast<ui::View*>(brandQrQuantityTacoLabel.get()),
             static_cast<ui::View*>(brandQrTacoCarousel.get())})
        setShown(view, showsStands);
    // The carousel just shown takes the brand the other one had in front.
    followingQrCarousel_ = true;
    if (kind != vinyls)
        brandQrTacoCarousel->scrollToItem(brandQrCarousel->currentItemIndex(), true);
    else
        brandQrCarousel->scrollToItem(brandQrTacoCarousel->currentItemIndex(), true);
    followingQrCarousel_ = false;
}

std::optional<HashedResource> BrochureStyleSelectorViewController::zoomedBrandQrPicture() const
{
    switch (brandQrTypePicker->selectedRow(0)) {
    case vinyls:
        if (const auto qr = at(filteredBrandQrs, brandQrCarousel->currentItemIndex()))
            return qr->image;
        return std::nullopt;
    case woodenStands:
        if (const auto qr = at(filteredBrandQrs, brandQrTacoCarousel->currentItemIndex()))
            return qr->imageTaco;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// ---- Numbers of menus ----

void BrochureStyleSelectorViewController::showCountPickers(bool usesRange)
{
    setShown(numberBrochuresTextField.get(), !usesRange);
    setShown(secondPriceNumberBrochuresTextField.get(), !usesRange);
    setShown(selectorQuantity1Picker.get(), usesRange);
    setShown(selectorQuantity2Picker.get(), usesRange);
}

void BrochureStyleSelectorViewController::updateBrochureCountLabels(BrochureType kind)
{
    const Brochures::Type::Parameters parameters = brochureTypeParameters.value_or(Brochures::Type::Parameters{});
    showCountPickers(!parameters.rangeOrderQuantity.empty());
    if (parameters.checkUnitsNumber) {
        for (const auto& label : minimumAndMaximumNumberOfBrochureLabel) {
            if (auto* shown = label.get())
                shown->setText("min: " + std::to_string(parameters.minimumOrderQuantity) + ", max: "
                    + std::to_string(parameters.maximumOrderQuantity));
        }
    }
    // The numbers of printed menus, of a printed menu only.
    const BrochureIntermediateData::KindShown shown = draft()->shownAs(kind);
    if (!shown.shows.counts)
        numberOfBrochuresStackView->setHidden(true);
    showSecondPriceViews(shown.secondPriceType.has_value(), shown.shows.secondCount);

    std::string noun = "cartas";
    if (kind == BrochureType::mantel)
        noun = "manteles";
    else if (kind == BrochureType::chalkboard)
        noun = "pizarras";
    numberOfBrochuresLabel->setText("Nº de " + noun);
    if (auto* second = numberOfBrochuresSecondLabel.get())
        second->setText("Nº de " + noun + " 2º PVP recomendado*");
    // While the kind's languages are refused it counts no menus: its numbers show none, as the send
    // screen says, and none can be given until a language shows; then what the kind holds shows.
    countsVeilView->setHidden(draft()->languagesAs(kind).has_value());
    countsVeilMessageLabel->setText("Para indicar el número de " + noun + ", elija antes el idioma en “Datos del local”.");
}

void BrochureStyleSelectorViewController::showSecondPriceViews(bool hasSecond, bool printSecondPrice)
{
    for (const auto& outlet : secondPriceValuesHideableViews) {
        auto view = outlet.lock();
        if (!view)
            continue;
        if (!hasSecond) {
            // Gone for the rest of the screen's life, as on the platform.
            view->removeFromSuperview();
            continue;
        }
        view->setHidden(!printSecondPrice);
    }
}

// ---- Filling from the draft and copying into it ----

// The cover brands of the style in front: the kind's where it is the style the kind sends, else
// the style's first logo in each place, as the kind would send them once it is chosen.
void BrochureStyleSelectorViewController::showLogosOfFrontStyle()
{
    const std::optional<BrochureType> kind = menuKind();
    const Brochures::Style* style = currentStyle();
    if (isSectionStyleDigital || !kind || !style)
        return;
    const BrochureIntermediateData::KindChoices shown = draft()->validChoicesOf(*kind);
    const auto logos = logosOfCurrentStyle();
    auto place = [&](std::int64_t identifier) {
        const auto found = std::find_if(logos.begin(), logos.end(), [&](const auto& logo) { return logo.id == identifier; });
        return found == logos.end() ? 0 : static_cast<int>(found - logos.begin());
    };
    const bool kindsLogos = shown.style == style->id && shown.logos;
    firstBrandPicker->selectRow(kindsLogos ? place(shown.logos->firstIdentifier) : 0, 0, false);
    secondBrandPicker->selectRow(kindsLogos ? place(shown.logos->secondIdentifier) : 0, 0, false);
    thirdBrandPicker->selectRow(kindsLogos ? place(shown.logos->thirdIdentifier) : 0, 0, false);
}

void BrochureStyleSelectorViewController::fillCountsAndQrFromDraft()
{
    const std::optional<BrochureType> kind = menuKind();
    if (!kind)
        return;
    const auto order = draft();
    const BrochureIntermediateData::KindChoices shown = order->validChoicesOf(*kind);

    // The QR material as the kind sends it.
    const BrochureIntermediateData::QrMaterial& qrShown = shown.qr;
    const auto qr = std::find_if(filteredBrandQrs.begin(), filteredBrandQrs.end(),
        [&](const auto& entry) { return qrShown.brand && entry.id == *qrShown.brand; });
    if (qr != filteredBrandQrs.end()) {
        const int place = static_cast<int>(qr - filteredBrandQrs.begin());
        brandQrCarousel->scrollToItem(place, false);
        brandQrTacoCarousel->scrollToItem(place, false);
        brandQrCarouselLabel->setText(qr->name);
    } else {
        brandQrCarouselLabel->setText(filteredBrandQrs.empty() ? std::string() : filteredBrandQrs.front().name);
    }

    const Brochures::Type::Parameters parameters = brochureTypeParameters.value_or(Brochures::Type::Parameters{});
    brandQrTypePicker->selectRow(qrShown.type, 0, false);
    layoutForQrType(qrShown.type);
    const Validations limits = validations.value_or(Validations{});
    if (qrShown.table)
        if (const auto row = placeOf(limits.lstMenuQrTableQuantity, *qrShown.table))
            brandQrQuantityTablePicker->selectRow(*row, 0, false);
    if (qrShown.door)
        if (const auto row = placeOf(limits.lstMenuQrDoorQuantity, *qrShown.door))
            brandQrQuantityDoorPicker->selectRow(*row, 0, false);
    if (qrShown.stand)
        if (const auto row = placeOf(limits.lstMenuQrTacoQuantity, *qrShown.stand))
            brandQrQuantityTacoPicker->selectRow(*row, 0, false);
    // A kind without wooden stands offers the vinyls only.
    for (ui::View* view : {static_cast<ui::View*>(brandQrTypePicker.get()), static_cast<ui::View*>(brandQrTypeLabel.get())})
        setShown(view, parameters.withTaco);
    if (!parameters.withTaco) {
        setShown(brandQrQuantityTacoPicker.get(), false);
        setShown(brandQrQuantityTacoLabel.get(), false);
    }

    // The kind's numbers of menus, as it counts them: none, typed or picked, where it counts none (one
    // never given, or while its languages are refused), as the send screen says; what it holds comes
    // back once they show.
    const auto& range = parameters.rangeOrderQuantity;
    if (!range.empty()) {
        const auto rowOf = [&](const std::optional<std::int64_t>& count) {
            return count ? placeOf(range, *count).value_or(-1) : -1;
        };
        selectorQuantity1Picker->selectRow(rowOf(shown.count), 0, false);
        if (auto* picker = selectorQuantity2Picker.get())
            picker->selectRow(rowOf(shown.secondCount), 0, false);
    }
    numberBrochuresTextField->setText(countText(shown.count));
    if (auto* field = secondPriceNumberBrochuresTextField.get())
        field->setText(countText(shown.secondCount));
    shownCount_ = numberBrochuresTextField->text();
    shownSecondCount_ = secondPriceNumberBrochuresTextField ? secondPriceNumberBrochuresTextField->text() : std::string();
}

BrochureIntermediateData::QrMaterial BrochureStyleSelectorViewController::shownQrMaterial() const
{
    const Validations limits = validations.value_or(Validations{});
    const bool withTaco = brochureTypeParameters && brochureTypeParameters->withTaco;
    BrochureIntermediateData::QrMaterial shown;
    shown.type = withTaco ? std::max(0, brandQrTypePicker->selectedRow(0)) : vinyls;
    // A list without the chosen row gives no value; 0 stands for none of that material.
    shown.table = shown.type == vinyls ? at(limits.lstMenuQrTableQuantity, brandQrQuantityTablePicker->selectedRow(0))
                                       : std::optional<std::int64_t>(0);
    shown.door = shown.type == vinyls ? at(limits.lstMenuQrDoorQuantity, brandQrQuantityDoorPicker->selectedRow(0))
                                      : std::optional<std::int64_t>(0);
    shown.stand = shown.type == woodenStands ? at(limits.lstMenuQrTacoQuantity, brandQrQuantityTacoPicker->selectedRow(0))
                                             : std::optional<std::int64_t>(0);
    const ui::Carousel& carousel = shown.type != vinyls ? *brandQrTacoCarousel : *brandQrCarousel;
    if (const auto brand = at(filteredBrandQrs, carousel.currentItemIndex()))
        shown.brand = brand->id;
    return shown;
}

void BrochureStyleSelectorViewController::saveDigitalExtrasToDraft()
{
    // The QR material is asked for only of an online menu that prints it.
    const std::optional<BrochureType> kind = menuKind();
    if (!kind || qrsFormStackView->isHidden())
        return;
    const BrochureIntermediateData::QrMaterial shown = shownQrMaterial();
    const auto order = draft();
    using Part = BrochureIntermediateData::QrPart;
    // Another material is the whole of it: the quantities of the other one go with it.
    if (changed_.qrType) {
        order->chooseQrMaterial(*kind, shown);
        return;
    }
    if (changed_.qrBrand)
        order->chooseQr(*kind, Part::brand, shown.brand);
    if (changed_.qrTable)
        order->chooseQr(*kind, Part::table, shown.table);
    if (changed_.qrDoor)
        order->chooseQr(*kind, Part::door, shown.door);
    if (changed_.qrStand)
        order->chooseQr(*kind, Part::stand, shown.stand);
}

void BrochureStyleSelectorViewController::savePrintedExtrasToDraft()
{
    const auto order = draft();
    const std::optional<BrochureType> kind = menuKind();
    if (!kind)
        return;
    if (changed_.logos) {
        const auto logos = logosOfCurrentStyle();
        const auto first = at(logos, firstBrandPicker->selectedRow(0));
        const auto second = at(logos, secondBrandPicker->selectedRow(0));
        const auto third = at(logos, thirdBrandPicker->selectedRow(0));
        if (first && second && third)
            order->setSelectedLogos(*kind, first->id, second->id, third->id, 1, 2, 3);
    }

    // The numbers of menus only where they show: a menu left unprinted has none to give. A typed
    // number changed is the text the field no longer shows as it did.
    if (numberOfBrochuresStackView->isHidden() || !order->languagesAs(*kind))
        return;
    const bool countTyped = numberBrochuresTextField->text() != shownCount_;
    const bool secondTyped = secondPriceNumberBrochuresTextField && secondPriceNumberBrochuresTextField->text() != shownSecondCount_;
    if (!changed_.count && !changed_.secondCount && !countTyped && !secondTyped)
        return;
    // Each number only where its own control changed: the other stays as given, or not given.
    const auto& range = brochureTypeParameters ? brochureTypeParameters->rangeOrderQuantity : std::vector<std::int64_t>{};
    if (changed_.count || countTyped) {
        order->chooseCount(*kind, range.empty() ? wholeNumber(numberBrochuresTextField->text()).value_or(0)
                                                : at(range, selectorQuantity1Picker->selectedRow(0)).value_or(0));
    }
    if (order->secondPriceTypeAs(*kind) && (changed_.secondCount || secondTyped)) {
        if (!range.empty()) {
            if (auto* picker = selectorQuantity2Picker.get())
                order->chooseSecondCount(*kind, at(range, picker->selectedRow(0)));
        } else if (auto* field = secondPriceNumberBrochuresTextField.get()) {
            order->chooseSecondCount(*kind, wholeNumber(field->text()));
        }
    }
}
