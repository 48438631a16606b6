/*
 * Builds the form for a selling sheet's general data and keeps it in step with the sheet held in
 * StyleSingleton's editingOrder. The controls are filled from that sheet when the page appears and
 * written back when it goes, and both directions do nothing while no sheet is held. Dates live in
 * the sheet in one text format and on the buttons in another, so they are converted each way.
 * Editing a date first stores the form, then opens the selector; its unwind writes the chosen date
 * into the sheet and refills the form from it. The logo is kept in the sheet as text and decoded
 * for display.
 */
#include "sellingsheet/DataViewController.h"

#include <iostream>
#include <utility>

#include "platform/text/DateFormatter.h"
#include "sellingsheet/SellingSheetModel.h"
#include "ui/DateSelectorViewController.h"
#include "ui/Presenters.h"
#include "ui/ImageDataAddress.h"

namespace {

// Made on each use, so that they follow the device's calendar, locale and time zone.
constexpr const char* storedDateFormat = "yyyy-MM-dd";
// Used to write the button titles and to read them back, so a change here must still give a title
// that can be parsed to the same day.
constexpr const char* shownDateFormat = "dd/MM/yyyy";

// Turns a stored date such as "2024-03-05" into "05/03/2024". Text that does not parse, an empty
// one included, gives the "--/--/--" title.
std::string shownDate(const std::string& stored)
{
    const std::optional<ui::Date> date = text::DateFormatter(storedDateFormat).date(stored);
    return date ? text::DateFormatter(shownDateFormat).string(*date) : DataViewController::noDateTitle;
}

// The stored form of what a date button shows; nothing for "--/--/--".
std::optional<std::string> storedDate(const ui::Button& button)
{
    // The button's title is the only place where the form holds its date, so it is parsed back:
    // "05/03/2024" gives "2024-03-05".
    const std::optional<ui::Date> date = text::DateFormatter(shownDateFormat).date(button.currentTitle());
    if (!date)
        return std::nullopt;
    return text::DateFormatter(storedDateFormat).string(*date);
}

// Lays a field across the form with a margin of 20 on each side, so a root 768 wide gives a field
// of 728. The tag sets the field's place in the Return order.
std::shared_ptr<ui::TextField> addField(ui::View& root, const char* identifier, const char* placeholder, int tag, double y)
{
    auto field = root.add<ui::TextField>(identifier);
    field->setPlaceholder(placeholder);
    field->setTag(tag);
    field->setFrame({20, y, root.bounds().size.width - 40, 36});
    return field;
}

std::shared_ptr<ui::Switch> addSwitch(ui::View& root, const char* identifier, const char* caption, double y)
{
    auto label = root.add<ui::Label>();
    label->setText(caption);
    label->setFrame({20, y, 300, 36});
    auto control = root.add<ui::Switch>(identifier);
    control->setFrame({340, y, 60, 36});
    return control;
}

}

// Both actions are declared before a view exists. The selector is created anew for each segue, and
// the unwind action is registered under the name that the selector's class publishes.
DataViewController::DataViewController()
    : imagePickerLogo(std::make_shared<ui::ImagePickerController>())
{
    declareSegue(ui::SegueDeclaration::present(editDateSegue, [] { return std::make_shared<DateSelectorViewController>(); }));
    declareUnwindAction(DateSelectorViewController::unwindActionName, [this](ui::StoryboardSegue& segue) { unwindToDataView(segue); });
}

void DataViewController::loadView()
{
    ViewController::loadView();
    ui::View& root = view();
    const auto scroll = root.add<ui::ScrollView>("scrollView");
    scroll->setFrame(root.bounds());
    scrollView = scroll;
    ui::View& form = *scroll;

    // Return walks the text fields in this order (tags one apart); the date buttons use 1 and 2.
    sheetNameTextField = addField(form, "sheetNameTextField", "Nombre de la hoja", 10, 20);
    titleTextField = addField(form, "titleTextField", "Título", 11, 64);
    subtitleTextField = addField(form, "subtitleTextField", "Subtítulo", 12, 108);
    freeTextField = addField(form, "freeTextField", "Texto libre", 13, 152);
    emailTextField1 = addField(form, "emailTextField1", "Email 1", 14, 196);
    emailTextField2 = addField(form, "emailTextField2", "Email 2", 15, 240);
    emailTextField3 = addField(form, "emailTextField3", "Email 3", 16, 284);
    // The delegate is what brings the Return key to textFieldShouldReturn; a field left out of
    // this list would not move the focus on.
    for (auto* field : {&sheetNameTextField, &titleTextField, &subtitleTextField, &freeTextField, &emailTextField1, &emailTextField2,
             &emailTextField3})
        (*field)->setDelegate(this);
    for (auto* field : {&emailTextField1, &emailTextField2, &emailTextField3}) {
        (*field)->setKeyboardType(ui::KeyboardType::emailAddress);
        (*field)->setAutocapitalizationType(ui::AutocapitalizationType::none);
    }

    // Makes a caption and its date button. The tag becomes the identifier that editDateAction
    // hands to the selector and that the unwind uses to choose between the two dates, so it must
    // stay 1 for the start and 2 for the end.
    const auto addDate = [&](const char* identifier, const char* caption, int tag, double y) {
        auto label = form.add<ui::Label>();
        label->setText(caption);
        label->setFrame({20, y, 200, 36});
        auto button = form.add<ui::Button>(identifier);
        button->setTitle(noDateTitle);
        button->setTag(tag);
        button->setFrame({230, y, 200, 36});
        button->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control& sender) { editDateAction(sender); });
        return button;
    };
    startingDate = addDate("startingDate", "Válida desde", 1, 328);
    endingDate = addDate("endingDate", "Válida hasta", 2, 372);

    logotypeSwitch = addSwitch(form, "logotypeSwitch", "Incluir logotipo", 416);
    taxesIncludedWarningSwitch = addSwitch(form, "taxesIncludedWarningSwitch", "Impuestos incluidos", 460);
    modulePerPage = addSwitch(form, "modulePerPage", "Un módulo por página", 504);

    auto select = form.add<ui::Button>("selectLogoButton");
    select->setTitle("Logo del distribuidor");
    select->setFrame({20, 548, 200, 36});
    select->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { selectLogoAction(); });
    auto logo = form.add<ui::ImageView>("imageView");
    logo->setFrame({230, 548, 120, 120});
    logo->setContentMode(ui::ContentMode::scaleAspectFit);
    imageView = logo;
    auto remove = form.add<ui::Button>("deleteLogo");
    remove->setTitle("Quitar logo");
    remove->setFrame({360, 548, 140, 36});
    // Hidden until there is a logo to remove; fillFormFromOrder and the picker's answer show it.
    remove->setHidden(true);
    remove->addTarget(ui::ControlEvent::touchUpInside, [this](ui::Control&) { deleteLogoAction(); });
    deleteLogo = remove;
    // The lowest control is the logo, which ends at 548 + 120 = 668, so a height of 700 leaves 32
    // below it. A row added further down needs a larger value.
    scroll->setContentSize({root.bounds().size.width, 700});
}

void DataViewController::viewDidLoad()
{
    FormKeyboardViewController::viewDidLoad();
    imagePickerLogo->setDelegate(this);
}

void DataViewController::viewWillAppear(bool animated)
{
    FormKeyboardViewController::viewWillAppear(animated);
    showHeldSheet();
}

void DataViewController::showHeldSheet()
{
    // The order matters: filling shows the remove button for a logo that is set, even to an empty
    // text, and the check below then hides it for the empty one.
    fillFormFromOrder();
    const auto& sheet = StyleSingleton::shared().editingOrder;
    if (sheet && sheet->distributionLogo && sheet->distributionLogo->empty())
        deleteLogo->setHidden(true);
}

void DataViewController::viewWillDisappear(bool animated)
{
    FormKeyboardViewController::viewWillDisappear(animated);
    storeFormIntoOrder();
}

// Copies the held sheet into the controls, overwriting what they show, so edits not yet stored are
// lost. Optional texts that are unset appear as empty fields.
void DataViewController::fillFormFromOrder()
{
    const auto& sheet = StyleSingleton::shared().editingOrder;
    if (!sheet)
        return;
    sheetNameTextField->setText(sheet->orderName);
    titleTextField->setText(sheet->title);
    subtitleTextField->setText(sheet->subtitle.value_or(""));
    freeTextField->setText(sheet->freeText.value_or(""));
    emailTextField1->setText(sheet->emailToSend1.value_or(""));
    emailTextField2->setText(sheet->emailToSend2.value_or(""));
    emailTextField3->setText(sheet->emailToSend3.value_or(""));
    logotypeSwitch->setOn(sheet->isZUZLogoIncluded);
    taxesIncludedWarningSwitch->setOn(sheet->areTaxesIncluded);
    modulePerPage->setOn(sheet->showOneModulePerPage);
    startingDate->setTitle(shownDate(sheet->fromDate));
    endingDate->setTitle(shownDate(sheet->toDate));
    if (sheet->distributionLogo) {
        showLogo(*sheet->distributionLogo);
        deleteLogo->setHidden(false);
    }
}

// The reverse of fillFormFromOrder. Optional texts come back as set, if perhaps empty, strings: an
// unset subtitle is "" after one round through the form.
void DataViewController::storeFormIntoOrder()
{
    auto& sheet = StyleSingleton::shared().editingOrder;
    if (!sheet)
        return;
    sheet->orderName = sheetNameTextField->text();
    sheet->title = titleTextField->text();
    sheet->subtitle = subtitleTextField->text();
    sheet->freeText = freeTextField->text();
    sheet->emailToSend1 = emailTextField1->text();
    sheet->emailToSend2 = emailTextField2->text();
    sheet->emailToSend3 = emailTextField3->text();
    sheet->isZUZLogoIncluded = logotypeSwitch->isOn();
    sheet->areTaxesIncluded = taxesIncludedWarningSwitch->isOn();
    sheet->showOneModulePerPage = modulePerPage->isOn();
    // A button without a date leaves the sheet's date as it was and does not clear it.
    if (auto from = storedDate(*startingDate))
        sheet->fromDate = std::move(*from);
    if (auto to = storedDate(*endingDate))
        sheet->toDate = std::move(*to);
    // A missing image, or one that cannot be turned into text, leaves the stored logo alone.
    // Removing a logo is therefore the work of deleteLogoAction, not of this function.
    if (const auto& shown = imageView->image()) {
        if (auto logo = pngDataAddress(*shown))
            sheet->distributionLogo = std::move(logo);
    }
}

void DataViewController::editDateAction(const ui::Control& sender)
{
    // The form is stored first because unwindToDataView refills it from the sheet, which would
    // otherwise bring back the older texts and switches.
    storeFormIntoOrder();
    const auto* button = dynamic_cast<const ui::Button*>(&sender);
    const std::optional<std::string> title = button ? button->title() : std::nullopt;
    // For the two date buttons the selector starts from the date shown, and "--/--/--" parses to
    // no date at all. Another sender starts from the present moment.
    if ((sender.tag() == 1 || sender.tag() == 2) && title)
        editingDate = text::DateFormatter(shownDateFormat).date(*title);
    else
        editingDate = std::chrono::system_clock::now();
    editingDateIdentifier = sender.tag();
    performSegue(editDateSegue, this);
}

void DataViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any&)
{
    // Needs the identifier that editDateAction sets just before the segue; other segues pass
    // through untouched.
    if (segue.identifier() != editDateSegue || !editingDateIdentifier)
        return;
    if (auto* selector = segue.destinationAs<DateSelectorViewController>()) {
        selector->identifier = editingDateIdentifier;
        if (editingDate)
            selector->dateToEdit = editingDate;
    }
}

void DataViewController::unwindToDataView(ui::StoryboardSegue& segue)
{
    const auto* selector = dynamic_cast<const DateSelectorViewController*>(&segue.source());
    if (!selector)
        return;
    auto& sheet = StyleSingleton::shared().editingOrder;
    // A selector that returns no date gives an empty text. It is shown as "--/--/--", and since
    // that title is not stored back, the sheet's date stays empty.
    const std::string chosen = selector->newDate ? text::DateFormatter(storedDateFormat).string(*selector->newDate) : std::string();
    if (sheet && selector->identifier == 1)
        sheet->fromDate = chosen;
    else if (sheet && selector->identifier == 2)
        sheet->toDate = chosen;
    // The selector covers the page without hiding it: the page does not appear again.
    showHeldSheet();
}

void DataViewController::selectLogoAction()
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::photoLibrary)) {
        std::clog << "Can't open the gallery" << std::endl;
        return;
    }
    imagePickerLogo->sourceType = ui::ImagePickerSourceType::photoLibrary;
    imagePickerLogo->allowsEditing = false;
    present(imagePickerLogo, true);
    if (imageView->image())
        deleteLogo->setHidden(false);
}

void DataViewController::imagePickerDidFinishPicking(ui::ImagePickerController& picker, const ui::ImagePickerResult& result)
{
    // A result without an original image changes neither the sheet nor the remove button, but the
    // picker is closed in both cases.
    if (result.originalImage) {
        auto& sheet = StyleSingleton::shared().editingOrder;
        if (sheet)
            sheet->distributionLogo = pngDataAddress(*result.originalImage);
        deleteLogo->setHidden(false);
    }
    picker.dismiss(true);
}

void DataViewController::imagePickerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismiss(true);
}

void DataViewController::deleteLogoAction()
{
    // The logo has to go from both places: an image left in the view would be written back into
    // the sheet by the next storeFormIntoOrder.
    if (auto& sheet = StyleSingleton::shared().editingOrder)
        sheet->distributionLogo.reset();
    imageView->setImage(std::nullopt);
    deleteLogo->setHidden(true);
}

void DataViewController::showLogo(const std::string& logo)
{
    imageView->setImage(imageFromDataAddress(logo));
}

bool DataViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Moves on by tag, so the order is that of the tags given in loadView, from 10 to 16.
    focusNextField(*this, field);
    return true;
}
