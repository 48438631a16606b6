/*
 * Edits one module of a selling sheet: one or two bottle formats picked on carousels, their box
 * counts, a price and a promotion code. A carousel's index is a position in productList, which is
 * how a format is found from the screen and the screen set from a format. Changes to a text, a
 * carousel or the switch work out the price per bottle again. Saving reads the controls, shows the
 * problems together or builds a new module, and then unwinds, handing that module to
 * ModulesManagementController. Cancelling dismisses the screen without touching the module.
 */
#include "sellingsheet/ModifySingleModuleViewController.h"

#include <algorithm>
#include <numbers>
#include <string>

#include "common/AppFormatter.h"
#include "common/TextInputFilters.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/TextField.h"
#include "sellingsheet/ModulesManagementController.h"
#include "sellingsheet/PlainAlert.h"
#include "sellingsheet/SellingSheetCatalogue.h"
#include "ui/Presenters.h"

namespace {

// These tags tell showFormatLabels which pair of labels belongs to the carousel it is given.
constexpr int leftCarouselTag = 1;
constexpr int rightCarouselTag = 2;
// Has no case of its own in textFieldShouldChangeCharacters, so typing in that field is refused:
// it only displays a computed value.
constexpr int pricePerBottleTag = 30;

std::vector<Product::ProductFormat> moduleFormats()
{
    std::vector<Product::ProductFormat> formats = sellingsheet::sellingSheetFormats(sellingsheet::catalogueProducts());
    // The sort is stable, so formats with equal positions keep the order in which the catalogue
    // gave them.
    std::stable_sort(formats.begin(), formats.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    return formats;
}

std::shared_ptr<ui::TextField> addField(ui::View& root, const char* identifier, int tag, ui::Rect frame)
{
    auto field = root.add<ui::TextField>(identifier);
    field->setTag(tag);
    field->setFrame(frame);
    return field;
}

std::shared_ptr<ui::Label> addLabel(ui::View& root, const char* identifier, ui::Rect frame)
{
    auto label = root.add<ui::Label>(identifier);
    label->setFrame(frame);
    return label;
}

}

// The brands and formats are read once, here. Carousel indexes and the pointers from currentFormat
// refer to this productList, so it must not be reordered or replaced while the screen is in use.
ModifySingleModuleViewController::ModifySingleModuleViewController()
    : brandList(sellingsheet::brandsByPosition())
    , productList(moduleFormats())
    , formatter(AppFormatter::shared())
{
    declareSegue(ui::SegueDeclaration::unwind(unwindSegue, ModulesManagementController::unwindActionName));
}

void ModifySingleModuleViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const double width = root.bounds().size.width;
    moduleTitleLabel = addLabel(root, "moduleTitleLabel", {20, 20, 300, 40});

    auto cancel = root.add<ui::Button>("dismissButton");
    cancel->setTitle("Cancelar");
    cancel->setFrame({width - 280, 20, 120, 40});
    cancel->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismissAction(); });
    auto save = root.add<ui::Button>("saveButton");
    save->setTitle("Guardar");
    save->setFrame({width - 140, 20, 120, 40});
    save->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { saveChangesAndDismissAction(); });

    // The screen is two columns, each half the width. Their labels and fields are inset by 20 on
    // both sides, hence half - 40: a width of 1024 gives columns of 512 and fields of 472.
    const double half = width / 2;
    auto left = root.add<ui::Carousel>("leftBottleCarousel");
    left->setTag(leftCarouselTag);
    left->setFrame({0, 80, half, 300});
    leftBottleCarousel = left;
    leftBottleBrandLabel = addLabel(root, "leftBottleBrandLabel", {20, 390, half - 40, 30});
    leftBottleFormatLabel = addLabel(root, "leftBottleFormatLabel", {20, 425, half - 40, 30});
    leftBottleBoxNumber = addField(root, "leftBottleBoxNumber", primaryBoxesTag, {20, 460, half - 40, 36});

    auto right = root.add<ui::Carousel>("rightBottleCarousel");
    right->setTag(rightCarouselTag);
    right->setFrame({half, 80, half, 300});
    rightBottleCarousel = right;
    rightBottleBrandLabel = addLabel(root, "rightBottleBrandLabel", {half + 20, 390, half - 40, 30});
    rightBottleFormatLabel = addLabel(root, "rightBottleFormatLabel", {half + 20, 425, half - 40, 30});
    rightBottleBoxNumber = addField(root, "rightBottleBoxNumber", secondaryBoxesTag, {half + 20, 460, half - 40, 36});

    auto secondary = root.add<ui::Switch>("secondaryBottleSwitch");
    secondary->setFrame({half + 20, 510, 60, 36});
    // On from the start, so a new module offers two bottles; showModule turns it off for a module
    // that holds just one.
    secondary->setOn(true);
    secondary->addTarget(ui::ControlEvent::valueChanged, [this](ui::Control&) { secondaryElementsActivationAction(); });
    secondaryBottleSwitch = secondary;

    modulePriceTextField = addField(root, "modulePriceTextField", priceTag, {20, 560, half - 40, 36});
    pricePerBottleTextField = addField(root, "pricePerBottleTextField", pricePerBottleTag, {half + 20, 560, half - 40, 36});
    moduleReferenceTextField = addField(root, "moduleReferenceTextField", promotionCodeTag, {20, 610, width - 40, 36});
    leftBottleBoxNumber->setKeyboardType(ui::KeyboardType::numberPad);
    rightBottleBoxNumber->setKeyboardType(ui::KeyboardType::numberPad);
    modulePriceTextField->setKeyboardType(ui::KeyboardType::decimalPad);
    modulePriceTextField->setPlaceholder("Precio del módulo");
    moduleReferenceTextField->setPlaceholder("Código de promoción");
    // The delegate filters what is typed, while editingChanged refreshes the price per bottle
    // after a change has been accepted.
    for (auto* field : {&leftBottleBoxNumber, &rightBottleBoxNumber, &modulePriceTextField, &pricePerBottleTextField, &moduleReferenceTextField}) {
        (*field)->setDelegate(this);
        (*field)->addTarget(ui::ControlEvent::editingChanged, [this](ui::Control&) { textDidChange(); });
    }
    // The controls that follow the switch. The switch itself is left out, otherwise it could not
    // be turned on again.
    viewsToDisable = ui::OutletCollection<ui::View>{right, rightBottleBrandLabel.lock(), rightBottleFormatLabel.lock(), rightBottleBoxNumber.lock()};
}

void ModifySingleModuleViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    for (auto* carousel : {&leftBottleCarousel, &rightBottleCarousel}) {
        (*carousel)->setType(ui::CarouselType::rotary);
        (*carousel)->setPerspective(-0.01);
        (*carousel)->setDataSource(this);
        (*carousel)->setDelegate(this);
        (*carousel)->reloadData();
    }
}

void ModifySingleModuleViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    // A module with identifier 0 has no number of its own yet, so moduleNumber is shown:
    // identifier 4 gives "Módulo 4", while identifier 0 with moduleNumber 7 gives "Módulo 7".
    const std::int64_t number = module && module->identifier != 0 ? module->identifier : moduleNumber.value_or(0);
    moduleTitleLabel->setText("Módulo " + std::to_string(number));
    showModule();
    // Runs after showModule, which may have turned the switch off, so that the right-hand controls
    // match its final state.
    updateSecondaryElements();
}

// The result can be given straight to a carousel, whose items follow productList. It is empty if
// the catalogue has no such format.
std::optional<int> ModifySingleModuleViewController::indexOfFormat(std::int64_t identifier) const
{
    const auto found = std::find_if(productList.begin(), productList.end(), [&](const auto& format) { return format.id == identifier; });
    if (found == productList.end())
        return std::nullopt;
    return static_cast<int>(found - productList.begin());
}

// Gives null when the carousel has no valid item, as with an empty productList, so callers must
// check. The pointer leads into productList and is not owned by the caller.
const Product::ProductFormat* ModifySingleModuleViewController::currentFormat(const ui::Carousel& carousel) const
{
    const int index = carousel.currentItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= productList.size())
        return nullptr;
    return &productList[static_cast<std::size_t>(index)];
}

void ModifySingleModuleViewController::showModule()
{
    if (module) {
        moduleReferenceTextField->setText(module->promotionCode.value_or(""));
        modulePriceTextField->setText(formatter.numberFormatter.string(module->price));
        if (auto index = indexOfFormat(module->productIdentifier1))
            leftBottleCarousel->scrollToItem(*index, false);
        leftBottleBoxNumber->setText(formatter.integerFormatter.string(module->productBox1));
        // The second bottle is shown only if its format is still in the catalogue and it has a box
        // count. If either is missing, the switch goes off and the module is treated as having one
        // bottle.
        const std::optional<int> second = module->productIdentifier2 ? indexOfFormat(*module->productIdentifier2) : std::nullopt;
        if (second && module->productBox2) {
            rightBottleCarousel->scrollToItem(*second, false);
            rightBottleBoxNumber->setText(formatter.integerFormatter.string(*module->productBox2));
        } else {
            secondaryBottleSwitch->setOn(false);
            updateSecondaryElements();
        }
    }
    // The labels and the price are refreshed directly, without waiting for the carousels to report
    // a move. This also covers a new module, for which nothing was scrolled.
    for (auto* carousel : {&leftBottleCarousel, &rightBottleCarousel})
        showFormatLabels(**carousel);
    updatePricePerBottle();
}

void ModifySingleModuleViewController::showFormatLabels(ui::Carousel& carousel)
{
    ui::Label* brand = carousel.tag() == leftCarouselTag ? leftBottleBrandLabel.get()
        : carousel.tag() == rightCarouselTag           ? rightBottleBrandLabel.get()
                                                        : nullptr;
    ui::Label* format = carousel.tag() == leftCarouselTag ? leftBottleFormatLabel.get()
        : carousel.tag() == rightCarouselTag            ? rightBottleFormatLabel.get()
                                                         : nullptr;
    const Product::ProductFormat* current = currentFormat(carousel);
    // An unknown tag or a carousel without a current format leaves the labels as they are.
    if (!brand || !format || !current)
        return;
    // A format of six bottles per box reads "6 x " followed by its icon text; an unset count is
    // shown as 0.
    format->setText(std::to_string(current->bottlesPerBox.value_or(0)) + " x " + current->icon);
    if (auto name = sellingsheet::brandName(brandList, current->id))
        brand->setText(*name);
}

void ModifySingleModuleViewController::textDidChange()
{
    updatePricePerBottle();
}

void ModifySingleModuleViewController::secondaryElementsActivationAction()
{
    updateSecondaryElements();
    updatePricePerBottle();
}

void ModifySingleModuleViewController::updateSecondaryElements()
{
    // The collection is filled at the end of loadView, so a call made earlier does nothing.
    if (!viewsToDisable)
        return;
    const bool on = secondaryBottleSwitch->isOn();
    for (const auto& view : *viewsToDisable) {
        view->setUserInteractionEnabled(on);
        view->setAlpha(on ? 1.0 : 0.6);
    }
}

// Divides the module's price by the number of bottles in it and shows "-" where that has no
// meaning. With a price of 120, 2 boxes of 6 and 1 box of 12, there are 12 + 12 = 24 bottles and
// the result is 5.
void ModifySingleModuleViewController::updatePricePerBottle()
{
    const text::NumberFormatter& numbers = formatter.numberFormatter;
    const auto perBottle = [&]() -> std::string {
        const std::optional<double> price = typedPrice();
        const Product::ProductFormat* primary = currentFormat(*leftBottleCarousel);
        const std::optional<double> primaryBoxes = numbers.number(leftBottleBoxNumber->text());
        // The price, the primary format, its bottles per box and its box count are all needed, and
        // the format must be a bottle: a price per bottle says nothing about other containers.
        if (!price || !primary || !primary->isBottle || !primary->bottlesPerBox || !primaryBoxes)
            return "-";
        double bottles = *primaryBoxes * static_cast<double>(*primary->bottlesPerBox);
        const Product::ProductFormat* secondary = currentFormat(*rightBottleCarousel);
        const std::optional<double> secondaryBoxes = numbers.number(rightBottleBoxNumber->text());
        // The second format counts only while the switch is on and its numbers can be read. If it
        // then proves not to be a bottle, the whole result is "-", since the two cannot be added
        // up.
        if (secondaryBottleSwitch->isOn() && secondary && secondary->bottlesPerBox && secondaryBoxes) {
            if (!secondary->isBottle)
                return "-";
            bottles += *secondaryBoxes * static_cast<double>(*secondary->bottlesPerBox);
        }
        // Zero boxes can be typed, and this keeps the price from being divided by zero.
        if (bottles == 0)
            return "-";
        return numbers.string(*price / bottles);
    };
    pricePerBottleTextField->setText(perBottle());
}

void ModifySingleModuleViewController::dismissAction()
{
    dismiss(true);
}

void ModifySingleModuleViewController::saveChangesAndDismissAction()
{
    // A count the formatter cannot read exactly is wrong, not rounded into another one.
    const auto wholeNumber = [](const ui::TextField& field) { return AppFormatter::wholeNumberValue(field.text()); };
    // The problems are collected and not reported one at a time, so a single alert lists them
    // together.
    std::vector<std::string> messages;
    const Product::ProductFormat* primary = currentFormat(*leftBottleCarousel);
    if (!primary)
        messages.push_back("No hay formatos disponibles para el módulo.");

    // Both an unreadable count and one below 1 are refused, so "0" and an empty field give the
    // same message.
    numberOfPrimaryBoxes = wholeNumber(*leftBottleBoxNumber);
    if (!numberOfPrimaryBoxes || *numberOfPrimaryBoxes < 1)
        messages.push_back("El número de cajas primario no es correcto.");

    // A switch turned off drops what an earlier attempt read of the secondary bottle.
    secondaryBottleIdentifier.reset();
    // Cleared together with the identifier, so with the switch off the saved module has neither.
    numberOfSecondaryBoxes.reset();
    if (secondaryBottleSwitch->isOn()) {
        if (const Product::ProductFormat* secondary = currentFormat(*rightBottleCarousel))
            secondaryBottleIdentifier = secondary->id;
        numberOfSecondaryBoxes = wholeNumber(*rightBottleBoxNumber);
        if (!numberOfSecondaryBoxes || *numberOfSecondaryBoxes < 1)
            messages.push_back("El número de cajas secundario no es correcto.");
    }

    modulePrice = typedPrice();
    // Written as a negated comparison so that a value that is not a number would be refused as
    // well as zero and negative prices.
    if (!modulePrice || !(*modulePrice > 0))
        messages.push_back("El precio del módulo no es correcto.");

    // Past this return, primary is not null and the primary count and the price are set, because
    // each of them adds a message when missing. The module built below relies on that when it
    // dereferences them.
    if (!messages.empty()) {
        std::string text;
        for (const std::string& message : messages)
            text += (text.empty() ? "" : "\n") + message;
        showPlainAlert(*this, "Información", text);
        return;
    }
    // The values are matched to the fields of Item by position, so their order must follow its
    // declaration. The old identifier is read before the assignment replaces the module: an edited
    // module keeps its own, a new one takes identifierToUse, or 0 without one.
    module = SellingSheetOrder::Item{
        module ? module->identifier : identifierToUse.value_or(0),
        moduleReferenceTextField->text(),
        0,
        primary->id,
        *numberOfPrimaryBoxes,
        secondaryBottleIdentifier,
        numberOfSecondaryBoxes,
        *modulePrice,
    };
    // Must follow the assignment above, as prepareForSegue hands over whatever module holds at
    // that moment.
    performSegue(unwindSegue, this);
}

void ModifySingleModuleViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    if (auto* modules = segue.destinationAs<ModulesManagementController>())
        modules->modifyingModule = module;
}

std::shared_ptr<ui::View> ModifySingleModuleViewController::viewForItem(ui::Carousel& carousel, int index, std::shared_ptr<ui::View> reusingView)
{
    // The cast gives null both when there is no view to reuse and when the view is of another
    // kind; in either case a new one is made.
    auto imageView = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!imageView) {
        imageView = std::make_shared<ui::ImageView>();
        // A third of the carousel's width, in line with the three visible items that
        // carouselValueForOption asks for.
        imageView->setFrame({0, 0, carousel.frame().size.width / 3, carousel.frame().size.height});
        imageView->setContentMode(ui::ContentMode::scaleAspectFit);
    }
    // The index is checked by at(), which throws if it is outside productList instead of reading
    // beyond it.
    const Product::ProductFormat& format = productList.at(static_cast<std::size_t>(index));
    std::optional<services::ImageResource> image;
    if (format.image)
        image = services::ImageResource{format.image->cacheKey, format.image->downloadURL.absoluteString()};
    // Called for a format without an image too, with an empty resource, because a reused view may
    // have been showing another format's picture.
    services::ImageCache::shared().setImage(*imageView, image);
    return imageView;
}

// A turn of either carousel changes the format and with it the bottles per box, so both the labels
// and the price per bottle are renewed.
void ModifySingleModuleViewController::carouselCurrentItemIndexDidChange(ui::Carousel& carousel)
{
    showFormatLabels(carousel);
    updatePricePerBottle();
}

double ModifySingleModuleViewController::carouselValueForOption(ui::Carousel&, ui::CarouselOption option, double defaultValue)
{
    switch (option) {
    case ui::CarouselOption::visibleItems:
        return 3;
    case ui::CarouselOption::arc:
        // Half a turn, so the items are spread over a semicircle and not a full ring.
        return std::numbers::pi;
    case ui::CarouselOption::fadeMin:
    case ui::CarouselOption::fadeMax:
        return 0;
    case ui::CarouselOption::fadeMinAlpha:
        return 0.6;
    default:
        return defaultValue;
    }
}

text::KeyAnswer ModifySingleModuleViewController::textFieldShouldChangeCharacters(ui::TextField& field, text::Range range, const std::string& replacement)
{
    // Decides by tag whether a keystroke is accepted. Box counts must still read as an integer
    // after the change, the price goes through the shared amount filter, and the promotion code
    // takes any text.
    switch (field.tag()) {
    case primaryBoxesTag:
    case secondaryBoxesTag:
        return shouldChangeText(field.text(), range, replacement,
            [this](const std::string& candidate) { return formatter.integerFormatter.number(candidate).has_value(); });
    case priceTag:
        return shouldChangeAmountText(field.text(), range, replacement);
    case promotionCodeTag:
        return true;
    default:
        return false;
    }
}

// typedAmount answers with either the amount or the reason for refusing it. Here every refusal,
// that of an empty field included, becomes no value, so callers need one check.
std::optional<double> ModifySingleModuleViewController::typedPrice() const
{
    const auto typed = AppFormatter::typedAmount(modulePriceTextField->text(), AppFormatter::maximumPrice);
    const double* price = std::get_if<double>(&typed);
    return price ? std::optional<double>(*price) : std::nullopt;
}

void ModifySingleModuleViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidBeginEditing(field);
    // Remembers the price as it was before typing, so that textFieldDidEndEditing can put it back
    // if the new one is refused.
    if (&field == modulePriceTextField.get())
        priceTextBeforeEditing_ = field.text();
}

void ModifySingleModuleViewController::textFieldDidEndEditing(ui::TextField& field)
{
    FormKeyboardViewController::textFieldDidEndEditing(field);
    if (&field != modulePriceTextField.get())
        return;
    // Copied before the field is reset, because the alert below tells the user what was typed.
    const std::string typed = field.text();
    const auto amount = AppFormatter::typedAmount(typed, AppFormatter::maximumPrice);
    const AmountRefusal* refusal = std::get_if<AmountRefusal>(&amount);
    // An accepted amount stays as typed. An empty field is also left alone, without an alert, so
    // the price can be cleared; saving will refuse it until one is entered.
    if (!refusal || *refusal == AmountRefusal::empty)
        return;
    field.setText(priceTextBeforeEditing_);
    // The computed value still reflects the refused text, so it is worked out again from the
    // restored price.
    updatePricePerBottle();
    showAmountRefusal(*this, *refusal, typed, formatter.currencyFormatter.string(AppFormatter::maximumPrice));
}

bool ModifySingleModuleViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return closes the keyboard here and does not move to another field.
    field.resignFirstResponder();
    return true;
}
